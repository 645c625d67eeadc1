#include "launch/LaunchWindowTest.h"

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

    QFile::remove(interpreter + ".args");
    w.prgList->setListIndex(0);
    w.prgList_KeyPress(13);
    EXPECT_EQ(w.LastRunName, "Archon");
    EXPECT_EQ(w.Run.RunMachineType, 1);
    EXPECT_TRUE(machine.batchBytes().startsWith("\"D:\\Atari\\Games\\Archon.ATR\"\r\n"));
    EXPECT_TRUE(interpreterStarted(10000));
}

TEST_F(LaunchWindowTest, NoLineOrAGoneEntryStartsNothing) {
    w.txtSearch->setText("nothing matches this");
    ASSERT_EQ(w.prgList->listCount(), 0);
    w.prgList_DblClick();
    w.prgList_KeyPress(13);
    w.cmdOptionSet_Click();

    w.txtSearch->setText("");
    w.prgList->setListIndex(1);
    Catalogue().deleteProgram(jumpman);
    w.prgList_DblClick();
    w.cmdOptionSet_Click();

    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(w.LastRunName, "");
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(interpreterStarted());
}

TEST_F(LaunchWindowTest, BatchThatCannotBeWrittenIsReportedAndNothingStarts) {
    QDir().mkpath(machine.driveC() + "/AtariRun.bat");
    w.prgList->setListIndex(2);
    EXPECT_THROW(w.prgList_DblClick(), RuntimeError);
    // From the list, the window's guard shows it.
    w.prgList->eventGuard(w.prgList->onDblClick);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].prompt.contains("C:\\AtariRun.Bat cannot be written"))
        << ui.shown[0].prompt.toStdString();
    EXPECT_EQ(w.LastRunName, "");
    EXPECT_EQ(registryValues().value("sysMachineType"), "dword:00000002");  // written before the batch
    EXPECT_FALSE(interpreterStarted());
}

TEST_F(LaunchWindowTest, MouseUpOnTheListFillsTheDriveSlotsInTheSettingsFrame) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.txtFloppy[i]->parentWidget(), static_cast<QWidget*>(w.settings->frame8Bit));
        EXPECT_EQ(w.imgFloppy[i]->geometry(), SettingsPanel::Places::imgFloppy(i + 1));
        EXPECT_FALSE(w.txtFloppy[i + 2]->isVisibleTo(&w));
    }
    // Selecting by code changes the details, not the slots.
    w.prgList->setListIndex(1);
    EXPECT_EQ(w.txtFloppy[0]->Tag, "");
    clickLine(1);
    EXPECT_EQ(w.txtFloppy[0]->Tag, "D:\\Atari\\Games\\JUMPMAN.ATR");
    EXPECT_EQ(w.txtFloppy[0]->text(), "JUMPMAN.ATR");
    EXPECT_FALSE(w.drives->Dragging);
    clickLine(2);
    EXPECT_EQ(w.txtFloppy[0]->Tag, "");
    EXPECT_EQ(w.drives->picture(0), DriveSlots::Picture::Program);
}
