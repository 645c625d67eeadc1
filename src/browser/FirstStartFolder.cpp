#include "browser/FirstStartFolder.h"

#include <QDir>

#include "platform/LineBreaks.h"
#include "platform/LineValue.h"
#include "platform/files/Drives.h"
#include "platform/settings/Settings.h"

namespace FirstStartFolder {
namespace {

bool isHostPath(const QString& text) {
    return text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('~'));
}

Answer refused(const QString& why) { return {QString(), why}; }

// "C:, D:, Z:"
QString mappedDrives() {
    QStringList letters;
    for (const Drives::Mapping& drive : Drives::mappings())
        letters << QString(drive.letter) + QLatin1Char(':');
    letters.sort();
    return letters.join(QStringLiteral(", "));
}

// The drive-letter form of a host folder, or why there is none.
Answer windowsForm(const QString& typed) {
    const QString expanded = Drives::expandHome(typed);
    if (!QDir::isAbsolutePath(expanded))
        return refused(QStringLiteral("%1 names no folder of this machine: there is no user %2.")
                           .arg(typed, typed.mid(1).section(QLatin1Char('/'), 0, 0)));
    const QString host = QDir::cleanPath(expanded);
    for (const QString& name : host.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!Drives::isWindowsName(name))
            return refused(
                QStringLiteral("%1 cannot be written with a drive letter: the name \"%2\" holds a character "
                               "that such a path cannot hold (\\ : \" * ? < > | or a control character).")
                    .arg(LineBreaks::shown(typed), LineBreaks::shown(name)));
    }
    const QString windows = Drives::toWindows(host);
    if (windows.isEmpty())
        return refused(
            QStringLiteral("%1 is on none of the drives of the drive map ([Drives] in %2). Give the "
                           "folder with a drive letter, such as D:\\Atari, or map a drive to it.")
                .arg(typed, Settings::iniPath()));
    return {windows, QString()};
}

}  // namespace

Answer fromAnswer(const QString& answer) {
    const QString typed = answer.trimmed();
    QString folder = typed;
    // An answer of blanks alone would put "\" in front of every stored path.
    if (folder.isEmpty()) return {};
    if (isHostPath(folder)) {
        Answer taken = windowsForm(folder);
        if (!taken.refusal.isEmpty()) return taken;
        folder = taken.folder;
    }
    if (!folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
    // Its first character becomes the drive letter of every stored path:
    // "Atari" would move them all to A:, "./Atari" to ".:".
    if (!Drives::isFullPath(folder))
        return refused(
            QStringLiteral("%1 is not a folder with a drive letter. Give the drive letter, a colon "
                           "and the folder, such as D:\\Atari, or a Linux path beginning with / "
                           "or ~, such as ~/Atari.")
                .arg(LineBreaks::shown(typed)));
    // The folder goes into the batch lines of every launch.
    const QString problem = LineValue::problem({{QStringLiteral("The folder"), typed}});
    if (!problem.isEmpty())
        return refused(problem + QStringLiteral("\n\nGive the folder without it, such as D:\\Atari."));
    // Every stored path is moved to this drive: one without a host folder
    // would leave every launch and every scan with nothing to find.
    const QChar letter = folder.at(0).toUpper();
    if (Drives::hostFolder(letter).isEmpty())
        return refused(
            QStringLiteral("%1 is on the drive %2:, which is not in the drive map ([Drives] in %3; "
                           "the drives there are %4). Give a folder on one of them, or map %2: "
                           "to a folder first.")
                .arg(folder, letter, Settings::iniPath(), mappedDrives()));
    // The scans leave out every folder whose path holds "__" (the staging
    // folders): in such a folder a rebuild would empty the catalogue.
    if (folder.contains(QStringLiteral("__")))
        return refused(QStringLiteral("%1 holds \"__\": nothing in a folder whose path holds \"__\" is ever "
                                      "catalogued, so a rebuild would leave no entry. Give a folder whose "
                                      "path does not hold it.")
                           .arg(folder));
    return {folder, QString()};
}

}  // namespace FirstStartFolder
