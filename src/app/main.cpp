#include <QApplication>
#include <QIcon>

#include "browser/frmMain.h"
#include "maintenance/frmUtility.h"
#include "platform/CommandLineOptions.h"
#include "platform/ProgramStyle.h"
#include "platform/Ui.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc != 1) return CommandLineOptions::refuse(kUsage);

    QApplication app(argc, argv);
    // No display name: the toolkit would append it to every window's title
    // ("Orvalle Utility Form — Orvalle"); each window carries its caption alone.
    QApplication::setApplicationName(QStringLiteral("orvalle"));
    QApplication::setWindowIcon(programIcon());
    ProgramStyle::install();
    QGuiApplication::setDesktopFileName(QStringLiteral("orvalle"));

    frmMain window;
    window.showUtilityForm = [&window] { frmUtility::showModal(&window); };
    Ui::guard([&window] { window.Form_Load(); });
    window.show();
    window.activateWindow();
    window.prgList->setFocus();
    return app.exec();
}
