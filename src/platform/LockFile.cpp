/*
 * Opens or makes a lock file without going through a link, falls back to opening an existing one
 * read-only, and words any errno as the end of a sentence for the user.
 */
#include "platform/LockFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace LockFile {

int open(const QString& hostPath, int* error) {
    const QByteArray name = QFile::encodeName(hostPath);
    // O_NONBLOCK: a FIFO at the name must not hold the program up.
    constexpr int common = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | common, 0666);
    if (fd < 0 && errno != ELOOP) {
        const int whyNotMade = errno;
        fd = ::open(name.constData(), O_RDONLY | common);
        // Unless the second open met a link, the first open's error is kept, as it tells why the
        // file could not be made.
        if (fd < 0 && errno != ELOOP) errno = whyNotMade;
    }
    if (fd < 0) *error = errno;
    return fd;
}

QString errorText(int error) {
    if (error == ELOOP)
        return QStringLiteral("it is a link, and no lock file is made or opened through a link");
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace LockFile
