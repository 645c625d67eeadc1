#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class HeldFolder;

// One run of the system's ARC program over an archive, in a folder of its
// own: it is killed when a file it writes would grow past a given size (a
// file-size limit on its process; never give more than ours), it ends with
// us (ChildSignals), and it is stopped when a watch says so.
namespace ArcRun {

struct Result {
    bool started = false;
    QString error;           // why it could not be started
    bool succeeded = false;  // it ended by itself, with exit code 0
    int signal = 0;          // the signal that ended it (SIGXFSZ at the limit), 0 when it exited
    QString said;            // the last line it wrote, as it wrote it
    QString stopped;         // why the watch stopped it; empty when it did not
};

// Runs "arcProgram xo archive" in folder (archive relative to it: arc
// refuses long arguments). arc starts in the held folder itself, whatever
// its path leads to by then. watch() is asked now and then while arc runs;
// a reason it gives stops arc. Only the end of what arc writes is kept, so
// that an archive of many entries costs no more memory than one of few.
Result unpackAll(const QString& arcProgram, const HeldFolder& folder, const QString& archive,
                 qint64 fileSizeLimit, const std::function<QString()>& watch);

}  // namespace ArcRun
