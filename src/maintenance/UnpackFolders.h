#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/files/HeldFolder.h"

// The folders that an archive's entries go to below the folder it is
// unpacked into. Each is found without regard to case as the drive map
// finds a name, or made, and opened without following a link; once reached
// it stays held for the archive's later entries. Another process that swaps
// a folder for a link meanwhile leads no entry elsewhere. What is made is
// noted, to be taken away again when unpacking stops, relative to the
// folders that hold it.
class UnpackFolders {
public:
    explicit UnpackFolders(HeldFolder root);
    UnpackFolders(const UnpackFolders&) = delete;
    UnpackFolders& operator=(const UnpackFolders&) = delete;

    const HeldFolder& root() const { return *root_.held; }

    // The folder that names lead to below the root, made where missing;
    // nullptr, with the reason in *why, when it cannot be reached.
    const HeldFolder* reach(const QStringList& names, QString* why);

    // The file name was made in the folder reached last.
    void madeFile(const QByteArray& name);

    // Host paths of the folders made directly in the root.
    const QStringList& madeAtTop() const { return madeAtTop_; }

    // Removes what was made: the files, then the folders left empty, each
    // only while it is still the one that was made.
    void removeMade();

private:
    // A folder reached: held while it is kept, and the names that lead to
    // it from the root as found on the disk.
    struct Reached {
        std::shared_ptr<const HeldFolder> held;
        QList<QByteArray> path;
        bool kept = false;
    };
    struct Made {
        Reached in;  // its folder, held only when kept
        QByteArray name;
        dev_t device = 0;
        ino_t inode = 0;
    };
    void note(const Reached& in, const QByteArray& name, QList<Made>& into) const;

    Reached root_;
    // The folders reached, by the entries' names; at most a bounded number
    // are kept open, the others are reached again when needed.
    QHash<QString, Reached> kept_;
    Reached current_;
    QList<Made> files_;
    QList<Made> folders_;
    QStringList madeAtTop_;
};
