#pragma once

#include <QString>
#include <functional>

#include "maintenance/FolderBranch.h"
#include "platform/FileSystemPattern.h"

namespace AtariModules {

// The recursive folder walk of the module's walkers. A folder's own files
// that match the pattern come first, in listing order; then every subfolder
// the listing shows (hidden and system ones are not shown) whose name does not
// begin with "." is entered, in order, each subtree before the next. A link
// to a folder is not entered (it could lead anywhere, up to the root of the
// disk), nor a folder already being walked higher up the same branch.
//
// Each folder is known by its Windows path (what rows store) and its host path
// (what is listed and opened), so no path is resolved through the drive map
// again below the starting folder.
class FolderWalk {
public:
    using FileHandler =
        std::function<void(const QString& sPath, const QString& hostFolder, const QString& name)>;
    // True for a folder (by its Windows path) left out with its whole subtree.
    using FolderTest = std::function<bool(const QString& sPath)>;

    // sSpec is the listing pattern ("*.*"; empty: every name); a non-empty
    // sFilter keeps only names containing it (case counts).
    FolderWalk(const QString& sSpec, const QString& sFilter, FileHandler onFile, FolderTest leftOut = {});

    // Walks the tree below sPath, a Windows folder; a missing "\" at its end is
    // supplied. A folder that cannot be listed raises RuntimeError (76 "Path
    // not found", 75) naming the folder.
    void run(const QString& sPath);

    // Raises what run() would raise for sPath itself when that folder cannot
    // be listed (missing, not a folder, unreadable), without walking it.
    static void checkListable(const QString& sPath);

private:
    void walk(const QString& sPath, const QString& hostFolder);

    FileSystem::Pattern spec_;
    QString filter_;
    FileHandler onFile_;
    FolderTest leftOut_;
    FolderBranch branch_;
};

}  // namespace AtariModules
