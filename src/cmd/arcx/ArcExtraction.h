#pragma once

#include <QString>
#include <QStringList>

#include "rules/UnpackLimits.h"

// Unpacks an ARC archive into a folder through the system's ARC program
// (arc, of the Debian package arc), so that nothing outside the folder is
// touched and nothing in it is lost:
// - the entries are read first; those whose names could reach outside the
//   folder or are no Windows names, and those of a packing method arc does
//   not know, are left out (arc would refuse the whole archive for one bad
//   name);
// - the headers give each entry's size before anything is unpacked: a total
//   past the limits is refused at once, and an entry that our own file-size
//   limit does not let us write is a full drive;
// - arc unpacks a copy holding the other entries, usually all of them in one
//   run, in a hidden work folder of this run inside the target folder, given
//   short relative paths (it refuses long arguments), so that it never meets
//   a file of the user's (it would ask whether to overwrite it) and never
//   follows a link. The target and the work folder are held by their
//   descriptors: the work folder is made, filled, emptied and removed
//   through them, and arc starts in it through its descriptor, so that
//   another who swaps a name for a link meanwhile leads nothing elsewhere;
// - each file arc writes may grow to the largest size the headers give (a
//   file-size limit on its process), and one run takes only as many entries
//   as the limits leave room for even if each of its files grew that large;
//   a file that would grow past it is longer than its header says and left
//   out, and arc runs again for the entries after it. The free space is
//   watched while arc runs; past the limits unpacking stops and what this
//   run put into the folder is removed again, each file only while its name
//   still stands for the file placed;
// - each unpacked file whose size and check sum match its header (Debian's
//   arc ends with 0 though its writes failed) is then renamed into the
//   folder, never over an existing file nor through a link (names compared
//   without regard to case, as Windows does); a file of that name, found
//   there or put there meanwhile (another run into the same folder), counts
//   as unpacked when it holds the same bytes, and is compared only when it
//   is a plain file (a FIFO would wait for a writer); the work folder goes
//   again;
// - arc ends with us, and an ending signal stops the unpacking; the work
//   folders of runs killed outright are removed by the next run into the
//   same folder.
namespace ArcExtraction {

struct Outcome {
    QStringList unpacked;  // the files put into the folder, by name
    // One line for each entry left out ("NAME: not unpacked: why") and for
    // what concerns the archive as a whole ("damaged: ...").
    QStringList problems;
    int stoppedBy = 0;  // the ending signal that stopped the unpacking, 0 when none did
    bool complete() const { return problems.isEmpty(); }
};

// archive and folder are host paths; arcProgram the host path of arc.
Outcome unpack(const QString& archive, const QString& folder, const QString& arcProgram,
               const UnpackLimits& limits = {});

}  // namespace ArcExtraction
