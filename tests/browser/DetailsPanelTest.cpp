/*
 * Checks how the main window's details panel follows the selected list line. Each test adds rows
 * to a temporary catalogue, opens the window and selects lines by name. It then reads the settings
 * panel's frames, machine boxes, pictures and lists, and the program picture. The helpers read
 * isHidden, so they work without the window being shown. Cases run in order on one window, so each
 * selection starts from the panel the previous one left, and several cases rely on that.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QTimer>
#include <memory>

#include "browser/frmMain.h"
#include "common/CatalogueRows.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// One path serves both the fixture's setup and every add, so rows land in the catalogue the window
// later opens.
const QString CataloguePath = QStringLiteral("D:\\Atari\\Atari.mdb");

// A small catalogue in D:\Atari (stored without its final "\") and the main
// window on it, under a scripted user interface.
struct DetailsPanelTest : ::testing::Test {
    TempMachine machine;
    Ui::ScriptedBackend ui;

    DetailsPanelTest() {
        machine.installCatalogue();
        machine.enterAtariFolder();
        Catalogue(CataloguePath).addConfig("XP", "D:\\Atari");
    }

    // Adds a Games row; fields set further columns (a null QVariant stores Null).
    qint64 add(const QString& name, const QString& file, const QVariantMap& fields = {},
               const QString& category = "Games") {
        Catalogue db(CataloguePath);
        NewProgram row;
        row.category = category;
        row.name = name;
        row.fileName1 = file;
        // The new row's id is returned so a test can delete that row later, as
        // DeletedRowOrNoLineLeavesThePanel does.
        return addRow(db, row, fields);
    }

    std::unique_ptr<frmMain> open() {
        auto w = std::make_unique<frmMain>();
        // After Form_Load the list holds the rows, which select relies on. The window is not
        // shown.
        w->Form_Load();
        return w;
    }

    // Selects the line of that name, as a click would.
    static void select(frmMain& w, const QString& name) {
        for (int i = 0; i < w.prgList->listCount(); ++i) {
            if (w.prgList->list(i) == name) {
                w.prgList->setListIndex(i);
                return;
            }
        }
        // A missing name fails the test but lets it go on, with the previous line still selected.
        ADD_FAILURE() << "no line " << name.toStdString();
    }

    static int tabCaptioned(const frmMain& w, const QString& caption) {
        for (int i = 0; i < CategoryTabStrip::TabCount; ++i)
            if (w.CategoryTabs->caption(i) == caption) return i;
        return -1;
    }

    // What the panel shows, by the controls' own visibility.
    static QList<int> ticked(const frmMain& w) {
        QList<int> out;
        for (int i = 0; i < 3; ++i)
            if (w.settings->chkOSType[i]->value() == 1) out << i;
        return out;
    }
    static QList<int> machinePictures(const frmMain& w) {
        QList<int> out;
        // Nine machine pictures: 0 to 2 follow the ticked box (type 0 shows picture 0 for row b of
        // the boxes test), and 3 to 8 follow the file ending.
        for (int i = 0; i < 9; ++i)
            if (!w.settings->picAtari[i]->isHidden()) out << i;
        return out;
    }
    // Pictures 3 to 8, those the fill sets itself.
    static QList<int> otherMachinePictures(const frmMain& w) {
        QList<int> out;
        for (int i : machinePictures(w))
            if (i >= 3) out << i;
        return out;
    }
    static bool shows8Bit(const frmMain& w) {
        // Both helpers are false when both frames or neither frame show, so each one checks that
        // exactly one frame is visible.
        return !w.settings->frame8Bit->isHidden() && w.settings->frameAtari->isHidden();
    }
    static bool showsOther(const frmMain& w) {
        return w.settings->frame8Bit->isHidden() && !w.settings->frameAtari->isHidden();
    }
    static bool showsDefaultPicture(const frmMain& w) {
        // QPixmap has no equality operator, so the pictures are compared as QImages, pixel by
        // pixel.
        return w.imgProgramImage->pixmap().toImage() == SettingsPanel::defaultPicture().toImage();
    }

    // A real JPEG of a size the default picture does not have.
    QString writePicture(const QString& folder, const QString& name) {
        const QString dir = machine.atariFolder() + "/ProgramImages/" + folder;
        QDir().mkpath(dir);
        // 40 by 30 is not the default picture's size, so a pixmap of QSize(40, 30) proves this
        // file was loaded.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir + "/" + name + ".jpg";
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
};

TEST_F(DetailsPanelTest, EndingChoosesFrameMachinePictureAndSecondSnapButton) {
    // The file ending alone decides the frame, the picture 3 to 8 and the second snap button,
    // checked case by case in list order.
    const struct {
        const char* name;
        const char* file;
        bool eightBit;
        QList<int> pictures;
        bool snap1;
    } cases[] = {
        {"a XL game", "D:\\Atari\\Games\\GAME.XEX", true, {2}, false},
        {"b ST", "D:\\Atari\\ST\\demo.st", false, {3}, false},
        {"c ST packed", "D:\\Atari\\ST\\demo.MSA", false, {3}, false},
        {"d 2600", "D:\\Atari\\2600\\pitfall.a26", false, {4}, false},
        {"e 5200", "D:\\Atari\\5200\\Pacman.A52", false, {5}, true},
        {"f 7800", "D:\\Atari\\7800\\joust.a78", false, {6}, false},
        {"g 5200 again", "D:\\Atari\\5200\\Qix.a52", false, {5}, true},
        {"h Jaguar", "D:\\Atari\\Jaguar\\aliens.jag", false, {7}, false},
        {"i Lynx", "D:\\Atari\\Lynx\\klax.lnx", false, {8}, false},
        {"j disk", "D:\\Atari\\Games\\jumpman.atr", true, {2}, false},
    };
    // MachineType 2 on every row, so the 8-bit cases expect box 2 ticked and picture 2.
    for (const auto& c : cases) add(c.name, c.file, {{"MachineType", 2}});
    auto w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        select(*w, c.name);
        EXPECT_EQ(shows8Bit(*w), c.eightBit);
        EXPECT_EQ(showsOther(*w), !c.eightBit);
        if (c.eightBit) {
            EXPECT_EQ(ticked(*w), QList<int>{2});
            EXPECT_EQ(machinePictures(*w), c.pictures);
        } else {
            // Other-frame cases check only pictures 3 to 8. Endings are matched regardless of
            // case: ".A52" and ".a52" both give picture 5.
            EXPECT_EQ(otherMachinePictures(*w), c.pictures);
        }
        // Only the two 5200 cases show the second snap button; the first button shows for every
        // case.
        EXPECT_EQ(!w->cmdSnapPicture[1]->isHidden(), c.snap1);
        EXPECT_FALSE(w->cmdSnapPicture[0]->isHidden());
        EXPECT_EQ(w->txtName->text(), c.name);
    }
    EXPECT_EQ(w->cmdSnapPicture[1]->text(), "&Take Picture");
    EXPECT_EQ(w->cmdSnapPicture[1]->toolTip(), "Snaps a picture of the currently running Atari program");
    // Each snap button is a child of its own frame, so hiding a frame hides its button with it.
    EXPECT_EQ(w->cmdSnapPicture[0]->parentWidget(), w->settings->frame8Bit);
    EXPECT_EQ(w->cmdSnapPicture[1]->parentWidget(), w->settings->frameAtari);
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A ".LST" ending matches no machine. The fill keeps whichever frame the previous line left, shows
// no picture 3 to 8 and hides the second snap button.
TEST_F(DetailsPanelTest, UnknownEndingKeepsTheFrameWithoutAMachinePicture) {
    const struct {
        const char* before;
        const char* file;
        bool eightBit;
    } cases[] = {
        {"a 2600", "D:\\Atari\\2600\\combat.a26", false},
        {"b disk", "D:\\Atari\\Games\\archon.atr", true},
    };
    for (const auto& c : cases) add(c.before, c.file);
    add("z listing", "D:\\Atari\\Basic\\PROG.LST", {{"MachineType", 1}});
    auto w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The preceding line sets the frame first: the 2600 row leaves the other frame, and the
        // disk row leaves the 8-bit frame.
        select(*w, c.before);
        select(*w, "z listing");
        EXPECT_EQ(shows8Bit(*w), c.eightBit);
        EXPECT_EQ(showsOther(*w), !c.eightBit);
        EXPECT_TRUE(otherMachinePictures(*w).isEmpty());
        EXPECT_TRUE(w->cmdSnapPicture[1]->isHidden());
        EXPECT_EQ(w->txtName->text(), "z listing");
    }
}

TEST_F(DetailsPanelTest, MachineBoxesVideoBasicAndMemoryFollowTheRow) {
    // Four rows trace the RAM, NTSC and Basic boxes through type 1, type 0, type 2 and a 2600 row
    // of type 1, in that order.
    add("a", "D:\\Atari\\Games\\a.atr",
        {{"MachineType", 1}, {"Memory", 128}, {"Video", 312}, {"Basic", true}});
    add("b", "D:\\Atari\\Games\\b.atr",
        {{"MachineType", 0}, {"Memory", 999}, {"Video", 262}, {"Basic", false}});
    add("c", "D:\\Atari\\Games\\c.atr", {{"MachineType", 2}, {"Memory", 321}, {"Video", 312}});
    add("d", "D:\\Atari\\2600\\d.a26", {{"MachineType", 1}, {"Memory", 999}, {"Video", 262}});
    auto w = open();
    SettingsPanel& s = *w->settings;

    select(*w, "a");
    EXPECT_EQ(ticked(*w), QList<int>{1});
    // The stored 128 is matched to item 6, "128 K".
    EXPECT_EQ(s.cmbRAM->listIndex(), 6);
    EXPECT_EQ(s.cmbRAM->text(), "128 K");
    EXPECT_EQ(s.chkNTSC->value(), 0);
    // Video 312 gives PAL with value 0; 262 gives NTSC with value 1, as row b shows.
    EXPECT_EQ(s.chkNTSC->text(), "PAL");
    EXPECT_EQ(s.chkBasic->value(), 1);
    EXPECT_EQ(s.chkBasic->text(), "Basic On");

    // Box 0 was unticked, so its handler runs and cuts 128 K to 48 K; 999 is
    // carried by no item and leaves that choice.
    select(*w, "b");
    EXPECT_EQ(ticked(*w), QList<int>{0});
    EXPECT_EQ(machinePictures(*w), QList<int>{0});
    EXPECT_EQ(s.cmbRAM->text(), "48 K");
    EXPECT_EQ(s.cmbRAM->listIndex(), 4);
    EXPECT_EQ(s.chkNTSC->value(), 1);
    EXPECT_EQ(s.chkNTSC->text(), "NTSC");
    EXPECT_EQ(s.chkBasic->value(), 0);
    EXPECT_EQ(s.chkBasic->text(), "Basic Off");

    // The stored memory overrides the machine handler's 64 K.
    select(*w, "c");
    EXPECT_EQ(ticked(*w), QList<int>{2});
    EXPECT_EQ(s.cmbRAM->text(), "320 K (compy)");

    // A 2600 entry of type 1 unticks the other boxes without choosing one.
    select(*w, "d");
    EXPECT_TRUE(showsOther(*w));
    EXPECT_TRUE(ticked(*w).isEmpty());
    EXPECT_EQ(otherMachinePictures(*w), QList<int>{4});
    // The flag that guards the machine boxes' handler is clear again once the fill ends.
    EXPECT_FALSE(s.InOSTypeClick);
    // Memory 999 matches no item, so the RAM box keeps c's "320 K (compy)".
    EXPECT_EQ(s.cmbRAM->text(), "320 K (compy)");

    // The same entry twice gives the same panel.
    select(*w, "a");
    select(*w, "a");
    EXPECT_EQ(ticked(*w), QList<int>{1});
    EXPECT_EQ(machinePictures(*w), QList<int>{1});
    EXPECT_EQ(s.cmbRAM->text(), "128 K");
}

// Unlike row d of the previous test, which followed a type 2 row, here box 0 was ticked before the
// 2600 row, and it must be unticked too.
TEST_F(DetailsPanelTest, Type0Then2600UnticksBoxZeroAndShowsThe2600) {
    add("a", "D:\\Atari\\Games\\a.xex", {{"MachineType", 0}});
    add("b", "D:\\Atari\\2600\\b.a26", {{"MachineType", 1}});
    auto w = open();
    select(*w, "a");
    ASSERT_EQ(ticked(*w), QList<int>{0});
    select(*w, "b");
    EXPECT_TRUE(showsOther(*w));
    EXPECT_FALSE(w->settings->chkOSType[0]->value() == 1);
    EXPECT_EQ(otherMachinePictures(*w), QList<int>{4});
}

// Each line's picture is ProgramImages/<tab folder>/<Name>.jpg. A missing, unreadable or FIFO file
// shows the default picture instead.
TEST_F(DetailsPanelTest, PictureFromTheActiveTabsFolderElseTheDefault) {
    add("Jumpman", "D:\\Atari\\Games\\jumpman.atr");
    add("Archon", "D:\\Atari\\Games\\archon.atr");
    add("Broken", "D:\\Atari\\Games\\broken.atr");
    add("Piped", "D:\\Atari\\Games\\piped.atr");
    add("Jumpman", "D:\\Atari\\Games\\jumpman.atr", {}, "Favourites");
    add("Archon", "D:\\Atari\\Games\\archon.atr", {}, "Favourites");
    writePicture("Games", "Jumpman");
    writePicture("Favourites", "Archon");
    TempMachine::writeFile(machine.atariFolder() + "/ProgramImages/Games/Broken.jpg", "not a picture");
    const QByteArray fifo = QFile::encodeName(machine.atariFolder() + "/ProgramImages/Games/Piped.jpg");
    // mkfifo returns 0 on success; the ASSERT stops the test if the FIFO could not be made.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    auto w = open();

    select(*w, "Jumpman");
    EXPECT_EQ(w->imgProgramImage->pixmap().size(), QSize(40, 30));
    // A file that cannot be read shows the default picture, as a missing one does.
    select(*w, "Broken");
    EXPECT_TRUE(showsDefaultPicture(*w));
    // So does a FIFO of that name, which is never opened: it would wait for a writer.
    select(*w, "Piped");
    EXPECT_TRUE(showsDefaultPicture(*w));
    select(*w, "Jumpman");
    select(*w, "Archon");
    // Archon's picture exists only under Favourites, so the Games tab shows the default.
    EXPECT_TRUE(showsDefaultPicture(*w));
    EXPECT_TRUE(w->imgDefault->isHidden());

    // On "Favourites" the pictures are looked for in that tab's own folder.
    const int favourites = tabCaptioned(*w, "Favourites");
    ASSERT_GE(favourites, 0);
    w->CategoryTabs_TabActivate(favourites);
    select(*w, "Jumpman");
    EXPECT_TRUE(showsDefaultPicture(*w));
    select(*w, "Archon");
    EXPECT_EQ(w->imgProgramImage->pixmap().size(), QSize(40, 30));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(DetailsPanelTest, DeletedRowOrNoLineLeavesThePanel) {
    add("a", "D:\\Atari\\Games\\a.xex",
        {{"MachineType", 2}, {"Video", 312}, {"Description", "first"}, {"Artifact", 3}});
    // Row b has type 0 and a 2600 ending, so filling it would change the frame and the boxes. It
    // is deleted after the window has loaded it into the list.
    const qint64 gone = add("b", "D:\\Atari\\2600\\b.a26", {{"MachineType", 0}, {"Description", "second"}});
    writePicture("Games", "a");
    auto w = open();
    select(*w, "a");
    // The row leaves the catalogue while its line stays in the window's list.
    Catalogue(CataloguePath).deleteProgram(gone);

    const auto expectFirst = [&] {
        EXPECT_EQ(w->txtName->text(), "a");
        EXPECT_EQ(w->txtDescription->toPlainText(), "first");
        EXPECT_TRUE(shows8Bit(*w));
        EXPECT_EQ(ticked(*w), QList<int>{2});
        EXPECT_EQ(w->settings->chkNTSC->text(), "PAL");
        EXPECT_EQ(w->settings->cmbArtifact->listIndex(), 3);
        EXPECT_EQ(w->imgProgramImage->pixmap().size(), QSize(40, 30));
    };
    select(*w, "b");
    expectFirst();

    // No line: the fill raises before it changes anything, and the refill of
    // an empty list swallows that.
    w->txtSearch->setText("nothing matches");
    EXPECT_EQ(w->prgList->listCount(), 0);
    expectFirst();
    // Called directly, outside the refill, the handler's RuntimeError reaches the test.
    EXPECT_THROW(w->prgList_Click(), RuntimeError);
    expectFirst();
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(DetailsPanelTest, UnusableValuesLeaveTheirControlAndTheRestIsFilled) {
    add("a base", "D:\\Atari\\Games\\a.atr",
        {{"MachineType", 2}, {"Artifact", 3}, {"Stretch", 1}, {"Video", 262}, {"Description", "base"}});
    // Each case stores unusable values (Null, 7 or "x" for MachineType; "x" or 5 for Artifact; 9
    // or -2 for Stretch) beside usable ones. An unusable value leaves its control as "a base" set
    // it: box 2 stays ticked, and artifact 3 and stretch 1 remain. Usable values, such as b's
    // artifact 4 or c's stretch 2, are applied.
    const struct {
        const char* name;
        QVariantMap fields;
        int artifact;  // expected selections afterwards
        int stretch;
    } cases[] = {
        {"b null machine", {{"MachineType", QVariant()}, {"Artifact", 4}}, 4, 0},
        {"c machine 7", {{"MachineType", 7}, {"Stretch", 2}}, 0, 2},
        {"d artifact text", {{"MachineType", "x"}, {"Artifact", "x"}, {"Stretch", 9}}, 3, 1},
        {"e artifact 5", {{"MachineType", 2}, {"Artifact", 5}, {"Stretch", -2}}, 3, 1},
    };
    for (const auto& c : cases) {
        QVariantMap fields = c.fields;
        fields.insert("Video", 312);
        fields.insert("Description", QVariant());
        add(c.name, QString("D:\\Atari\\Games\\%1.xex").arg(c.name), fields);
    }
    auto w = open();
    SettingsPanel& s = *w->settings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "a base" is selected before each case so that every case starts from box 2, artifact 3,
        // stretch 1 and NTSC (Video 262).
        select(*w, "a base");
        select(*w, c.name);
        EXPECT_TRUE(shows8Bit(*w));
        EXPECT_EQ(ticked(*w), QList<int>{2});  // the machine boxes stay as they were
        EXPECT_EQ(s.cmbArtifact->listIndex(), c.artifact);
        EXPECT_EQ(s.cmbStretch->listIndex(), c.stretch);
        EXPECT_EQ(s.chkNTSC->text(), "PAL");
        EXPECT_EQ(w->txtName->text(), c.name);
        EXPECT_EQ(w->txtDescription->toPlainText(), "");
    }
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(DetailsPanelTest, CartridgesFillThePanelsBox) {
    {
        Catalogue db(CataloguePath);
        db.addCartridge("Basic Rev C", "D:\\Atari\\Resident\\BASICC.ROM");
        db.addCartridge("Action!", "D:\\Atari\\Resident\\ACTION.ROM");
    }
    auto w = open();
    ListComboBox* box = w->settings->cmbResCart;
    EXPECT_EQ(w->cmbResCart, box);
    // Item 0 is "No Cartridge" with data 0, followed by one item per catalogue cartridge.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "No Cartridge");
    EXPECT_EQ(box->itemDataOf(0), 0);
    EXPECT_EQ(box->itemText(2), "Action!");
    EXPECT_GT(box->itemDataOf(2), box->itemDataOf(1));
    // A second load starts afresh.
    w->loadTabs();
    EXPECT_EQ(box->count(), 3);
}

// The video box's handler yields; a line selected meanwhile is filled inside
// the first fill. The panel must then show that line's entry, not finish
// with the values of the one before it (which "&Save settings and run this
// program" would store into the newly selected entry).
TEST_F(DetailsPanelTest, AFillInsideTheVideoYieldLeavesThePanelToTheNewerLine) {
    // b's Video differs from a's, so selecting b switches NTSC to PAL and runs the video handler
    // that yields.
    add("a", "D:\\Atari\\Games\\a.atr", {{"Video", 262}, {"Description", "first"}});
    add("b", "D:\\Atari\\Games\\b.atr", {{"Video", 312}, {"Description", "second"}, {"Basic", true}});
    add("c", "D:\\Atari\\Games\\c.atr", {{"Video", 262}, {"Description", "third"}, {"Memory", 128}});
    auto w = open();
    ASSERT_EQ(w->txtName->text(), "a");

    // A zero-delay timer fires only when the event loop runs, and here that happens inside the
    // video handler's yield during b's fill.
    QTimer::singleShot(0, w.get(), [&] { select(*w, "c"); });
    select(*w, "b");  // NTSC to PAL: the handler yields and the timer selects c

    EXPECT_EQ(w->prgList->list(w->prgList->listIndex()), "c");
    EXPECT_EQ(w->txtName->text(), "c");
    EXPECT_EQ(w->txtDescription->toPlainText(), "third");
    // These are c's own values: Video 262 gives NTSC, Basic is off although b had it on, and
    // Memory 128 shows "128 K".
    EXPECT_EQ(w->settings->chkNTSC->value(), 1);
    EXPECT_EQ(w->settings->chkNTSC->text(), "NTSC");
    EXPECT_EQ(w->settings->chkBasic->value(), 0);
    EXPECT_EQ(w->settings->cmbRAM->text(), "128 K");
}

}  // namespace
