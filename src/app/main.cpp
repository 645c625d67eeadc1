#include <QApplication>

#include "browser/frmMain.h"
#include "maintenance/frmUtility.h"
#include "platform/Ui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalle"));
    QApplication::setApplicationDisplayName(Ui::ProgramTitle);

    frmMain window;
    window.showUtilityForm = [&window] { frmUtility::showModal(&window); };
    Ui::guard([&window] { window.Form_Load(); });
    window.show();
    window.activateWindow();
    window.prgList->setFocus();
    return app.exec();
}
