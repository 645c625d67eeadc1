/*
 * Checks how EmulatorRegistry turns a catalogue row into registry writes for the emulator.
 * launchShape picks a shape from the file name. launchWrites turns a ProgramRecord and the panel's
 * three values into an ordered Writes list plus optional run settings. apply stores those writes
 * on a TempMachine, where registryValues and registryFileBytes read them back. A later launch
 * overwrites only the names it writes, so values one launch leaves out survive from earlier ones.
 */
#include "common/TempMachine.h"
#include "launch/EmulatorRegistry.h"
#include "platform/RegistryReadBack.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using namespace EmulatorRegistry;

namespace {

// A row that converts cleanly: the other three file names hold a single blank, and basic, video
// and memory are qint64 variants, so each test can spoil or vary one field at a time.
ProgramRecord row(const QString& file1, int type = 1, int machineType = 1) {
    ProgramRecord r;
    r.name = "Jumpman";
    r.fileName1 = file1;
    r.fileName2 = r.fileName3 = r.fileName4 = " ";
    r.type = type;
    r.machineType = machineType;
    r.basic = qint64(0);
    r.video = qint64(262);
    r.memory = qint64(48);
    return r;
}

QStringList names(const Writes& writes) {
    QStringList out;
    for (const Write& w : writes)
        out << w.name;
    return out;
}

// Returns the value of the first write with that name, or an invalid QVariant when no write has
// it.
QVariant valueOf(const Writes& writes, const QString& name) {
    for (const Write& w : writes)
        if (w.name == name)
            return w.value;
    return QVariant();
}

// The drive value names in the order the general shape writes them, right after sysDisableBasic
// and sysMachineType.
const QStringList EightDrives = {"pathDiskDrive1", "pathDiskDrive2", "pathDiskDrive3", "pathDiskDrive4",
                                 "pathDiskDrive5", "pathDiskDrive6", "pathDiskDrive7", "pathDiskDrive8"};

}  // namespace

// Only the last four characters count, in any letter case. "a.bas.atr" ends in ".atr" and so is
// General, while "bas" and the empty text are too short to match any shape.
TEST(EmulatorRegistry, ShapeComesFromTheLastFourCharacters) {
    struct Case {
        const char* file;
        LaunchShape shape;
    } cases[] = {
        {"D:\\Atari\\Basic\\Demo.bas", LaunchShape::BasicListing},
        {"D:\\Atari\\Basic\\DEMO.LST", LaunchShape::BasicListing},
        {"D:\\Atari\\x.Bas", LaunchShape::BasicListing},
        {"D:\\Atari\\5200\\Pac.A52", LaunchShape::Cartridge5200},
        {"D:\\Atari\\Games\\JUMPMAN.ATR", LaunchShape::General},
        {"D:\\Atari\\a.bas.atr", LaunchShape::General},
        {"bas", LaunchShape::General},
        {"", LaunchShape::General},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launchShape(c.file), c.shape) << c.file;
}

TEST(EmulatorRegistry, WritesOfEachShapeInOrder) {
    // A BASIC listing yields no writes and no run settings, so its launch leaves the registry as
    // it was.
    EXPECT_TRUE(launchWrites(row("D:\\Atari\\Demo.LST"), {}).writes.isEmpty());
    EXPECT_FALSE(launchWrites(row("D:\\Atari\\Demo.LST"), {}).run);

    const Launch cart = launchWrites(row("D:\\Atari\\Pac.a52"), {2, 1, 0});
    EXPECT_EQ(cart.shape, LaunchShape::Cartridge5200);
    EXPECT_EQ(cart.writes, (Writes{{"sysDisableBasic", 1}, {"sysMachineType", 3}, {"sysCartType", 7}}));
    EXPECT_FALSE(cart.run);

    // Worked case: basic 1 writes sysDisableBasic 0, and machine type 2 sends memory 320 to
    // sysRAMSizeXLXE. Type 1 turns all eight drives Off. The panel's 3 and -1 become artifact and
    // stretch, and its cartridge index 0 clears the cartridge values.
    ProgramRecord r = row("D:\\Atari\\Games\\JUMPMAN.ATR", 1, 2);
    r.basic = qint64(1);
    r.video = qint64(312);
    r.memory = qint64(320);
    const Launch general = launchWrites(r, {3, -1, 0});
    Writes expected = {{"sysDisableBasic", 0}, {"sysMachineType", 2}};
    for (const QString& drive : EightDrives)
        expected.append({drive, QString("Off")});
    expected += Writes{{"sysTVMode", 312},        {"sysRAMSizeXLXE", 320},    {"screenArtifactMode", 3},
                       {"screenStretchMode", -1}, {"fileRomCartridge", ""}, {"fileRomCurrent", ""},
                       {"sysCartType", 0},        {"fileTape", ""}};
    EXPECT_EQ(general.writes, expected);
    ASSERT_TRUE(general.run);
    EXPECT_TRUE(general.run->RunBasic);
    EXPECT_EQ(general.run->RunMachineType, 2);
    EXPECT_EQ(general.run->RunVideo, 312);
    EXPECT_EQ(general.run->RunMemory, 320);
    EXPECT_EQ(general.run->RunArtifact, 3);
    EXPECT_EQ(general.run->RunStretch, -1);
}

