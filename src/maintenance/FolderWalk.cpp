#include "maintenance/FolderWalk.h"

#include <QStringList>
#include <utility>

#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "platform/RuntimeError.h"

namespace AtariModules {
namespace {

// A folder text typed without its final "\" still names the folder.
QString asFolder(const QString& sPath) {
    return sPath.endsWith(QLatin1Char('\\')) ? sPath : sPath + QLatin1Char('\\');
}

QList<FileSystem::Entry> listed(const QString& sPath, const QString& hostFolder) {
    try {
        // Hidden and system entries are not listed, hidden folders included.
        return FileSystem::listHostFolder(hostFolder, QStringLiteral("*"), FileSystem::Directory);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), QStringLiteral("%1: %2").arg(e.description(), sPath), e.source());
    }
}

}  // namespace

FolderWalk::FolderWalk(const QString& sSpec, const QString& sFilter, FileHandler onFile, FolderTest leftOut)
    : spec_(sSpec.isEmpty() ? QStringLiteral("*") : sSpec),
      filter_(sFilter),
      onFile_(std::move(onFile)),
      leftOut_(std::move(leftOut)) {}

void FolderWalk::run(const QString& sPath) {
    const QString folder = asFolder(sPath);
    walk(folder, Drives::toHost(folder));
}

void FolderWalk::checkListable(const QString& sPath) {
    const QString folder = asFolder(sPath);
    listed(folder, Drives::toHost(folder));
}

void FolderWalk::walk(const QString& sPath, const QString& hostFolder) {
    if ((leftOut_ && leftOut_(sPath)) || !branch_.enter(hostFolder)) return;

    const QList<FileSystem::Entry> entries = listed(sPath, hostFolder);

    // The folder's own files first, then its subfolders in listing order.
    QStringList subfolders;
    for (const FileSystem::Entry& entry : entries) {
        if (entry.isFolder()) {
            if (entry.isWalkableFolder() && !entry.name.startsWith(QLatin1Char('.')))
                subfolders.append(entry.name);
            continue;
        }
        if (!spec_.matches(entry.name)) continue;
        if (!filter_.isEmpty() && !entry.name.contains(filter_, Qt::CaseSensitive)) continue;
        onFile_(sPath, hostFolder, entry.name);
    }
    for (const QString& name : subfolders)
        walk(sPath + name + QLatin1Char('\\'), hostFolder + QLatin1Char('/') + name);

    branch_.leave();
}

}  // namespace AtariModules
