#include "launch/LaunchWindowTest.h"

#include <sys/stat.h>

#include <QDir>
#include <QGroupBox>

#include "platform/RegistryReadBack.h"
#include "platform/RuntimeError.h"

TEST_F(LaunchWindowTest, DoubleClickAndEnterLaunchTheSelectedLine) {
    w.prgList->setListIndex(2);
    w.settings->cmbArtifact->setListIndex(4);
    w.prgList_DblClick();
    EXPECT_EQ(w.LastRunName, "Zaxxon");
    EXPECT_EQ(w.LastRunFile, "D:\\Atari\\Games\\ZAXXON.XEX");
    EXPECT_EQ(w.Run.RunMachineType, 2);
    EXPECT_EQ(w.Run.RunArtifact, 4);
    EXPECT_EQ(registryValues().value("screenArtifactMode"), "dword:00000004");
    EXPECT_TRUE(interpreterStarted(10000));

    // Removing the recorder's .args file means the second interpreterStarted can only see the
    // record of the Enter launch, not the one left by the double click.
    QFile::remove(interpreter + ".args");
    w.prgList->setListIndex(0);
    // 13 is the Enter key code; Archon was added with no MachineType field, so its run keeps the
    // scanned entry's machine 1.
    w.prgList_KeyPress(13);
    EXPECT_EQ(w.LastRunName, "Archon");
    EXPECT_EQ(w.Run.RunMachineType, 1);
    EXPECT_TRUE(machine.batchBytes().startsWith("\"D:\\Atari\\Games\\Archon.ATR\"\r\n"));
    EXPECT_TRUE(interpreterStarted(10000));
}

TEST_F(LaunchWindowTest, NoLineOrAGoneEntryStartsNothing) {
    // A filter that matches nothing empties the list, so all three handlers run with no selected
    // line.
    w.txtSearch->setText("nothing matches this");
    ASSERT_EQ(w.prgList->listCount(), 0);
    w.prgList_DblClick();
    w.prgList_KeyPress(13);
    w.cmdOptionSet_Click();

    w.txtSearch->setText("");
    w.prgList->setListIndex(1);
    // Deleting Jumpman after selecting it leaves a line whose code no longer has a catalogue row.
    Catalogue().deleteProgram(jumpman);
    w.prgList_DblClick();
    w.cmdOptionSet_Click();

    // Neither case shows a message or leaves any part of a launch behind.
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(w.LastRunName, "");
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(interpreterStarted());
}

TEST_F(LaunchWindowTest, BatchThatCannotBeWrittenIsReportedAndNothingStarts) {
    // A folder in the batch file's place on drive C makes writing the batch fail.
    QDir().mkpath(machine.driveC() + "/AtariRun.bat");
    w.prgList->setListIndex(2);
    // Called directly, the handler lets the RuntimeError out; eventGuard runs it as a list event
    // does and turns the error into one message.
    EXPECT_THROW(w.prgList_DblClick(), RuntimeError);
    // From the list, the window's guard shows it.
    w.prgList->eventGuard(w.prgList->onDblClick);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].prompt.contains("C:\\AtariRun.Bat cannot be written"))
        << ui.shown[0].prompt.toStdString();
    EXPECT_EQ(w.LastRunName, "");
    // The machine type is already in the registry, so the settings are written before the batch
    // and stay when the batch fails.
    EXPECT_EQ(registryValues().value("sysMachineType"), "dword:00000002");  // written before the batch
    EXPECT_FALSE(interpreterStarted());
}

