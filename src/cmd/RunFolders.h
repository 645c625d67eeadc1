#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

#include "platform/files/HeldFolder.h"

// The temporary folders of our programs' runs (orvalle-atari800's
// configuration, orvalle-arcx's work folder). A folder's name is a prefix of
// the program's, the process id of the run and six letters or digits, so
// that a later run can tell the folder of a run that was killed outright,
// and could not clean up, from that of a run still going.
//
// The folders stand in folders that others may change meanwhile (the
// temporary folder, a folder of the user's that another program or another
// user writes to): each is made, filled, emptied and removed through held
// folders, never by its path, so that a name swapped for a link leads
// nothing elsewhere.
namespace RunFolders {

// orvalle-atari800's, in the temporary folder.
inline const QString Atari800 = QStringLiteral("orvalle-atari800-");
// orvalle-arcx's, hidden, in the folder it unpacks into.
inline const QString Arcx = QStringLiteral(".orvalle-arcx-");

// The process id a run folder's name carries; 0 for any other name.
qint64 ownerOf(const QString& prefix, const QString& folderName);

// A run folder of this process: made (mode 0700, ours alone) in a held
// parent, and held. It is emptied and taken away with its owner: what is in
// it through its own descriptor, wherever it has been moved meanwhile; its
// name in the parent only while that name still stands for it.
class RunFolder {
public:
    RunFolder() = default;  // holds nothing
    // Makes "<prefix><pid>-XXXXXX" in parent; holds nothing on failure
    // (*error).
    RunFolder(const HeldFolder& parent, const QString& prefix, int* error = nullptr);
    ~RunFolder() { remove(); }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool isOpen() const { return folder_.isOpen(); }
    const HeldFolder& held() const { return folder_; }

    // Empties and removes the folder now; nothing is held afterwards.
    void remove();

private:
    HeldFolder parent_, folder_;
    QByteArray name_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Removes the run folders directly in parent, of this user, whose run is
// no longer going; answers their paths. A link at such a name is never
// followed nor removed, and neither is a folder whose name carries no
// process id; a link inside a run folder is removed itself, never followed.
// Each folder is judged and emptied through one descriptor, so that another
// process swapping its name for a link meanwhile leads no removal elsewhere.
QStringList removeLeftOver(const HeldFolder& parent, const QString& prefix,
                           const std::function<bool(qint64)>& isRunning);

}  // namespace RunFolders
