/*
 * Writes files whole. Writer puts the bytes in a temporary file beside the target, and commit()
 * syncs, closes and renames it onto the target, so the target's name never shows a half-written
 * file. cancel(), which the destructor also runs, removes a temporary that was not committed. The
 * first errno is kept, and write(), copy() and move() are one-call uses built on Writer.
 */
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace WholeFile {
namespace {

QString resolvedTarget(const QString& hostPath) {
    const QFileInfo info(hostPath);
    // A link at the name is written through to its target, so the link itself stays in place.
    return info.isSymLink() ? info.symLinkTarget() : hostPath;
}

// "/a/b/x.bat" -> "/a/b/.x.bat."
QByteArray hiddenPrefix(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    // With no slash, slash is -1 and the prefix is just ".x.bat." for "x.bat".
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + '.';
}

// Puts the temporary file at the target unless something stands there. Not
// every file system knows the no-replace rename, nor links; the last resort
// asks first, which leaves a short window.
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    // Only an unknown flag or a file system without it goes on to the fallbacks; EEXIST and any
    // other error are returned as they are.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // link() fails with EEXIST when the name is taken, giving the same no-replace check; the
    // temporary name is then removed.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

}  // namespace

bool isDiskFull(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

Writer::Writer(const QString& hostPath, Temporary temporary) : target_(resolvedTarget(hostPath)) {
    const QByteArray target = QFile::encodeName(target_);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        fail(EISDIR);
        return;
    }
    // 0666 lets the umask decide, as for any new file.
    if (temporary == Temporary::ByProcess) {
        // Named by process id, e.g. "x.bat.1234.tmp", so two running processes never share one.
        temporary_ = target + '.' + QByteArray::number(::getpid()) + ".tmp";
        ::unlink(temporary_.constData());  // one that this process id left before
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } else {
        const QByteArray prefix = hiddenPrefix(target);
        // Random base-36 names after the hidden prefix, tried up to 100 times while a name is
        // taken; any other error stops the loop at once.
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
    }
    if (fd_ < 0) {
        temporary_.clear();
        fail(errno);
        return;
    }
    // A replaced file keeps its permission bits; a failure here is kept and refuses later writes.
    if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0) fail(errno);
}

Writer::~Writer() { cancel(); }

bool Writer::fail(int error) {
    // Only the first error is kept, so later calls cannot hide the cause; the false return lets
    // callers return fail(...).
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

bool Writer::commit(Replace replace) {
    if (fd_ < 0) return fail(EBADF);
    // The content is synced before the rename makes the name point at it; the descriptor is closed
    // even when a failure is already known.
    if (error_ == 0 && ::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (error_ == 0) {
        const QByteArray target = QFile::encodeName(target_);
        if (replace == Replace::No) {
            if (const int error = renameWithoutReplacing(temporary_, target)) fail(error);
        } else if (::rename(temporary_.constData(), target.constData()) != 0) {
            fail(errno);
        }
    }
    if (error_ != 0) {
        ::unlink(temporary_.constData());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void Writer::cancel() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(temporary_.constData());
        temporary_.clear();
    }
}

QString Writer::errorString() const {
    return error_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error_));
}

bool Writer::diskFull() const { return isDiskFull(error_); }

bool write(const QString& hostPath, const QByteArray& bytes, int* error) {
    Writer file(hostPath);
    const bool ok = file.write(bytes) && file.commit();
    if (error) *error = file.error();
    return ok;
}

bool copy(const QString& fromHost, const QString& toHost, int* error) {
    int failure = 0;
    const int in = ::open(QFile::encodeName(fromHost).constData(), O_RDONLY | O_CLOEXEC);
    struct stat from {};
    if (in < 0) {
        failure = errno;
    } else if (::fstat(in, &from) != 0) {
        failure = errno;
    } else if (S_ISDIR(from.st_mode)) {
        failure = EISDIR;
    } else {
        Writer out(toHost);
        // A read of 0 ends the copy; after a failed write, failure stays 0, so out.error()
        // supplies the write's first error below.
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failure = errno;
                break;
            }
            if (n == 0 || !out.write(buffer.constData(), n)) break;
        }
        // A copy keeps the original's permissions (its read-only state above all).
        if (failure == 0 && !(out.setMode(from.st_mode) && out.commit())) failure = out.error();
    }
    if (in >= 0) ::close(in);
    if (error) *error = failure;
    return failure == 0;
}

bool move(const QString& fromHost, const QString& toHost, int* error) {
    const QByteArray from = QFile::encodeName(fromHost);
    int failure = ::rename(from.constData(), QFile::encodeName(toHost).constData()) == 0 ? 0 : errno;
    // A rename across file systems fails with EXDEV; the file is then copied, and the source
    // removed only after the copy committed.
    if (failure == EXDEV && copy(fromHost, toHost, &failure)) ::unlink(from.constData());
    if (error) *error = failure;
    return failure == 0;
}

}  // namespace WholeFile
