#include "platform/processes/StartLock.h"

#include <sys/file.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <cerrno>

#include "platform/RuntimeError.h"
#include "platform/files/FileError.h"
#include "platform/files/LockFile.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"

namespace {

// Starts happen on the window's thread only, so plain counters do.
int depth = 0;
int lockFd = -1;
int waitBound = 30000;

[[noreturn]] void refuse(const QString& text) {
    throw RuntimeError(ErrorNumber::PermissionDenied, text + QStringLiteral(" Nothing was started."));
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
    int error = 0;
    const int fd = LockFile::open(path, &error);
    if (fd < 0)
        refuse(QStringLiteral("The lock file %1, which keeps two copies of Orvalle from starting programs at "
                              "the same moment, cannot be made (%2).")
                   .arg(path, FileError::text(error)));
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || waited.elapsed() >= waitBound) {
            ::close(fd);
            if (error != EWOULDBLOCK)
                refuse(QStringLiteral("The lock file %1 cannot be locked (%2).")
                           .arg(path, FileError::text(error)));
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

// The close lets go of the lock; the file itself stays for the next start.
// Removed, it would let a copy waiting on it lock a file that no longer has
// the name while a third copy locks a new one (the rebuild's lock, which
// removes its file, checks after locking that the name still holds it).
StartLock::~StartLock() {
    if (--depth > 0) return;
    ::close(lockFd);
    lockFd = -1;
}
