/*
 * Reads the emulator dialect from [Emulator] dialect= in orvalle.ini and handles atari800's F10
 * screenshot. The picture's place is in the settings folder, or in the temporary folder when that
 * path holds a "#". A caller discards any old picture before the request and collects the new one
 * afterwards by moving it to the host form of a Windows path.
 */
#include "platform/settings/EmulatorDialect.h"

#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/files/Drives.h"
#include "platform/files/WholeFile.h"
#include "platform/settings/Settings.h"

namespace EmulatorDialect {

Kind current() {
    const QString dialect = Settings::ini().value(QStringLiteral("Emulator"), QStringLiteral("dialect"));
    // Only "atari800", in any case, selects Atari800; a missing key gives an empty value and so
    // KeyStrings.
    return dialect.compare(QLatin1String("atari800"), Qt::CaseInsensitive) == 0 ? Kind::Atari800
                                                                                : Kind::KeyStrings;
}

QString atari800ScreenshotPath() {
    const QString inSettings = Settings::folder() + QStringLiteral("/atari800-snapshot.png");
    if (!inSettings.contains(QLatin1Char('#'))) return inSettings;
    // The user id in the name gives each user of the machine a separate file in the shared
    // temporary folder.
    return QDir::tempPath() + QStringLiteral("/orvalle-%1-atari800-snapshot.png").arg(::getuid());
}

void discardAtari800Screenshot() { QFile::remove(atari800ScreenshotPath()); }

bool collectAtari800Screenshot(const QString& windowsPath) {
    const QString saved = atari800ScreenshotPath();
    const QString target = Drives::toHost(windowsPath);
    // An empty host path, or no saved picture, returns false before any move is tried.
    if (target.isEmpty() || !QFile::exists(saved)) return false;
    // The picture there before stays until the new one is in place whole
    // (the settings folder may lie on another drive).
    return WholeFile::move(saved, target);
}

}  // namespace EmulatorDialect
