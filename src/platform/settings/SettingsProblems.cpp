/*
 * Builds the start-up messages about orvalle.ini: one when the file exists but cannot be read, and
 * one naming the [Drives] keys that name no drive letter. Each is empty when there is nothing to
 * say.
 */
#include "platform/settings/SettingsProblems.h"

#include <QStringList>

#include "platform/LineBreaks.h"
#include "platform/files/Drives.h"
#include "platform/files/FileError.h"
#include "platform/settings/Settings.h"

namespace SettingsProblems {

QString unreadable() {
    const int error = Settings::iniError();
    if (error == 0) return {};
    return QStringLiteral(
               "The settings file %1 cannot be read: %2.\n\nWithout it the drive letters and the programs "
               "would be the defaults, which may lead elsewhere, so nothing was run. Make it a file that "
               "can be read, or remove it to use the defaults.")
        .arg(Settings::iniPath(), FileError::text(error));
}

QString ignoredDriveKeys() {
    const QStringList keys = Drives::ignoredKeys();
    if (keys.isEmpty()) return {};
    // The wording follows the count: one key "1" reads "holds a key that names no drive letter (A
    // to Z) and is left out: "1"", and several use the plural with the quoted keys joined by
    // commas.
    return QStringLiteral("In %1, [Drives] %2 no drive letter (A to Z) and %3 left out: %4.")
        .arg(Settings::iniPath(),
             keys.size() == 1 ? QStringLiteral("holds a key that names")
                              : QStringLiteral("holds keys that name"),
             keys.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
             LineBreaks::shown(QStringLiteral("\"") + keys.join(QStringLiteral("\", \"")) +
                               QStringLiteral("\"")));
}

}  // namespace SettingsProblems
