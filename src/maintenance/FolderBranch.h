#pragma once

#include <QtGlobal>
#include <utility>
#include <vector>

class HeldFolder;

// The folders a recursive walk is inside of, from its start down to the
// folder it is in now, known by device and inode. A folder reached again
// below itself (a bind mount of a folder above) would walk the same folders
// over and over; such a folder is not entered a second time on one branch.
class FolderBranch {
public:
    // Takes the held folder onto the branch; false (and nothing taken) when
    // the same folder is being walked already higher up. A folder that
    // cannot be identified is entered and matches nothing.
    bool enter(const HeldFolder& folder);
    // Takes the folder entered last off the branch.
    void leave() { branch_.pop_back(); }

private:
    std::vector<std::pair<quint64, quint64>> branch_;  // {0, 0} for a folder not identified
};
