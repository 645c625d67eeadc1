// Reads every file below a folder from start to end on one thread, into one
// reused buffer, and does nothing else: the floor a scan of the same files
// is measured against.
// Usage: read_tree FOLDER

#include <cerrno>
#include <vector>

#include "EachFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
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
