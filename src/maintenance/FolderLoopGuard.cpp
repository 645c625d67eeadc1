/*
 * Does the same branch check as FolderBranch, but identifies each folder by its host path through
 * stat, which follows links; each successful enter must be paired with one leave.
 */
#include "maintenance/FolderLoopGuard.h"

#include <sys/stat.h>

#include <QFile>
#include <algorithm>

std::optional<FolderLoopGuard::Identity> FolderLoopGuard::identityOf(const QString& hostFolder) {
    struct stat st;
    if (::stat(QFile::encodeName(hostFolder).constData(), &st) != 0) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

bool FolderLoopGuard::enter(const QString& hostFolder) {
    const std::optional<Identity> id = identityOf(hostFolder);
    // A nullopt identity is pushed without any comparison and never equals an engaged one, so an
    // unidentified folder neither blocks nor is blocked.
    if (id && std::find(branch_.begin(), branch_.end(), id) != branch_.end()) return false;
    branch_.push_back(id);
    return true;
}

void FolderLoopGuard::leave() {
    // A leave without a matching enter does nothing.
    if (!branch_.empty()) branch_.pop_back();
}
