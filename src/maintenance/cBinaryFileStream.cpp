/*
 * Opens one file for sequential reading, either by a Windows path that Drives::toHost maps to a
 * host path or by a name relative to a HeldFolder, and hands the descriptor to take, which locks
 * it shared, records its length and keeps it. Read then delivers the bytes in caller-sized chunks,
 * counts them in Position and closes the file once nothing remains. Every failure becomes a
 * RuntimeError through raise. A file must be assigned before Read, and a new assignment closes the
 * previous descriptor first.
 */
#include "maintenance/cBinaryFileStream.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <limits>

#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/PlainFile.h"

namespace {

constexpr int kBadFileNameOrNumber = 52;
constexpr int kDeviceIoError = 57;
constexpr int kInputPastEndOfFile = 62;

// The platform's texts for the errors raised here.
[[noreturn]] void raise(int number) {
    // The default text covers PathFileAccessError and any number not listed below.
    const char* description = "Path/File access error";
    switch (number) {
        case ErrorNumber::InvalidProcedureCall:
            description = "Invalid procedure call or argument";
            break;
        case ErrorNumber::Overflow:
            description = "Overflow";
            break;
        case kBadFileNameOrNumber:
            description = "Bad file name or number";
            break;
        case ErrorNumber::FileNotFound:
            description = "File not found";
            break;
        case kDeviceIoError:
            description = "Device I/O error";
            break;
        case kInputPastEndOfFile:
            description = "Input past end of file";
            break;
        case ErrorNumber::PermissionDenied:
            description = "Permission denied";
            break;
        case ErrorNumber::PathNotFound:
            description = "Path not found";
            break;
    }
    throw RuntimeError(number, QString::fromLatin1(description));
}

// folderThere: whether the folder of the file that could not be opened is
// there, which tells a missing file from a missing path.
[[noreturn]] void raiseOpenError(int error, bool folderThere) {
    // Only a missing entry is told apart: with the folder present it is file not found (53),
    // otherwise path not found (76); any other errno, EACCES among them, gives 75.
    if (error == ENOENT || error == ENOTDIR)
        raise(folderThere ? ErrorNumber::FileNotFound : ErrorNumber::PathNotFound);
    raise(ErrorNumber::PathFileAccessError);
}

}  // namespace

cBinaryFileStream::cBinaryFileStream() : Position(0) {}

cBinaryFileStream::~cBinaryFileStream() { Dispose(); }

QString cBinaryFileStream::file() const { return FilePath; }

void cBinaryFileStream::file(const QString& sFile) {
    // Closing first means a failed open keeps no descriptor of the earlier file; FilePath is set
    // before opening, so file() reports the new path even when opening raises.
    Dispose();
    FilePath = sFile;
    const QString hostPath = Drives::toHost(sFile);
    // An empty host path means the drive map could not place sFile.
    if (hostPath.isEmpty()) raise(ErrorNumber::PathNotFound);
    // Only a plain file: a named pipe would otherwise wait for a writer forever.
    int error = 0;
    const int fd = PlainFile::open(hostPath, &error);
    if (fd < 0) raiseOpenError(error, QFileInfo(QFileInfo(hostPath).absolutePath()).isDir());
    take(fd);
}

void cBinaryFileStream::fileAt(const QString& sFile, const HeldFolder& folder, const QString& name) {
    Dispose();
    FilePath = sFile;
    int error = 0;
    const int fd = PlainFile::openAt(folder.fd(), QFile::encodeName(name), &error);
    if (fd < 0) raiseOpenError(error, true);  // the folder is held
    take(fd);
}

void cBinaryFileStream::take(int fd) {
    // Others may read while we read; a writer holding the exclusive lock keeps us out.
    struct stat info;
    int failure = 0;
    // LOCK_NB makes a file under another program's exclusive lock fail at once with EWOULDBLOCK,
    // reported as PermissionDenied, instead of waiting for it.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        failure = errno == EWOULDBLOCK ? ErrorNumber::PermissionDenied : ErrorNumber::PathFileAccessError;
    else if (::fstat(fd, &info) != 0)
        failure = ErrorNumber::PathFileAccessError;
    else if (info.st_size > std::numeric_limits<std::int32_t>::max())
        failure = ErrorNumber::Overflow;
    // The descriptor is closed before raising, so a failed take leaves the stream with no file
    // open.
    if (failure != 0) {
        ::close(fd);
        raise(failure);
    }

    FileNumber = fd;
    FileLength = static_cast<std::int32_t>(info.st_size);
}

std::int32_t cBinaryFileStream::Length() const { return FileLength; }

std::int32_t cBinaryFileStream::Read(QByteArray& buffer, std::int32_t readSize, bool pInitial) {
    if (readSize < 0) raise(ErrorNumber::InvalidProcedureCall);
    if (pInitial) Position = 0;
    // Summed in 64 bits so the check below sees Position plus readSize before it could wrap.
    const std::int64_t end = std::int64_t{Position} + readSize;
    if (end > std::numeric_limits<std::int32_t>::max()) raise(ErrorNumber::Overflow);

    std::int32_t count;
    // Example with FileLength 10000 and readSize 8196: the first call gives 8196, the second 1804,
    // the third 0 and closes the file.
    if (end < FileLength) {
        count = readSize;
    } else {
        count = FileLength - Position;
        if (count <= 0) {
            Dispose();
            Position += count;
            return count;
        }
    }

    // Checked only when bytes remain, so a closed stream at its end still returns 0 instead of
    // raising 52.
    if (FileNumber < 0) raise(kBadFileNameOrNumber);
    if (buffer.size() < count) buffer.resize(count);
    char* target = buffer.data();
    std::int32_t done = 0;
    // read may return fewer bytes than asked, so it loops until count bytes are in; an interrupted
    // read is retried.
    while (done < count) {
        const ssize_t got = ::read(FileNumber, target + done, static_cast<std::size_t>(count - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) raise(kDeviceIoError);
        if (got == 0)  // the file was cut short after it was opened
            raise(kInputPastEndOfFile);
        done += static_cast<std::int32_t>(got);
    }
    Position += count;
    return count;
}

void cBinaryFileStream::Dispose() {
    if (FileNumber >= 0) {
        ::close(FileNumber);
        FileNumber = -1;
    }
}
