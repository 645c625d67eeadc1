#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "browser/frmEditProgram.h"
#include "browser/frmMain.h"
#include "common/CaptionsWhole.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// The designed places are in twips, 15 to the pixel.
constexpr int px(int twips) { return twips / 15; }

double pointSize(const QWidget* w) { return QFontInfo(w->font()).pointSizeF(); }

struct CaptionsWhole : ::testing::Test {
    TempMachine machine;
    Ui::ScriptedBackend ui;

    CaptionsWhole() {
        machine.installCatalogue();
        machine.enterAtariFolder();
        Catalogue db("D:\\Atari\\Atari.mdb");
        db.addConfig("XP", "D:\\Atari\\");
        db.addCartridge("Atari BASIC Revision C, the one with the fixed lock-up (1983)",
                        "D:\\Atari\\Carts\\C.rom");
    }
};

TEST_F(CaptionsWhole, MainWindowShowsItsWidestTextsWholeAtTheDesignedPlaces) {
    frmMain w;
    w.Form_Load();
    // The widest counters the window can show.
    w.lblLabel[1]->setText("Files: 32767");
    w.lblLabel[2]->setText("Total: 999999");
    w.show();

    SettingsPanel& panel = *w.settings;
    const QHash<const QWidget*, QStringList> alsoShown = {
        {panel.chkBasic, {"Basic On", "Basic Off"}},
        {panel.chkNTSC, {"NTSC", "PAL"}},
        {panel.cmbResCart, {"No Cartridge"}},
    };
    // A cartridge's name may be longer than its box: its list shows it whole.
    EXPECT_EQ(captionsCutOff(w, alsoShown, {panel.cmbResCart}).join(" | ").toStdString(), "");
    EXPECT_EQ(overlappingControls(w).join(" | ").toStdString(), "");

    // Each control keeps its designed left edge; the button column keeps its right edge.
    EXPECT_EQ(w.lblLabel[1]->x(), px(5100));
    EXPECT_EQ(w.lblLabel[2]->x(), px(6240));
    EXPECT_EQ(w.lblLabel[0]->geometry().right(), px(1620 + 555) - 1);
    for (const QPushButton* b : {w.cmdEdit[0], w.cmdEdit[1], w.cmdEdit[2], w.cmdLoadUtilForm, w.cmdClose})
        EXPECT_EQ(b->geometry().right(), px(13560 + 1695) - 1) << b->text().toStdString();
    EXPECT_TRUE(w.rect().contains(panel.geometry()));
    EXPECT_EQ(panel.frame8Bit->width(), panel.width());
    EXPECT_EQ(panel.frameAtari->width(), panel.width());

    // A name longer than its box shows its beginning.
    panel.cmbResCart->setListIndex(1);
    EXPECT_EQ(panel.cmbResCart->lineEdit()->cursorPosition(), 0);

    // One size for all of the panel's captions and boxes.
    QSet<double> sizes;
    for (QWidget* c : std::initializer_list<QWidget*>{
             panel.lblLabel[3], panel.lblLabel[4], panel.lblLabel[5], panel.lblLabel[6], panel.lblLabel[7],
             panel.lblLabel[8], panel.lblLabel[9], panel.chkOSType[0], panel.chkOSType[1], panel.chkOSType[2],
             panel.chkNTSC, panel.chkBasic, panel.cmbRAM, panel.cmbArtifact, panel.cmbStretch,
             panel.cmbResCart})
        sizes.insert(pointSize(c));
    EXPECT_EQ(sizes.size(), 1);
}

TEST_F(CaptionsWhole, RecordEditorsCaptionsShareOneSizeAndShowWhole) {
    frmEditProgram dlg;
    dlg.show();
    EXPECT_EQ(captionsCutOff(dlg).join(" | ").toStdString(), "");
    EXPECT_EQ(overlappingControls(dlg).join(" | ").toStdString(), "");
    for (const QLabel* l : dlg.lblLabel) {
        EXPECT_EQ(pointSize(l), pointSize(dlg.lblLabel[0])) << l->text().toStdString();
        EXPECT_EQ(l->x(), px(60));
        EXPECT_LT(l->geometry().right(), dlg.txtField[0]->x());
    }
}

}  // namespace
