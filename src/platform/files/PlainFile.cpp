#include "platform/files/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace PlainFile {
namespace {

int refuse(int failure, int* error) {
    if (error) *error = failure;
    return -1;
}

int opened(int fd, int* error) {
    if (error) *error = 0;
    return fd;
}

int accessFlags(Access access) {
    switch (access) {
        case Access::Read:
            return O_RDONLY;
        case Access::ReadWrite:
            return O_RDWR;
        case Access::Append:
            return O_WRONLY | O_APPEND;
    }
    return O_RDONLY;
}

// 0 for a plain file, else why it is refused.
int judged(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    if (S_ISLNK(st.st_mode)) return ELOOP;  // a link held with Links::Refuse
    return S_ISDIR(st.st_mode) ? EISDIR : NotPlain;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The plain file that held (an O_PATH descriptor) stands for, opened with
// flags. Through /proc it is that very file, whatever the name holds by
// now. Without /proc the name is opened again, not blocking, and kept only
// when it is still the same file; -1 with EAGAIN when it is not.
int reopened(int held, const struct stat& st, int folderFd, const QByteArray& name, int flags, int nameFlags,
             int* error) {
    char proc[48];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", held);
    if (const int fd = ::open(proc, flags); fd >= 0) return opened(fd, error);
    if (errno != ENOENT) return refuse(errno, error);
    const int fd = ::openat(folderFd, name.constData(), flags | nameFlags | O_NONBLOCK);
    if (fd < 0) return refuse(errno == ENXIO ? NotPlain : errno, error);
    struct stat now {};
    int why = ::fstat(fd, &now) != 0 ? errno : sameFile(now, st) ? 0 : EAGAIN;
    const int fileFlags = why == 0 ? ::fcntl(fd, F_GETFL) : 0;
    if (why == 0 && (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0)) why = errno;
    if (why == 0) return opened(fd, error);
    ::close(fd);
    return refuse(why, error);
}

}  // namespace

int openAt(int folderFd, const QByteArray& name, const How& how, int* error) {
    const int flags = accessFlags(how.access) | O_CLOEXEC | O_NOCTTY;
    const int nameFlags = how.links == Links::Refuse ? O_NOFOLLOW : 0;
    // The name may change hands meanwhile (made, removed, swapped); a few
    // rounds settle any honest change.
    int failure = EAGAIN;
    for (int round = 0; round < 8; ++round) {
        if (how.missing == Missing::Make) {
            const int made =
                ::openat(folderFd, name.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
            if (made >= 0) return opened(made, error);
            if (errno != EEXIST) return refuse(errno, error);
        }
        const int held = ::openat(folderFd, name.constData(), O_PATH | O_CLOEXEC | nameFlags);
        if (held < 0) {
            failure = errno == ELOOP ? FileError::LinkLoop : errno;
            if (failure != ENOENT || how.missing == Missing::Fail) return refuse(failure, error);
            // Taken by a link that leads nowhere, or gone again since.
            struct stat st {};
            if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return refuse(FileError::BrokenLink, error);
            continue;
        }
        struct stat st {};
        failure = ::fstat(held, &st) == 0 ? judged(st) : errno;
        const int fd = failure == 0 ? reopened(held, st, folderFd, name, flags, nameFlags, &failure) : -1;
        ::close(held);
        if (fd >= 0) return opened(fd, error);
        if (failure != EAGAIN) break;
    }
    return refuse(failure, error);
}

int open(const QString& hostPath, const How& how, int* error) {
    return openAt(AT_FDCWD, QFile::encodeName(hostPath), how, error);
}

int open(const QString& hostPath, int* error, Links links) {
    return open(hostPath, How{.links = links}, error);
}

int openAt(int folderFd, const QByteArray& name, int* error, Links links) {
    return openAt(folderFd, name, How{.links = links}, error);
}

bool open(QFile& file, const QString& hostPath, int* error, Links links) {
    const int fd = open(hostPath, error, links);
    if (fd < 0) return false;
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

}  // namespace PlainFile
