#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "common/CaptionsWhole.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "maintenance/frmUtility.h"
#include "platform/ui/Ui.h"
#include "store/SharedState.h"

namespace {

TEST(UtilityCaptions, EveryPageShowsItsCaptionsWholeAtTheDesignedPlaces) {
    TempMachine machine;
    Ui::ScriptedBackend ui;
    machine.installCatalogue();
    machine.enterAtariFolder();
    DatabasePath = "D:\\Atari\\Atari.mdb";
    frmUtility w;
    w.show();
    // Every page is rendered once; the controls of all pages are checked.
    for (int page = 0; page < w.tabUtility->count(); ++page) {
        w.tabUtility->setCurrentIndex(page);
        w.grab();
    }
    EXPECT_EQ(captionsCutOff(w).join(" | ").toStdString(), "");
    EXPECT_EQ(overlappingControls(w).join(" | ").toStdString(), "");
    // The analysing button keeps its right edge under the folder boxes.
    EXPECT_EQ(w.cmdFindNewFiles->geometry().right(), w.txtDestDir->geometry().right());
    // The four buttons of the advanced page share one width.
    for (const QPushButton* b : {w.cmdUnZipFiles, w.cmdRename, w.cmdUnArcMD})
        EXPECT_EQ(b->width(), w.Command1->width());
}

}  // namespace
