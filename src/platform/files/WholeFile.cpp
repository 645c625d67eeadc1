#include "platform/files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>

#include "platform/files/Descriptor.h"
#include "platform/files/FolderNames.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/PlainFile.h"
#include "platform/files/UserAccess.h"

namespace WholeFile {
namespace {

QByteArray encoded(const QString& hostPath) { return QFile::encodeName(hostPath); }

// "/a/b/x.bat" -> "/a/b/.x.bat.", "x.bat" -> ".x.bat."
QByteArray hiddenPrefix(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + '.';
}

// Why a link chain was not followed to its end, from realpath or stat.
int chainFailure(int error) {
    if (error == ENOENT) return BrokenLink;
    return error == ELOOP ? FileError::LinkLoop : error;
}

// The file a replacing write of hostPath replaces: hostPath itself, or the
// end of the link chain standing there. *existing tells whether there is a
// file to replace, and *st describes it then. 0, or why it must not be
// replaced.
int replacedFile(const QString& hostPath, QString* target, struct stat* st, bool* existing) {
    *target = hostPath;
    *existing = false;
    const QByteArray path = encoded(hostPath);
    if (::lstat(path.constData(), st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(st->st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.constData(), resolved)) return chainFailure(errno);
        *target = QFile::decodeName(resolved);
        if (::stat(resolved, st) != 0) return chainFailure(errno);
    }
    if (S_ISDIR(st->st_mode)) return EISDIR;
    if (!S_ISREG(st->st_mode)) return NotPlain;
    if (!UserAccess::writable(*st)) return ReadOnly;
    *existing = true;
    return 0;
}

// Renames from (in the folder fromFd) to to (in toFd) unless something
// stands at to (a link too: the rename never follows one); names, or full
// paths with AT_FDCWD. Not every file system knows the no-replace rename,
// nor links; the last resort asks first, which leaves a short window.
int renameWithoutReplacing(int fromFd, const QByteArray& from, int toFd, const QByteArray& to) {
    if (::renameat2(fromFd, from.constData(), toFd, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (::linkat(fromFd, from.constData(), toFd, to.constData(), 0) == 0) {
        ::unlinkat(fromFd, from.constData(), 0);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::fstatat(toFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(fromFd, from.constData(), toFd, to.constData()) == 0 ? 0 : errno;
}

// The bytes of the open plain file in, whole, through the writer; with the
// original's permissions (its read-only state above all) when keepMode.
int copyOpenFile(const Descriptor& in, Writer& out, bool keepMode) {
    struct stat from {};
    if (::fstat(in.fd(), &from) != 0) return errno;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) return errno;
        if (n == 0 || !out.write(buffer.constData(), n)) break;
    }
    return (!keepMode || out.setMode(from.st_mode)) && out.commit() ? 0 : out.error();
}

// The source is opened without waiting, and only a plain file is read: a
// FIFO would wait for a writer, a device might never end.
int copyFile(const QString& fromHost, const std::function<int(const Descriptor& in)>& into) {
    int failure = 0;
    const Descriptor in(PlainFile::open(fromHost, &failure));
    if (!in.isOpen()) return failure;
    return into(in);
}

int copyFile(const QString& fromHost, const QString& toHost, Options options) {
    return copyFile(fromHost, [&](const Descriptor& in) {
        Writer out(toHost, options);
        return copyOpenFile(in, out, true);
    });
}

bool done(int failure, int* error) {
    if (error) *error = failure;
    return failure == 0;
}

}  // namespace

bool isDiskFull(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

Writer::Writer(const QString& hostPath, Options options) : options_(options), target_(hostPath) {
    struct stat existing {};
    bool replaces = false;
    if (options.replace == Replace::No) {
        // Whatever stands at the name takes it, a link above all.
        if (::lstat(encoded(hostPath).constData(), &existing) == 0) {
            fail(EEXIST);
            return;
        }
    } else if (const int refusal = replacedFile(hostPath, &target_, &existing, &replaces)) {
        fail(refusal);
        return;
    }
    name_ = encoded(target_);
    begin(replaces ? int(existing.st_mode & 07777) : -1);
}

Writer::Writer(const HeldFolder& folder, const QByteArray& name, Temporary temporary, Sync sync)
    : options_{.replace = Replace::No, .temporary = temporary, .sync = sync},
      target_(folder.pathOf(name)),
      folder_(&folder),
      name_(name) {
    struct stat existing {};
    if (const int standing = folder.statAt(name, &existing); standing != ENOENT) {
        fail(standing == 0 ? EEXIST : standing);
        return;
    }
    begin(-1);
}

int Writer::folderFd() const { return folder_ ? folder_->fd() : AT_FDCWD; }

void Writer::begin(int mode) {
    const int folder = folderFd();
    FolderNames::adding(target_, folder_);
    // 0666 lets the umask decide, as for any new file.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    if (options_.temporary == Temporary::ByProcess) {
        temporary_ = name_ + '.' + QByteArray::number(::getpid()) + ".tmp";
        ::unlinkat(folder, temporary_.constData(), 0);  // one that this process id left before
        fd_ = ::openat(folder, temporary_.constData(), flags, 0666);
    } else {
        const QByteArray prefix = hiddenPrefix(name_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            fd_ = ::openat(folder, temporary_.constData(), flags, 0666);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
    }
    if (fd_ < 0) {
        temporary_.clear();
        fail(errno);
        return;
    }
    mark_ = FolderNames::marked(target_, folder_);
    if (mode >= 0 && ::fchmod(fd_, mode_t(mode)) != 0) fail(errno);
}

Writer::~Writer() { cancel(); }

bool Writer::fail(int error) {
    if (error_ == 0) error_ = error;
    return false;
}

bool Writer::write(const char* data, qint64 size) {
    if (error_ != 0 || fd_ < 0) return fail(EBADF);
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        data += n;
        size -= n;
    }
    return true;
}

bool Writer::setMode(unsigned mode) {
    if (error_ != 0 || fd_ < 0) return fail(EBADF);
    return ::fchmod(fd_, mode_t(mode) & 07777) == 0 || fail(errno);
}

bool Writer::commit() {
    if (fd_ < 0) return fail(EBADF);
    if (error_ == 0 && options_.sync == Sync::Now && ::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    const int folder = folderFd();
    if (error_ == 0) {
        FolderNames::renaming(target_, mark_, folder_);
        if (options_.replace == Replace::No) {
            if (const int error = renameWithoutReplacing(folder, temporary_, folder, name_)) fail(error);
        } else if (::renameat(folder, temporary_.constData(), folder, name_.constData()) != 0) {
            fail(errno);
        }
    }
    if (error_ != 0) {
        ::unlinkat(folder, temporary_.constData(), 0);
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    FolderNames::added(target_, folder_);
    return true;
}

void Writer::cancel() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlinkat(folderFd(), temporary_.constData(), 0);
        temporary_.clear();
    }
}

QString Writer::errorString() const { return error_ == 0 ? QString() : FileError::text(error_); }

bool Writer::diskFull() const { return isDiskFull(error_); }

bool write(const QString& hostPath, const QByteArray& bytes, int* error) {
    Writer file(hostPath);
    const bool ok = file.write(bytes) && file.commit();
    if (error) *error = file.error();
    return ok;
}

bool copy(const QString& fromHost, const QString& toHost, int* error, Sync sync) {
    return done(copyFile(fromHost, toHost, {.sync = sync}), error);
}

bool copyNew(const QString& fromHost, const HeldFolder& folder, const QByteArray& name, int* error) {
    return done(copyFile(fromHost,
                         [&](const Descriptor& in) {
                             Writer out(folder, name);
                             return copyOpenFile(in, out, false);
                         }),
                error);
}

bool move(const QString& fromHost, const QString& toHost, int* error) {
    QString target;
    struct stat st {};
    bool existing = false;
    if (const int refusal = replacedFile(toHost, &target, &st, &existing)) return done(refusal, error);
    const QByteArray from = encoded(fromHost);
    FolderNames::adding(target);
    int failure = ::rename(from.constData(), encoded(target).constData()) == 0 ? 0 : errno;
    if (failure == EXDEV) {
        failure = copyFile(fromHost, target, {});
        if (failure == 0) ::unlink(from.constData());
    }
    if (failure == 0) FolderNames::added(target);
    return done(failure, error);
}

bool moveNew(const HeldFolder& from, const QByteArray& fromName, const HeldFolder& to,
             const QByteArray& toName, int* error, Sync sync) {
    const QString target = to.pathOf(toName);
    FolderNames::adding(target, &to);
    int failure = renameWithoutReplacing(from.fd(), fromName, to.fd(), toName);
    if (failure == EXDEV) {
        const Descriptor in(PlainFile::openAt(from.fd(), fromName, &failure, PlainFile::Links::Refuse));
        if (in.isOpen()) {
            Writer out(to, toName, Temporary::Hidden, sync);
            failure = copyOpenFile(in, out, true);
        }
        if (failure == 0) ::unlinkat(from.fd(), fromName.constData(), 0);
    }
    if (failure == 0) FolderNames::added(target, &to);
    return done(failure, error);
}

bool syncDrive(const HeldFolder& folder, int* error) {
    return done(::syncfs(folder.fd()) == 0 ? 0 : errno, error);
}

}  // namespace WholeFile
