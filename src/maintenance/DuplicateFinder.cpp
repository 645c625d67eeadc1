#include "maintenance/DuplicateFinder.h"

#include <QFileInfo>
#include <optional>

#include "maintenance/FolderWalk.h"
#include "maintenance/cBinaryFileStream.h"
#include "maintenance/cCRC32.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/FileSystem.h"
#include "platform/processes/Shell.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"
#include "support/BatchFile.h"
#include "support/BatchRunners.h"
#include "support/FILES.h"

namespace AtariModules {
namespace {

// A folder text typed without its final "\" still names the folder.
QString asFolder(const QString& sPath) {
    return sPath.endsWith(QLatin1Char('\\')) ? sPath : sPath + QLatin1Char('\\');
}

// Batch lines quote their paths; a double quote inside one would end the
// quotes early and make the line name another file.
void refuseInLine(const QString& batch, const QString& what, const QString& sPath) {
    RefuseBatchValues(batch, {{what, sPath}});
}

std::optional<qint32> crcOfFile(const QString& sPath) {
    try {
        cBinaryFileStream stream;
        stream.file(sPath);
        return cCRC32().GetFileCrc32(stream);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// The host file a Windows path names, links followed; empty when it is missing.
QString realFile(const QString& sPath) { return QFileInfo(Drives::toHost(sPath)).canonicalFilePath(); }

}  // namespace

QStringList ScanDiskFiles(Catalogue& rs, const QString& sPath, const QString& sSpec) {
    // One reader and one calculator serve every file of the walk.
    cBinaryFileStream stream;
    cCRC32 crc32;
    const auto addRow = [&](const QString& folder, const std::shared_ptr<const HeldFolder>& held,
                            const QString& name) {
        qint32 crc = 0;
        try {
            stream.fileAt(folder + name, *held, name);
            crc = crc32.GetFileCrc32(stream);
        } catch (const RuntimeError&) {
            // An unread file would join the group of CRC 0, the empty files.
            return;
        }
        // The path as it is on disk (commas too), so that its copy line and
        // its deletion name the file itself.
        rs.addDiskFile(folder + name, QString::number(crc));
    };
    FolderWalk walk(sSpec, QString(), addRow);
    walk.run(sPath);
    return walk.passedOver();
}

QList<DiskFileGroup> ListDiskFiles(const QString& sSource) {
    QList<DiskFileGroup> groups;
    {
        Catalogue db;
        // A listing that fails leaves the previous one in the table.
        const auto transaction = db.transaction();
        db.deleteDiskFiles();
        ScanDiskFiles(db, sSource, QStringLiteral("*.*"));
        transaction->commit();
        Ui::doEvents();
        for (const QString& crc : db.distinctDiskFileCrcs()) groups.append({crc, db.diskFilesWithCrc(crc)});
    }
    return groups;
}

QString CopyUniqueLine(const QString& sPath, const QString& sDest) {
    refuseInLine(CopyUniqueBatch, QStringLiteral("The file"), sPath);
    refuseInLine(CopyUniqueBatch, QStringLiteral("The destination folder"), sDest);
    const QChar q = QLatin1Char('"');
    return QStringLiteral("Copy ") + q + sPath + q + QLatin1Char(' ') + q + sDest + GetFileName(sPath) + q;
}

void CopyUniqueFiles(const QString& sSource, const QString& sDest) {
    const QString dest = asFolder(sDest);
    refuseInLine(CopyUniqueBatch, QStringLiteral("The destination folder"), dest);
    QStringList lines;
    BatchValues values{{QStringLiteral("The destination folder"), dest}};
    for (const DiskFileGroup& group : ListDiskFiles(sSource)) {
        lines << CopyUniqueLine(group.files.first(), dest);
        values.append({QStringLiteral("The file"), group.files.first()});
    }
    // Written whole or not at all, after the listing has succeeded.
    RunBatchFile(CopyUniqueBatch, lines, values, WindowStyle::MinimizedFocus);
    Ui::doEvents();
}

QStringList DuplicatesToDelete(const DiskFileGroup& group, const QString& sDest) {
    QStringList doomed;
    if (group.files.size() < 2) return doomed;
    const QString kept = realFile(group.files.first());
    if (kept.isEmpty()) return doomed;
    const QString dest = asFolder(sDest);
    for (qsizetype i = 1; i < group.files.size(); ++i) {
        const QString target = dest + GetFileName(group.files.at(i));
        const QString real = realFile(target);
        if (real.isEmpty() || real == kept || doomed.contains(target)) continue;
        const std::optional<qint32> crc = crcOfFile(target);
        if (crc && QString::number(*crc) == group.crc) doomed << target;
    }
    return doomed;
}

void DeleteDuplicateFiles(const QString& sSource, const QString& sDest) {
    refuseInLine(DeleteBatch, QStringLiteral("The destination folder"), sDest);
    for (const DiskFileGroup& group : ListDiskFiles(sSource))
        for (const QString& target : DuplicatesToDelete(group, sDest)) DeleteFileViaBatch(target);
}

}  // namespace AtariModules
