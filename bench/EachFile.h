#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

// Opens every plain file below folder in turn (links to folders are not
// followed) and hands its descriptor to visit, which returns false when it
// failed on the file; such a file is named on stderr with what failed.
// Returns the number of files visited, or -1 when any failed or the folder
// could not be walked.
template <typename Visit>
long forEachFile(const char* folder, const char* failed, Visit visit) {
    long files = 0;
    bool ok = true;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 && visit(fd)) {
            ++files;
        } else {
            std::fprintf(stderr, "%s: %s\n", it->path().c_str(), failed);
            ok = false;
        }
        if (fd >= 0) ::close(fd);
    }
    if (error) {
        std::fprintf(stderr, "%s: %s\n", folder, error.message().c_str());
        return -1;
    }
    return ok ? files : -1;
}
