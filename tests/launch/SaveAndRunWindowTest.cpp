#include <QGroupBox>

#include "launch/LaunchWindowTest.h"
#include "launch/SaveAndRun.h"
#include "platform/RegistryReadBack.h"

TEST_F(LaunchWindowTest, SaveStoresThePanelIntoTheEntryShowsItAndLaunchesIt) {
    EXPECT_EQ(w.cmdOptionSet->text(), "&Save settings and run this program");
    EXPECT_TRUE(w.cmdOptionSet->font().bold());
    EXPECT_EQ(w.cmdOptionSet->toolTip(), "Click here BEFORE running program");
    EXPECT_EQ(w.cmdOptionSet->parentWidget(), static_cast<QWidget*>(w.settings->frame8Bit));

    clickLine(1);  // Jumpman: its disks into the slots
    w.txtFloppy[1]->Tag = "D:\\Atari\\Games\\JUMPMAN2.ATR";
    w.txtFloppy[2]->Tag = "";
    w.settings->chkOSType[2]->click();
    w.settings->chkNTSC->setValue(0);
    w.settings->chkBasic->setValue(1);
    w.settings->cmbRAM->setListIndex(7);  // "320 K (compy)"
    w.settings->cmbArtifact->setListIndex(3);
    w.settings->cmbStretch->setListIndex(2);
    w.txtName->setText("Jumpman Junior");
    w.txtDescription->setPlainText("Climb the girders");
    LaunchTestMachine::placeFile("D:\\Atari\\Games\\Jumpman Junior.ATR");  // what the launch opens now
    w.cmdOptionSet->click();
    ASSERT_TRUE(ui.shown.isEmpty()) << ui.shown[0].prompt.toStdString();

    const ProgramRecord row = LaunchTestMachine::entry(jumpman);
    EXPECT_EQ(row.machineType.toInt(), 2);
    EXPECT_EQ(row.basic.toInt(), 1);
    EXPECT_EQ(row.video.toInt(), 312);
    EXPECT_EQ(row.memory.toInt(), 321);
    EXPECT_EQ(row.artifact.toInt(), 3);
    EXPECT_EQ(row.stretch.toInt(), 2);
    EXPECT_EQ(row.name.toString(), "Jumpman Junior");
    EXPECT_EQ(row.description.toString(), "Climb the girders");
    EXPECT_EQ(row.fileName1.toString(), "D:\\Atari\\Games\\JUMPMAN.ATR");
    EXPECT_EQ(row.fileName2.toString(), "D:\\Atari\\Games\\JUMPMAN2.ATR");
    EXPECT_EQ(row.fileName3.toString(), "");
    EXPECT_EQ(row.fileName4.toString(), " ");
    EXPECT_EQ(row.type.toInt(), 2);
    EXPECT_EQ(w.settings->chkNTSC->text(), "PAL");  // shown again from the row
    EXPECT_EQ(w.prgList->list(1), "Jumpman");       // until the list is filled again

    // The launch takes the stored row: the new name, two drives, the memory.
    EXPECT_EQ(w.LastRunName, "Jumpman Junior");
    EXPECT_TRUE(machine.batchBytes().startsWith("\"D:\\Atari\\Games\\Jumpman Junior.ATR\"\r\n"));
    const auto values = registryValues();
    EXPECT_EQ(values.value("pathDiskDrive2"), "\"D:\\\\Atari\\\\Games\\\\JUMPMAN2.ATR\"");
    EXPECT_EQ(values.value("pathDiskDrive3"), "\"Off\"");
    EXPECT_EQ(values.value("pathDiskDrive4"), "\"\"");  // a blank is no empty field
    EXPECT_EQ(values.value("sysRAMSizeXLXE"), "dword:00000141");
    EXPECT_EQ(values.value("sysTVMode"), "dword:00000138");
    EXPECT_EQ(values.value("sysDisableBasic"), "dword:00000000");
    EXPECT_TRUE(interpreterStarted(10000));
}

TEST_F(LaunchWindowTest, TypedMemoryIsRefusedWithAMessage) {
    w.prgList->setListIndex(1);
    const ProgramRecord before = LaunchTestMachine::entry(jumpman);
    w.settings->cmbRAM->setText("100 K");
    w.txtName->setText("Changed");
    w.cmdOptionSet->click();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt, SaveAndRun::ChooseMemoryMessage);
    const ProgramRecord after = LaunchTestMachine::entry(jumpman);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.memory, before.memory);
    EXPECT_EQ(w.LastRunName, "");
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(interpreterStarted());
}

// A new Name that the launch would carry into its batch line (it does not
// occur in the entry's file) and that holds a double quote: nothing is stored,
// written or started, and the message names the entry and shows the name.
TEST_F(LaunchWindowTest, ANameTheLaunchCannotCarryIsRefusedBeforeTheRowIsStored) {
    clickLine(1);
    const ProgramRecord before = LaunchTestMachine::entry(jumpman);
    w.txtName->setText("Jumpman\" -c \"touch pwned");
    w.txtDescription->setPlainText("changed");
    w.cmdOptionSet->click();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(
        ui.shown[0].prompt,
        "The entry \"Jumpman\" cannot be started. Nothing was saved and nothing was started. Name holds a "
        "double quote (\"), which no file or folder name can hold:\nJumpman\" -c \"touch pwned");
    EXPECT_EQ(ui.shown[0].buttons, Ui::Exclamation);
    const ProgramRecord after = LaunchTestMachine::entry(jumpman);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.description, before.description);
    EXPECT_EQ(w.LastRunName, "");
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(interpreterStarted());
}
