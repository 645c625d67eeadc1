#pragma once

#include <sys/resource.h>

#include <csignal>

#include "platform/processes/QuietSignal.h"

// A drive that is full after a few bytes, without a full drive: files may
// grow to at most `bytes` (for this process and what it starts from here
// on). This process takes the signal that would end it with a handler that
// does nothing, so a write past the limit fails with EFBIG as a write to a
// full drive fails with ENOSPC. A program started meanwhile gets the
// signal's default back, as from a user's shell under `ulimit -f`: it must
// take the signal itself. Both come back when the guard goes out of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        QuietSignal::take(SIGXFSZ, &oldAction_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    struct sigaction oldAction_ {};
};
