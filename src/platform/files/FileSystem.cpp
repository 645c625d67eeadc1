#include "platform/files/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/FileSystemInternal.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/PlainFile.h"
#include "platform/files/UserAccess.h"
#include "platform/files/WholeFile.h"

namespace FileSystem {

using namespace internal;

namespace {

bool isDriveRoot(const QString& path) {
    QString rest = path;
    while (rest.endsWith(QLatin1Char('\\')) || rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    return rest.size() == 2 && Drives::hasDriveLetter(rest);
}

bool endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'));
}

// A folder entry that is a link; d_type settles most without another look.
bool isLinkAt(int folderFd, const dirent* d) {
    if (d->d_type != DT_UNKNOWN) return d->d_type == DT_LNK;
    struct stat st;
    return ::fstatat(folderFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The entries of an open folder listing, closed here; folder names it in
// the lines on stderr. passedOver, when given, receives the entries left
// out only because their names cannot be Windows names.
QList<Entry> listOpen(DIR* dir, const QByteArray& folder, const QString& pattern, int filter,
                      QList<Entry>* passedOver) {
    const int fd = ::dirfd(dir);
    const Pattern matcher(pattern);
    const int leftOut = (Hidden | System | Directory) & ~filter;
    struct Keyed {
        QString key;
        Entry entry;
    };
    std::vector<Keyed> found;
    std::vector<Keyed> unholdable;
    while (const dirent* d = ::readdir(dir)) {
        const char* raw = d->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        const QString name = QFile::decodeName(raw);
        // Host names that the Windows side cannot hold are left out.
        const bool windowsName = Drives::isWindowsName(name) && QFile::encodeName(name) == raw;
        if (!windowsName) reportPassedOver(folder + '/' + raw);
        if ((!windowsName && !passedOver) || !matcher.matches(name)) continue;
        struct stat st;
        if (::fstatat(fd, raw, &st, 0) != 0) continue;  // gone meanwhile, or a link to nothing
        int attributes = attributesOf(st, name);
        if ((attributes & Directory) && isLinkAt(fd, d)) attributes |= ReparsePoint;
        if (attributes & leftOut) continue;
        const qint64 size = (attributes & Directory) ? 0 : qint64(st.st_size);
        (windowsName ? found : unholdable).push_back({name.toCaseFolded(), Entry{name, attributes, size}});
    }
    ::closedir(dir);
    const auto inOrder = [](std::vector<Keyed>& keyed) {
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.key != b.key) return a.key < b.key;
            return a.entry.name < b.entry.name;
        });
        QList<Entry> entries;
        entries.reserve(qsizetype(keyed.size()));
        for (Keyed& k : keyed) entries.append(std::move(k.entry));
        return entries;
    };
    if (passedOver) *passedOver = inOrder(unholdable);
    return inOrder(found);
}

// A folder that cannot be opened (or an empty host path) gives an empty list.
QList<Entry> listHost(const QString& hostFolder, const QString& pattern, int filter) {
    const QByteArray folder = encode(hostFolder);
    DIR* dir = hostFolder.isEmpty() ? nullptr : ::opendir(folder.constData());
    return dir ? listOpen(dir, folder, pattern, filter, nullptr) : QList<Entry>();
}

// stat of an existing file or folder, 53 when missing.
struct stat statExisting(const QString& host) {
    struct stat st;
    if (!statHost(host, &st)) raise(ErrorNumber::FileNotFound);
    return st;
}

// name relative to the folder descriptor folderFd (AT_FDCWD: a path).
void removeFileAt(int folderFd, const QByteArray& name) {
    // A link's own entry is what goes, so the file it names is not asked.
    struct stat st;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode) &&
        !UserAccess::writable(st))
        raise(ErrorNumber::PathFileAccessError);
    if (::unlinkat(folderFd, name.constData(), 0) != 0) {
        const int error = errno;
        raise(error == ENOENT ? ErrorNumber::FileNotFound
                              : numberForErrno(error, ErrorNumber::PathFileAccessError));
    }
}

void removeHostFile(const QString& host) { removeFileAt(AT_FDCWD, encode(host)); }

}  // namespace

QString hostPath(const QString& path) {
    const QString host = Drives::toHost(path);
    if (host.isEmpty()) raise(ErrorNumber::PathNotFound);
    return host;
}

int GetAttr(const QString& path) {
    if (path.trimmed().isEmpty()) raise(ErrorNumber::FileNotFound);
    const QString host = hostPath(path);
    const struct stat st = statExisting(host);
    if (endsWithSeparator(path) && !S_ISDIR(st.st_mode)) raise(ErrorNumber::FileNotFound);
    const int attributes = attributesOf(st, isDriveRoot(path) ? QString() : QFileInfo(host).fileName());
    return S_ISDIR(st.st_mode) && isLinkHost(host) ? attributes | ReparsePoint : attributes;
}

// Each is reported once per run so that a user can see why a file is missing.
void reportPassedOver(const QByteArray& hostPath) {
    static QMutex mutex;
    static QSet<QByteArray> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(hostPath)) return;
    reported.insert(hostPath);
    // Control characters escaped, so that it stays one line.
    std::fprintf(stderr, "orvalle: passing over %s: the name cannot be a Windows name\n",
                 LineBreaks::shown(hostPath).constData());
}

QList<Entry> listFolder(const QString& folder, const QString& pattern, int filter) {
    const QString host = Drives::toHost(folder);
    return listHost(host, pattern.isEmpty() ? QStringLiteral("*") : pattern, filter);
}

