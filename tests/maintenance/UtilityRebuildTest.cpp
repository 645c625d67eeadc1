/*
 * Drives the catalogue rebuild of the maintenance window from start to finish, against a temporary
 * folder and catalogue, with the main window loaded alongside so its refresh can be checked. Each
 * test ticks grid rows or the "Everything" box and clicks the rebuild button. Results are read
 * back from the Programs table through rowsOfTab and fileNamesOfTab, and from the messages the
 * scripted interface recorded. Grid row i is stored under TabNumber i, and "Everything" is stored
 * under 99. Several tests run code inside a rebuild by queuing a zero-delay timer that fires at
 * its first event-processing yield, and one test forks a process that holds the catalogue's lock
 * file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "browser/frmMain.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "maintenance/RebuildTestRows.h"
#include "maintenance/frmUtility.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// The main window and the maintenance window over a small Atari folder:
//
//   D:\Atari\Games\JUMPMAN.ATR, Games\Sub\ARCHON.XEX, Games\README.ZIP
//   D:\Atari\Demos\DEMO.XEX
//   D:\Atari\Resident\BASIC.ROM, Resident\STAR.BIN
//   D:\Atari\__NEW\NEWGAME.ATR          (a staging folder, never catalogued)
struct UtilityRebuildTest : ::testing::Test {
    // Declared first, so it is built before the windows and destroyed after them.
    TempMachine machine;
    // Records each message instead of showing a box; prompts() reads ui.shown.
    Ui::ScriptedBackend ui;
    std::unique_ptr<frmMain> main;
    std::unique_ptr<frmUtility> form;

    // The catalogue and the working folder must exist before any file is written or any window
    // loads.
    UtilityRebuildTest() {
        machine.installCatalogue();
        machine.enterAtariFolder();
        // Each file holds its own relative path as content, so every file is non-empty and
        // distinct.
        for (const char* file :
             {"Games/JUMPMAN.ATR", "Games/Sub/ARCHON.XEX", "Games/README.ZIP", "Demos/DEMO.XEX",
              "Resident/BASIC.ROM", "Resident/STAR.BIN", "__NEW/NEWGAME.ATR"})
            TempMachine::writeFile(machine.atariFolder() + "/" + file, QByteArray(file));
        // Gives the main window's load a configuration row that points at D:\Atari\.
        Catalogue("D:\\Atari\\Atari.mdb").addConfig("XP", "D:\\Atari\\");
        main = std::make_unique<frmMain>();
        main->Form_Load();
        // The main window is loaded first and becomes the form's parent; the tests then check its
        // list after each rebuild.
        form = std::make_unique<frmUtility>(main.get());
        form->Form_Load();
    }

    // "category:name" of the rows of one TabNumber, by name.
    static QStringList rowsOfTab(int tab) {
        QStringList out;
        Catalogue db;
        // Sorting by Name makes the expected lists independent of the order in which files are
        // scanned.
        sqlite::Statement st(
            db.connection(),
            "SELECT Category, Name, FileName1 FROM Programs WHERE TabNumber = ? ORDER BY Name");
        st.bindAll(tab);
        while (st.step()) out << st.value(0).toString() + ":" + st.value(1).toString();
        return out;
    }

    QStringList listed() const {
        QStringList out;
        // The names shown in the main window's program list, in list order.
        for (int i = 0; i < main->prgList->listCount(); ++i) out << main->prgList->list(i);
        return out;
    }

    QStringList cartridgeChoices() const {
        QStringList out;
        // The main window's cartridge choices, in order; "No Cartridge" comes first in every case
        // checked.
        for (int i = 0; i < main->cmbResCart->count(); ++i) out << main->cmbResCart->itemText(i);
        return out;
    }

    // Exact text expected whenever the catalogue's rebuild lock is already held, whether by this
    // window or by another process.
    const QString refusal =
        "Another rebuild of the catalogue D:\\Atari\\Atari.mdb is running, in this window or in another copy "
        "of the program. Nothing was changed; please try again when it has finished.";

    QStringList prompts() const {
        QStringList out;
        for (const auto& s : ui.shown) out << s.prompt;
        return out;
    }

    // The line edit's own base colour; comparing it with windowBackground tells whether the
    // rebuild has recoloured a grid row.
    static QColor background(const QLineEdit* box) {
        return box->palette().color(QPalette::Active, QPalette::Base);
    }
    // The base colour the application palette gives that widget, which is what an uncoloured row
    // shows.
    static QColor windowBackground(const QLineEdit* box) {
        return QApplication::palette(box).color(QPalette::Active, QPalette::Base);
    }
};

TEST_F(UtilityRebuildTest, RebuildOfACategoryRenewsItsRowsAndRefreshesTheMainWindow) {
    addScannedRow(0, "Games", "Old game");
    addScannedRow(0, "Favourites", "Favourite game");  // moved to Favourites, still scanned for row 0
    addScannedRow(1, "Demos", "Untouched demo");
    // The main window starts on tab 1, so the test can see the rebuild switch it to the rebuilt
    // category.
    main->CategoryTabs_TabActivate(1);

    form->chkSelected[0]->setChecked(true);
    form->cmdRebuild->click();

    EXPECT_EQ(prompts(), QStringList({"Operation Complete!"}));
    EXPECT_EQ(ui.shown[0].title, "Orvalle");
    // Both old rows of tab 0 are replaced by the two files under Games, subfolder included;
    // README.ZIP does not become a row.
    EXPECT_EQ(rowsOfTab(0), QStringList({"Games:ARCHON", "Games:JUMPMAN"}));
    EXPECT_EQ(fileNamesOfTab(0),
              QStringList({"D:\\Atari\\Games\\JUMPMAN.ATR", "D:\\Atari\\Games\\Sub\\ARCHON.XEX"}));
    // An unticked row keeps its rows.
    EXPECT_EQ(rowsOfTab(1), QStringList({"Demos:Untouched demo"}));

    // The main window is back on tab 0 with the new rows.
    EXPECT_EQ(main->CurrentTab, 0);
    EXPECT_EQ(listed(), QStringList({"ARCHON", "JUMPMAN"}));
    // The window stays open with its ticks, and its rows back to their colour.
    EXPECT_TRUE(form->chkSelected[0]->isChecked());
    // Every row gets its colour back, not only the rebuilt one.
    for (int i = 0; i < frmUtility::GridRows; ++i) {
        EXPECT_EQ(background(form->txtTabName[i]), windowBackground(form->txtTabName[i])) << i;
        EXPECT_EQ(background(form->txtTabSource[i]), windowBackground(form->txtTabSource[i])) << i;
    }
}

TEST_F(UtilityRebuildTest, AnUnsavedNameAndFolderAreUsedButNotStored) {
    form->txtTabName[1]->setText("New Demos");
    form->txtTabSource[1]->setText("D:\\Atari\\Games\\Sub\\");
    form->chkSelected[1]->setChecked(true);
    form->cmdRebuild->click();

    // ARCHON is the only file under Games\Sub\, and its row takes the typed category name.
    EXPECT_EQ(rowsOfTab(1), QStringList({"New Demos:ARCHON"}));
    Catalogue db;
    EXPECT_EQ(db.tabs()[1].tabName.toString(), "Demos");
    EXPECT_EQ(db.tabs()[1].tabSource.toString(), "D:\\Atari\\Demos\\");
    // The caption reloaded from Tabs keeps the old name.
    EXPECT_EQ(main->CategoryTabs->caption(1), "Demos");
}

TEST_F(UtilityRebuildTest, AnEmptyFolderBoxEmptiesTheCategory) {
    addScannedRow(0, "Games", "Old game");
    // An empty folder box means no folder: the rebuild completes and removes the category's rows,
    // unlike a folder that is not found.
    form->txtTabSource[0]->clear();
    form->chkSelected[0]->setChecked(true);
    form->cmdRebuild->click();
    EXPECT_EQ(prompts(), QStringList({"Operation Complete!"}));
    EXPECT_TRUE(rowsOfTab(0).isEmpty());
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(UtilityRebuildTest, TheCartridgeRowAloneRenewsCartridgesAndColoursNothing) {
    const struct {
        const char* folder;
        QStringList choices;
    } cases[] = {{"D:\\Atari\\Resident\\", {"No Cartridge", "BASIC", "STAR"}}, {"", {"No Cartridge"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Catalogue().addCartridge("OLD", "D:\\Atari\\OLD.ROM");
        addScannedRow(0, "Games", "Old game");
        form->txtTabSource[24]->setText(c.folder);
        form->chkSelected[24]->setChecked(true);

        // Colours seen from inside the rebuild, at its first yield.
        QList<QColor> atFirstYield;
        // Fires at the rebuild's first event-processing yield, so the colours are captured before
        // the rebuild restores them.
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < frmUtility::GridRows; ++i) atFirstYield << background(form->txtTabName[i]);
        });
        form->cmdRebuild->click();

        EXPECT_EQ(cartridgeChoices(), c.choices);
        // Only the cartridge row was ticked, so the programs are left alone.
        EXPECT_EQ(rowsOfTab(0), QStringList({"Games:Old game"}));
        ASSERT_EQ(atFirstYield.size(), frmUtility::GridRows);
        // Every row that is not being rebuilt is greyed; the ticked cartridge row keeps the plain
        // colour.
        for (int i = 0; i < 24; ++i) EXPECT_EQ(atFirstYield[i], QColor(0xE0, 0xE0, 0xE0)) << i;
        EXPECT_EQ(atFirstYield[24], windowBackground(form->txtTabName[24]));
        // Empties both tables so the next case starts from the same state; the loop adds OLD and
        // the old game again.
        Catalogue().connection().exec("DELETE FROM Cartridges; DELETE FROM Programs");
    }
}

TEST_F(UtilityRebuildTest, EverythingCoversTheAtariFolderButNotItsStagingFolders) {
    // "Everything" is stored under TabNumber 99.
    addScannedRow(99, "Everything", "Old everything");
    form->chkRebuildEverything->setChecked(true);
    form->cmdRebuild->click();
    // NEWGAME.ATR under __NEW and README.ZIP are both absent.
    EXPECT_EQ(fileNamesOfTab(99),
              QStringList({"D:\\Atari\\Demos\\DEMO.XEX", "D:\\Atari\\Games\\JUMPMAN.ATR",
                           "D:\\Atari\\Games\\Sub\\ARCHON.XEX", "D:\\Atari\\Resident\\BASIC.ROM",
                           "D:\\Atari\\Resident\\STAR.BIN"}));
    // The main window's total counts the five catalogued files.
    EXPECT_EQ(main->lblLabel[2]->text(), "Total: 5");
}

TEST_F(UtilityRebuildTest, ApostrophesInNamesAndFoldersAreSavedAndRebuilt) {
    TempMachine::writeFile(machine.atariFolder() + "/Bob's Games/Bob's Game.atr", "x");
    form->txtTabName[0]->setText("Bob's");
    form->txtTabSource[0]->setText("D:\\Atari\\Bob's Games\\");
    // Saved before the rebuild, because the main window's caption comes from Tabs, as the
    // unsaved-name test shows.
    form->cmdSaveTabInfo->click();
    form->chkSelected[0]->setChecked(true);
    form->cmdRebuild->click();

    EXPECT_EQ(prompts(), QStringList({"Operation Complete!"}));
    EXPECT_EQ(fileNamesOfTab(0), QStringList({"D:\\Atari\\Bob's Games\\Bob's Game.atr"}));
    EXPECT_EQ(main->CategoryTabs->caption(0), "Bob's");
    // The listed name is the file name without its extension, apostrophe kept.
    EXPECT_EQ(listed(), QStringList({"Bob's Game"}));
}

TEST_F(UtilityRebuildTest, AFailureIsReportedByCategoryAndEverythingElseGoesOn) {
    // The catalogue refuses one file half-way through the category Demos.
    for (const char* file : {"Demos/A.XEX", "Demos/BOOM.XEX", "Demos/C.XEX"})
        TempMachine::writeFile(machine.atariFolder() + "/" + file, "x");
    // RAISE(ABORT) makes the insert of BOOM fail with this text, which must reach the message. A
    // sorts before BOOM and is written first, so undoing it can be checked.
    Catalogue().connection().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Programs WHEN NEW.Name = 'BOOM' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the catalogue'); END");
    // And the folder of Utilities has gone since it was chosen.
    form->txtTabSource[2]->setText("D:\\Atari\\Gone\\");
    // Rows 0, 1 and 2 are Games, Demos and Utilities.
    for (int row : {0, 1, 2}) form->chkSelected[row]->setChecked(true);
    const QStringList demosBefore = rowsOfTab(1);
    form->cmdRebuild->click();

    // All failures are gathered into one message, with no completion text.
    ASSERT_EQ(ui.shown.size(), 1);
    const QString message = ui.shown[0].prompt;
    EXPECT_FALSE(message.contains("Operation Complete!"));
    EXPECT_TRUE(message.contains("\"Demos\": ")) << message.toStdString();
    EXPECT_TRUE(message.contains("refused by the catalogue")) << message.toStdString();
    EXPECT_TRUE(message.contains("\"Utilities\": ")) << message.toStdString();
    EXPECT_FALSE(message.contains("\"Games\"")) << message.toStdString();
    // The failed category is as it was, rows written before the failure
    // undone; the category before it was done.
    EXPECT_EQ(rowsOfTab(1), demosBefore);
    // A row for A left behind by the failed run would show here.
    EXPECT_FALSE(demosBefore.contains("Demos:A"));
    EXPECT_EQ(rowsOfTab(0), QStringList({"Games:ARCHON", "Games:JUMPMAN"}));
    // The main window was refreshed all the same.
    EXPECT_EQ(listed(), QStringList({"ARCHON", "JUMPMAN"}));

    // The window is still usable: once the cause is gone the rebuild runs through.
    Catalogue().connection().exec("DROP TRIGGER refuse");
    // Utilities still points at the gone folder, so it is unticked to let the second run complete.
    form->chkSelected[2]->setChecked(false);
    ui.shown.clear();
    form->cmdRebuild->click();
    EXPECT_EQ(prompts(), QStringList({"Operation Complete!"}));
    // All four Demos files are now catalogued, BOOM included.
    EXPECT_EQ(rowsOfTab(1), QStringList({"Demos:A", "Demos:BOOM", "Demos:C", "Demos:DEMO"}));
}

// A typo in a folder box costs no rows: the category keeps its entries with
// the settings saved in them, the failure is said, and the rest is rebuilt.
TEST_F(UtilityRebuildTest, AFolderBoxWithATypoKeepsTheCategorysRows) {
    addScannedRow(0, "Games", "Old game");
    // Stores settings in the old row, so the test can show that the row is kept and not recreated.
    Catalogue().connection().exec(
        "UPDATE Programs SET Memory = 128, Description = 'saved settings' WHERE Name = 'Old game'");
    addScannedRow(1, "Demos", "Old demo");
    addScannedRow(99, "Everything", "Old everything");
    // The "Everything" rebuild scans this folder, as the expected message shows.
    AtariFolder = "D:\\Atri\\";
    form->txtTabSource[0]->setText("D:\\Atari\\Gmaes\\");
    form->chkSelected[0]->setChecked(true);
    form->chkSelected[1]->setChecked(true);
    form->chkRebuildEverything->setChecked(true);
    form->cmdRebuild->click();

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].title, "Orvalle");
    const QString message = ui.shown[0].prompt;
    EXPECT_TRUE(
        message.contains("\"Games\": Path not found: D:\\Atari\\Gmaes\\ (its entries are kept as they were)"))
        << message.toStdString();
    EXPECT_TRUE(
        message.contains("\"Everything\": Path not found: D:\\Atri\\ (its entries are kept as they were)"))
        << message.toStdString();
    EXPECT_EQ(rowsOfTab(0), QStringList({"Games:Old game"}));
    Catalogue db;
    sqlite::Statement st(db.connection(), "SELECT Memory, Description FROM Programs WHERE Name = 'Old game'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toInt(), 128);
    EXPECT_EQ(st.value(1).toString(), "saved settings");
    // Demos has a valid folder and is still rebuilt by the same click.
    EXPECT_EQ(rowsOfTab(1), QStringList({"Demos:DEMO"}));
    EXPECT_EQ(rowsOfTab(99), QStringList({"Everything:Old everything"}));
    // The main window shows the Games row that was kept.
    EXPECT_EQ(listed(), QStringList({"Old game"}));
}

TEST_F(UtilityRebuildTest, ClicksDuringARebuildAreRefusedAndCloseWaitsForTheEnd) {
    enum How { CloseButton, Esc, CloseBox };
    for (How how : {CloseButton, Esc, CloseBox}) {
        SCOPED_TRACE(int(how));
        ui.shown.clear();
        // A new window for each way of closing; it is shown so that its visibility can be checked,
        // and it is destroyed at the end of each round.
        auto local = std::make_unique<frmUtility>(main.get());
        frmUtility* w = local.get();
        w->Form_Load();
        w->show();
        w->chkSelected[0]->setChecked(true);
        w->chkSelected[1]->setChecked(true);

        bool visibleAfterClose = false;
        bool rebuildingThen = false;
        // Arrives at the rebuild's first yield.
        QTimer::singleShot(0, [&] {
            // Runs inside the outer click's rebuild: rebuilding() must be true, the second click
            // must be refused, and closing must not hide the window yet.
            rebuildingThen = w->rebuilding();
            w->cmdRebuild->click();
            if (how == CloseButton) {
                w->cmdClose->click();
            } else if (how == Esc) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
            } else {
                w->close();
            }
            visibleAfterClose = w->isVisible();
        });
        // Starts the rebuild and returns only when it ends; the queued lambda runs in between.
        w->cmdRebuild->click();

        EXPECT_TRUE(rebuildingThen);
        EXPECT_TRUE(visibleAfterClose);  // not closed under the rebuild
        // One rebuild, not two: the second click is refused with a message.
        ASSERT_EQ(prompts().size(), 2);
        EXPECT_EQ(prompts()[0], refusal);
        EXPECT_EQ(prompts()[1], "Operation Complete!");
        EXPECT_EQ(rowsOfTab(0), QStringList({"Games:ARCHON", "Games:JUMPMAN"}));
        // The close requested during the rebuild takes effect once the rebuild ends.
        EXPECT_FALSE(w->isVisible());  // closed once it was over
        EXPECT_FALSE(w->rebuilding());
    }
    // The lock file is deleted when each rebuild finishes.
    EXPECT_FALSE(QFileInfo::exists(machine.atariFolder() + "/Atari.ldb"));
}

// The lock held by another process, as another copy of the program holds it
// for its rebuild: refused, nothing changes; once it is let go, the rebuild runs.
TEST_F(UtilityRebuildTest, ARebuildInAnotherProcessIsRefusedAndChangesNothing) {
    form->chkSelected[0]->setChecked(true);
    // A first full rebuild sets the baseline. NEW.ATR is added after it, so a later successful run
    // shows a change.
    form->cmdRebuild->click();
    const QStringList before = rowsOfTab(0);
    TempMachine::writeFile(machine.atariFolder() + "/Games/NEW.ATR", "new");
    ui.shown.clear();

    const QByteArray lockFile = QFile::encodeName(machine.atariFolder() + "/Atari.ldb");
    // The locked pipe tells the parent that the child holds the lock; the letGo pipe tells the
    // child to release it.
    int locked[2], letGo[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(letGo), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // The child creates or opens the lock file, takes an exclusive flock, reports 'y' or 'n', and
    // waits. _exit skips the atexit handlers and static destructors it inherited through fork.
    if (other == 0) {
        const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT, 0666);
        char c = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!::write(locked[1], &c, 1);
        (void)!::read(letGo[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child holds the lock, so the click cannot get ahead of it.
    ASSERT_EQ(::read(locked[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    form->cmdRebuild->click();
    EXPECT_EQ(prompts(), QStringList({refusal}));
    EXPECT_EQ(rowsOfTab(0), before);

    // Releasing the child lets it exit, which drops its flock; waitpid makes sure that has
    // happened before the next click.
    ASSERT_EQ(::write(letGo[1], "x", 1), 1);
    int status = 0;
    ::waitpid(other, &status, 0);
    for (int fd : {locked[0], locked[1], letGo[0], letGo[1]}) ::close(fd);
    ui.shown.clear();
    form->cmdRebuild->click();
    EXPECT_EQ(prompts(), QStringList({"Operation Complete!"}));
    // NEW from the file added earlier now appears.
    EXPECT_EQ(rowsOfTab(0), QStringList({"Games:ARCHON", "Games:JUMPMAN", "Games:NEW"}));
    // The lock file is removed even though another process created it.
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(lockFile)));
}

}  // namespace
