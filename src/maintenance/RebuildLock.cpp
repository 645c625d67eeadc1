#include "maintenance/RebuildLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/files/Drives.h"
#include "platform/files/FileError.h"
#include "platform/files/LockFile.h"
#include "support/FILES.h"

namespace {

QString busy(const QString& databasePath) {
    return QStringLiteral(
               "Another rebuild of the catalogue %1 is running, in this window or in another copy of the "
               "program. Nothing was changed; please try again when it has finished.")
        .arg(databasePath);
}

QString cannotLock(const QString& databasePath, int error) {
    return QStringLiteral(
               "The rebuild cannot start: the lock file %1 beside the catalogue cannot be made (%2). Nothing "
               "was changed.")
        .arg(RebuildLock::lockPath(databasePath), FileError::text(error));
}

}  // namespace

QString RebuildLock::lockPath(const QString& databasePath) {
    return GetFolderPath(databasePath) + QStringLiteral("Atari.ldb");
}

std::unique_ptr<RebuildLock> RebuildLock::take(const QString& databasePath, QString* refusal) {
    const QString host = Drives::toHost(lockPath(databasePath));
    const QByteArray path = QFile::encodeName(host);
    // The holder before us removes the file as it lets go: a lock taken on
    // the file it removed is taken again on the file that stands there now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int error = ENOENT;
        const int fd = host.isEmpty() ? -1 : LockFile::open(host, &error);
        if (fd < 0) {
            *refusal = cannotLock(databasePath, error);
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            *refusal = error == EWOULDBLOCK ? busy(databasePath) : cannotLock(databasePath, error);
            return nullptr;
        }
        struct stat locked, standing;
        if (::fstat(fd, &locked) == 0 && ::lstat(path.constData(), &standing) == 0 &&
            locked.st_dev == standing.st_dev && locked.st_ino == standing.st_ino)
            return std::unique_ptr<RebuildLock>(new RebuildLock(fd, host));
        ::close(fd);
    }
    *refusal = busy(databasePath);
    return nullptr;
}

RebuildLock::~RebuildLock() {
    // Removed while still held, so no one locks a file that is about to go.
    ::unlink(QFile::encodeName(hostPath_).constData());
    ::close(fd_);
}
