#include "platform/ReadSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/Ui.h"

namespace ReadSignal {
namespace {

constexpr char Word = 'R';
// Short enough for the window to repaint smoothly in between.
constexpr int SliceMilliseconds = 50;

std::atomic<int> waitBound{5000};

}  // namespace

int waitMilliseconds() { return waitBound.load(); }
void setWaitMilliseconds(int milliseconds) { waitBound.store(std::max(0, milliseconds)); }

Waiter::Waiter() {
    int ends[2];
    // Close-on-exec until addTo: no other program started meanwhile may
    // hold the write end, or the pipe would not close when the interpreter
    // ends.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        failure_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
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

Outcome Waiter::wait(int timeoutMs) {
    if (writeEnd_ >= 0) {
        ::close(writeEnd_);
        writeEnd_ = -1;
    }
    if (readEnd_ < 0) return Outcome::EndedWithoutReading;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0) return Outcome::NoWord;
        pollfd entry{readEnd_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(std::min<qint64>(left, SliceMilliseconds)));
        if (ready < 0 && errno != EINTR) return Outcome::EndedWithoutReading;
        if (ready > 0) {
            char byte = 0;
            ssize_t got;
            do got = ::read(readEnd_, &byte, 1);
            while (got < 0 && errno == EINTR);
            return got == 1 ? Outcome::Read : Outcome::EndedWithoutReading;
        }
        Ui::repaintWhileWaiting();
    }
}

bool Waiter::readNow() {
    if (readEnd_ < 0) return false;
    pollfd entry{readEnd_, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    char byte = 0;
    return ::read(readEnd_, &byte, 1) == 1;
}

void send() {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(EnvironmentVariable, &ok);
    qunsetenv(EnvironmentVariable);
    // Only a pipe is ours to use: a stale name in the environment of a
    // hand-started interpreter must not write into one of its own files.
    struct stat status {};
    if (!ok || fd <= 2 || ::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    ssize_t written;
    do written = ::write(fd, &Word, 1);
    while (written < 0 && errno == EINTR);
    ::close(fd);
}

}  // namespace ReadSignal
