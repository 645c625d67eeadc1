/*
 * Checks how Atari800Options::forRequest turns a launch's registry values and files into emulator
 * options, an ordered file list, notes and configuration lines, and how Atari800Memory::fit maps a
 * machine and a RAM size to options or configuration lines. The helpers build a Request from name
 * and value pairs and a Host with a fake drive map and fake file sizes, so each case is one row of
 * a table checked by a single loop. The expected notes spell out what the emulator cannot do with
 * a value and what it gets instead.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "cmd/atari800/Atari800Memory.h"
#include "cmd/atari800/Atari800Options.h"

using Atari800Options::Command;
using Atari800Options::Host;
using Atari800Options::Request;

namespace {

// One registry value as a launch writes it, its name paired with the typed value that forRequest
// reads.
struct V {
    QString name;
    Registry::Value value;
};
// The signed number is stored as quint32, so -1 arrives as 4294967295; the case with nothing
// chosen in the boxes expects that value to give neither an option nor a note.
V dw(const QString& name, qint32 number) { return {name, {REG_DWORD, quint32(number), {}}}; }
// A string value leaves the number at 0 and carries only the text.
V sz(const QString& name, const QString& text) { return {name, {REG_SZ, 0, text}}; }

// Drive D: is /d; Q: is no drive. Cartridge sizes by path.
Host testHost(const QSet<QString>& roms = {}) {
    Host host;
    // Only paths on D: map, case-insensitively: "D:\Atari\Carts\BASIC.ROM" becomes
    // "/d/Atari/Carts/BASIC.ROM". Anything else gives an empty string, which the cases expect to
    // become a note that no drive holds the file. The resident cartridge case gives its path with
    // surrounding spaces, so it only maps if the value is trimmed before it reaches this lambda.
    host.hostPath = [](const QString& windows) {
        if (!windows.startsWith("D:\\", Qt::CaseInsensitive)) return QString();
        return "/d/" + windows.mid(3).replace('\\', '/');
    };
    // Unknown paths give -1. The three known sizes drive the 5200 cases: 16384 bytes expects
    // "-cart-type 6", 4096 expects "20", and 12345 fits no type and expects a note instead.
    host.fileSize = [](const QString& path) -> qint64 {
        static const QHash<QString, qint64> sizes{
            {"/d/Atari/run5200.bin", 16384}, {"/d/Atari/4k.a52", 4096}, {"/d/Atari/odd.bin", 12345}};
        return sizes.value(path, -1);
    };
    // Names of the OS ROMs the host holds; forRequest chooses "-800-rev" from these, and with none
    // it passes no revision.
    host.roms = roms;
    return host;
}

Command run(const QList<V>& values, const QStringList& files, const QSet<QString>& roms = {},
            bool windowed = false) {
    Request request;
    // Names are lowercased to form the keys. The 5200 case appends sysMachineType 3 after
    // generalXl's 2 and expects "-5200", so a name given twice must keep its later value.
    for (const V& v : values) request.values.insert(v.name.toLower(), v.value);
    request.files = files;
    request.windowed = windowed;
    return Atari800Options::forRequest(request, testHost(roms));
}

QList<V> drivesOff() {
    QList<V> off;
    // All eight drives are listed as "Off", so a general launch names no disk through the drive
    // values and only the file given is expected back.
    for (int n = 1; n <= 8; ++n) off << sz(QString("pathDiskDrive%1").arg(n), "Off");
    return off;
}

// What a general launch of an XL entry writes: the drives of a one-disk
// entry, no cartridge, no tape.
QList<V> generalXl(qint32 memory, qint32 tv, qint32 disableBasic) {
    // disableBasic 0 expects "-basic" and 1 expects "-nobasic"; tv 312 expects "-pal" and 262
    // "-ntsc". Stretch mode 0 always brings StretchNote along.
    return QList<V>{dw("sysDisableBasic", disableBasic),
                    dw("sysMachineType", 2),
                    dw("sysTVMode", tv),
                    dw("sysRAMSizeXLXE", memory),
                    dw("screenArtifactMode", 0),
                    dw("screenStretchMode", 0),
                    sz("fileRomCartridge", ""),
                    sz("fileRomCurrent", ""),
                    dw("sysCartType", 0),
                    sz("fileTape", "")} +
           drivesOff();
}

// The file given in most cases; each of them expects it back as the only output file.
const QString Disk = "/d/Atari/Games/ARCHON.ATR";
// Expected whenever screenStretchMode is 0. The value -1 means nothing was chosen and gives no
// note.
const QString StretchNote = "screenStretchMode 0: atari800 has no such setting";

// One table row: the registry values, the files and ROMs going in, and the options, files and
// notes expected out, each compared as a whole list in order.
struct Case {
    const char* what;
    QList<V> values;
    QStringList files;
    QSet<QString> roms;
    QStringList options, outFiles, notes;
};

}  // namespace

TEST(Atari800Options, RegistryStatesBecomeOptionsAndFiles) {
    // There is no OS B PAL ROM here, and OS A on PAL finds "a-pal"; with only the NTSC ROM the PAL
    // case falls back to "a-ntsc" and still passes "-pal".
    const QSet<QString> allRoms{"ROM_OS_A_NTSC", "ROM_OS_A_PAL", "ROM_OS_B_NTSC"};
    const QList<Case> cases{
        {"XL, PAL, BASIC on",
         generalXl(64, 312, 0),
         {Disk},
         {},
         {"-xl", "-pal", "-basic", "-artif", "0"},
         {Disk},
         {StretchNote}},
        {"130XE, NTSC, BASIC off",
         generalXl(128, 262, 1),
         {Disk},
         {},
         {"-xe", "-ntsc", "-nobasic", "-artif", "0"},
         {Disk},
         {StretchNote}},
        {"400/800 OS A on NTSC",
         {dw("sysMachineType", 0), dw("sysRAMSizeOSA", 48), dw("sysTVMode", 262)},
         {Disk},
         allRoms,
         {"-atari", "-800-rev", "a-ntsc", "-ntsc"},
         {Disk},
         {}},
        {"400/800 OS A on PAL takes the PAL ROM",
         {dw("sysMachineType", 0), dw("sysRAMSizeOSA", 48), dw("sysTVMode", 312)},
         {Disk},
         allRoms,
         {"-atari", "-800-rev", "a-pal", "-pal"},
         {Disk},
         {}},
        {"400/800 OS A on PAL with the NTSC ROM only",
         {dw("sysMachineType", 0), dw("sysTVMode", 312)},
         {Disk},
         {"ROM_OS_A_NTSC"},
         {"-atari", "-800-rev", "a-ntsc", "-pal"},
         {Disk},
         {}},
        {"400/800 OS B, 52 K",
         {dw("sysMachineType", 1), dw("sysRAMSizeOSB", 52), dw("sysRAMSizeOSA", 16)},
         {Disk},
         allRoms,
         {"-atari", "-c", "-800-rev", "b-ntsc"},
         {Disk},
         {}},
        {"400/800 OS B without its ROM: atari800 chooses",
         {dw("sysMachineType", 1), dw("sysRAMSizeOSB", 48)},
         {Disk},
         {"ROM_OS_A_NTSC"},
         {"-atari"},
         {Disk},
         {"sysMachineType 1: atari800 has no ROM of OS rev. B and chooses the OS itself"}},
        {"artifacts, on NTSC and PAL alike",
         {dw("screenArtifactMode", 3), dw("sysTVMode", 312)},
         {Disk},
         {},
         {"-pal", "-ntsc-artif", "ntsc-old", "-pal-artif", "ntsc-old", "-artif", "3"},
         {Disk},
         {}},
        {"nothing chosen in the boxes",
         {dw("screenArtifactMode", -1), dw("screenStretchMode", -1)},
         {Disk},
         {},
         {},
         {Disk},
         {}},
        {"values not understood",
         {dw("sysMachineType", 7), dw("sysRAMSizeOSA", 16), dw("sysTVMode", 100), dw("sysDisableBasic", 2),
          dw("screenArtifactMode", 9), sz("sysTVMode2", "312")},
         {Disk},
         {},
         {},
         {Disk},
         {"sysMachineType 7 not understood: atari800's own default",
          "sysTVMode 100 not understood: atari800's own default",
          "sysDisableBasic 2 not understood: atari800's own default",
          "screenArtifactMode 9 not understood: atari800's own default"}},
        {"a value of the wrong type is left out",
         {sz("sysTVMode", "312"), dw("fileRomCartridge", 1)},
         {Disk},
         {},
         {},
         {Disk},
         {}},
        {"no registry values at all", {}, {Disk}, {}, {}, {Disk}, {}},
        {"resident cartridge",
         {sz("fileRomCartridge", "  D:\\Atari\\Carts\\BASIC.ROM ")},
         {Disk},
         {},
         {"-cart", "/d/Atari/Carts/BASIC.ROM"},
         {Disk},
         {}},
        {"cartridge on no drive",
         {sz("fileRomCartridge", "Q:\\x.rom")},
         {Disk},
         {},
         {},
         {Disk},
         {"fileRomCartridge Q:\\x.rom: no drive holds it"}},
        {"four disks, the file given among them",
         {sz("pathDiskDrive1", "D:\\Atari\\A1.atr"), sz("pathDiskDrive2", "D:\\Atari\\A2.atr"),
          sz("pathDiskDrive3", "D:\\Atari\\A3.atr"), sz("pathDiskDrive4", "Off")},
         {"/d/Atari/A1.atr"},
         {},
         {},
         {"/d/Atari/A1.atr", "/d/Atari/A2.atr", "/d/Atari/A3.atr"},
         {}},
        {"a drive left out moves the later disks up",
         {sz("pathDiskDrive1", "D:\\Atari\\A1.atr"), sz("pathDiskDrive2", "OFF"), sz("pathDiskDrive3", " "),
          sz("pathDiskDrive4", "D:\\Atari\\A4.atr")},
         {"/d/Atari/A1.atr"},
         {},
         {},
         {"/d/Atari/A1.atr", "/d/Atari/A4.atr"},
         {"pathDiskDrive4 goes to D2: atari800 takes the disks in order"}},
        {"the file given is the second drive's: it comes first",
         {sz("pathDiskDrive1", "D:\\Atari\\A1.atr"), sz("pathDiskDrive2", "D:\\Atari\\A2.atr")},
         {"/d/Atari/A2.atr"},
         {},
         {},
         {"/d/Atari/A2.atr", "/d/Atari/A1.atr"},
         {"pathDiskDrive2 goes to D1: atari800 takes the disks in order",
          "pathDiskDrive1 goes to D2: atari800 takes the disks in order"}},
        {"an executable with disks in the drives comes first",
         {sz("pathDiskDrive1", "D:\\Atari\\A1.atr"), sz("pathDiskDrive2", "Q:\\A2.atr")},
         {"/d/Atari/Game.xex"},
         {},
         {},
         {"/d/Atari/Game.xex", "/d/Atari/A1.atr"},
         {"pathDiskDrive2 Q:\\A2.atr: no drive holds it"}},
        {"5200: the cartridge by its size, the stale values left",
         generalXl(64, 312, 0) + QList<V>{dw("sysMachineType", 3), dw("sysCartType", 7),
                                          sz("fileRomCartridge", "D:\\Atari\\Carts\\x.rom"),
                                          sz("pathDiskDrive1", "D:\\Atari\\A1.atr")},
         {"/d/Atari/run5200.bin"},
         {},
         {"-5200", "-ntsc", "-cart", "/d/Atari/run5200.bin", "-cart-type", "6"},
         {},
         {}},
        {"5200 cartridge of a size no type has",
         {dw("sysMachineType", 3)},
         {"/d/Atari/odd.bin"},
         {},
         {"-5200", "-ntsc", "-cart", "/d/Atari/odd.bin"},
         {},
         {"5200 cartridge of 12345 bytes: no 5200 type has that size, left to atari800"}},
        {"an .a52 file is a 5200 cartridge whatever the registry says",
         generalXl(64, 312, 0),
         {"/d/Atari/4k.a52"},
         {},
         {"-5200", "-ntsc", "-cart", "/d/Atari/4k.a52", "-cart-type", "20"},
         {},
         {}},
        {"a CART image names its own type",
         {dw("sysMachineType", 3)},
         {"/d/Atari/x.CAR"},
         {},
         {"-5200", "-ntsc", "-cart", "/d/Atari/x.CAR"},
         {},
         {}},
        {"BASIC listing: BASIC on, no registry value",
         generalXl(128, 262, 1) + QList<V>{sz("pathDiskDrive1", "D:\\Atari\\A1.atr")},
         {"/d/Atari/Basic/DEMO.LST"},
         {},
         {"-basic"},
         {"/d/Atari/Basic/DEMO.LST"},
         {}},
    };
    for (const Case& c : cases) {
        // Labels each failure with the row's description, because every row runs through the same
        // assertions.
        SCOPED_TRACE(c.what);
        const Command command = run(c.values, c.files, c.roms);
        EXPECT_EQ(command.options, c.options);
        EXPECT_EQ(command.files, c.outFiles);
        EXPECT_EQ(command.notes, c.notes);
        // None of these rows needs configuration lines: each RAM size given either fits an option
        // or is not given at all.
        EXPECT_TRUE(command.configLines.isEmpty());
    }
}

TEST(Atari800Options, WindowedGoesFirstAndListingsAreKnownByTheirEnding) {
    // "-windowed" comes before every other option, "-basic" included; a ".bas" file alone is
    // enough to turn BASIC on.
    EXPECT_EQ(run({}, {"/d/x.bas"}, {}, true).options, QStringList({"-windowed", "-basic"}));
    EXPECT_EQ(run(generalXl(64, 262, 0), {Disk}, {}, true).options.first(), "-windowed");
    // Listings are recognised by a ".bas" or ".lst" ending in any case. "basx", a bare "bas" with
    // no dot and the empty path are all refused.
    for (const QString file : {"/d/A.BAS", "/d/a.Lst", "/d/b.bas"})
        EXPECT_TRUE(Atari800Options::isBasicListing(file));
    for (const QString file : {"/d/a.basx", "/d/bas", "", "/d/a.atr"})
        EXPECT_FALSE(Atari800Options::isBasicListing(file));
}

TEST(Atari800Memory, EverySizeOfTheSettingsPanelAndTheNearestForTheRest) {
    using Atari800Memory::Machine;
    // A machine and a requested size in K, with the options and size the emulator is expected to
    // get.
    struct Row {
        Machine machine;
        int kilobytes;
        QStringList options;
        int size;  // what atari800 gets; in a configuration file when options are empty
    };
    // Sizes with no exact match drop to a size that exists: 96 K on XL/XE becomes 64 with "-xl",
    // 330 becomes 320 with "-rambo", and 5000 becomes 1088. On the 400/800, 44 becomes 40, 50
    // becomes 48, and 321 becomes "-mosaic 300". A 4 K request gives 16 on XL/XE but 8 on the
    // 400/800.
    const QList<Row> rows{
        {Machine::XlXe, 64, {"-xl"}, 64},
        {Machine::XlXe, 128, {"-xe"}, 128},
        {Machine::XlXe, 320, {"-rambo"}, 320},
        {Machine::XlXe, 321, {"-320xe"}, 321},
        {Machine::XlXe, 576, {"-576xe"}, 576},
        {Machine::XlXe, 1088, {"-1088xe"}, 1088},
        {Machine::XlXe, 16, {}, 16},
        {Machine::XlXe, 48, {}, 48},
        {Machine::XlXe, 4, {}, 16},
        {Machine::XlXe, 8, {}, 16},
        {Machine::XlXe, 96, {"-xl"}, 64},
        {Machine::XlXe, 330, {"-rambo"}, 320},
        {Machine::XlXe, 5000, {"-1088xe"}, 1088},
        {Machine::Atari800, 48, {"-atari"}, 48},
        {Machine::Atari800, 52, {"-atari", "-c"}, 52},
        {Machine::Atari800, 64, {"-atari", "-mosaic", "64"}, 64},
        {Machine::Atari800, 128, {"-atari", "-mosaic", "128"}, 128},
        {Machine::Atari800, 320, {"-atari", "-mosaic", "300"}, 300},
        {Machine::Atari800, 321, {"-atari", "-mosaic", "300"}, 300},
        {Machine::Atari800, 576, {"-atari", "-axlon", "544"}, 544},
        {Machine::Atari800, 1088, {"-atari", "-axlon", "1056"}, 1056},
        {Machine::Atari800, 4, {}, 8},
        {Machine::Atari800, 8, {}, 8},
        {Machine::Atari800, 16, {}, 16},
        {Machine::Atari800, 32, {}, 32},
        {Machine::Atari800, 44, {}, 40},
        {Machine::Atari800, 50, {"-atari"}, 48},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString("%1 K on %2")
                         .arg(row.kilobytes)
                         .arg(row.machine == Machine::XlXe ? "XL/XE" : "400/800")
                         .toStdString());
        const Atari800Memory::Fit fit = Atari800Memory::fit(row.machine, row.kilobytes);
        EXPECT_EQ(fit.options, row.options);
        EXPECT_EQ(fit.size, row.size);
        // An empty options list means the size travels only through configLines, whose first two
        // lines name the machine and RAM_SIZE.
        if (row.options.isEmpty()) {
            ASSERT_GE(fit.configLines.size(), 2);
            EXPECT_EQ(fit.configLines[0], row.machine == Machine::XlXe ? "MACHINE_TYPE=Atari XL/XE"
                                                                       : "MACHINE_TYPE=Atari 400/800");
            EXPECT_EQ(fit.configLines[1], QString("RAM_SIZE=%1").arg(row.size));
        } else {
            EXPECT_TRUE(fit.configLines.isEmpty());
        }
    }
}

TEST(Atari800Options, SizesNoOptionCarriesGoThroughTheRunsConfigurationWithANote) {
    // sysRAMSizeXLXE 64 is ignored because machine 0 reads sysRAMSizeOSA. Its 4 K becomes 8 K,
    // which only the configuration can give.
    const Command small = run({dw("sysMachineType", 0), dw("sysRAMSizeOSA", 4), dw("sysRAMSizeXLXE", 64)},
                              {Disk}, {"ROM_OS_A_NTSC"});
    EXPECT_EQ(small.options, QStringList({"-800-rev", "a-ntsc"}));  // no -atari: it would set 48 K again
    // After the machine and the size, every other 400/800 setting is written out explicitly,
    // ending with zero Mosaic and Axlon banks.
    EXPECT_EQ(small.configLines,
              QStringList({"MACHINE_TYPE=Atari 400/800", "RAM_SIZE=8", "BUILTIN_BASIC=0", "KEYBOARD_LEDS=0",
                           "F_KEYS=0", "1200XL_JUMPER=0", "BUILTIN_GAME=0", "KEYBOARD_DETACHED=0",
                           "MOSAIC_RAM_NUM_BANKS=0", "AXLON_RAM_NUM_BANKS=0"}));
    EXPECT_EQ(small.notes, QStringList({"sysRAMSizeOSA 4: atari800 has no 4 K 400/800, 8 K instead"}));

    // A 16 K XL gets no options at all. Its configuration turns the built-in BASIC on, since no
    // sysDisableBasic is given, and no note is expected because 16 K exists on XL/XE.
    const Command xl = run({dw("sysMachineType", 2), dw("sysRAMSizeXLXE", 16)}, {Disk});
    EXPECT_TRUE(xl.options.isEmpty());
    EXPECT_EQ(xl.configLines.mid(0, 3),
              QStringList({"MACHINE_TYPE=Atari XL/XE", "RAM_SIZE=16", "BUILTIN_BASIC=1"}));
    EXPECT_TRUE(xl.notes.isEmpty());

    // 320 K on the 400/800 is reached by "-mosaic 300", with a note naming the size that was given
    // instead.
    const Command big = run({dw("sysMachineType", 0), dw("sysRAMSizeOSA", 320)}, {Disk});
    EXPECT_EQ(big.options, QStringList({"-atari", "-mosaic", "300"}));
    EXPECT_EQ(big.notes.first(), "sysRAMSizeOSA 320: atari800 has no 320 K 400/800, 300 K instead");

    // A size of 0 is not understood: the machine's "-xl" remains, and the note reports the
    // emulator's own default rather than a substitute size.
    const Command none = run({dw("sysMachineType", 2), dw("sysRAMSizeXLXE", 0)}, {Disk});
    EXPECT_EQ(none.options, QStringList({"-xl"}));
    EXPECT_EQ(none.notes, QStringList({"sysRAMSizeXLXE 0 not understood: atari800's own default"}));
}
