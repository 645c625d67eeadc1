#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace WholeFile {
namespace {

QString resolvedTarget(const QString& hostPath) {
    const QFileInfo info(hostPath);
    return info.isSymLink() ? info.symLinkTarget() : hostPath;
}

}  // namespace

bool isDiskFull(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

Writer::Writer(const QString& hostPath) : target_(resolvedTarget(hostPath)) {
    const QByteArray target = QFile::encodeName(target_);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        fail(EISDIR);
        return;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // 0666 lets the umask decide, as for any new file.
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        fail(errno);
        return;
    }
    if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0) fail(errno);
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

bool Writer::commit() {
    if (fd_ < 0) return fail(EBADF);
    if (error_ == 0 && ::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (error_ == 0 && ::rename(temporary_.constData(), QFile::encodeName(target_).constData()) != 0)
        fail(errno);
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

}  // namespace WholeFile