void RaiseFolderError(int error) { raise(numberForErrno(error, ErrorNumber::PathFileAccessError)); }

QList<Entry> listHeld(const HeldFolder& folder, const QString& pattern, int filter,
                      QList<Entry>* passedOver) {
    // A descriptor of its own: the listing's position is not shared with the hold.
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        RaiseFolderError(error);
    }
    return listOpen(dir, encode(folder.path()), pattern.isEmpty() ? QStringLiteral("*") : pattern, filter,
                    passedOver);
}

QList<Entry> list(const QString& pathPattern, int filter) {
    const Split parts = split(pathPattern);
    return listFolder(parts.folder, parts.name, filter);
}

QStringList Dir(const QString& pathPattern, int filter) {
    QStringList names;
    const QList<Entry> entries = list(pathPattern, filter);
    names.reserve(entries.size());
    for (const Entry& e : entries) names.append(e.name);
    return names;
}

void MkDir(const QString& path) {
    const QString host = newEntryHostPath(path);
    struct stat st;
    if (::lstat(encode(host).constData(), &st) == 0) raise(ErrorNumber::PathFileAccessError);
    if (::mkdir(encode(host).constData(), 0777) != 0)
        raise(numberForErrno(errno, ErrorNumber::PathFileAccessError));
}

void RmDir(const QString& path) {
    const QString host = hostPath(path);
    struct stat st;
    if (!statHost(host, &st)) raise(ErrorNumber::PathNotFound);
    if (!S_ISDIR(st.st_mode) || !UserAccess::writable(st)) raise(ErrorNumber::PathFileAccessError);
    if (::rmdir(encode(host).constData()) != 0)
        raise(numberForErrno(errno, ErrorNumber::PathFileAccessError));
}

void Kill(const QString& pathPattern) {
    const Split parts = split(pathPattern);
    if (parts.name.isEmpty()) raise(ErrorNumber::FileNotFound);
    const QString folderHost = hostPath(parts.folder);
    struct stat st;
    if (!statHost(folderHost, &st) || !S_ISDIR(st.st_mode)) raise(ErrorNumber::PathNotFound);
    if (!hasWildcards(parts.name)) {
        const QString host = hostPath(pathPattern);
        if (!statHost(host, &st) || S_ISDIR(st.st_mode)) raise(ErrorNumber::FileNotFound);
        removeHostFile(host);
        return;
    }
    const QList<Entry> matches = listHost(folderHost, parts.name, Normal);
    if (matches.isEmpty()) raise(ErrorNumber::FileNotFound);
    for (const Entry& e : matches) removeHostFile(folderHost + QLatin1Char('/') + e.name);
}

void KillAt(const HeldFolder& folder, const QString& name) {
    const QByteArray raw = encode(name);
    struct stat st;
    if (::fstatat(folder.fd(), raw.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        raise(ErrorNumber::FileNotFound);
    removeFileAt(folder.fd(), raw);
}

void SetAttr(const QString& path, int attributes) {
    const QString host = hostPath(path);
    const struct stat st = statExisting(host);
    mode_t mode = st.st_mode & 07777;
    if (attributes & ReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(encode(host).constData(), mode) != 0)
        raise(numberForErrno(errno, ErrorNumber::PathFileAccessError));
}

qint64 FileLen(const QString& path) {
    const struct stat st = statExisting(hostPath(path));
    return S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
}

void FileCopy(const QString& source, const QString& destination) {
    const QString sourceHost = hostPath(source);
    const struct stat from = statExisting(sourceHost);
    if (S_ISDIR(from.st_mode)) raise(ErrorNumber::PathFileAccessError);
    const QString targetHost = newEntryHostPath(destination);
    struct stat to;
    if (statHost(targetHost, &to)) {
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino)
            raise(ErrorNumber::PermissionDenied);  // a file cannot be copied onto itself
        if (S_ISDIR(to.st_mode) || !UserAccess::writable(to)) raise(ErrorNumber::PathFileAccessError);
    }
    // A FIFO or a device is never read: its open alone may wait for ever.
    if (QFile source; !PlainFile::open(source, sourceHost)) raise(ErrorNumber::PermissionDenied);
    // Written beside the target and renamed over it when complete; the copy
    // keeps the original's read-only state, as on the platform.
    int error = 0;
    if (!WholeFile::copy(sourceHost, targetHost, &error)) raiseWriteFailure(destination, error);
}

void Name(const QString& oldPath, const QString& newPath) {
    const QString oldHost = hostPath(oldPath);
    struct stat from;
    if (::lstat(encode(oldHost).constData(), &from) != 0) raise(ErrorNumber::FileNotFound);
    const QString newName = split(newPath).name;
    if (newName.isEmpty()) raise(ErrorNumber::PathFileAccessError);
    QString targetHost = newEntryHostPath(newPath);
    struct stat to;
    if (::lstat(encode(targetHost).constData(), &to) == 0) {
        if (to.st_dev != from.st_dev || to.st_ino != from.st_ino) raise(FileAlreadyExists);
        // The same file under another case: rename to the spelling asked for.
        targetHost = QFileInfo(targetHost).absolutePath() + QLatin1Char('/') + newName;
        if (targetHost == oldHost) return;
    }
    if (::rename(encode(oldHost).constData(), encode(targetHost).constData()) != 0)
        raise(numberForErrno(errno, ErrorNumber::PathFileAccessError));
}

}  // namespace FileSystem
