#include "platform/ReadSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QtGlobal>
#include <cerrno>

namespace ReadSignal {

Waiter::Waiter() {
    int ends[2];
    // Close-on-exec until addTo: no other program started meanwhile may
    // hold the write end, or the wait would last until that one ends.
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
}

Waiter::~Waiter() {
    if (readEnd_ >= 0) ::close(readEnd_);
    if (writeEnd_ >= 0) ::close(writeEnd_);
}

void Waiter::addTo(QProcessEnvironment& environment) {
    if (writeEnd_ < 0 || ::fcntl(writeEnd_, F_SETFD, 0) != 0) return;
    environment.insert(QString::fromLatin1(EnvironmentVariable), QString::number(writeEnd_));
}

bool Waiter::wait(int timeoutMs) {
    if (writeEnd_ >= 0) {
        ::close(writeEnd_);
        writeEnd_ = -1;
    }
    if (readEnd_ < 0) return true;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0) return false;
        pollfd entry{readEnd_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        // Only the close makes the read end readable: nobody writes to it.
        return ready > 0;
    }
}

void send() {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(EnvironmentVariable, &ok);
    qunsetenv(EnvironmentVariable);
    // Only a pipe is ours to close: a stale name in the environment of a
    // hand-started interpreter must not take one of its own files.
    struct stat status {};
    if (!ok || fd <= 2 || ::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    ::close(fd);
}

}  // namespace ReadSignal