TEST_F(LaunchWindowTest, MouseUpOnTheListFillsTheDriveSlotsInTheSettingsFrame) {
    // The first two drive slots sit in the 8-bit settings frame at their SettingsPanel places, and
    // slots 3 and 4 stay hidden.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.txtFloppy[i]->parentWidget(), static_cast<QWidget*>(w.settings->frame8Bit));
        EXPECT_EQ(w.imgFloppy[i]->geometry(), SettingsPanel::Places::imgFloppy(i + 1));
        EXPECT_FALSE(w.txtFloppy[i + 2]->isVisibleTo(&w));
    }
    // Selecting by code changes the details, not the slots.
    w.prgList->setListIndex(1);
    // Selecting by index alone leaves slot 0's Tag empty; only the press and release from
    // clickLine fill it.
    EXPECT_EQ(w.txtFloppy[0]->Tag, "");
    clickLine(1);
    EXPECT_EQ(w.txtFloppy[0]->Tag, "D:\\Atari\\Games\\JUMPMAN.ATR");
    EXPECT_EQ(w.txtFloppy[0]->text(), "JUMPMAN.ATR");
    EXPECT_FALSE(w.drives->Dragging);
    // Clicking Zaxxon clears slot 0 again and the first drive shows the Program picture.
    clickLine(2);
    EXPECT_EQ(w.txtFloppy[0]->Tag, "");
    EXPECT_EQ(w.drives->picture(0), DriveSlots::Picture::Program);
}

// An entry whose file is not there (moved away, behind a link that leads
// nowhere, on a drive the map lacks), whatever the first-start answer: a
// message titled "Orvalle" names the file the batch file would open, and
// nothing is written or started. The file of a listing and of a 5200
// cartridge counts, and for a general launch the Name-based path, which the
// message says was made from the Name.
TEST_F(LaunchWindowTest, AFileThatIsNotThereIsNamedAndNothingStarts) {
    const QString a = machine.atariFolder();
    QDir().mkpath(a + "/Executables");
    // Linked.xex is a link to gone.xex, which is never made, so it leads nowhere.
    QFile::link(a + "/Executables/gone.xex", a + "/Executables/Linked.xex");
    // The advice that ends every message but the Name-based one.
    const QString moved = "\n\nIt may have been moved, renamed or deleted. Check the name and try again.";
    const struct {
        const char* name;
        const char* file;
        QString shown;
    } cases[] = {
        {"Blue Screen", "D:\\Atari\\Executables\\Blue Screen.xex",
         "D:\\Atari\\Executables\\Blue Screen.xex cannot be found (there is no " + a +
             "/Executables/Blue Screen.xex)." + moved},
        {"Linked", "D:\\Atari\\Executables\\Linked.xex",
         "D:\\Atari\\Executables\\Linked.xex cannot be found (there is no " + a +
             "/Executables/Linked.xex)." + moved},
        {"Renamed", "D:\\Atari\\Games\\JUMPMAN.ATR",
         "D:\\Atari\\Games\\Renamed.ATR cannot be found (there is no " + a +
             "/Games/Renamed.ATR).\n\nThat path is made from the entry's Name \"Renamed\": its file name "
             "D:\\Atari\\Games\\JUMPMAN.ATR holds another name. Check the Name and try again."},
        {"Demo", "D:\\Atari\\Basic\\DEMO.BAS",
         "D:\\Atari\\Basic\\DEMO.BAS cannot be found (there is no " + a + "/Basic/DEMO.BAS)." + moved},
        {"Pac", "D:\\Atari\\5200\\PAC.A52",
         "D:\\Atari\\5200\\PAC.A52 cannot be found (there is no " + a + "/5200/PAC.A52)." + moved},
        {"X", "Q:\\Games\\X.ATR",
         "Q:\\Games\\X.ATR cannot be found (its drive Q: is not in the drive map)." + moved},
    };
    for (const auto& c : cases) LaunchTestMachine::addEntry(c.name, c.file);
    // Every entry is added before the Games tab is filled, so lineOf can find each one by its
    // Name.
    w.UpdateListBox("Games");
    // Returns -1 when no line carries the name.
    const auto lineOf = [&](const QString& name) {
        for (int i = 0; i < w.prgList->listCount(); ++i)
            if (w.prgList->list(i) == name) return i;
        return -1;
    };
    // Each case runs under both first-start answers, and the message must be the same for "XP" and
    // "98".
    for (const QString winVersion : {"XP", "98"}) {
        w.WinVersion = winVersion;
        for (const auto& c : cases) {
            SCOPED_TRACE(winVersion.toStdString() + ", " + c.name);
            ui.shown.clear();
            w.prgList->setListIndex(lineOf(c.name));
            // The handler reports the missing file itself instead of throwing.
            EXPECT_NO_THROW(w.prgList_DblClick());
            ASSERT_EQ(ui.shown.size(), 1);
            EXPECT_EQ(ui.shown[0].title, "Orvalle");
            EXPECT_EQ(ui.shown[0].buttons, Ui::OkOnly + Ui::Exclamation);
            EXPECT_EQ(ui.shown[0].prompt, c.shown);
        }
    }
    EXPECT_EQ(w.LastRunName, "");
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(interpreterStarted());

    // Put back, it starts.
    LaunchTestMachine::placeFile("D:\\Atari\\Executables\\Blue Screen.xex");
    ui.shown.clear();
    // Once its file is placed, the same line launches with no message, so only the missing file
    // stopped it before.
    w.prgList->setListIndex(lineOf("Blue Screen"));
    w.prgList_DblClick();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(w.LastRunName, "Blue Screen");
    EXPECT_TRUE(interpreterStarted(10000));
}

