// Reads every file below a folder from start to end on one thread, into one
// reused buffer, and does nothing else: the one-thread read that a scan of
// the same files is compared with.
// Usage: read_tree FOLDER

#include <cerrno>
#include <vector>

#include "EachFile.h"
#include "platform/CommandLineOptions.h"

namespace {

const char* const kUsage =
    "usage: read_tree FOLDER\n"
    "\n"
    "Reads every file below FOLDER from start to end on one thread and prints how\n"
    "many files and bytes it read: the one-thread read a scan is compared with.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc != 2) return CommandLineOptions::refuse(kUsage);
    std::vector<char> buffer(1 << 20);
    long long bytes = 0;
    const long files = forEachFile(argv[1], "not read", [&](int fd) {
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n == 0) return true;
            if (n < 0 && errno != EINTR) return false;
            if (n > 0) bytes += n;
        }
    });
    if (files < 0) return 1;
    std::printf("%ld files, %lld bytes\n", files, bytes);
    return 0;
}
