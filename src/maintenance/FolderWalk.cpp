/*
 * Walks a folder tree depth-first through held descriptors. run opens the start folder by path,
 * and walk lists each folder once, hands its matching files to the handler along with the shared
 * held folder, then enters each subfolder relative to its parent. branch_ refuses a folder that is
 * already on the current branch, and leftOut_ prunes by Windows path before anything is opened. A
 * subfolder that has turned into a link or a file by the time it is entered is recorded in
 * passedOver_ instead of raising.
 */
#include "maintenance/FolderWalk.h"

#include <utility>

#include "maintenance/HeldWalk.h"
#include "platform/RuntimeError.h"
#include "platform/files/FileSystem.h"

namespace AtariModules {
namespace {

// A folder text typed without its final "\" still names the folder.
QString asFolder(const QString& sPath) {
    // For example, "C:\A" becomes "C:\A\", while "C:\A\" is kept as it is.
    return sPath.endsWith(QLatin1Char('\\')) ? sPath : sPath + QLatin1Char('\\');
}

QList<FileSystem::Entry> listed(const QString& sPath, const HeldFolder& folder) {
    // Hidden and system entries are not listed, hidden folders included.
    return NamingFolder(
        sPath, [&] { return FileSystem::listHeld(folder, QStringLiteral("*"), FileSystem::Directory); });
}

}  // namespace

// An empty spec becomes "*", so every name matches.
FolderWalk::FolderWalk(const QString& sSpec, const QString& sFilter, FileHandler onFile, FolderTest leftOut)
    : spec_(sSpec.isEmpty() ? QStringLiteral("*") : sSpec),
      filter_(sFilter),
      onFile_(std::move(onFile)),
      leftOut_(std::move(leftOut)) {}

void FolderWalk::run(const QString& sPath) {
    const QString folder = asFolder(sPath);
    // A left-out start folder returns before anything is opened, so no error is raised for it.
    if (leftOut_ && leftOut_(folder)) return;
    walk(folder,
         std::make_shared<const HeldFolder>(NamingFolder(folder, [&] { return OpenWalkedFolder(folder); })));
}

void FolderWalk::checkListable(const QString& sPath) {
    const QString folder = asFolder(sPath);
    listed(folder, NamingFolder(folder, [&] { return OpenWalkedFolder(folder); }));
}

void FolderWalk::walk(const QString& sPath, const std::shared_ptr<const HeldFolder>& folder) {
    // Nothing was pushed here, so the early return needs no leave().
    if (!branch_.enter(*folder)) return;

    const QList<FileSystem::Entry> entries = listed(sPath, *folder);

    // The folder's own files first, then its subfolders in listing order.
    QStringList subfolders;
    for (const FileSystem::Entry& entry : entries) {
        if (entry.isFolder()) {
            // A folder that is not walkable, such as a link to a folder, is neither walked nor
            // offered as a file.
            if (entry.isWalkableFolder() && !entry.name.startsWith(QLatin1Char('.')))
                subfolders.append(entry.name);
            continue;
        }
        if (!spec_.matches(entry.name)) continue;
        if (!filter_.isEmpty() && !entry.name.contains(filter_, Qt::CaseSensitive)) continue;
        // The handler gets the shared_ptr, so a copy it keeps holds the folder open after the walk
        // moves on.
        onFile_(sPath, folder, entry.name);
    }
    for (const QString& name : subfolders) {
        const QString sSubfolder = sPath + name + QLatin1Char('\\');
        if (leftOut_ && leftOut_(sSubfolder)) continue;
        QString why;
        // Only ELOOP and ENOTDIR come back unopened; any other failure raises, with this
        // subfolder's path added by NamingFolder.
        HeldFolder entered = NamingFolder(sSubfolder, [&] { return EnterSubfolder(*folder, name, &why); });
        if (entered.isOpen())
            walk(sSubfolder, std::make_shared<const HeldFolder>(std::move(entered)));
        else
            passedOver_.append(sSubfolder + QStringLiteral(": ") + why);
    }

    // Popping here lets sibling subfolders with other identities be entered afterwards.
    branch_.leave();
}

}  // namespace AtariModules
