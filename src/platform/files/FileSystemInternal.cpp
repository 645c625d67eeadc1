/*
 * Helpers shared by the FileSystem sources turn host failures and errno values into the platform's
 * numbered errors, stat host paths, derive attributes from a stat result, and check a Windows path
 * before something new is made at it. raise() is the one thrower for plain errors.
 * raiseWriteFailure() and newEntryHostPath() end in it when their checks fail.
 */
#include "platform/files/FileSystemInternal.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/FileSystem.h"
#include "platform/files/UserAccess.h"
#include "platform/files/WholeFile.h"

namespace FileSystem {
namespace internal {

// A number with no case here is raised as PathFileAccessError with its text, so the thrown number
// always matches its message.
void raise(int number) {
    QString text;
    switch (number) {
        case ErrorNumber::InvalidProcedureCall:
            text = QStringLiteral("Invalid procedure call or argument");
            break;
        case BadFileName:
            text = QStringLiteral("Bad file name or number");
            break;
        case ErrorNumber::FileNotFound:
            text = QStringLiteral("File not found");
            break;
        case FileAlreadyExists:
            text = QStringLiteral("File already exists");
            break;
        case ErrorNumber::DiskFull:
            text = QStringLiteral("Disk full");
            break;
        case ErrorNumber::PermissionDenied:
            text = QStringLiteral("Permission denied");
            break;
        case ErrorNumber::PathNotFound:
            text = QStringLiteral("Path not found");
            break;
        default:
            number = ErrorNumber::PathFileAccessError;
            text = QStringLiteral("Path/File access error");
    }
    throw RuntimeError(number, text);
}

void raiseWriteFailure(const QString& path, int error) {
    // Only a full disk gets the longer message; every other write errno becomes
    // PathFileAccessError.
    if (!WholeFile::isDiskFull(error)) raise(ErrorNumber::PathFileAccessError);
    const QString hostFolder =
        Drives::hasDriveLetter(path) ? Drives::hostFolder(path.at(0).toUpper()) : QString();
    // When the path has no drive letter, or its drive maps to no host folder, the plain Disk full
    // text is raised instead.
    if (hostFolder.isEmpty()) raise(ErrorNumber::DiskFull);
    throw RuntimeError(ErrorNumber::DiskFull, QStringLiteral("Disk full: drive %1: (%2) has no room left")
                                                  .arg(path.at(0).toUpper())
                                                  .arg(hostFolder));
}

// Errors not listed here yield otherwise, which each caller picks to suit its own operation.
int numberForErrno(int error, int otherwise) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ErrorNumber::PathNotFound;
        case EEXIST:
        case ENOTEMPTY:
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorNumber::PathFileAccessError;
        case EBUSY:
        case ETXTBSY:
            return ErrorNumber::PermissionDenied;
        case ENOSPC:
        case EDQUOT:
            return ErrorNumber::DiskFull;
        default:
            return otherwise;
    }
}

QByteArray encode(const QString& hostPath) { return QFile::encodeName(hostPath); }

bool statHost(const QString& hostPath, struct stat* st) {
    return ::stat(encode(hostPath).constData(), st) == 0;
}

bool isLinkHost(const QString& hostPath) {
    struct stat st;
    // Uses lstat, so a link is judged by itself and not by what it points at; a dangling link
    // still counts.
    return ::lstat(encode(hostPath).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

int attributesOf(const struct stat& st, const QString& name) {
    int attributes = Normal;
    // Anything that is neither a folder nor a regular file, such as a device, FIFO or socket, is
    // flagged System.
    if (S_ISDIR(st.st_mode))
        attributes |= Directory;
    else if (!S_ISREG(st.st_mode))
        attributes |= System;
    if (!UserAccess::writable(st)) attributes |= ReadOnly;
    if (name.startsWith(QLatin1Char('.'))) attributes |= Hidden;
    return attributes;
}

Split split(const QString& path) {
    // Walks back to the last separator: for "C:\a\b.txt" i stops at 4, giving "C:\a\" and "b.txt".
    // With no separator, a path that hasDriveLetter accepts, such as "D:file", splits after the
    // colon into "D:" and "file", and a bare "file" gets an empty folder.
    qsizetype i = path.size() - 1;
    while (i >= 0 && path.at(i) != QLatin1Char('\\') && path.at(i) != QLatin1Char('/')) --i;
    if (i < 0 && Drives::hasDriveLetter(path)) i = 1;
    return {path.left(i + 1), path.mid(i + 1)};
}

QString newEntryHostPath(const QString& path) {
    QString trimmed = path;
    // Trailing separators are dropped, but never below three characters, so "C:\dir\\" becomes
    // "C:\dir" while a root "C:\" stays whole.
    while (trimmed.size() > 3 && (trimmed.endsWith(QLatin1Char('\\')) || trimmed.endsWith(QLatin1Char('/'))))
        trimmed.chop(1);
    const Split parts = split(trimmed);
    // "." and ".." are refused even if isWindowsName accepts them, since they name existing
    // folders rather than a new entry.
    if (!Drives::isWindowsName(parts.name) || parts.name == QStringLiteral(".") ||
        parts.name == QStringLiteral(".."))
        raise(BadFileName);
    const QString host = hostPath(trimmed);
    struct stat st;
    // Only the parent must exist as a folder; whether the entry itself already exists is left to
    // the caller.
    if (!statHost(QFileInfo(host).absolutePath(), &st) || !S_ISDIR(st.st_mode))
        raise(ErrorNumber::PathNotFound);
    return host;
}

}  // namespace internal

}  // namespace FileSystem
