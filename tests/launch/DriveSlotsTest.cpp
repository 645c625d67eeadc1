#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>

#include "common/ScriptedUi.h"
#include "launch/DriveSlots.h"
#include "launch/LaunchTestMachine.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/keyboard/KeyboardRecorder.h"
#include "platform/ui/Ui.h"

using Picture = DriveSlots::Picture;

namespace {

// The drives on a window with a list, over a small catalogue, with a recorder
// for the keys the drop sends to the emulator.
struct DriveSlotsTest : ::testing::Test {
    LaunchTestMachine machine;
    QWidget window;
    QGroupBox* frame = new QGroupBox(&window);
    QListWidget* list = new QListWidget(&window);
    DriveSlots drives{frame, &window};
    std::optional<qint32> selected;
    QStringList waits;
    std::shared_ptr<KeyboardRecorder> keys = std::make_shared<KeyboardRecorder>();

    qint32 oneDisk = LaunchTestMachine::addEntry("Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR");
    qint32 fourDisks = LaunchTestMachine::addEntry("Alternate Reality", "D:\\Atari\\RPG\\AR City 1.atr",
                                                   {{"Type", 4},
                                                    {"FileName2", "D:\\Atari\\RPG\\AR City 2.atr"},
                                                    {"FileName3", ""},
                                                    {"FileName4", "D:\\Atari\\RPG\\AR 4.atr"}});
    qint32 program =
        LaunchTestMachine::addEntry("Bruce Lee (1984)", "D:\\Atari\\Games\\Bruce Lee (1984) +2.xex");

    DriveSlotsTest() {
        frame->setGeometry(0, 0, 410, 284);
        list->setGeometry(420, 0, 200, 284);
        window.resize(640, 300);
        drives.selectedProgramCode = [this] { return selected; };
        drives.pause = [this](float s) { waits << QString::number(s); };
        drives.attachList(list);
        drives.attachWindow(&window);
        keys->setWindows({"Orvalle", "Atari800Win Plus 4.0: Jumpman"});
        KeyboardHost::setBackend(keys);
        window.show();
    }
    ~DriveSlotsTest() override { KeyboardHost::setBackend(nullptr); }

    QStringList texts() const {
        QStringList out;
        for (auto* box : drives.txtFloppy) out << box->text();
        return out;
    }
    QStringList tags() const {
        QStringList out;
        for (auto* box : drives.txtFloppy) out << box->Tag;
        return out;
    }
    QList<Picture> pictures() const {
        QList<Picture> out;
        for (int i = 0; i < 4; ++i) out << drives.picture(i);
        return out;
    }
    void fill(qint32 code) {
        selected = code;
        drives.prgList_MouseDown();
        drives.prgList_MouseUp();
    }
    // A drop of the list's drag data on a widget, as the platform delivers it.
    static bool drop(QWidget* target, QPoint at = QPoint(4, 4)) {
        QMimeData data;
        data.setData(DriveSlots::DragMimeType, QByteArray());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted()) return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        QApplication::processEvents();
        return dropped.isAccepted();
    }
};

}  // namespace

