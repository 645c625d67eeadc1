/*
 * Keeps the device and inode of each held folder on the walk's current branch, so that a folder is
 * not entered again below itself.
 */
#include "maintenance/FolderBranch.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/files/HeldFolder.h"

bool FolderBranch::enter(const HeldFolder& folder) {
    struct stat st;
    std::pair<quint64, quint64> id{0, 0};
    if (folder.stat(&st) == 0) {
        id = {quint64(st.st_dev), quint64(st.st_ino)};
        if (std::find(branch_.begin(), branch_.end(), id) != branch_.end()) return false;
    }
    // The {0, 0} entry is pushed even for a folder that cannot be identified, so every true return
    // pairs with exactly one leave().
    branch_.push_back(id);
    return true;
}
