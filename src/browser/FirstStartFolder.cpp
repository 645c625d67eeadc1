#include "browser/FirstStartFolder.h"

#include <QDir>

#include "platform/Drives.h"
#include "platform/LineBreaks.h"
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
    QString folder = answer.trimmed();
    // An answer of blanks alone would put "\" in front of every stored path.
    if (folder.isEmpty()) return {};
    if (isHostPath(folder)) {
        Answer taken = windowsForm(folder);
        if (!taken.refusal.isEmpty()) return taken;
        folder = taken.folder;
    }
    if (!folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
    return {folder, QString()};
}

}  // namespace FirstStartFolder
