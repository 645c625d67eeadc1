/*
 * Decides whether the catalogue file can be used before the program writes to it.
 * prepareForStartUp checks read access, then write access to the file and its folder, then the
 * schema, then the write lock, and raises a RuntimeError with its own number at the first failure.
 * Only after these checks does it switch to WAL and build the missing indexes. Once the connection
 * is open, a busy or locked engine error at any step becomes the in-use error. unreachableFolder
 * separately explains a file hidden behind a folder that cannot be entered.
 */
#include "store/CatalogueCheck.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/UserAccess.h"
#include "store/Catalogue.h"
#include "store/CatalogueSchema.h"
#include "store/Sqlite.h"
#include "support/FILES.h"

namespace CatalogueCheck {
namespace {

// Permission as this process has it now (effective ids and capabilities).
bool allowed(const QString& hostPath, int mode, QString* why = nullptr) {
    // AT_EACCESS checks with the effective ids, where plain access() uses the real ones.
    if (faccessat(AT_FDCWD, QFile::encodeName(hostPath).constData(), mode, AT_EACCESS) == 0) return true;
    // errno is read right after the failing call and lower-cased, e.g. "permission denied".
    if (why) *why = QString::fromLocal8Bit(std::strerror(errno)).toLower();
    return false;
}

// Writable as the rest of the program judges it: without write bits a file
// or folder is read-only for the super-user too; with them, the system must
// allow the write (a read-only mount does not).
bool writable(const QString& hostPath, int mode) {
    struct stat st {};
    return ::stat(QFile::encodeName(hostPath).constData(), &st) == 0 && UserAccess::writable(st) &&
           allowed(hostPath, mode);
}

QString folderOf(const QString& windowsPath) {
    QString folder = GetFolderPath(windowsPath);
    // Drops a trailing backslash except on a drive root: "C:\" stays, "C:\Games\" becomes
    // "C:\Games".
    if (folder.size() > 3 && folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    return folder;
}

[[noreturn]] void inUse(const QString& windowsPath) {
    throw RuntimeError(InUseError, QStringLiteral("%1 is in use by another program.").arg(windowsPath));
}

bool busy(sqlite::Connection& db) {
    const int code = sqlite3_errcode(db.handle());
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

}  // namespace

QString unreachableFolder(const QString& windowsPath) {
    const QString folder = QFileInfo(Drives::toHost(windowsPath)).absolutePath();
    QString why;
    // A folder that is not a directory, or one that can be entered, is no reason. X_OK is the
    // search permission needed to reach a file inside.
    if (!QFileInfo(folder).isDir() || allowed(folder, X_OK, &why)) return {};
    return QStringLiteral("%1 cannot be read: its folder %2 cannot be opened (%3).")
        .arg(windowsPath, folderOf(windowsPath), why);
}

void prepareForStartUp(const QString& windowsPath) {
    const QString host = Drives::toHost(windowsPath);
    QString why;
    if (!allowed(host, R_OK, &why))
        throw RuntimeError(CannotReadError, QStringLiteral("%1 cannot be read (%2).").arg(windowsPath, why));
    if (!writable(host, W_OK))
        throw RuntimeError(
            ReadOnlyError,
            QStringLiteral("%1 is read-only: the catalogue must be writable.").arg(windowsPath));
    // The engine writes its journal beside the catalogue.
    if (!writable(QFileInfo(host).absolutePath(), W_OK | X_OK))
        throw RuntimeError(ReadOnlyError, QStringLiteral("%1 cannot be changed: its folder %2 is read-only.")
                                              .arg(windowsPath, folderOf(windowsPath)));

    sqlite::Connection db(host);
    db.setBusyTimeout(InUseWaitMilliseconds);
    QString missing;
    try {
        missing = CatalogueSchema::missingPart(db);
    } catch (const RuntimeError& e) {
        // When the engine's last code is busy or locked, another program holds the file; it is not
        // reported as a non-catalogue.
        if (busy(db)) inUse(windowsPath);
        throw RuntimeError(
            Catalogue::NotACatalogueError,
            QStringLiteral("%1 is not an Orvalle catalogue (%2)").arg(windowsPath, e.description()));
    }
    if (!missing.isEmpty())
        throw RuntimeError(
            Catalogue::NotACatalogueError,
            QStringLiteral("%1 is not an Orvalle catalogue (%2 is missing)").arg(windowsPath, missing));

    // Another program that is writing holds this lock; taking and leaving it
    // writes nothing.
    try {
        // IMMEDIATE takes the write lock at once, so a writer elsewhere makes this fail once the
        // busy timeout runs out.
        db.exec("BEGIN IMMEDIATE");
        db.exec("ROLLBACK");
    } catch (const RuntimeError&) {
        if (busy(db)) inUse(windowsPath);
        throw;
    }

    try {
        db.exec("PRAGMA journal_mode = WAL");
        // The missing indexes are made in one transaction, so either all of them appear or none
        // do.
        if (const QStringList missing = CatalogueSchema::missingIndexes(db); !missing.isEmpty()) {
            sqlite::Transaction tx(db);
            for (const QString& index : missing) CatalogueSchema::createIndex(db, index);
            tx.commit();
        }
    } catch (const RuntimeError&) {
        if (busy(db)) inUse(windowsPath);
        throw;
    }
}

}  // namespace CatalogueCheck
