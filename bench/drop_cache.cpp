// Drops the page cache of every file below a folder (POSIX_FADV_DONTNEED), so
// that the next reader meets them cold. Dirty pages are written out first:
// the kernel drops only clean ones. Folders and their entries stay cached.
// Usage: drop_cache FOLDER

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    long files = 0, failures = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(argv[1], error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 || ::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
            std::fprintf(stderr, "%s: not dropped\n", it->path().c_str());
            ++failures;
        } else {
            ++files;
        }
        if (fd >= 0) ::close(fd);
    }
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::fprintf(stderr, "%ld files dropped from the page cache\n", files);
    return failures == 0 ? 0 : 1;
}
