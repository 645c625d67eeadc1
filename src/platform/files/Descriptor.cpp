/*
 * Closes an owned descriptor when its owner goes or is replaced, and loops reads and writes until
 * the whole size is done, trying again after EINTR.
 */
#include "platform/files/Descriptor.h"

#include <unistd.h>

#include <cerrno>

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

// The self-assignment check keeps this from closing the very descriptor it would then keep.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

namespace {

// offset < 0: from the file's position.
qint64 readUpTo(int fd, char* to, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = offset < 0 ? ::read(fd, to + done, size_t(size - done))
                                     : ::pread(fd, to + done, size_t(size - done), off_t(offset + done));
        // A signal came before any byte moved, so the same call is made again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file: the count so far is returned, short only here.
        if (n == 0) break;
        done += n;
    }
    return done;
}

}  // namespace

qint64 Descriptor::read(char* to, qint64 size) const { return readUpTo(fd_, to, size, -1); }

qint64 Descriptor::readAt(char* to, qint64 size, qint64 offset) const {
    return readUpTo(fd_, to, size, offset);
}

int Descriptor::write(const char* from, qint64 size) const {
    while (size > 0) {
        const ssize_t n = ::write(fd_, from, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop for ever, so it counts as EIO.
        if (n <= 0) return n < 0 ? errno : EIO;
        from += n;
        size -= n;
    }
    return 0;
}
