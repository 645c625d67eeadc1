// Drops the page cache of every file below a folder (POSIX_FADV_DONTNEED), so
// that the next reader meets them cold. Dirty pages are written out first:
// the kernel drops only clean ones. Folders and their entries stay cached.
// Usage: drop_cache FOLDER

#include "EachFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const long files = forEachFile(argv[1], "not dropped", [](int fd) {
        return ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    });
    if (files < 0) return 1;
    std::printf("%ld files dropped from the page cache\n", files);
    return 0;
}
