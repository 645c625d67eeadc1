/*
 * Checks the maintenance window's design, how it fills its grid from the Tabs table and writes it
 * back, its folder picker, tick inversion, closing, and how the main window opens it. Each test
 * starts from the delivered catalogue, with D:\Atari as the working directory and a scripted
 * interface that records messages. Grid row i is stored as TabCode i + 1, so row 0 is read through
 * tab(1) and the cartridge row 24 through tab(25). Form_Load fills the grid from Tabs; windows
 * that are not loaded show their design texts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "browser/frmMain.h"
#include "common/ScriptedCommonDialogs.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "maintenance/frmUtility.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// The delivered catalogue in D:\Atari (the working directory) and a scripted
// user interface.
struct UtilityWindowTest : ::testing::Test {
    TempMachine machine;
    Ui::ScriptedBackend ui;

    UtilityWindowTest() {
        machine.installCatalogue();
        machine.enterAtariFolder();
        // The catalogue path the window opens; it is set here because most tests build the window
        // without loading a main window.
        DatabasePath = "D:\\Atari\\Atari.mdb";
    }

    // Runs raw SQL to set up or damage the catalogue for a test.
    static void exec(const char* sql) { Catalogue().connection().exec(sql); }

    // A missing code returns a default record whose tabCode is 0, which is how a test below
    // detects a row that is still missing.
    static TabRecord tab(int code) {
        for (const TabRecord& t : Catalogue().tabs())
            if (t.tabCode == code) return t;
        return {};
    }
};

TEST_F(UtilityWindowTest, ShowsItsPagesControlsAndDesignTexts) {
    frmUtility w;
    EXPECT_EQ(w.windowTitle(), "Orvalle Utility Form");
    ASSERT_EQ(w.tabUtility->count(), 3);
    EXPECT_EQ(w.tabUtility->tabText(0), "Tab Management");
    EXPECT_EQ(w.tabUtility->tabText(1), "Find Unqiue");
    EXPECT_EQ(w.tabUtility->tabText(2), "Advanced");
    EXPECT_EQ(w.tabUtility->currentIndex(), 0);
    EXPECT_EQ(w.cmdClose->text(), "&Close");

    // Every row starts unticked with no folder; only row 24 has a fixed, disabled name.
    for (int i = 0; i < frmUtility::GridRows; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(w.chkSelected[i]->isChecked());
        EXPECT_TRUE(w.chkSelected[i]->text().isEmpty());
        EXPECT_EQ(w.txtTabName[i]->toolTip(), "Name of the Tab - User definable");
        EXPECT_EQ(w.txtTabSource[i]->toolTip(),
                  "Path to add Atari files from (subdirs will be scanned and their contents added)");
        EXPECT_TRUE(w.txtTabSource[i]->text().isEmpty());
        EXPECT_EQ(w.cmdTabSource[i]->text(), "...");
        EXPECT_EQ(w.txtTabName[i]->isEnabled(), i != 24);
        EXPECT_EQ(w.txtTabName[i]->text(), i == 24 ? QString("Resident Cartridges") : QString());
    }
    EXPECT_FALSE(w.chkRebuildEverything->isChecked());
    EXPECT_EQ(w.chkRebuildEverything->text(), "Rebuild \"Everything\" Category");
    EXPECT_EQ(w.chkRebuildEverything->toolTip(),
              "This can take a long time but is required for accurate counts and \"Find Unique\" function.");

    struct Box {
        QWidget* control;
        QString text;
        bool enabled;
    };
    // Reads the text of a line edit, a button or a label; every control in the table is one of
    // these.
    const auto textOf = [](QWidget* c) {
        if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
        if (auto* b = qobject_cast<QPushButton*>(c)) return b->text();
        return qobject_cast<QLabel*>(c)->text();
    };
    // Each control's design text and whether it starts enabled.
    const Box boxes[] = {
        {w.cmdRebuild, "&Rebuild Selected", true},
        {w.cmdSaveTabInfo, "&Save", true},
        {w.lblLabel[0], "Source Dir:", true},
        {w.txtSourceDir, "D:\\Atari\\__NEW\\", true},
        {w.lblLabel[1], "Destination Dir:", true},
        {w.txtDestDir, "D:\\Atari\\_Unique\\", true},
        {w.cmdFindNewFiles, "Analyze fileset for new items", true},
        {w.lblLabel[4], "Source Dir:", true},
        {w.lblLabel[5], "File Spec:", true},
        {w.Command1, "Remove Duplicates", false},
        {w.Text1, "D:\\Atari\\__NEW2\\", false},
        {w.Text2, "*.zip", false},
        {w.lblLabel[2], "Source Dir:", true},
        {w.lblLabel[3], "File Spec:", true},
        {w.cmdUnZipFiles, "UnZip/Arc", true},
        {w.txtUnZipSource, "D:\\Atari\\__NEW\\", true},
        {w.txtUnZipSpec, "*.zip", true},
        {w.lblLabel[6], "Source Dir:", true},
        {w.cmdRename, "Rename", false},
        {w.txtRename, "D:\\Atari\\__NEW\\", true},
        {w.txtChars, "()", false},
        {w.lblLabel[10], "Source Dir:", true},
        {w.lblLabel[9], "File Spec:", true},
        {w.cmdUnArcMD, "unArc && MkDir", true},
        {w.txtUnARC, "D:\\Atari\\", true},
        {w.txtUAext, "*.arc", true},
        {w.Command2, "Tree", true},
        {w.lblLabel[8], "These functions are not fully implemented yet", true},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.text.toStdString());
        EXPECT_EQ(textOf(b.control), b.text);
        EXPECT_EQ(b.control->isEnabled(), b.enabled);
    }
    EXPECT_EQ(w.aTree->topLevelItemCount(), 0);

    // The help text keeps its runs of spaces.
    const QString help = w.lblLabel[7]->text();
    // Checked piece by piece; the runs of 7 and 33 spaces show that the label does not collapse
    // spaces.
    EXPECT_TRUE(help.startsWith("This function scans a directory tree (\"Source Dir:\") including sub-dirs"));
    EXPECT_TRUE(help.contains("main library.  If a new program"));
    EXPECT_TRUE(help.contains("\"Destination Dir:\" folder." + QString(7, ' ') + "In order"));
    EXPECT_TRUE(help.contains("must be up to date.  To ensure"));
    EXPECT_TRUE(help.contains("take a lot of time)" + QString(33, ' ') + "Please note:"));
    EXPECT_TRUE(help.endsWith("(.atr,.exe,.xex,.bas,.bin,.com,.dcm,.pro) will be scanned."));
}

TEST_F(UtilityWindowTest, LoadFillsTheGridFromTabsAndKeepsDesignTextsOfMissingRows) {
    // Row 1 gets NULL values.
    exec("UPDATE Tabs SET TabName = NULL, TabSource = NULL WHERE TabCode = 2");
    // Rows 4 and 24 lose their Tabs entries.
    exec("DELETE FROM Tabs WHERE TabCode IN (5, 25)");
    // Codes that name no grid row are passed over.
    exec(
        "INSERT INTO Tabs (TabCode, TabName, TabSource) VALUES (0, 'Zero', 'D:\\Zero\\'), (26, 'Past', 'x')");

    // Codes 0 and 26 fall outside the grid's TabCodes 1 to 25.
    frmUtility w;
    w.Form_Load();
    EXPECT_EQ(w.txtTabName[0]->text(), "Games");
    EXPECT_EQ(w.txtTabSource[0]->text(), "D:\\Atari\\Games\\");
    EXPECT_EQ(w.txtTabName[1]->text(), "");  // Null shows as empty
    EXPECT_EQ(w.txtTabSource[1]->text(), "");
    EXPECT_EQ(w.txtTabName[4]->text(), "");  // no row: design text
    EXPECT_EQ(w.txtTabName[23]->text(), "Everything");
    // The cartridge row keeps its fixed name without a Tabs entry.
    EXPECT_EQ(w.txtTabName[24]->text(), "Resident Cartridges");
    EXPECT_EQ(w.txtTabSource[24]->text(), "");

    // Saving writes what the grid shows and adds no row for the missing ones.
    w.saveTabMgmt();
    const QList<TabRecord> rows = Catalogue().tabs();
    // Saving added nothing: no row was created for the missing codes.
    EXPECT_EQ(rows.size(), 25);  // 23 delivered + the two strays
    EXPECT_EQ(tab(2).tabName.toString(), "");
    // The NULL name is written back as an empty string.
    EXPECT_FALSE(tab(2).tabName.isNull());
    EXPECT_EQ(tab(1).tabName.toString(), "Games");
    // The stray row with code 0 is left unchanged.
    EXPECT_EQ(tab(0).tabName.toString(), "Zero");
    EXPECT_EQ(tab(5).tabCode, 0);  // still missing
}

TEST_F(UtilityWindowTest, SaveStoresNamesAndFoldersAsTypedApostrophesIncluded) {
    frmUtility w;
    w.Form_Load();
    w.txtTabName[0]->setText("Bob's Games");
    w.txtTabSource[0]->setText("D:\\Atari\\Bob's\\");
    // Text that looks like SQL must be stored exactly as typed, and the table must survive.
    w.txtTabName[3]->setText("'; DROP TABLE Tabs; --");
    w.txtTabSource[24]->setText("D:\\Atari\\Carts\\");
    w.cmdSaveTabInfo->click();

    // A successful save shows no message.
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(tab(1).tabName.toString(), "Bob's Games");
    EXPECT_EQ(tab(1).tabSource.toString(), "D:\\Atari\\Bob's\\");
    EXPECT_EQ(tab(4).tabName.toString(), "'; DROP TABLE Tabs; --");
    EXPECT_EQ(tab(25).tabName.toString(), "Resident Cartridges");  // the fixed name is written back
    EXPECT_EQ(tab(25).tabSource.toString(), "D:\\Atari\\Carts\\");
    // Rows that were not edited keep their values.
    EXPECT_EQ(tab(2).tabName.toString(), "Demos");

    // A fresh window shows what was stored.
    frmUtility again;
    again.Form_Load();
    EXPECT_EQ(again.txtTabName[0]->text(), "Bob's Games");
    EXPECT_EQ(again.txtTabSource[0]->text(), "D:\\Atari\\Bob's\\");
}

TEST_F(UtilityWindowTest, FolderButtonPicksTheFolderOfAChosenFile) {
    ScriptedCommonDialogs dialogs;
    frmUtility w;
    w.Form_Load();
    // Answers are queued in order: two chosen files and then a cancel, one for each of the three
    // clicks.
    dialogs.confirm("D:\\Atari\\New Games\\JUMPMAN.ATR");
    dialogs.confirm("D:\\ROOT.ATR");
    dialogs.cancel();
    w.cmdTabSource[3]->click();
    // The folder is the chosen path up to and including its last backslash, so a file at the drive
    // root gives "D:\".
    EXPECT_EQ(w.txtTabSource[3]->text(), "D:\\Atari\\New Games\\");
    w.cmdTabSource[24]->click();
    EXPECT_EQ(w.txtTabSource[24]->text(), "D:\\");
    w.cmdTabSource[3]->click();  // cancelled: unchanged
    EXPECT_EQ(w.txtTabSource[3]->text(), "D:\\Atari\\New Games\\");
    EXPECT_EQ(tab(4).tabSource.toString(), "D:\\Atari\\Applications\\");  // stored only by "&Save"

    ASSERT_EQ(dialogs.shown().size(), 3);
    const OPENFILENAME& ofn = dialogs.shown()[0].record;
    EXPECT_EQ(dialogs.shown()[0].kind, CommonDialogs::FileDialogKind::Open);
    EXPECT_EQ(ofn.Flags, OFN_FILEMUSTEXIST);
    // Filter in OPENFILENAME form: a description and a pattern, each null-terminated, with a final
    // extra null; index 1 selects the first pair.
    EXPECT_EQ(ofn.lpstrFilter, QString("All (*.*)") + QChar(0) + " *.*" + QChar(0) + QChar(0));
    EXPECT_EQ(ofn.nFilterIndex, 1);
    EXPECT_EQ(ofn.hwndOwner, CommonDialogs::windowHandle(&w));
    EXPECT_TRUE(ofn.lpstrInitialDir.isNull());
    EXPECT_TRUE(ofn.lpstrTitle.isNull());
}

TEST_F(UtilityWindowTest, DoubleClickOnTheBlockInvertsEachTick) {
    frmUtility w;
    w.chkSelected[0]->setChecked(true);
    w.chkSelected[7]->setChecked(true);
    w.chkSelected[24]->setChecked(true);

    // Sends a press and then a double-click, as a real double-click delivers both.
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.lblAll, &press);
    QApplication::sendEvent(w.lblAll, &dbl);
    for (int i = 0; i < frmUtility::GridRows; ++i)
        EXPECT_EQ(w.chkSelected[i]->isChecked(), i != 0 && i != 7 && i != 24) << i;
    // The "Everything" box is not part of the block.
    EXPECT_FALSE(w.chkRebuildEverything->isChecked());

    // Calling the handler directly inverts the ticks again, which restores the original ones.
    w.lblAll_DblClick();
    for (int i = 0; i < frmUtility::GridRows; ++i)
        EXPECT_EQ(w.chkSelected[i]->isChecked(), i == 0 || i == 7 || i == 24) << i;
}

TEST_F(UtilityWindowTest, CloseAndEscCloseTheWindowWithoutSaving) {
    for (bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc);
        frmUtility w;
        w.Form_Load();
        w.txtTabName[0]->setText("Unsaved");
        w.show();
        ASSERT_TRUE(w.isVisible());
        if (byEsc) {
            // Esc sent to a focused line edit, not to the window, still closes the window.
            w.txtTabName[0]->setFocus();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w.txtTabName[0], &esc);
        } else {
            w.cmdClose->click();
        }
        EXPECT_FALSE(w.isVisible());
        // The unsaved name never reaches Tabs.
        EXPECT_EQ(tab(1).tabName.toString(), "Games");
    }
}

TEST_F(UtilityWindowTest, UtilityButtonOpensAFreshFilledWindowModally) {
    Catalogue().addConfig("XP", "D:\\Atari\\");
    frmMain main;
    // The main window opens the form through this hook; here the hook shows the form modally.
    main.showUtilityForm = [&main] { frmUtility::showModal(&main); };
    main.Form_Load();

    QStringList seen;
    bool modal = false;
    // Runs inside the modal loop: records the form's state, edits it, and closes it without
    // saving.
    const auto inspectAndClose = [&] {
        auto* form = qobject_cast<frmUtility*>(QApplication::activeModalWidget());
        if (!form) {
            seen << "none";
            return;
        }
        modal = form->isModal() && form->parentWidget() == &main;
        seen << form->txtTabName[0]->text() + "|" + QString::number(form->chkSelected[0]->isChecked());
        form->chkSelected[0]->setChecked(true);
        form->txtTabName[0]->setText("Edited");
        form->cmdClose->click();
    };
    for (int round = 0; round < 2; ++round) {
        // Queued before each click so that it runs inside the modal loop the click starts.
        QTimer::singleShot(0, inspectAndClose);
        main.cmdLoadUtilForm->click();  // returns when the window is closed
    }
    // Both rounds show the stored name and an empty tick, so the second round gets a new window
    // and not the edited one.
    EXPECT_EQ(seen, QStringList({"Games|0", "Games|0"}));
    EXPECT_TRUE(modal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(UtilityWindowTest, AWindowThatCannotBeFilledIsNotShown) {
    Catalogue().addConfig("XP", "D:\\Atari\\");
    frmMain main;
    main.showUtilityForm = [&main] { frmUtility::showModal(&main); };
    main.Form_Load();
    // Without Tabs, filling the grid fails.
    exec("DROP TABLE Tabs");

    bool opened = false;
    // Closes any modal window that does appear, so the test cannot hang.
    QTimer::singleShot(0, [&] {
        if (auto* form = QApplication::activeModalWidget()) {
            opened = true;
            form->close();
        }
    });
    main.cmdLoadUtilForm->click();
    // No modal loop ran during the click, so the queued timer only fires here.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    ASSERT_EQ(ui.shown.size(), 1);
    // A single message naming the Tabs table is shown instead of the window.
    EXPECT_TRUE(ui.shown[0].prompt.contains("Tabs")) << ui.shown[0].prompt.toStdString();
}

}  // namespace
