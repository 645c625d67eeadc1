/*
 * Decides at a program's start whether its settings can be used, reporting an unreadable settings
 * file on stderr, in the log and to the user.
 */
#include "cmd/SettingsAtStart.h"

#include <cstdio>

#include "cmd/BatchInterpreter.h"
#include "cmd/UserMessages.h"
#include "platform/settings/SettingsProblems.h"

namespace SettingsAtStart {

bool usable(UserMessages& messages, const QString& program) {
    if (const QString unreadable = SettingsProblems::unreadable(); !unreadable.isEmpty()) {
        // Paragraph breaks become single spaces so that stderr and the log get one line each; the
        // user's box keeps the text as it was.
        const QString line = QString(unreadable).replace(QStringLiteral("\n\n"), QStringLiteral(" "));
        std::fprintf(stderr, "%s: %s\n", program.toLocal8Bit().constData(), line.toLocal8Bit().constData());
        appendCmdLog(program + QStringLiteral(": error: ") + line);
        messages.show(unreadable);
        return false;
    }
    if (const QString ignored = SettingsProblems::ignoredDriveKeys(); !ignored.isEmpty())
        appendCmdLog(program + QStringLiteral(": ") + ignored);
    return true;
}

}  // namespace SettingsAtStart
