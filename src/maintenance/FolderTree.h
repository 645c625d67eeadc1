#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// The folder tree of the module AtariModules: one column per folder below a
// start folder, in the order the walk finds them, for the maintenance
// window's tree view to show.
namespace AtariModules {

// One column of FolderTree.
struct FolderTreeColumn {
    qint32 index = 0;   // the column's own index
    qint32 parent = 0;  // the column of the folder that holds it; 0: the start folder
    QString name;       // the folder's name, without path or final "\"
};

// Column 0 stays empty (it stands for the start folder); the columns 1 to n
// describe the folders found. Set to the single empty column before a walk.
extern std::vector<FolderTreeColumn> FolderTree;

// Appends one column to FolderTree for every folder below sFolder (a Windows
// folder ending in "\"; a missing "\" is supplied). A folder's listing is
// finished before its subfolders are walked, in listing order, so the
// columns of one folder's subfolders lie next to one another. Folders that
// are hidden or whose names begin with "." are left out with everything
// below them, and so are links to folders; a folder already being walked
// higher up the same branch is listed but not entered again. A subfolder
// that cannot be read shows without children. When sFolder itself cannot be listed a
// RuntimeError naming it is raised (76 path not found, 75 or 70 unreadable)
// and FolderTree is left as it was. Returns the empty text.
QString ListFolderTree(QString sFolder);

}  // namespace AtariModules
