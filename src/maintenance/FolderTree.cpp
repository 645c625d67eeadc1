#include "maintenance/FolderTree.h"

#include <QFile>
#include <QStringList>

#include "maintenance/FolderBranch.h"
#include "maintenance/HeldWalk.h"
#include "platform/RuntimeError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/HeldFolder.h"

namespace AtariModules {

std::vector<FolderTreeColumn> FolderTree(1);

namespace {

// A folder is shown and entered when it is a folder the listing shows:
// hidden and system folders are not listed, and names beginning with "."
// count as hidden. Read-only folders are entered like any other; a link to
// a folder is not a folder of the tree.
bool isSubfolder(const FileSystem::Entry& entry) {
    return entry.isWalkableFolder() && !(entry.attributes & (FileSystem::Hidden | FileSystem::System)) &&
           !entry.name.startsWith(QLatin1Char('.'));
}

// Adds the columns of the subfolders of the held folder of column
// parentIndex (0: the start folder), then walks each of them in turn,
// entering each through the folder that holds it.
void walk(const QList<FileSystem::Entry>& entries, const HeldFolder& folder, qint32 parentIndex,
          FolderBranch& branch) {
    QStringList subfolders;
    QList<qint32> columns;
    for (const FileSystem::Entry& entry : entries) {
        if (!isSubfolder(entry)) continue;
        const qint32 NextIndex = qint32(FolderTree.size());
        FolderTree.push_back({NextIndex, parentIndex, entry.name});
        subfolders.append(entry.name);
        columns.append(NextIndex);
    }
    for (qsizetype i = 0; i < subfolders.size(); ++i) {
        // A link put in its place meanwhile is not entered: shown without children.
        const HeldFolder subfolder = folder.sub(QFile::encodeName(subfolders[i]));
        if (!subfolder.isOpen() || !branch.enter(subfolder)) continue;  // met higher up: not walked again
        QList<FileSystem::Entry> below;
        try {
            below = FileSystem::listHeld(subfolder, QStringLiteral("*"), FileSystem::Directory);
        } catch (const RuntimeError&) {
            // Unreadable: shown without children.
        }
        walk(below, subfolder, columns[i], branch);
        branch.leave();
    }
}

}  // namespace

QString ListFolderTree(QString sFolder) {
    if (!sFolder.endsWith(QLatin1Char('\\'))) sFolder += QLatin1Char('\\');
    const HeldFolder folder = NamingFolder(sFolder, [&] { return OpenWalkedFolder(sFolder); });
    const QList<FileSystem::Entry> entries = NamingFolder(
        sFolder, [&] { return FileSystem::listHeld(folder, QStringLiteral("*"), FileSystem::Directory); });
    FolderBranch branch;
    branch.enter(folder);
    walk(entries, folder, 0, branch);
    return {};
}

}  // namespace AtariModules
