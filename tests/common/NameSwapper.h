#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <cerrno>

// Another program's hand in a shared folder: while the object lives, a
// second process keeps exchanging two names (renameat2 with
// RENAME_EXCHANGE, one atomic step), typically a real folder and a link to
// somewhere else. An exchange that finds one of the names missing is tried
// again, so the test may remove and make them meanwhile. A process of its
// own, not a thread: it shares nothing with ours but the folder.
class NameSwapper {
public:
    NameSwapper(const QString& first, const QString& second)
        : first_(QFile::encodeName(first)), second_(QFile::encodeName(second)) {
        // Two exchanges put everything back; a file system without them
        // answers EINVAL.
        supported_ = exchange() == 0 && exchange() == 0;
        void* shared = ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (!supported_ || shared == MAP_FAILED) return;
        swaps_ = new (shared) std::atomic<long>(0);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls from here on: the child of a threaded process.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(0);
            for (;;)
                if (exchange() == 0) swaps_->fetch_add(1, std::memory_order_relaxed);
        }
    }
    ~NameSwapper() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (swaps_) ::munmap(swaps_, sizeof(std::atomic<long>));
    }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    bool supported() const { return supported_ && pid_ > 0; }
    // How many exchanges were made so far.
    long swaps() const { return swaps_ ? swaps_->load() : 0; }

private:
    int exchange() const {
        return ::renameat2(AT_FDCWD, first_.constData(), AT_FDCWD, second_.constData(), RENAME_EXCHANGE) == 0
                   ? 0
                   : errno;
    }

    QByteArray first_, second_;
    bool supported_ = false;
    std::atomic<long>* swaps_ = nullptr;
    pid_t pid_ = -1;
};
