#include "platform/StartLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "platform/RuntimeError.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace {

// Starts happen on the window's thread only, so plain counters do.
int depth = 0;
int lockFd = -1;
int waitBound = 30000;

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void refuse(const QString& text) {
    throw RuntimeError(ErrorNumber::PermissionDenied, text + QStringLiteral(" Nothing was started."));
}

// The lock file is kept between starts: removing it would let a waiting
// copy lock a file that no longer has the name. A folder the user may only
// read still lets a lock be taken on a file that is there.
int openLockFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    const int whyNotMade = errno;
    const int existing = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (existing < 0) errno = whyNotMade;
    return existing;
}

}  // namespace

QString StartLock::filePath() { return Settings::folder() + QStringLiteral("/start.lock"); }

int StartLock::maxWaitMilliseconds() { return waitBound; }
void StartLock::setMaxWaitMilliseconds(int milliseconds) { waitBound = milliseconds; }

StartLock::StartLock() {
    if (depth > 0) {
        ++depth;
        return;
    }
    const QString path = filePath();
    const int fd = openLockFile(path);
    if (fd < 0)
        refuse(QStringLiteral("The lock file %1, which keeps two copies of Orvalle from starting programs at "
                              "the same moment, cannot be made (%2).")
                   .arg(path, reason(errno)));
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || waited.elapsed() >= waitBound) {
            ::close(fd);
            if (error != EWOULDBLOCK)
                refuse(QStringLiteral("The lock file %1 cannot be locked (%2).").arg(path, reason(error)));
            refuse(QStringLiteral("Another copy of Orvalle has been starting a program for more than %1 "
                                  "seconds (it holds the lock file %2). Please try again when it has "
                                  "finished.")
                       .arg(QString::number(waitBound / 1000.0), path));
        }
        Ui::repaintWhileWaiting();
        QThread::msleep(20);
    }
    lockFd = fd;
    depth = 1;
}

StartLock::~StartLock() {
    if (--depth > 0) return;
    ::close(lockFd);  // lets go of the lock
    lockFd = -1;
}
