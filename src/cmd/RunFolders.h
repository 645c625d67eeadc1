#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// The temporary folders of our programs' runs (orvalle-atari800's
// configuration, orvalle-arcx's work folder). A folder's name is a prefix of
// the program's, the process id of the run and six letters or digits, so
// that a later run can tell the folder of a run that was killed outright,
// and could not clean up, from that of a run still going.
namespace RunFolders {

// orvalle-atari800's, in the temporary folder.
inline const QString Atari800 = QStringLiteral("orvalle-atari800-");
// orvalle-arcx's, hidden, in the folder it unpacks into.
inline const QString Arcx = QStringLiteral(".orvalle-arcx-");

// The template for QTemporaryDir: "<parent>/<prefix><pid>-XXXXXX".
QString pattern(const QString& parent, const QString& prefix, qint64 pid);

// The process id a run folder's name carries; 0 for any other name.
qint64 ownerOf(const QString& prefix, const QString& folderName);

// Removes the run folders directly under parent, of this user, whose run is
// no longer going; answers their paths. A link at such a name is never
// followed nor removed, and neither is a folder whose name carries no
// process id; a link inside a run folder is removed itself, never followed.
// Each folder is judged and emptied through one descriptor, so that another
// process swapping its name for a link meanwhile leads no removal elsewhere.
QStringList removeLeftOver(const QString& parent, const QString& prefix,
                           const std::function<bool(qint64)>& isRunning);

}  // namespace RunFolders
