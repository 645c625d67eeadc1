#include "platform/files/HeldFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int failed(int* error) {
    if (error) *error = errno;
    return -1;
}

int succeeded(int fd, int* error) {
    if (error) *error = 0;
    return fd;
}

}  // namespace

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

HeldFolder HeldFolder::open(const QString& hostPath, int* error) {
    const int fd = ::open(QFile::encodeName(hostPath).constData(), FolderFlags);
    if (fd < 0) failed(error);
    return fd < 0 ? HeldFolder() : HeldFolder(succeeded(fd, error), hostPath);
}

HeldFolder HeldFolder::sub(const QByteArray& name, int* error) const {
    // What stands at the name is taken hold of first and judged as held, so
    // that the answer (a link, a file) is about the very thing that was
    // met; a folder is then opened through that hold, not by its name again.
    const int standing = ::openat(fd_, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (standing < 0) {
        failed(error);
        return {};
    }
    struct stat st {};
    int fd = -1;
    if (::fstat(standing, &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fd = ::openat(standing, ".", FolderFlags);
        else
            errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    }
    if (fd < 0) failed(error);
    ::close(standing);
    return fd < 0 ? HeldFolder() : HeldFolder(succeeded(fd, error), pathOf(name));
}

HeldFolder HeldFolder::make(const QByteArray& name, int* error) const {
    if (::mkdirat(fd_, name.constData(), 0777) != 0) {
        failed(error);
        return {};
    }
    return sub(name, error);
}

QString HeldFolder::pathOf(const QByteArray& name) const {
    return path_.endsWith(QLatin1Char('/')) ? path_ + QFile::decodeName(name)
                                            : path_ + QLatin1Char('/') + QFile::decodeName(name);
}

int HeldFolder::stat(struct stat* st) const { return ::fstat(fd_, st) == 0 ? 0 : errno; }

int HeldFolder::statAt(const QByteArray& name, struct stat* st) const {
    return ::fstatat(fd_, name.constData(), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

QList<QByteArray> HeldFolder::names(int* error) const {
    QList<QByteArray> found;
    // A descriptor of its own: the listing's position is not shared with fd_.
    const int fd = ::openat(fd_, ".", FolderFlags);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        failed(error);
        if (fd >= 0) ::close(fd);
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        found.append(QByteArray(name));
    }
    ::closedir(dir);
    if (error) *error = 0;
    return found;
}

int HeldFolder::remove(const QByteArray& name) const {
    return ::unlinkat(fd_, name.constData(), 0) == 0 ? 0 : errno;
}

int HeldFolder::removeFolder(const QByteArray& name) const {
    return ::unlinkat(fd_, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int HeldFolder::empty() const {
    int failure = 0;
    // The names are read whole first: removing while the folder is read may
    // pass some over.
    for (const QByteArray& name : names(&failure)) {
        // A file or a link goes at once; a folder answers EISDIR and is
        // emptied through a descriptor of its own first.
        int why = remove(name);
        if (why == EISDIR) {
            const HeldFolder inner = sub(name, &why);
            if (inner.isOpen()) why = inner.empty();
            if (why == 0) why = removeFolder(name);
        }
        if (why != 0 && why != ENOENT && failure == 0) failure = why;
    }
    return failure;
}

HeldFolder HeldFolder::again(int* error) const {
    const int fd = ::openat(fd_, ".", FolderFlags);
    if (fd < 0) failed(error);
    return fd < 0 ? HeldFolder() : HeldFolder(succeeded(fd, error), path_);
}

bool HeldFolder::isAt(const QByteArray& name, dev_t device, ino_t inode) const {
    struct stat st {};
    return statAt(name, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

bool HeldFolder::leadsHere(const QString& hostPath) const {
    struct stat here {};
    struct stat there {};
    return !hostPath.isEmpty() && stat(&here) == 0 &&
           ::stat(QFile::encodeName(hostPath).constData(), &there) == 0 && S_ISDIR(there.st_mode) &&
           here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}
