/*
 * Opens files to read so that the open never blocks and only a plain file's descriptor is kept.
 * Every open goes through checked(), which refuses folders and special files, closes a refused
 * descriptor and switches a kept one to blocking reads. The QFile and canOpen forms build on
 * open(), while kindOf() and isSpecial() only stat the path.
 */
#include "platform/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace PlainFile {
namespace {

// Sets *error only when a pointer was given and always yields -1, so callers return it directly.
int refuse(int failure, int* error) {
    if (error) *error = failure;
    return -1;
}

// O_NONBLOCK keeps the open of a FIFO from waiting; it is taken off again
// once the descriptor is known to be a plain file's.
int checked(int fd, int* error) {
    // A socket cannot be opened at all (ENXIO), nor can a device without its driver.
    if (fd < 0) return refuse(errno == ENXIO ? NotPlain : errno, error);
    struct stat st {};
    // A failed fstat keeps its errno, a folder gives EISDIR, and a FIFO, socket or device gives
    // NotPlain.
    const int failure = ::fstat(fd, &st) != 0 ? errno
                        : S_ISREG(st.st_mode) ? 0
                        : S_ISDIR(st.st_mode) ? EISDIR
                                              : NotPlain;
    const int flags = failure == 0 ? ::fcntl(fd, F_GETFL) : -1;
    if (failure != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // When only the fcntl calls failed, their errno is what the caller gets; the descriptor is
        // closed in every failing case.
        const int why = failure != 0 ? failure : errno;
        ::close(fd);
        return refuse(why, error);
    }
    if (error) *error = 0;
    return fd;
}

int flagsFor(Links links) {
    // Refuse adds O_NOFOLLOW, so a link as the last component fails with ELOOP; Follow opens what
    // it leads to.
    return O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::Refuse ? O_NOFOLLOW : 0);
}

}  // namespace

int open(const QString& hostPath, int* error, Links links) {
    return checked(::open(QFile::encodeName(hostPath).constData(), flagsFor(links)), error);
}

int openAt(int folderFd, const QByteArray& name, int* error, Links links) {
    return checked(::openat(folderFd, name.constData(), flagsFor(links)), error);
}

bool open(QFile& file, const QString& hostPath, int* error, Links links) {
    const int fd = open(hostPath, error, links);
    if (fd < 0) return false;
    // Once QFile holds the descriptor it closes it itself; if QFile will not take it, it is closed
    // here and reported as EIO.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    if (error) *error = EIO;
    return false;
}

bool canOpen(const QString& hostPath, int* error) {
    const int fd = open(hostPath, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

Kind kindOf(const QString& hostPath) {
    struct stat st {};
    // stat follows links, so a link that leads nowhere counts as Nothing, as does any failed stat.
    if (::stat(QFile::encodeName(hostPath).constData(), &st) != 0) return Kind::Nothing;
    if (S_ISREG(st.st_mode)) return Kind::Plain;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    if (S_ISFIFO(st.st_mode)) return Kind::Fifo;
    if (S_ISSOCK(st.st_mode)) return Kind::Socket;
    return Kind::Device;
}

bool isSpecial(const QString& hostPath) {
    const Kind kind = kindOf(hostPath);
    return kind != Kind::Nothing && kind != Kind::Plain && kind != Kind::Folder;
}

QString errorText(int error) {
    if (error == NotPlain)
        return QStringLiteral("it is not a plain file (a FIFO, a socket or a device), which is never opened");
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace PlainFile
