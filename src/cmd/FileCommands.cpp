#include "cmd/FileCommands.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/files/Drives.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FileSystemPattern.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"

namespace FileCommands {
namespace {

const QString kFileNotFound = QStringLiteral("The system cannot find the file specified.");
const QString kPathNotFound = QStringLiteral("The system cannot find the path specified.");

QString folderOf(const QString& windowsPath) {
    return windowsPath.left(windowsPath.lastIndexOf(QLatin1Char('\\')) + 1);
}
QString nameOf(const QString& windowsPath) {
    return windowsPath.mid(windowsPath.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Host paths of the plain files (hidden ones passed over) that a Windows
// path names: itself, or its pattern's matches in name order.
QStringList matchingFiles(const QString& windowsPath) {
    if (!hasWildcards(nameOf(windowsPath))) {
        const QString host = Drives::toHost(windowsPath);
        return QFileInfo(host).isFile() ? QStringList{host} : QStringList{};
    }
    const QString hostFolder = Drives::toHost(folderOf(windowsPath));
    QStringList out;
    for (const FileSystem::Entry& entry : FileSystem::list(windowsPath, FileSystem::Normal))
        out.append(hostFolder + QLatin1Char('/') + entry.name);
    return out;
}

// Why a copy did not arrive, as the interpreter says it; the target is then
// as it was before (WholeFile). A read-only target is refused as the
// platform refuses it. *refusing: the file that refused, the source when it
// cannot be read, else the target. The copies reach the disk with one sync
// at the end.
QString copyFailure(const QString& from, const QString& to, QString* refusing) {
    int error = 0;
    if (WholeFile::copy(from, to, &error, WholeFile::Sync::Later)) return {};
    *refusing = PlainFile::canOpen(from) ? to : from;
    if (WholeFile::isDiskFull(error)) return QStringLiteral("There is not enough space on the disk.");
    if (error == WholeFile::BrokenLink)
        return QStringLiteral("The target is a link that leads to no file; nothing was written through it.");
    if (error == WholeFile::NotPlain || error == EISDIR)
        return QStringLiteral("The target was not replaced: %1.").arg(FileError::text(error));
    return QStringLiteral("Access is denied.");
}

// What was copied is on the disk before the command says so.
QString syncFailure(const QString& folder) {
    int error = 0;
    const HeldFolder held = HeldFolder::open(folder, &error);
    if (held.isOpen() && WholeFile::syncDrive(held, &error)) return {};
    return QStringLiteral("The copies may not be on the disk (%1).").arg(FileError::text(error));
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

bool hasWildcards(const QString& name) { return FileSystem::hasWildcards(name); }

bool matchesWildcard(const QString& name, const QString& pattern) {
    return FileSystem::matchesPattern(name, pattern);
}

Outcome copyFiles(const QString& source, const QString& target) {
    const QStringList sources = matchingFiles(source);
    if (sources.isEmpty()) return {false, kFileNotFound};

    const QString targetHost = Drives::toHost(target);
    const bool intoFolder = hasWildcards(nameOf(target)) || QFileInfo(targetHost).isDir();
    const QString targetFolder =
        QFileInfo(targetHost).isDir() ? targetHost : Drives::toHost(folderOf(target));
    if (!QFileInfo(targetFolder).isDir()) return {false, kPathNotFound};
    if (!intoFolder && sources.size() > 1)
        return {false, QStringLiteral("The syntax of the command is incorrect.")};

    int copied = 0;
    // A failure ends the copy; the count names only the files that arrived.
    const auto stopped = [&](const QString& refusing, QString why) {
        if (copied > 0)
            if (const QString unsynced = syncFailure(targetFolder); !unsynced.isEmpty())
                why += QLatin1Char(' ') + unsynced;
        const QString windows = Drives::toWindows(refusing);
        return Outcome{false, QStringLiteral("%1 - %2 %3 file(s) copied.")
                                  .arg(windows.isEmpty() ? refusing : windows, why)
                                  .arg(copied)};
    };
    for (const QString& from : sources) {
        const QString to =
            intoFolder ? targetFolder + QLatin1Char('/') + QFileInfo(from).fileName() : targetHost;
        if (sameFile(from, to))
            return stopped(from, QStringLiteral("The file cannot be copied onto itself."));
        QString refusing;
        if (const QString why = copyFailure(from, to, &refusing); !why.isEmpty())
            return stopped(refusing, why);
        ++copied;
    }
    if (const QString unsynced = syncFailure(targetFolder); !unsynced.isEmpty())
        return {false, QStringLiteral("%1 0 file(s) copied.").arg(unsynced)};
    return {true, QStringLiteral("%1 file(s) copied.").arg(copied)};
}

Outcome renameFile(const QString& source, const QString& newName) {
    if (newName.isEmpty() || newName.contains(QLatin1Char('\\')) || newName.contains(QLatin1Char('/')) ||
        newName.contains(QLatin1Char(':')) || hasWildcards(newName) || hasWildcards(nameOf(source)))
        return {false, QStringLiteral("The syntax of the command is incorrect.")};
    const QString from = Drives::toHost(source);
    if (!QFileInfo::exists(from)) return {false, kFileNotFound};
    const QString hostFolder = QFileInfo(from).absolutePath();
    // The target as the drive map finds it: a name differing only in case is
    // the same file, as on the platform.
    const QString existing = Drives::toHost(folderOf(source) + newName);
    if (QFileInfo::exists(existing) && !sameFile(existing, from))
        return {false, QStringLiteral("A duplicate file name exists, or the file cannot be found.")};
    // Both names relative to one held folder: the file takes its new name in
    // the folder where it was found, and a swap of the path meanwhile moves
    // nothing into another folder.
    const HeldFolder folder = HeldFolder::open(hostFolder);
    if (!folder.isOpen() || !WholeFile::moveNew(folder, QFile::encodeName(QFileInfo(from).fileName()), folder,
                                                QFile::encodeName(newName)))
        return {false, QStringLiteral("Access is denied.")};
    return {true, QStringLiteral("renamed")};
}

Outcome deleteFiles(const QString& pattern) {
    const QStringList files = matchingFiles(pattern);
    if (files.isEmpty()) return {false, QStringLiteral("Could Not Find %1").arg(pattern)};
    int deleted = 0;
    for (const QString& file : files) {
        if (!QFileInfo(file).isWritable() || !QFile::remove(file))
            return {false, QStringLiteral("%1\\%2 - Access is denied.")
                               .arg(folderOf(pattern).chopped(1), QFileInfo(file).fileName())};
        ++deleted;
    }
    return {true, QStringLiteral("%1 file(s) deleted.").arg(deleted)};
}

}  // namespace FileCommands
