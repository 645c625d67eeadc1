#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// The temporary folder of one run of the adapter (atari800's configuration
// for that run). Its name carries the adapter's process id, so that a later
// run can tell the folder of an adapter that was killed outright, and could
// not clean up, from that of a run still going.
namespace Atari800RunFolder {

// The template for QTemporaryDir: "<tempFolder>/orvalle-atari800-<pid>-XXXXXX".
QString pattern(const QString& tempFolder, qint64 pid);

// The process id a run folder's name carries; 0 for any other name.
qint64 ownerOf(const QString& folderName);

// Removes the run folders under tempFolder, of this user, whose adapter is
// no longer running; answers their paths.
QStringList removeLeftOver(const QString& tempFolder, const std::function<bool(qint64)>& isRunning);

}  // namespace Atari800RunFolder
