#include "browser/frmMain.h"
#include "platform/Ui.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalle"));
    QApplication::setApplicationDisplayName(Ui::ProgramTitle);

    frmMain window;
    Ui::guard([&window] { window.Form_Load(); });
    window.show();
    window.activateWindow();
    window.prgList->setFocus();
    return app.exec();
}