// What stands at the entry's file name is no file (a folder, a FIFO, a
// socket, a device behind a link), in every shape and under both first-start
// answers: the message names the file and what stands there, and nothing is
// written or started; a run5200.bin of an earlier launch stays as it was.
TEST_F(LaunchWindowTest, SomethingOtherThanAFileAtTheNameIsNamedAndNothingStarts) {
    const QString a = machine.atariFolder();
    QDir().mkpath(a + "/Games/A06Folder.atr");
    QDir().mkpath(a + "/Basic/Folder.bas");
    QDir().mkpath(a + "/5200/Folder.a52");
    // mkfifo returns 0 on success; this named pipe is the FIFO case.
    ASSERT_EQ(::mkfifo(QFile::encodeName(a + "/Games/Pipe.atr").constData(), 0644), 0);
    // A link to /dev/null is the device case.
    QFile::link("/dev/null", a + "/Games/Device.xex");
    // This file must come through unchanged, so a refused 5200 launch must not overwrite it.
    const QString earlier = TempMachine::writeFile(a + "/run5200.bin", "an earlier cartridge");
    const struct {
        const char* name;
        const char* file;
        QString what;
        QString host;
    } cases[] = {
        {"A06Folder", "D:\\Atari\\Games\\A06Folder.atr", "a folder", a + "/Games/A06Folder.atr"},
        {"Folder", "D:\\Atari\\Basic\\Folder.bas", "a folder", a + "/Basic/Folder.bas"},
        {"Folder", "D:\\Atari\\5200\\Folder.a52", "a folder", a + "/5200/Folder.a52"},
        {"Pipe", "D:\\Atari\\Games\\Pipe.atr", "a FIFO (a named pipe)", a + "/Games/Pipe.atr"},
        {"Device", "D:\\Atari\\Games\\Device.xex", "a device", a + "/Games/Device.xex"},
    };
    for (const QString winVersion : {"XP", "98"}) {
        w.WinVersion = winVersion;
        for (const auto& c : cases) {
            SCOPED_TRACE(winVersion.toStdString() + ", " + c.file);
            // Each case adds its own entry and deletes it at the end, so the two entries named
            // "Folder" never share the list; the line is picked by its item code, not its name.
            const qint32 code = LaunchTestMachine::addEntry(c.name, c.file);
            w.UpdateListBox("Games");
            for (int i = 0; i < w.prgList->listCount(); ++i)
                if (w.prgList->itemData(i) == code) w.prgList->setListIndex(i);
            ui.shown.clear();
            EXPECT_NO_THROW(w.prgList_DblClick());
            ASSERT_EQ(ui.shown.size(), 1);
            EXPECT_EQ(ui.shown[0].title, "Orvalle");
            // The message gives the Windows path, what stands there and its host path.
            EXPECT_EQ(ui.shown[0].prompt, QString(c.file) + " cannot be opened: " + c.what +
                                              " stands at that name (" + c.host +
                                              "), not a file.\n\nCheck the name and try again.");
            Catalogue().deleteProgram(code);
        }
    }
    EXPECT_EQ(w.LastRunName, "");
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_EQ(TempMachine::readFile(earlier), "an earlier cartridge");
    EXPECT_FALSE(interpreterStarted());
}