// From the cases: types 0 and 1, or no type, write eight Off drives. Types 3 and 4 write four
// drives, where an empty or null name becomes Off but a single blank is kept. Machine types 0, 1
// and 2 pick OSA, OSB and XLXE, and 7 writes no memory value. The cartridge values are cleared
// only for a cartridge index of 0 or below.
TEST(EmulatorRegistry, DrivesMemoryAndCartridgeRules) {
    struct Case {
        const char* what;
        QVariant type;
        QVariant file2, file3, file4;
        int machineType;
        int resCartIndex;
        QStringList drives;  // values written to drives 1.. in order
        QString memoryName;
        bool clearsCartridge;
    } cases[] = {
        {"type 0", 0, "D:\\b.atr", "", "", 0, -1, QStringList(8, "Off"), "sysRAMSizeOSA", true},
        {"no type", QVariant(), "D:\\b.atr", "", "", 1, 0, QStringList(8, "Off"), "sysRAMSizeOSB", true},
        {"type 3, drive 4 empty", 3, "D:\\b.atr", "D:\\c.atr", "", 2, 1,
         {"D:\\a.atr", "D:\\b.atr", "D:\\c.atr", "Off"}, "sysRAMSizeXLXE", false},
        {"blank is not empty", 4, " ", "", QVariant(), 1, 2, {"D:\\a.atr", " ", "Off", "Off"}, "sysRAMSizeOSB",
         false},
        {"unknown machine", 1, " ", " ", " ", 7, 0, QStringList(8, "Off"), QString(), true},
    };
    for (const Case& c : cases) {
        ProgramRecord r = row("D:\\a.atr", 0, c.machineType);
        r.type = c.type;
        r.fileName2 = c.file2;
        r.fileName3 = c.file3;
        r.fileName4 = c.file4;
        const Writes writes = launchWrites(r, {0, 0, c.resCartIndex}).writes;
        QStringList drives;
        for (const Write& w : writes)
            if (w.name.startsWith("pathDiskDrive"))
                drives << w.value.toString();
        EXPECT_EQ(drives, c.drives) << c.what;
        // Drive writes sit right after the first two writes and run from drive 1 upward.
        EXPECT_EQ(names(writes).mid(2, drives.size()), EightDrives.mid(0, drives.size())) << c.what;
        const QStringList memory = names(writes).filter("sysRAMSize");
        EXPECT_EQ(memory, c.memoryName.isEmpty() ? QStringList() : QStringList{c.memoryName}) << c.what;
        EXPECT_FALSE(names(writes).contains("")) << c.what;
        EXPECT_EQ(names(writes).contains("fileRomCartridge"), c.clearsCartridge) << c.what;
        EXPECT_EQ(names(writes).last(), "fileTape") << c.what;
    }
}

