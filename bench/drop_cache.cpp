// Drops the page cache of every file below a folder (POSIX_FADV_DONTNEED), so
// that the next reader meets them cold. Dirty pages are written out first:
// the kernel drops only clean ones. Folders and their entries stay cached.
// Usage: drop_cache FOLDER

#include "EachFile.h"
#include "platform/CommandLineOptions.h"

namespace {

const char* const kUsage =
    "usage: drop_cache FOLDER\n"
    "\n"
    "Drops the page cache of every file below FOLDER (POSIX_FADV_DONTNEED), so\n"
    "that the next reader meets them cold.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc != 2) return CommandLineOptions::refuse(kUsage);
    const long files = forEachFile(argv[1], "not dropped", [](int fd) {
        return ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    });
    if (files < 0) return 1;
    std::printf("%ld files dropped from the page cache\n", files);
    return 0;
}
