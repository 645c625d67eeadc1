/*
 * Tests two pure helpers of SaveAndRun. driveCount counts drive slots from four disk tags.
 * updateOf turns the settings panel's values for a program code into the list of columns to store
 * and a ProgramRecord, or into nothing.
 */
#include <gtest/gtest.h>

#include "launch/SaveAndRun.h"

using SaveAndRun::driveCount;

TEST(SaveAndRun, DriveCountFollowsTheFilledSlotsFromSlotOne) {
    struct Case {
        std::array<QString, 4> tags;
        qint16 count;
    } cases[] = {
        {{"D:\\Atari\\A.ATR", "D:\\Atari\\B.atr", "", ""}, 2},
        {{"D:\\Atari\\a.atr", "", "", ""}, 1},
        {{"D:\\Atari\\a.atr", "", "D:\\Atari\\c.atr", ""}, 1},
        {{"D:\\Atari\\a.atr", " ", "", ""}, 2},  // a scanner's blank counts
        {{"D:\\Atari\\a.atr", " ", " ", " "}, 4},
        {{"D:\\Atari\\a.xex", "D:\\b.atr", "D:\\c.atr", ""}, 0},
        {{"D:\\Atari\\disk.atr.zip", "", "", ""}, 1},  // ".atr" anywhere
        {{"D:\\Atari\\a.xfd", "D:\\b.xfd", "", ""}, 0},
        {{"", "", "", ""}, 0},
    };
    // Counting runs from slot one and stops at the first empty tag, so a gap after slot one gives
    // 1. The count is 0 unless slot one's tag holds ".atr" in any letter case.
    for (const Case& c : cases)
        EXPECT_EQ(driveCount(c.tags), c.count) << c.tags[0].toStdString() << " / " << c.tags[1].toStdString();
}

TEST(SaveAndRun, FieldsInTheirOrderWithTheLastTickedMachine) {
    SaveAndRun::PanelValues panel;
    panel.osTypeValues = {1, 0, 1};
    panel.basicValue = 1;
    panel.description = "Climb";
    panel.name = "Jumpman Jr";
    panel.ntscValue = 0;
    panel.ramIndex = 7;
    panel.ramItemData = 321;
    panel.artifactIndex = 3;
    panel.stretchIndex = -1;
    panel.floppyTags = {"D:\\A.ATR", "D:\\B.ATR", "", "D:\\D.atr"};
    // Boxes 0 and 2 are ticked, and MachineType is 2, the last of them. ntscValue 0 gives Video
    // 312, and Memory takes ramItemData 321, not ramIndex 7.
    const auto update = SaveAndRun::updateOf(42, panel);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->columns,
              (QStringList{"MachineType", "Basic", "Description", "Name", "Video", "Memory", "Artifact",
                           "Stretch", "FileName2", "FileName3", "FileName4", "Type"}));
    const ProgramRecord& r = update->values;
    EXPECT_EQ(r.programCode, 42);
    EXPECT_EQ(r.machineType.toInt(), 2);
    EXPECT_EQ(r.basic, QVariant(true));
    EXPECT_EQ(r.description.toString(), "Climb");
    EXPECT_EQ(r.name.toString(), "Jumpman Jr");
    EXPECT_EQ(r.video.toInt(), 312);
    EXPECT_EQ(r.memory.toInt(), 321);
    EXPECT_EQ(r.artifact.toInt(), 3);
    EXPECT_EQ(r.stretch.toInt(), -1);
    EXPECT_EQ(r.fileName2.toString(), "D:\\B.ATR");
    EXPECT_EQ(r.fileName3.toString(), "");
    EXPECT_EQ(r.fileName4.toString(), "D:\\D.atr");
    // The tags A, B, empty and D give a drive count of 2, as slot three is empty, and Type is 2.
    EXPECT_EQ(r.type.toInt(), 2);
    EXPECT_TRUE(r.fileName1.isNull());  // slot 1 is only counted

    // With no box ticked, MachineType leaves the column list, and ntscValue 1 gives Video 262.
    panel.osTypeValues = {0, 0, 0};
    panel.ntscValue = 1;
    const auto noMachine = SaveAndRun::updateOf(42, panel);
    ASSERT_TRUE(noMachine);
    EXPECT_FALSE(noMachine->columns.contains("MachineType"));
    EXPECT_EQ(noMachine->values.video.toInt(), 262);

    panel.ramIndex = -1;  // a typed size
    EXPECT_FALSE(SaveAndRun::updateOf(42, panel));
}
