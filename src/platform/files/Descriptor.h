#pragma once

#include <QtGlobal>
#include <utility>

// An open file descriptor, closed with its owner, and the loops that read
// and write it whole: a read or write may do less than asked (a signal, a
// pipe, a file system of its own) and is then carried on.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // Up to size bytes from the file's position, or from offset on; fewer
    // only at the end of the file. -1 on failure, with errno.
    qint64 read(char* to, qint64 size) const;
    qint64 readAt(char* to, qint64 size, qint64 offset) const;

    // All of it; 0, or the errno of the failure (EFBIG past the file-size
    // limit, as FileSizeSignal has it).
    int write(const char* from, qint64 size) const;

private:
    int fd_;
};
