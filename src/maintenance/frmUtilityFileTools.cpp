// The file tools of the page "Advanced": "Rename" (parentheses out of file
// names), "unArc & MkDir" and "UnZip/Arc". Each reads its boxes once, walks
// the folder and closes with a message.

#include <QLineEdit>
#include <functional>

#include "maintenance/FileTools.h"
#include "maintenance/ZipExtractor.h"
#include "maintenance/frmUtility.h"
#include "platform/ui/Ui.h"

namespace {

// More lines than this would not fit a message box on the screen.
constexpr int ListedAtMost = 20;

// A folder text the batch lines cannot carry is refused before anything
// is done.
bool refused(const QString& sPath) {
    const QString problem = AtariModules::FolderTextProblem(sPath);
    if (problem.isEmpty()) return false;
    Ui::msgBox(problem, Ui::OkOnly + Ui::Exclamation);
    return true;
}

void listLeftAlone(const QStringList& leftAlone) {
    if (leftAlone.isEmpty()) return;
    QStringList lines = leftAlone.mid(0, ListedAtMost);
    if (leftAlone.size() > ListedAtMost)
        lines.append(QStringLiteral("... and %1 more").arg(leftAlone.size() - ListedAtMost));
    Ui::msgBox(QStringLiteral("These files were left as they were:\n\n") + lines.join(QLatin1Char('\n')),
               Ui::OkOnly + Ui::Exclamation);
}

// What a walk left as it was is named before its closing message, so that
// the message does not pass for the whole job. A walk that stopped closes
// with why, instead.
void finish(const std::function<QStringList()>& walk, const QString& closing) {
    try {
        listLeftAlone(walk());
    } catch (const AtariModules::ToolStopped& stopped) {
        listLeftAlone(stopped.leftAlone);
        Ui::msgBox(stopped.description(), Ui::OkOnly + Ui::Exclamation, Ui::ProgramTitle);
        return;
    }
    Ui::msgBox(closing, Ui::OkOnly);
}

}  // namespace

void frmUtility::cmdRename_Click() {
    const QString folder = txtRename->text();
    if (refused(folder)) return;
    finish([&] { return AtariModules::StripParentheses(folder, QStringLiteral("*.*")); },
           QStringLiteral("Done!"));
}

void frmUtility::cmdUnArcMD_Click() {
    QString folder = txtUnARC->text();
    if (!folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
    if (refused(folder)) return;
    finish([&] { return AtariModules::UnArcFolder(folder, QStringLiteral("*.arc")); },
           QStringLiteral("done!"));
}

void frmUtility::cmdUnZipFiles_Click() {
    const QString folder = txtUnZipSource->text();
    const QString pattern = txtUnZipSpec->text();
    if (refused(folder)) return;
    ZipExtractor XceedZip;
    finish([&] { return AtariModules::UnpackArchives(folder, pattern, XceedZip); }, QStringLiteral("Done!"));
}
