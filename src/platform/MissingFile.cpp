/*
 * Maps a Windows path to the host through the drive map and tells whether anything is there, then
 * words that finding for the user, naming the unmapped drive or the absent host path.
 */
#include "platform/MissingFile.h"

#include <QFileInfo>

#include "platform/Drives.h"

namespace MissingFile {

bool missing(const QString& windowsPath) {
    const QString host = Drives::toHost(windowsPath);
    return host.isEmpty() || !QFileInfo::exists(host);
}

QString message(const QString& windowsPath) {
    const QString host = Drives::toHost(windowsPath);
    // The drive is the first two characters, e.g. "D:" of "D:\games\x.atr".
    const QString where =
        host.isEmpty() ? QStringLiteral("its drive %1 is not in the drive map").arg(windowsPath.left(2))
                       : QStringLiteral("there is no %1").arg(host);
    return QStringLiteral(
               "%1 cannot be found (%2).\n\nIt may have been moved, renamed or deleted. Check the "
               "name and try again.")
        .arg(windowsPath, where);
}

}  // namespace MissingFile
