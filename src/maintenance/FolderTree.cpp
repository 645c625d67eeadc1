#include "maintenance/FolderTree.h"

#include <QStringList>

#include "maintenance/FolderBranch.h"
#include "platform/FileSystem.h"
#include "platform/RuntimeError.h"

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

// Adds the columns of the subfolders of the folder of column parentIndex
// (0: the start folder), then walks each of them in turn.
void walk(const QList<FileSystem::Entry>& entries, const QString& hostFolder, qint32 parentIndex,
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
        const QString hostSubfolder = hostFolder + QLatin1Char('/') + subfolders[i];
        if (!branch.enter(hostSubfolder)) continue;  // met higher up: shown, not walked again
        QList<FileSystem::Entry> below;
        try {
            below = FileSystem::listHostFolder(hostSubfolder, QStringLiteral("*"), FileSystem::Directory);
        } catch (const RuntimeError&) {
            // Unreadable, or gone since its folder was listed: shown without children.
        }
        walk(below, hostSubfolder, columns[i], branch);
        branch.leave();
    }
}

}  // namespace

QString ListFolderTree(QString sFolder) {
    if (!sFolder.endsWith(QLatin1Char('\\'))) sFolder += QLatin1Char('\\');
    QString hostFolder;
    QList<FileSystem::Entry> entries;
    try {
        hostFolder = FileSystem::hostPath(sFolder);
        entries = FileSystem::listHostFolder(hostFolder, QStringLiteral("*"), FileSystem::Directory);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), QStringLiteral("%1: %2").arg(e.description(), sFolder), e.source());
    }
    if (hostFolder.endsWith(QLatin1Char('/')) && hostFolder.size() > 1) hostFolder.chop(1);
    FolderBranch branch;
    branch.enter(hostFolder);
    walk(entries, hostFolder, 0, branch);
    return {};
}

}  // namespace AtariModules
