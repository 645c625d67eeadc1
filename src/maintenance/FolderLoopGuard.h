#pragma once

#include <sys/types.h>

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The folders a recursive walk is inside at the moment, known by their host
// identity (device and inode). A link that leads back to one of them would
// walk the same files over and over; such a folder is not entered a second
// time on one branch.
class FolderLoopGuard {
public:
    using Identity = std::pair<dev_t, ino_t>;

    // The identity of a host folder (links followed); none when it cannot be
    // asked.
    static std::optional<Identity> identityOf(const QString& hostFolder);

    // Enters a folder; false, and nothing entered, when it is on the branch
    // already. A folder whose identity cannot be asked is always entered.
    bool enter(const QString& hostFolder);
    // Leaves the folder entered last.
    void leave();

private:
    std::vector<std::optional<Identity>> branch_;
};
