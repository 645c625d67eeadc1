#include "browser/FirstStartFolder.h"

#include <QDir>

#include "platform/Drives.h"
#include "platform/LineBreaks.h"
#include "platform/LineValue.h"
#include "platform/Settings.h"

namespace FirstStartFolder {
namespace {

bool isHostPath(const QString& text) {
    return text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('~'));
}

Answer refused(const QString& why) { return {QString(), why}; }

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
    return {folder, QString()};
}

}  // namespace FirstStartFolder
