#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <optional>

#include "browser/frmEditProgram.h"
#include "browser/frmMain.h"
#include "common/CatalogueRows.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

enum Command { AddToFavourites = 0, Delete = 1, Edit = 2 };

// The main window over a small catalogue in D:\Atari (the working directory):
// two games on tab 0, with a scripted user interface that records every box.
struct EntryCommandsTest : ::testing::Test {
    TempMachine machine;
    Ui::ScriptedBackend ui;
    qint64 archon = 0;
    qint64 jumpman = 0;

    // The main window loaded, shown and active, with Jumpman's line selected
    // (the editor is modal over an active window).
    static bool showActiveOnJumpman(frmMain& w) {
        w.Form_Load();
        w.show();
        w.activateWindow();
        if (!waitUntil([&] { return QApplication::activeWindow() == &w; })) return false;
        w.prgList->setListIndex(1);
        return true;
    }

    EntryCommandsTest() {
        machine.installCatalogue();
        machine.enterAtariFolder();
        Catalogue db("D:\\Atari\\Atari.mdb");
        db.addConfig("XP", "D:\\Atari\\");
        archon = addScannedRow(db, "Archon", "D:\\Atari\\Games\\ARCHON.ATR");
        // Settings that differ from the column defaults, to see that they stay.
        jumpman = addScannedRow(
            db, "Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR",
            {{"Video", 312}, {"Memory", 128}, {"Artifact", 2}, {"Description", "Climb the girders"}});
    }

    static std::optional<ProgramRecord> row(qint64 code) {
        return Catalogue("D:\\Atari\\Atari.mdb").programByCode(code);
    }

    static QStringList lines(const frmMain& w) {
        QStringList out;
        for (int i = 0; i < w.prgList->listCount(); ++i) out << w.prgList->list(i);
        return out;
    }

    static int tabCaptioned(const frmMain& w, const QString& caption) {
        for (int i = 0; i < 24; ++i)
            if (w.CategoryTabs->caption(i) == caption) return i;
        return -1;
    }

    // Open files of this process that are the catalogue (Linux: /proc).
    static int openCatalogueFiles() {
        int count = 0;
        const QDir fds("/proc/self/fd");
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget().endsWith("/Atari.mdb")) ++count;
        return count;
    }

    // Should a modal window open, close it and note that it did, so a command
    // that ought to do nothing cannot hang the test.
    static void closeAnyModal(QObject* context, bool& opened) {
        QTimer::singleShot(0, context, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
    }
};

TEST_F(EntryCommandsTest, AddToFavouritesChangesOnlyTheCategory) {
    frmMain w;
    w.Form_Load();
    w.prgList->setListIndex(1);
    const QStringList before = lines(w);
    const ProgramRecord old = *row(jumpman);

    w.cmdEdit[AddToFavourites]->click();

    // The list and the counter are not refreshed.
    EXPECT_EQ(lines(w), before);
    EXPECT_EQ(w.prgList->listIndex(), 1);
    EXPECT_EQ(w.lblLabel[1]->text(), "Files: 2");
    const ProgramRecord now = *row(jumpman);
    EXPECT_EQ(now.category.toString(), "Favourites");
    for (const QString& column : ProgramRecord::columnNames()) {
        if (column != "Category") {
            EXPECT_EQ(now.field(column), old.field(column)) << column.toStdString();
        }
    }
    EXPECT_EQ(row(archon)->category.toString(), "Games");

    // Away and back: gone from its own tab, listed under "Favourites".
    w.CategoryTabs_TabActivate(1);
    w.CategoryTabs_TabActivate(0);
    EXPECT_EQ(lines(w), QStringList({"Archon"}));
    const int favourites = tabCaptioned(w, "Favourites");
    ASSERT_GE(favourites, 0);
    w.CategoryTabs_TabActivate(favourites);
    EXPECT_EQ(lines(w), QStringList({"Jumpman"}));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(EntryCommandsTest, DeleteRemovesTheRowOnceAndLeavesFilesAndList) {
    const QString file = TempMachine::writeFile(machine.atariFolder() + "/Games/JUMPMAN.ATR", "disk");
    const QString picture =
        TempMachine::writeFile(machine.atariFolder() + "/ProgramImages/Games/Jumpman.jpg", "jpeg");
    frmMain w;
    w.Form_Load();
    w.prgList->setListIndex(1);
    const QStringList before = lines(w);

    for (int click = 0; click < 2; ++click) {
        w.cmdEdit[Delete]->click();
        EXPECT_FALSE(row(jumpman)) << "click " << click;
        EXPECT_TRUE(row(archon)) << "click " << click;
        EXPECT_EQ(lines(w), before) << "click " << click;
        EXPECT_EQ(w.prgList->listIndex(), 1);
    }
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(picture));
    EXPECT_EQ(Catalogue("D:\\Atari\\Atari.mdb").countCategory("Games"), 1);
}

