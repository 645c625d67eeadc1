// Reads every file below a folder from start to end on one thread, into one
// reused buffer, and does nothing else: the floor a scan of the same files
// is measured against.
// Usage: read_tree FOLDER

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<char> buffer(1 << 20);
    long long bytes = 0;
    long files = 0, failures = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(argv[1], error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        ssize_t n = fd < 0 ? -1 : 0;
        while (fd >= 0 && ((n = ::read(fd, buffer.data(), buffer.size())) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0) bytes += n;
        if (n < 0) {
            std::fprintf(stderr, "%s: not read\n", it->path().c_str());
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
    std::printf("%ld files, %lld bytes\n", files, bytes);
    return failures == 0 ? 0 : 1;
}