TEST(EmulatorRegistry, RowsThatCannotBeConvertedWriteNothing) {
    struct Case {
        const char* what;
        void (*spoil)(ProgramRecord&);
        int error;
    } cases[] = {
        {"no file", [](ProgramRecord& r) { r.fileName1 = QVariant(); }, 94},
        {"no basic", [](ProgramRecord& r) { r.basic = QVariant(); }, 94},
        {"no machine type", [](ProgramRecord& r) { r.machineType = QVariant(); }, 94},
        {"no video", [](ProgramRecord& r) { r.video = QVariant(); }, 94},
        {"no memory", [](ProgramRecord& r) { r.memory = QVariant(); }, 94},
        {"memory beyond 16 bits", [](ProgramRecord& r) { r.memory = qint64(40000); }, 6},
        {"video as words", [](ProgramRecord& r) { r.video = "PAL"; }, 13},
    };
    // Each spoiled field must throw before any write is returned. The expected numbers are the
    // ones the RuntimeError carries for a missing value, a memory beyond 16 bits and a text video.
    for (const Case& c : cases) {
        ProgramRecord r = row("D:\\a.xex");
        c.spoil(r);
        try {
            launchWrites(r, {});
            ADD_FAILURE() << c.what;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << c.what;
        }
    }
    // The 5200 shape reads nothing but the file name.
    ProgramRecord r = row("D:\\x.a52");
    r.basic = r.video = r.memory = QVariant();
    EXPECT_EQ(launchWrites(r, {}).writes.size(), 3);
    // The row's basic 0 comes out inverted, as sysDisableBasic 1.
    EXPECT_EQ(valueOf(launchWrites(row("D:\\x.xex"), {}).writes, "sysDisableBasic"), 1);
}

TEST(EmulatorRegistry, WrittenValuesOutliveTheWriterThatLeavesThemAlone) {
    TempMachine m;
    apply(cartridgeChoiceWrites("D:\\Atari\\Carts\\Basic.rom"));
    // registryValues reads back the stored text form: strings quoted with doubled backslashes,
    // numbers as eight hex digits.
    QMap<QString, QString> values = registryValues();
    EXPECT_EQ(values.value("fileRomCartridge"), "\"D:\\\\Atari\\\\Carts\\\\Basic.rom\"");
    EXPECT_EQ(values.value("fileRomCurrent"), values.value("fileRomCartridge"));
    EXPECT_EQ(values.value("sysCartType"), "dword:00000000");

    // Eight "Off" drives, then a three-disk entry: drives 5 to 8 keep "Off".
    apply(launchWrites(row("D:\\a.atr", 1, 0), {0, 0, 1}).writes);
    ProgramRecord three = row("D:\\a.atr", 3, 2);
    three.fileName2 = "D:\\b.atr";
    three.fileName3 = "D:\\c.atr";
    three.fileName4 = "";
    // Order matters. The first launch sets all eight drives Off and sysRAMSizeOSA to 48 (hex 30).
    // The 5200 launch then sets machine 3 and sysCartType 7. The three-disk launch, with cartridge
    // index 1, rewrites four drives, the XLXE memory and machine 2, but neither cartridge value.
    apply(launchWrites(row("D:\\x.a52"), {}).writes);
    apply(launchWrites(three, {0, 0, 1}).writes);
    values = registryValues();
    EXPECT_EQ(values.value("pathDiskDrive3"), "\"D:\\\\c.atr\"");
    EXPECT_EQ(values.value("pathDiskDrive4"), "\"Off\"");
    EXPECT_EQ(values.value("pathDiskDrive8"), "\"Off\"");
    EXPECT_EQ(values.value("sysRAMSizeOSA"), "dword:00000030");
    EXPECT_EQ(values.value("sysRAMSizeXLXE"), "dword:00000030");
    // No launch here had machine type 1, so OSB was never written.
    EXPECT_FALSE(values.contains("sysRAMSizeOSB"));
    // With a cartridge chosen, the 5200 launch's cartridge type stays beside its path.
    EXPECT_EQ(values.value("sysCartType"), "dword:00000007");
    EXPECT_EQ(values.value("sysMachineType"), "dword:00000002");
    EXPECT_EQ(values.value("fileRomCartridge"), "\"D:\\\\Atari\\\\Carts\\\\Basic.rom\"");

    // A BASIC listing leaves the key as it was.
    const QByteArray before = registryFileBytes();
    apply(launchWrites(row("D:\\Atari\\Demo.BAS"), {}).writes);
    EXPECT_EQ(registryFileBytes(), before);
}