TEST_F(EntryCommandsTest, EditOpensTheEditorCentredAndModalOnTheEntry) {
    frmMain w;
    ASSERT_TRUE(showActiveOnJumpman(w));
    // The list's own connection stays open between refills.
    const int listConnection = openCatalogueFiles();

    bool checked = false;
    QTimer::singleShot(0, &w, [&] {
        auto* dlg = qobject_cast<frmEditProgram*>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no editor open";
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dlg; }));
        // The editor has loaded through its own connection and closed it, and
        // the command holds none while the editor is open.
        if (QDir("/proc/self/fd").exists()) {
            EXPECT_EQ(openCatalogueFiles(), listConnection);
        }
        EXPECT_EQ(dlg->parentWidget(), &w);
        EXPECT_EQ(dlg->ProgramCode->text(), QString::number(jumpman));
        EXPECT_EQ(dlg->txtField[0]->text(), "Jumpman");
        EXPECT_EQ(dlg->txtField[1]->text(), "D:\\Atari\\Games\\JUMPMAN.ATR");
        EXPECT_EQ(dlg->txtField[2]->text(), " ");
        const QRect screen = w.screen()->geometry();
        const QRect frame = dlg->frameGeometry();
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);

        dlg->txtField[0]->setText("Jumpman Junior");
        dlg->cmdSave->click();
        // Stored while the editor is still open: the command holds nothing
        // that would keep the editor's own connection from writing.
        EXPECT_EQ(row(jumpman)->name.toString(), "Jumpman Junior");
        checked = true;
        dlg->cmdClose->click();
    });
    w.cmdEdit[Edit]->click();

    ASSERT_TRUE(checked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(ui.shown.isEmpty());
    // The list shows the old name until it is refilled.
    EXPECT_EQ(lines(w), QStringList({"Archon", "Jumpman"}));
    w.CategoryTabs_TabActivate(0);
    EXPECT_EQ(lines(w), QStringList({"Archon", "Jumpman Junior"}));
}

// No entry to act on: an empty category, a filter that matches nothing, no
// selected line, or a row deleted while it is still listed. Each command then
// does nothing and says nothing; only "Edit" on a deleted row still opens the
// editor, whose boxes stay empty (see the next test).
TEST_F(EntryCommandsTest, WithoutAnEntryTheCommandsDoNothing) {
    const struct {
        const char* situation;
        std::function<void(frmMain&, EntryCommandsTest&)> prepare;
    } cases[] = {
        {"empty category", [](frmMain& w, EntryCommandsTest&) { w.CategoryTabs_TabActivate(1); }},
        {"filter matches nothing", [](frmMain& w, EntryCommandsTest&) { w.txtSearch->setText("zzz"); }},
        {"no selected line", [](frmMain& w, EntryCommandsTest&) { w.prgList->setListIndex(-1); }},
        {"row deleted while listed",
         [](frmMain& w, EntryCommandsTest& t) {
             w.prgList->setListIndex(1);
             Catalogue("D:\\Atari\\Atari.mdb").deleteProgram(t.jumpman);
         }},
    };
    for (const auto& c : cases) {
        for (int index : {AddToFavourites, Delete, Edit}) {
            SCOPED_TRACE(std::string(c.situation) + ", command " + std::to_string(index));
            frmMain w;
            w.Form_Load();
            c.prepare(w, *this);
            const QStringList before = lines(w);
            const int selected = w.prgList->listIndex();
            bool opened = false;
            closeAnyModal(&w, opened);

            w.cmdEdit[index]->click();

            EXPECT_EQ(opened, std::string(c.situation) == "row deleted while listed" && index == Edit);
            EXPECT_TRUE(ui.shown.isEmpty());
            EXPECT_EQ(lines(w), before);
            EXPECT_EQ(w.prgList->listIndex(), selected);
            EXPECT_EQ(row(archon)->category.toString(), "Games");
            Catalogue db("D:\\Atari\\Atari.mdb");
            EXPECT_EQ(db.countCategory("Favourites"), 0);
            EXPECT_EQ(db.countCategory("Games"),
                      std::string(c.situation) == "row deleted while listed" ? 1 : 2);

            // Put the deleted row back for the next command.
            if (!row(jumpman)) jumpman = addScannedRow(db, "Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR");
        }
    }
}

// "Edit" on a line whose row was deleted meanwhile opens the editor with empty
// boxes; "&Save" there stores nothing and says nothing.
TEST_F(EntryCommandsTest, EditOnADeletedEntryOpensEmptyAndSavesNothing) {
    frmMain w;
    ASSERT_TRUE(showActiveOnJumpman(w));
    Catalogue("D:\\Atari\\Atari.mdb").deleteProgram(jumpman);

    bool checked = false;
    QTimer::singleShot(0, &w, [&] {
        auto* dlg = qobject_cast<frmEditProgram*>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no editor open";
            return;
        }
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dlg; }));
        EXPECT_EQ(dlg->ProgramCode->text(), QString::number(jumpman));
        for (QLineEdit* box : dlg->txtField) EXPECT_EQ(box->text(), "");
        dlg->txtField[0]->setText("Typed");
        dlg->cmdSave->click();
        checked = true;
        dlg->cmdClose->click();
    });
    w.cmdEdit[Edit]->click();

    ASSERT_TRUE(checked);
    EXPECT_FALSE(row(jumpman));
    EXPECT_EQ(Catalogue("D:\\Atari\\Atari.mdb").countCategory("Games"), 1);
    EXPECT_TRUE(ui.shown.isEmpty());
}

}  // namespace
