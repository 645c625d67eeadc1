#include "platform/processes/ReadSignal.h"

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

#include "platform/ui/Ui.h"

namespace ReadSignal {
namespace {

constexpr char ReadWord = 'R';
constexpr char CompleteWord = 'C';
constexpr char IncompleteWord = 'I';
constexpr char KilledWord = 'K';
// Short enough for the window to repaint smoothly in between.
constexpr int SliceMilliseconds = 50;

std::atomic<int> waitBound{5000};

}  // namespace

int waitMilliseconds() { return waitBound.load(); }
void setWaitMilliseconds(int milliseconds) { waitBound.store(std::max(0, milliseconds)); }

Waiter::Waiter(Asks asks) : asks_(asks) {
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
    if (asks_ == Asks::End)
        environment.insert(QString::fromLatin1(EndVariable), QStringLiteral("1"));
    else
        environment.remove(QString::fromLatin1(EndVariable));
}

int Waiter::nextByte(std::optional<int> timeoutMs) {
    if (writeEnd_ >= 0) {
        ::close(writeEnd_);
        writeEnd_ = -1;
    }
    if (readEnd_ < 0) return PipeClosed;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        qint64 slice = SliceMilliseconds;
        if (timeoutMs) {
            const qint64 left = *timeoutMs - timer.elapsed();
            if (left <= 0) return NothingYet;
            slice = std::min(left, slice);
        }
        pollfd entry{readEnd_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(slice));
        if (ready < 0 && errno != EINTR) return PipeClosed;
        if (ready > 0) {
            unsigned char byte = 0;
            ssize_t got;
            do got = ::read(readEnd_, &byte, 1);
            while (got < 0 && errno == EINTR);
            return got == 1 ? int(byte) : PipeClosed;
        }
        Ui::repaintWhileWaiting();
    }
}

Outcome Waiter::wait(int timeoutMs) {
    const int byte = nextByte(timeoutMs);
    if (byte == NothingYet) return Outcome::NoWord;
    return byte == PipeClosed ? Outcome::EndedWithoutReading : Outcome::Read;
}

bool Waiter::readNow() {
    if (readEnd_ < 0) return false;
    pollfd entry{readEnd_, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    char byte = 0;
    return ::read(readEnd_, &byte, 1) == 1;
}

RunEnd Waiter::waitForEnd() {
    for (;;) {
        switch (nextByte(std::nullopt)) {
            case PipeClosed:
                return RunEnd::CutShort;
            case CompleteWord:
                return RunEnd::Complete;
            case IncompleteWord:
                return RunEnd::Incomplete;
            case KilledWord:
                return RunEnd::Killed;
            default:
                break;  // a read word not taken yet
        }
    }
}

Sender::Sender() {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(EnvironmentVariable, &ok);
    const bool endAsked = qEnvironmentVariable(EndVariable) == QLatin1String("1");
    qunsetenv(EnvironmentVariable);
    qunsetenv(EndVariable);
    // Only a pipe is ours to use: a stale name in the environment of a
    // hand-started interpreter must not write into one of its own files.
    struct stat status {};
    if (!ok || fd <= 2 || ::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    endAsked_ = endAsked;
}

Sender::~Sender() { close(); }

void Sender::read() {
    write(ReadWord);
    if (!endAsked_) close();
}

void Sender::ended(RunEnd end) {
    write(end == RunEnd::Complete ? CompleteWord : end == RunEnd::Killed ? KilledWord : IncompleteWord);
    close();
}

// A caller that has gone away makes the write fail (EPIPE); the interpreter
// goes on regardless.
void Sender::write(char word) {
    if (fd_ < 0) return;
    ssize_t written;
    do written = ::write(fd_, &word, 1);
    while (written < 0 && errno == EINTR);
}

void Sender::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace ReadSignal
