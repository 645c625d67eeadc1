#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "browser/frmMain.h"
#include "maintenance/frmUtility.h"
#include "platform/CommandLineOptions.h"
#include "platform/processes/FileSizeSignal.h"
#include "platform/settings/SettingsProblems.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ProgramStyle.h"
#include "platform/ui/Ui.h"

namespace {

const char* const kUsage =
    "usage: orvalle\n"
    "\n"
    "A catalogue of Atari software to browse by category and start in the\n"
    "emulator. Start it in the folder that holds the catalogue Atari.mdb (a\n"
    "desktop entry's Path=); it takes no arguments. Its settings folder, with\n"
    "orvalle.ini, is $ORVALLE_CONFIG_DIR, else $XDG_CONFIG_HOME/orvalle, else\n"
    "~/.config/orvalle.\n";

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/orvalle-%1.png").arg(size), QSize(size, size));
    return icon;
}

// Without a display the toolkit ends the process with an abort; say why
// instead. A platform named in QT_QPA_PLATFORM is left to the toolkit.
bool displayMissing() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || Desktop::reachable()) return false;
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty() && wayland.isEmpty())
        std::fprintf(
            stderr,
            "orvalle: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "start it from a desktop session.\n");
    else
        std::fprintf(stderr, "orvalle: the display %s cannot be reached; start it from a desktop session.\n",
                     (display.isEmpty() ? wayland : display).constData());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    FileSizeSignal::takeOver();
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc != 1) return CommandLineOptions::refuse(kUsage);
    if (displayMissing()) return 1;

    QApplication app(argc, argv);
    // No display name: the toolkit would append it to every window's title
    // ("Orvalle Utility Form — Orvalle"); each window carries its caption alone.
    QApplication::setApplicationName(QStringLiteral("orvalle"));
    QApplication::setWindowIcon(programIcon());
    ProgramStyle::install();
    QGuiApplication::setDesktopFileName(QStringLiteral("orvalle"));

    // Run on the defaults, D:\Atari could quietly be another folder.
    if (const QString unreadable = SettingsProblems::unreadable(); !unreadable.isEmpty()) {
        Ui::msgBox(unreadable, Ui::OkOnly + Ui::Critical, Ui::ProgramTitle);
        return 1;
    }
    if (const QString ignored = SettingsProblems::ignoredDriveKeys(); !ignored.isEmpty())
        Ui::msgBox(ignored, Ui::OkOnly + Ui::Exclamation, Ui::ProgramTitle);

    frmMain window;
    window.showUtilityForm = [&window] { frmUtility::showModal(&window); };
    Ui::guard([&window] { window.Form_Load(); });
    window.show();
    window.activateWindow();
    window.prgList->setFocus();
    return app.exec();
}