TEST_F(DriveSlotsTest, StartsWithTwoVisibleSlotsAndTheDrivePictures) {
    EXPECT_EQ(pictures(), (QList<Picture>{Picture::LoadedDisk, Picture::EmptyDrive, Picture::EmptyDrive,
                                          Picture::EmptyDrive}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(drives.txtFloppy[i]->isVisible(), i < 2) << i;
        EXPECT_EQ(drives.imgFloppy[i]->isVisible(), i < 2) << i;
        EXPECT_EQ(drives.lblFloppyNum[i]->isVisible(), i < 2) << i;
        EXPECT_EQ(drives.txtFloppy[i]->parentWidget(), i < 2 ? frame : &window) << i;
        EXPECT_FALSE(drives.imgFloppy[i]->pixmap().isNull()) << i;
    }
    EXPECT_EQ(drives.lblFloppyNum[0]->text(), "1");
    EXPECT_EQ(drives.lblFloppyNum[1]->text(), "2");
    EXPECT_EQ(texts(), QStringList(4, ""));
    EXPECT_FALSE(drives.Dragging);
    for (auto p : {Picture::LoadedDisk, Picture::EmptyDrive, Picture::Program})
        EXPECT_FALSE(DriveSlots::pictureOf(p).isNull());
}

TEST_F(DriveSlotsTest, MouseUpFillsTheSlotsFromTheSelectedEntry) {
    fill(fourDisks);
    EXPECT_FALSE(drives.Dragging);
    EXPECT_EQ(texts(), (QStringList{"AR City 1.atr", "AR City 2.atr", "", "AR 4.atr"}));
    EXPECT_EQ(tags(), (QStringList{"D:\\Atari\\RPG\\AR City 1.atr", "D:\\Atari\\RPG\\AR City 2.atr", "",
                                   "D:\\Atari\\RPG\\AR 4.atr"}));
    EXPECT_EQ(pictures(), (QList<Picture>{Picture::LoadedDisk, Picture::EmptyDrive, Picture::EmptyDrive,
                                          Picture::EmptyDrive}));

    fill(oneDisk);  // a scanned entry: blanks in the other fields
    EXPECT_EQ(texts(), (QStringList{"JUMPMAN.ATR", " ", " ", " "}));
    EXPECT_EQ(tags(), (QStringList{"D:\\Atari\\Games\\JUMPMAN.ATR", " ", " ", " "}));

    // Only ".atr" is a disk image here, found anywhere in the path.
    struct Case {
        const char* file;
        bool disk;
    } cases[] = {{"D:\\Atari\\Games\\X.XFD", false},
                 {"D:\\Atari\\Games\\X.atz", false},
                 {"D:\\Atari\\My.ATR disks\\X.dcm", true},
                 {"D:\\Atari\\Games\\X.com", false}};
    for (const Case& c : cases) {
        fill(oneDisk);
        fill(LaunchTestMachine::addEntry("X", c.file));
        EXPECT_EQ(drives.picture(0), c.disk ? Picture::LoadedDisk : Picture::Program) << c.file;
        EXPECT_EQ(drives.txtFloppy[0]->Tag, c.disk ? c.file : "") << c.file;
        EXPECT_EQ(drives.txtFloppy[1]->Tag, c.disk ? " " : "") << c.file;
    }
    fill(program);
    EXPECT_EQ(texts(), QStringList(4, ""));
    EXPECT_EQ(pictures(), (QList<Picture>{Picture::Program, Picture::EmptyDrive, Picture::EmptyDrive,
                                          Picture::EmptyDrive}));

    // No selected line, or a row deleted meanwhile: the drives stay.
    fill(oneDisk);
    const QStringList before = tags();
    Catalogue().deleteProgram(program);
    fill(program);
    selected.reset();
    drives.prgList_MouseDown();
    drives.prgList_MouseUp();
    EXPECT_EQ(tags(), before);
    EXPECT_FALSE(drives.Dragging);
}

TEST_F(DriveSlotsTest, DropOnADriveIconFillsThatSlotAndPutsTheDiskIntoTheEmulator) {
    fill(oneDisk);
    selected = program;
    drives.prgList_MouseDown();
    ASSERT_TRUE(drop(drives.imgFloppy[1]));
    EXPECT_FALSE(drives.Dragging);
    EXPECT_EQ(drives.picture(1), Picture::Program);
    EXPECT_EQ(drives.txtFloppy[1]->text(), "Bruce Lee (1984) +2.xex");
    EXPECT_EQ(drives.txtFloppy[1]->Tag, "D:\\Atari\\Games\\Bruce Lee (1984) +2.xex");
    EXPECT_EQ(drives.txtFloppy[0]->Tag, "D:\\Atari\\Games\\JUMPMAN.ATR");  // the others stay
    EXPECT_EQ(drives.txtFloppy[2]->Tag, " ");
    // Alt+1 whichever drive; the path arrives as typed, parentheses and all.
    EXPECT_EQ(keys->typed(), "{Alt+1}D:\\Atari\\Games\\Bruce Lee (1984) +2.xex{ENTER}{ENTER}");
    EXPECT_EQ(waits, QStringList{"1"});

    // A disk image on drive 1 shows the loaded disk.
    keys->clear();
    selected = fourDisks;
    ASSERT_TRUE(drop(drives.imgFloppy[0]));
    EXPECT_EQ(drives.picture(0), Picture::LoadedDisk);
    EXPECT_EQ(keys->typed(), "{Alt+1}D:\\Atari\\RPG\\AR City 1.atr{ENTER}{ENTER}");
}

TEST_F(DriveSlotsTest, DropWithoutAnEntryOrAnEmulator) {
    fill(oneDisk);
    // No emulator window: the slot is filled, nothing is typed.
    keys->setWindows({"Orvalle"});
    selected = program;
    ASSERT_TRUE(drop(drives.imgFloppy[1]));
    EXPECT_EQ(drives.txtFloppy[1]->Tag, "D:\\Atari\\Games\\Bruce Lee (1984) +2.xex");
    EXPECT_EQ(keys->typed(), "");

    // The entry deleted meanwhile: the slot keeps its disk, which is sent.
    keys->setWindows({"Atari800Win Plus 4.0: Jumpman"});
    Catalogue().deleteProgram(program);
    ASSERT_TRUE(drop(drives.imgFloppy[1]));
    EXPECT_EQ(keys->typed(), "{Alt+1}D:\\Atari\\Games\\Bruce Lee (1984) +2.xex{ENTER}{ENTER}");

    // No selected line (a drag begun on an empty list): nothing happens.
    keys->clear();
    selected.reset();
    drives.prgList_MouseDown();
    ASSERT_TRUE(drop(drives.imgFloppy[0]));
    EXPECT_FALSE(drives.Dragging);
    EXPECT_EQ(drives.txtFloppy[0]->Tag, "D:\\Atari\\Games\\JUMPMAN.ATR");
    EXPECT_TRUE(keys->entries().empty());
}

// The path is typed into the emulator's prompt as a key string. One holding
// a double quote (from a shared or imported catalogue) is no path: the drop
// says so, naming the entry and showing the path, changes no slot and sends
// no key. A slot's earlier path that is sent again is held to the same rule.
TEST_F(DriveSlotsTest, ADropWhosePathHoldsADoubleQuoteTypesNothing) {
    Ui::ScriptedBackend ui;
    fill(oneDisk);
    const QStringList before = tags();
    const QList<Picture> picturesBefore = pictures();
    const char* file = "D:\\Atari\\Games\\x.atr\" \"D:\\Atari\\Atari.mdb";
    selected = LaunchTestMachine::addEntry("Evil", file, {{"FileName2", "D:\\Atari\\y\".atr"}});
    drives.prgList_MouseDown();
    ASSERT_TRUE(drop(drives.imgFloppy[1]));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt,
              QStringLiteral("The entry \"Evil\" cannot be put into drive 2. Nothing was typed "
                             "into the emulator. FileName1 holds a double quote (\"), which no "
                             "file or folder name can hold:\n%1")
                  .arg(file));
    EXPECT_EQ(tags(), before);
    EXPECT_EQ(pictures(), picturesBefore);
    EXPECT_TRUE(keys->entries().empty());
    EXPECT_TRUE(waits.isEmpty());

    // The entry deleted meanwhile: the path its click put into the slot
    // would be sent again.
    fill(*selected);
    Catalogue().deleteProgram(*selected);
    ASSERT_TRUE(drop(drives.imgFloppy[1]));
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(
        ui.shown[1].prompt,
        "The disk of drive 2 cannot be put into the emulator. Nothing was typed into the emulator. Its path "
        "holds a double quote (\"), which no file or folder name can hold:\nD:\\Atari\\y\".atr");
    EXPECT_TRUE(keys->entries().empty());
}

TEST_F(DriveSlotsTest, DropsOnTheListOrTheBareWindowOnlyEndTheDrag) {
    fill(oneDisk);
    const QStringList before = tags();
    drives.prgList_MouseDown();
    EXPECT_TRUE(drives.Dragging);
    EXPECT_TRUE(drop(list->viewport()));
    EXPECT_FALSE(drives.Dragging);

    drives.prgList_MouseDown();
    EXPECT_FALSE(drop(&window, QPoint(5, 5)));  // over the frame: a control without a drop
    EXPECT_TRUE(drives.Dragging);
    EXPECT_TRUE(drop(&window, QPoint(630, 295)));  // the bare window
    EXPECT_FALSE(drives.Dragging);
    EXPECT_EQ(tags(), before);
    EXPECT_TRUE(keys->entries().empty());
}
