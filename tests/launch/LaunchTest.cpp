/*
 * Tests the launch of a catalogue entry. LaunchBatch builds the lines of C:\AtariRun.Bat for each
 * shape and names the outside values those lines carry. Launcher::launch reads the entry, refuses
 * values holding a line break or double quote, applies the registry writes, writes the batch file
 * and then starts the interpreter named by ORVALLE_CMD. Most tests put a recorder in place of that
 * interpreter, so a start shows as a record. They check that a refusal leaves the registry file,
 * the batch file and the interpreter untouched.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "common/FileSizeLimit.h"
#include "launch/LaunchBatch.h"
#include "launch/LaunchTestMachine.h"
#include "launch/Launcher.h"
#include "platform/RegistryReadBack.h"
#include "platform/RuntimeError.h"
#include "platform/ShellTestFakes.h"

using EmulatorRegistry::LaunchShape;

// Every shape ends with exit, two empty lines, cls and an empty line. A listing changes to the
// Atari folder's drive and folder and runs Atari800.exe on the quoted file. A cartridge first
// copies the file to run5200.bin in that folder, quoting the target only when the folder holds a
// blank. A general launch is the quoted path alone. Only the exact version text "98" puts start
// before a cartridge or general line.
TEST(LaunchBatch, LinesOfEachShape) {
    struct Case {
        const char* what;
        const char* atariDir;
        const char* file;
        const char* name;
        const char* winVersion;
        QStringList lines;
    } cases[] = {
        {"listing",
         "D:\\Atari\\",
         "D:\\Atari\\Basic\\Demo.bas",
         "Demo",
         "XP",
         {"D:", "cd\\Atari\\", "Atari800.exe -windowed \"D:\\Atari\\Basic\\Demo.bas\"", "exit", "", "", "cls",
          ""}},
        {"listing, 98 adds no start",
         "D:\\Atari",
         "D:\\Atari\\Basic\\X.LST",
         "Other",
         "98",
         {"D:", "cd\\Atari\\", "Atari800.exe -windowed \"D:\\Atari\\Basic\\X.LST\"", "exit", "", "", "cls",
          ""}},
        {"listing from a drive root",
         "D:\\",
         "D:\\Demo.Bas",
         "Demo",
         "XP",
         {"D:", "cd\\", "Atari800.exe -windowed \"D:\\Demo.Bas\"", "exit", "", "", "cls", ""}},
        {"cartridge, folder without its last \\",
         "D:\\Atari",
         "D:\\Atari\\5200\\Pac Man.a52",
         "Pac Man",
         "XP",
         {"D:", "copy \"D:\\Atari\\5200\\Pac Man.a52\" D:\\Atari\\run5200.bin", "cd\\Atari\\", "run5200.bin",
          "exit", "", "", "cls", ""}},
        {"cartridge on 98",
         "E:\\Games\\Atari\\",
         "E:\\Games\\Atari\\5200\\PAC.A52",
         "Pac",
         "98",
         {"E:", "copy \"E:\\Games\\Atari\\5200\\PAC.A52\" E:\\Games\\Atari\\run5200.bin",
          "cd\\Games\\Atari\\", "start run5200.bin", "exit", "", "", "cls", ""}},
        {"cartridge, a blank in the folder: the copy's target is quoted",
         "E:\\My Atari\\",
         "E:\\My Atari\\5200\\ONE.A52",
         "One",
         "XP",
         {"E:", "copy \"E:\\My Atari\\5200\\ONE.A52\" \"E:\\My Atari\\run5200.bin\"", "cd\\My Atari\\",
          "run5200.bin", "exit", "", "", "cls", ""}},
        {"name differs in case from the file",
         "D:\\Atari\\",
         "D:\\Atari\\Games\\JUMPMAN.ATR",
         "Jumpman",
         "XP",
         {"\"D:\\Atari\\Games\\Jumpman.ATR\"", "exit", "", "", "cls", ""}},
        {"name found in a folder of the path",
         "D:\\Atari\\",
         "D:\\Atari\\Games\\X.atr",
         "Games",
         "98",
         {"start \"D:\\Atari\\Games\\X.atr\"", "exit", "", "", "cls", ""}},
        {"file without a dot",
         "D:\\Atari\\",
         "D:\\Atari\\Games\\ZORK",
         "Zork",
         "XP",
         {"\"D:\\Atari\\Games\\Zork.D:\\Atari\\Games\\ZORK\"", "exit", "", "", "cls", ""}},
        {"other version texts add no start",
         "D:\\Atari\\",
         "D:\\Atari\\x.xex",
         "x",
         "98 ",
         {"\"D:\\Atari\\x.xex\"", "exit", "", "", "cls", ""}},
    };
    // atariFolder is applied first, so "D:\Atari" and "D:\Atari\" give the same lines. In the
    // general shape, a Name equal to the file's base name but for letter case replaces its
    // spelling, so JUMPMAN.ATR with the name Jumpman becomes Jumpman.ATR.
    for (const Case& c : cases) {
        const QString file = c.file;
        EXPECT_EQ(LaunchBatch::lines(EmulatorRegistry::launchShape(file),
                                     LaunchBatch::atariFolder(c.atariDir), file, c.name, c.winVersion),
                  c.lines)
            << c.what;
    }
}

// The values from outside that each shape's lines carry, and only those.
TEST(LaunchBatch, ValuesAreThoseTheLinesCarry) {
    // Listings and cartridges carry FileName1 and AtariDir. A general launch carries FileName1,
    // plus Name only when the Name changes the path's spelling: JUMPMAN with JUMPMAN.ATR adds
    // nothing, while Jumpman does. These are the values named in the launch's refusals for line
    // breaks and double quotes.
    struct Case {
        const char* file;
        const char* name;
        QStringList values;  // what=text
    } cases[] = {
        {"D:\\A\\Demo.bas", "Other", {"FileName1=D:\\A\\Demo.bas", "AtariDir=D:\\Atari\\"}},
        {"D:\\A\\PAC.A52", "Pac", {"FileName1=D:\\A\\PAC.A52", "AtariDir=D:\\Atari\\"}},
        {"D:\\A\\JUMPMAN.ATR", "JUMPMAN", {"FileName1=D:\\A\\JUMPMAN.ATR"}},
        {"D:\\A\\JUMPMAN.ATR", "Jumpman", {"FileName1=D:\\A\\JUMPMAN.ATR", "Name=Jumpman"}},
    };
    for (const Case& c : cases) {
        QStringList values;
        for (const LineValue::Named& v :
             LaunchBatch::values(EmulatorRegistry::launchShape(c.file), "D:\\Atari\\", c.file, c.name))
            values << v.what + "=" + v.text;
        EXPECT_EQ(values, c.values) << c.file << " " << c.name;
    }
}

namespace {

// The launch with a recording stand-in for the command interpreter, so that a
// start shows as its record.
struct LaunchTest : ::testing::Test {
    LaunchTestMachine machine;
    QString interpreter = ShellFakes::writeRecorder(machine.root() + "/bin/orvalle-cmd");
    // Artifact 2 and stretch 1 reach the run settings, and cartridge index 0 makes a general
    // launch clear the cartridge values.
    EmulatorRegistry::PanelState panel{2, 1, 0};

    // The launcher starts the program named by ORVALLE_CMD. The destructor unsets it so that later
    // tests see no recorder.
    LaunchTest() { qputenv("ORVALLE_CMD", interpreter.toUtf8()); }
    ~LaunchTest() override { qunsetenv("ORVALLE_CMD"); }

    // Waits a short time for a record, so a false result shows that the interpreter was not
    // started.
    bool interpreterStarted() { return ShellFakes::waitForRecord(interpreter, 300).has_value(); }

    // Launches a new entry; the description of the refusal (number 52), or
    // the empty text when it was started.
    QString refusal(const QString& name, const QString& file) {
        // A refusal must carry number 52. A launch that goes on returns the empty text, which
        // fails every check on a message's start or whole text.
        try {
            Launcher::launch(LaunchTestMachine::addEntry(name, file), panel, "XP");
            return {};
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 52) << e.what();
            return e.description();
        }
    }
};

}  // namespace

TEST_F(LaunchTest, GeneralLaunchWritesTheRegistryAndTheBatchThenStartsItMinimisedWithoutFocus) {
    // Type 2 fills drives 1 and 2 from FileName1 and FileName2, and memory 64 goes to XLXE because
    // the machine type is 2. The returned entry carries the name, the first file and the run
    // settings.
    const qint32 code = LaunchTestMachine::addPlacedEntry(
        "Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR",
        {{"Type", 2}, {"FileName2", "D:\\Atari\\Games\\JUMPMAN2.ATR"}, {"MachineType", 2}, {"Memory", 64}});
    const auto started = Launcher::launch(code, panel, "XP");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->name, "Jumpman");
    EXPECT_EQ(started->fileName1, "D:\\Atari\\Games\\JUMPMAN.ATR");
    ASSERT_TRUE(started->run);
    EXPECT_EQ(started->run->RunMachineType, 2);
    EXPECT_EQ(started->run->RunMemory, 64);
    EXPECT_EQ(started->run->RunArtifact, 2);
    EXPECT_EQ(started->run->RunStretch, 1);

    const auto values = registryValues();
    EXPECT_EQ(values.value("pathDiskDrive1"), "\"D:\\\\Atari\\\\Games\\\\JUMPMAN.ATR\"");
    EXPECT_EQ(values.value("pathDiskDrive2"), "\"D:\\\\Atari\\\\Games\\\\JUMPMAN2.ATR\"");
    EXPECT_EQ(values.value("pathDiskDrive3"), "\"\"");  // a scanner's blank
    EXPECT_FALSE(values.contains("pathDiskDrive5"));
    EXPECT_EQ(values.value("sysRAMSizeXLXE"), "dword:00000040");
    EXPECT_EQ(values.value("screenArtifactMode"), "dword:00000002");
    EXPECT_EQ(values.value("fileRomCartridge"), "\"\"");
    EXPECT_EQ(values.value("fileTape"), "\"\"");

    // The batch uses CRLF line ends and spells the file as the entry's Name gives it.
    EXPECT_EQ(machine.batchBytes(), "\"D:\\Atari\\Games\\Jumpman.ATR\"\r\nexit\r\n\r\n\r\ncls\r\n\r\n");
    const auto record = ShellFakes::waitForRecord(interpreter);
    ASSERT_TRUE(record);
    // The interpreter gets the absolute path of the batch file as its first argument and style=6
    // as its last.
    EXPECT_EQ(record->first(), QFileInfo(machine.driveC() + "/AtariRun.Bat").absoluteFilePath());
    EXPECT_EQ(record->last(), "style=6");
}

TEST_F(LaunchTest, ListingWritesNoRegistryValue) {
    const qint32 code = LaunchTestMachine::addPlacedEntry("Demo", "D:\\Atari\\Basic\\DEMO.BAS");
    const auto started = Launcher::launch(code, panel, "98");
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->run);
    // A listing writes no registry value at all, so the registry file stays empty, yet its batch
    // is written and started.
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_TRUE(machine.batchBytes().startsWith(
        "D:\r\ncd\\Atari\\\r\nAtari800.exe -windowed \"D:\\Atari\\Basic\\DEMO.BAS\"\r\n"));
    EXPECT_TRUE(interpreterStarted());
}

TEST_F(LaunchTest, NothingIsWrittenOrStartedForAGoneOrIncompleteEntry) {
    const qint32 gone = LaunchTestMachine::addEntry("Gone", "D:\\Atari\\Games\\GONE.ATR");
    Catalogue().deleteProgram(gone);
    // An entry deleted from the catalogue gives an empty result, not an error. A row with a text
    // video or a null machine type throws during conversion instead. None of them writes or starts
    // anything.
    EXPECT_FALSE(Launcher::launch(gone, panel, "XP"));

    const qint32 badVideo =
        LaunchTestMachine::addEntry("BadVideo", "D:\\Atari\\Games\\X.ATR", {{"Video", "PAL"}});
    EXPECT_THROW(Launcher::launch(badVideo, panel, "XP"), RuntimeError);
    const qint32 noMachine =
        LaunchTestMachine::addEntry("NoMachine", "D:\\Atari\\Games\\Y.ATR", {{"MachineType", QVariant()}});
    EXPECT_THROW(Launcher::launch(noMachine, panel, "XP"), RuntimeError);

    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(interpreterStarted());
}

// A row edited or imported with a line break in its file name would put a
// command line of its own into the batch file: refused before anything is
// written, in every shape, with a message naming the entry.
TEST_F(LaunchTest, ALineBreakInTheEntrysFileIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Jumpman", "D:\\Atari\\Games\\Jumpman\r\ndel Atari.mdb\r\n.atr"},
        {"Demo", "D:\\Atari\\Basic\\Demo\ntouch pwned\n.bas"},
        {"Pac", "D:\\Atari\\5200\\Pac\ntouch pwned\n.a52"},
        {"Name\nsplit", "D:\\Atari\\Games\\X.atr"},  // the Name-based path holds it
    };
    // The message names the entry with each line feed shown as \n. The break sits in FileName1 in
    // the first three cases and in Name in the last.
    for (const auto& c : cases)
        EXPECT_TRUE(
            refusal(c.name, c.file)
                .startsWith(
                    QStringLiteral("The entry \"%1\" cannot be started. Nothing was written to "
                                   "C:\\AtariRun.bat and nothing was started. This line holds a line break "
                                   "(shown as \\n or \\r), which no file or folder name can hold and which "
                                   "would make it more than one command:\n")
                        .arg(QString(c.name).replace("\n", "\\n"))))
            << c.name;
    // Checked after all four cases: no refusal wrote the registry or the batch, or started the
    // interpreter.
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(interpreterStarted());
}

// A double quote in a value would end the quotes the line puts around it,
// and the rest would run as another program with arguments of the row's
// choosing: refused before anything is written, naming the entry and showing
// the value.
TEST_F(LaunchTest, ADoubleQuoteInAValueOfTheLinesIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        const char* file;
        const char* value;  // which value the message names
    } cases[] = {
        {"sh", "Z:\\bin\\sh\" -c \"echo x > /tmp/f; echo zz sh.atr", "FileName1"},
        {"Demo", "D:\\Atari\\Basic\\Demo\" \"x.bas", "FileName1"},
        {"Pac", "D:\\Atari\\5200\\Pac\" \"x.a52", "FileName1"},
        {"Jump\" -c \"man", "D:\\Atari\\Games\\X.atr", "Name"},  // the Name-based path holds it
    };
    for (const auto& c : cases) {
        // The message shows the value it names: the name when Name holds the quote, the file
        // otherwise. In each case the quote would end the quotes the line puts around that value.
        const QString shown = QString(c.value) == "Name" ? c.name : c.file;
        EXPECT_EQ(
            refusal(c.name, c.file),
            QStringLiteral("The entry \"%1\" cannot be started. Nothing was written to C:\\AtariRun.bat "
                           "and nothing was started. %2 holds a double quote (\"), which no file or "
                           "folder name can hold:\n%3")
                .arg(c.name, c.value, shown));
    }
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(interpreterStarted());
}

// The Atari folder goes into the lines of a listing and a 5200 cartridge
// only; a general launch does not carry it and starts.
TEST(LaunchAtariDir, ADoubleQuoteInItIsRefusedWhereTheLinesCarryIt) {
    LaunchTestMachine machine("D:\\At\" -c \"ari\\");
    const QString interpreter = ShellFakes::writeRecorder(machine.root() + "/bin/orvalle-cmd");
    qputenv("ORVALLE_CMD", interpreter.toUtf8());
    // Listing and cartridge both carry AtariDir, so each is refused with a message naming it and
    // showing the folder as given.
    for (const char* file : {"D:\\Atari\\Basic\\DEMO.BAS", "D:\\Atari\\5200\\PAC.A52"}) {
        try {
            Launcher::launch(LaunchTestMachine::addEntry("X", file), {0, 0, 0}, "XP");
            ADD_FAILURE() << file << ": started";
        } catch (const RuntimeError& e) {
            EXPECT_TRUE(
                e.description().endsWith("AtariDir holds a double quote (\"), which no file or folder name "
                                         "can hold:\nD:\\At\" -c \"ari\\"))
                << e.what();
        }
    }
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(machine.hasBatch());
    EXPECT_FALSE(ShellFakes::waitForRecord(interpreter, 300));

    // The general launch still writes its batch and starts, because its lines carry no AtariDir.
    EXPECT_TRUE(Launcher::launch(
        LaunchTestMachine::addPlacedEntry("JUMPMAN", "D:\\Atari\\Games\\JUMPMAN.ATR"), {0, 0, 0}, "XP"));
    EXPECT_EQ(machine.batchBytes(), "\"D:\\Atari\\Games\\JUMPMAN.ATR\"\r\nexit\r\n\r\n\r\ncls\r\n\r\n");
    EXPECT_TRUE(ShellFakes::waitForRecord(interpreter));
    qunsetenv("ORVALLE_CMD");
}

// A full drive C: refuses the last bytes of the batch file: the whole batch
// file of the launch before stays byte for byte, the message names the file,
// the drive and its folder, and nothing is started. (A listing writes no
// registry value, which the full drive would refuse first.)
TEST_F(LaunchTest, AFullDriveKeepsTheOldBatchFileAndSaysSo) {
    // The batch of an earlier launch. The new listing batch is longer than this plus four bytes,
    // so the size limit refuses its last bytes.
    const QByteArray old = "\"D:\\Atari\\Games\\Archon.ATR\"\r\nexit\r\n\r\n\r\ncls\r\n\r\n";
    TempMachine::writeFile(machine.driveC() + "/AtariRun.Bat", old);
    const qint32 code = LaunchTestMachine::addPlacedEntry("Demo", "D:\\Atari\\Basic\\Demo.bas");
    // An open connection keeps the catalogue's shared-memory file at its
    // size, so that reading the catalogue writes nothing.
    Catalogue open;
    ASSERT_TRUE(open.programByCode(code));
    try {
        // The limit lives only inside the try block, so the checks after it run without it.
        FileSizeLimit full(old.size() + 4);
        Launcher::launch(code, panel, "XP");
        ADD_FAILURE() << "the launch went on";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::DiskFull);
        EXPECT_EQ(e.description(),
                  QStringLiteral("C:\\AtariRun.Bat cannot be written (Disk full: drive C: (%1) has "
                                 "no room left). The emulator was not started.")
                      .arg(machine.driveC()));
    }
    EXPECT_EQ(machine.batchBytes(), old);
    // Only the batch file is left in C:, hidden files included, so the failed write leaves no
    // other file behind.
    EXPECT_EQ(QDir(machine.driveC()).entryList(QDir::Files | QDir::Hidden), QStringList{"AtariRun.Bat"});
    EXPECT_FALSE(interpreterStarted());
}

TEST_F(LaunchTest, BatchThatCannotBeWrittenStopsTheLaunchAfterTheRegistry) {
    // A folder where the batch file should be: it cannot be written.
    QDir().mkpath(machine.driveC() + "/AtariRun.bat");
    const qint32 code = LaunchTestMachine::addPlacedEntry("Pac", "D:\\Atari\\5200\\PAC.A52");
    try {
        Launcher::launch(code, panel, "XP");
        FAIL() << "the launch went on";
    } catch (const RuntimeError& e) {
        EXPECT_TRUE(e.description().startsWith("C:\\AtariRun.Bat cannot be written")) << e.what();
        EXPECT_TRUE(e.description().endsWith("The emulator was not started.")) << e.what();
    }
    // The cartridge writes reach the registry before the batch fails, and they stay: sysCartType 7
    // is read back after the refusal.
    EXPECT_EQ(registryValues().value("sysCartType"), "dword:00000007");
    EXPECT_FALSE(interpreterStarted());
}

TEST(LaunchWithoutConfig, WritesNothing) {
    TempMachine machine;
    machine.installCatalogue();
    machine.enterAtariFolder();
    DatabasePath = "D:\\Atari\\Atari.mdb";
    const qint32 code = LaunchTestMachine::addEntry("Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR");
    // With a catalogue and an Atari folder but no launch configuration, and a default panel, the
    // launch throws before the registry or the batch file is written.
    EXPECT_THROW(Launcher::launch(code, {}, "XP"), RuntimeError);
    EXPECT_TRUE(registryFileBytes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(machine.driveC() + "/AtariRun.Bat"));
}
