#pragma once

#include <QString>
#include <QStringList>

// Unpacks an ARC archive into a folder through the system's ARC program
// (arc, of the Debian package arc), so that nothing outside the folder is
// touched and nothing in it is lost:
// - the entries are read first; those whose names could reach outside the
//   folder or are no Windows names, and those of a packing method arc does
//   not know, are left out (arc would refuse the whole archive for one bad
//   name);
// - arc unpacks a copy holding only the other entries, in a hidden folder
//   of its own inside the target folder, so that it never meets a file of
//   the user's (it would ask whether to overwrite it) and never follows a
//   link;
// - each unpacked file whose check sum matches is then moved into the
//   folder, never over an existing file (names compared without regard to
//   case, as Windows does); the hidden folder goes again.
namespace ArcExtraction {

struct Outcome {
    QStringList unpacked;  // the files put into the folder, by name
    // One line for each entry left out ("NAME: not unpacked: why") and for
    // what concerns the archive as a whole ("damaged: ...").
    QStringList problems;
    bool complete() const { return problems.isEmpty(); }
};

// archive and folder are host paths; arcProgram the host path of arc.
Outcome unpack(const QString& archive, const QString& folder, const QString& arcProgram);

}  // namespace ArcExtraction
