#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "maintenance/FolderBranch.h"
#include "platform/files/FileSystemPattern.h"
#include "platform/files/HeldFolder.h"

namespace AtariModules {

// The recursive folder walk of the module's walkers. A folder's own files
// that match the pattern come first, in listing order; then every subfolder
// the listing shows (hidden and system ones are not shown) whose name does not
// begin with "." is entered, in order, each subtree before the next. A link
// to a folder is not entered (it could lead anywhere, up to the root of the
// disk), nor a folder already being walked higher up the same branch.
//
// Each folder is held from the moment it is entered (HeldWalk.h) and known
// by its Windows path (what rows store); its files are handed on with the
// held folder, to be opened relative to it. A handler that keeps the folder
// beyond its call (a reader on other threads) keeps it held.
class FolderWalk {
public:
    using FileHandler = std::function<void(
        const QString& sPath, const std::shared_ptr<const HeldFolder>& folder, const QString& name)>;
    // True for a folder (by its Windows path) left out with its whole subtree.
    using FolderTest = std::function<bool(const QString& sPath)>;

    // sSpec is the listing pattern ("*.*"; empty: every name); a non-empty
    // sFilter keeps only names containing it (case counts).
    FolderWalk(const QString& sSpec, const QString& sFilter, FileHandler onFile, FolderTest leftOut = {});

    // Walks the tree below sPath, a Windows folder; a missing "\" at its end is
    // supplied. A folder that cannot be listed raises RuntimeError (76 "Path
    // not found", 75) naming the folder.
    void run(const QString& sPath);

    // The subfolders passed over because a link (or a file) stood at their
    // names by the time they were entered, "path\: why", in walk order.
    const QStringList& passedOver() const { return passedOver_; }

    // Raises what run() would raise for sPath itself when that folder cannot
    // be listed (missing, not a folder, unreadable), without walking it.
    static void checkListable(const QString& sPath);

private:
    void walk(const QString& sPath, const std::shared_ptr<const HeldFolder>& folder);

    FileSystem::Pattern spec_;
    QString filter_;
    FileHandler onFile_;
    FolderTest leftOut_;
    FolderBranch branch_;
    QStringList passedOver_;
};

}  // namespace AtariModules
