// orvalle-atari800 as built, with a recording stand-in for atari800: the
// registry values written by the launch's writer reach atari800 as options.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "common/TempMachine.h"
#include "platform/ShellTestFakes.h"
#include "platform/settings/EmulatorDialect.h"
#include "support/basRegistry.h"

using ShellFakes::canonical;
using ShellFakes::waitForRecord;

namespace {

// Registry key the adapter reads its settings from; set() writes under it in HKEY_CURRENT_USER.
const QString Key = "Software\\Atari800WinPLus";

// Result of one adapter run; exitCode stays -1 unless the run returns one.
struct Ran {
    int exitCode = -1;
    QString out, err;
};

class Atari800Adapter : public ::testing::Test {
protected:
    void SetUp() override {
        home = m.root() + "/home";
        // Records its arguments and working folder, and keeps a copy of the
        // configuration file it is given; ends with $STANDIN_EXIT.
        standIn = TempMachine::writeFile(m.root() + "/bin/atari800",
                                         "#!/bin/sh\n"
                                         "out=\"$0.args\"\n"
                                         ": > \"$out.tmp\"\n"
                                         "prev=\n"
                                         "for a in \"$@\"; do\n"
                                         "  printf '%s\\n' \"$a\" >> \"$out.tmp\"\n"
                                         "  [ \"$prev\" = -config ] && cp \"$a\" \"$0.cfg\"\n"
                                         "  prev=\"$a\"\n"
                                         "done\n"
                                         "printf 'cwd=%s\\n' \"$(pwd -P)\" >> \"$out.tmp\"\n"
                                         "mv \"$out.tmp\" \"$out\"\n"
                                         "exit ${STANDIN_EXIT:-0}\n");
        // The adapter starts the script by its path, so the owner needs the execute bit. The
        // script writes its record to a .tmp name and renames it only after the cwd= line, so
        // record() never sees a half-written list and cwd= is always last.
        QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The [Programs] atari800 entry names the script, so the adapter runs the script rather
        // than a real atari800.
        m.appendIni("[Programs]\natari800=" + standIn + "\n");
        // Every expected command line has -screenshots followed by this path between the options
        // and the files.
        screenshots = EmulatorDialect::atari800ScreenshotPath();
    }

    // Runs the built adapter with HOME set to the test's home and STANDIN_EXIT set to the code the
    // script should return. A wait longer than 30 s is reported as a failure, but whatever the
    // process produced is still returned.
    Ran adapter(const QStringList& args, const QString& exitCode = "0") {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("STANDIN_EXIT", exitCode);
        env.remove("DISPLAY");
        p.setProcessEnvironment(env);
        p.start(ORVALLE_ATARI800_EXE, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Waits up to 1000 ms for the script's .args file and then deletes it, so the next run's
    // record starts fresh. If no file appears, it returns the single line "(not started)", which
    // the tests compare against.
    QStringList record() {
        const auto lines = waitForRecord(standIn, 1000);
        QFile::remove(standIn + ".args");
        return lines ? *lines : QStringList{"(not started)"};
    }

    // Reads the command log again on every call, so each check sees what the runs so far have
    // added.
    QString log() { return QString::fromUtf8(TempMachine::readFile(m.configDir() + "/orvalle-cmd.log")); }

    // Values persist for the rest of the test, so a later case inherits every value that an
    // earlier case left unchanged.
    void set(const QString& name, const QVariant& value) { SetRegValue(HKEY_CURRENT_USER, Key, name, value); }

    TempMachine m;
    QString home, standIn, screenshots;
};

}  // namespace

// Three launches run in sequence on the same registry. Each run's recorded arguments, working
// folder and configuration copy are checked against what the case's values should produce.
TEST_F(Atari800Adapter, RegistryStatesReachAtari800AsOptions) {
    const QString a = m.atariFolder();
    // The registry names D:\Atari\Games\archon 2.atr in lower case, while the file on disk is
    // ARCHON 2.ATR, and the expected path is the on-disk one. So D:\Atari paths must map into
    // atariFolder, with names matched regardless of case.
    const QString archon = canonical(TempMachine::writeFile(a + "/Games/ARCHON.ATR", "disk 1"));
    const QString side2 = canonical(TempMachine::writeFile(a + "/Games/ARCHON 2.ATR", "disk 2"));
    const QString run5200 =
        canonical(TempMachine::writeFile(a + "/run5200.bin", QByteArray(32 * 1024, '\0')));
    const QString cart = canonical(TempMachine::writeFile(a + "/Carts/BASIC.ROM", QByteArray(8192, '\0')));
    // Not made canonical, because this path is compared as text inside the configuration file.
    const QString osb = TempMachine::writeFile(m.root() + "/roms/atariosb.rom", QByteArray(10240, '\0'));
    // atari800's own configuration, where it looks for it: next to its program.
    TempMachine::writeFile(
        m.root() + "/bin/.atari800.cfg",
        ("Atari 800 Emulator, Version 7.1.2\nROM_OS_B_NTSC=" + osb + "\nSOUND_ENABLED=0\n").toUtf8());

    struct Case {
        const char* what;
        QList<std::pair<QString, QVariant>> values;
        QString file;
        QStringList options;  // between the program and -screenshots
        QStringList files;
    };
    // In the first case, sysMachineType 2 with sysRAMSizeXLXE 1088 gives -1088xe, sysTVMode 312
    // gives -pal, and sysDisableBasic 1 gives -nobasic. The cartridge becomes -cart with its
    // on-disk path and artifact mode 0 becomes -artif 0. Drives set to Off are left out, and
    // stretch mode 1 has no option, so it is only logged. The second case keeps the first case's
    // disks set, yet expects the cartridge alone and no -nobasic. The third case expects the
    // configuration file and no -cart, because the cartridge is empty.
    const QList<Case> cases{
        {"an XL with two disks and a resident cartridge",
         {{"sysDisableBasic", 1},
          {"sysMachineType", 2},
          {"pathDiskDrive1", "D:\\Atari\\Games\\ARCHON.ATR"},
          {"pathDiskDrive2", "D:\\Atari\\Games\\archon 2.atr"},
          {"pathDiskDrive3", "Off"},
          {"pathDiskDrive4", "Off"},
          {"sysTVMode", 312},
          {"sysRAMSizeXLXE", 1088},
          {"screenArtifactMode", 0},
          {"screenStretchMode", 1},
          {"fileRomCartridge", "D:\\Atari\\Carts\\BASIC.ROM"}},
         archon,
         {"-1088xe", "-pal", "-nobasic", "-cart", cart, "-artif", "0"},
         {archon, side2}},
        {"a 5200 launch over it: the cartridge alone",
         {{"sysDisableBasic", 1}, {"sysMachineType", 3}, {"sysCartType", 7}},
         run5200,
         {"-5200", "-ntsc", "-cart", run5200, "-cart-type", "4"},
         {}},
        {"a 400/800 with OS B and 16 K: the run's configuration",
         {{"sysMachineType", 1},
          {"sysRAMSizeOSB", 16},
          {"sysTVMode", 262},
          {"pathDiskDrive1", "Off"},
          {"pathDiskDrive2", "Off"},
          {"screenArtifactMode", 1},
          {"screenStretchMode", -1},
          {"fileRomCartridge", ""}},
         archon,
         {"-800-rev", "b-ntsc", "-ntsc", "-nobasic", "-ntsc-artif", "ntsc-old", "-pal-artif", "ntsc-old",
          "-artif", "1"},
         {archon}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, value] : c.values) set(name, value);
        QFile::remove(standIn + ".cfg");
        const Ran ran = adapter({c.file});
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        QStringList got = record();
        ASSERT_FALSE(got.isEmpty());
        // atari800 is expected to run in the test process's own working folder.
        EXPECT_EQ(got.takeLast(), "cwd=" + canonical(QDir::currentPath()));
        // A leading -config and its path are dropped before the comparison, since that path
        // belongs to the run. Whether they were there must match whether the script copied a file.
        const bool configured = got.size() > 1 && got[0] == "-config";
        if (configured) got.remove(0, 2);
        EXPECT_EQ(got, c.options + QStringList({"-screenshots", screenshots}) + c.files);
        EXPECT_EQ(configured, QFile::exists(standIn + ".cfg"));
    }
    // The configuration of the last run: the user's, then what the size needs.
    const QStringList config = QString::fromUtf8(TempMachine::readFile(standIn + ".cfg")).split('\n');
    EXPECT_EQ(config.mid(0, 5),
              QStringList({"Atari 800 Emulator, Version 7.1.2", "ROM_OS_B_NTSC=" + osb, "SOUND_ENABLED=0",
                           "MACHINE_TYPE=Atari 400/800", "RAM_SIZE=16"}));
    // What ran, and what atari800 could not take, is in the command log.
    EXPECT_TRUE(log().contains("orvalle-atari800: runs \"" + standIn + "\" \"-1088xe\" \"-pal\""))
        << log().toStdString();
    EXPECT_TRUE(log().contains("orvalle-atari800: screenStretchMode 1: atari800 has no such setting"));
    EXPECT_TRUE(log().contains("orvalle-atari800: atari800 ended, exit code 0"));
    // Stretch mode -1 is not logged, unlike mode 1.
    EXPECT_FALSE(log().contains("screenStretchMode -1"));
}

TEST_F(Atari800Adapter, HelpUnknownOptionsExitCodesAndNoAtari800) {
    const Ran help = adapter({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: orvalle-atari800 [-windowed] [FILE]..."));
    EXPECT_EQ(help.err, "");

    // An unknown option is rejected before anything starts: nothing is recorded and no log file is
    // created.
    const Ran unknown = adapter({"-fullscreen", "x.atr"});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.err.startsWith("orvalle-atari800: unknown option -fullscreen\nusage:"));
    EXPECT_EQ(record(), QStringList{"(not started)"});
    EXPECT_FALSE(QFile::exists(m.configDir() + "/orvalle-cmd.log"));

    // atari800's exit code is ours.
    EXPECT_EQ(adapter({"x.atr"}, "3").exitCode, 3);

    TempMachine missing;
    // The run is expected to take its atari800 entry from this newer machine's ini, a path with no
    // file behind it.
    missing.appendIni("[Programs]\natari800=" + m.root() + "/bin/missing\n");
    const Ran gone = adapter({"x.atr"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.contains("bin/missing cannot be started")) << gone.err.toStdString();
}

// With the test machine's folder alone on the PATH and no usable entry, the adapter must report
// the missing program in three places: on stderr, in the log, and in the message file the user
// sees.
TEST_F(Atari800Adapter, WithoutAtari800OnThePathItSaysSo) {
    TempMachine bare;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", bare.root());
    p.setProcessEnvironment(env);
    p.start(ORVALLE_ATARI800_EXE, {"x.atr"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("atari800 is not on the PATH"));
    EXPECT_TRUE(QString::fromUtf8(TempMachine::readFile(bare.configDir() + "/orvalle-cmd.log"))
                    .contains("orvalle-atari800: error: atari800 is not on the PATH"));
    // Nothing else of the launch shows that nothing started: the user is told.
    const QString shown = QString::fromUtf8(TempMachine::readFile(bare.cmdMessages()));
    EXPECT_TRUE(shown.startsWith("Orvalle\nThe emulator was not started for ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("x.atr: atari800 is not on the PATH")) << shown.toStdString();
}

TEST_F(Atari800Adapter, RefusesToStartItselfAsAtari800) {
    TempMachine other;
    // An entry naming the adapter itself must end in exit code 1, not a run that starts the
    // adapter again.
    other.appendIni(QString("[Programs]\natari800=") + ORVALLE_ATARI800_EXE + "\n");
    const Ran ran = adapter({"x.atr"});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.err.contains("names orvalle-atari800 itself")) << ran.err.toStdString();
}

// Batch files run through the built interpreter. Atari800.exe and the .atr and .bin associations
// all name the adapter, so each batch must reach the script with the expected arguments.
TEST_F(Atari800Adapter, TheLaunchBatchesReachItThroughTheInterpreter) {
    m.appendIni(QString("[Programs]\nAtari800.exe=") + ORVALLE_ATARI800_EXE + "\n[Associations]\n.atr=" +
                ORVALLE_ATARI800_EXE + " %1\n.bin=" + ORVALLE_ATARI800_EXE + " %1\n");
    set("sysRAMSizeXLXE", 64);
    set("pathDiskDrive1", "Off");
    const QString a = m.atariFolder();
    const QString disk = canonical(TempMachine::writeFile(a + "/Games/JUMPMAN.ATR", "disk"));
    const QString listing = canonical(TempMachine::writeFile(a + "/Basic/Demo.bas", "10 PRINT\n"));
    const QString cart = TempMachine::writeFile(a + "/5200/Pac Man.a52", QByteArray(8192, '\0'));
    struct Batch {
        qint32 machine;  // as the launch writes it before the batch
        QStringList lines, expected;
    };
    // In the first batch, the bare quoted Jumpman.ATR line opens through the .atr association and
    // matches JUMPMAN.ATR on disk. Machine 2 with 64 K gives -xl, and drive 1 set to Off leaves
    // only the file. In the second batch, -windowed passes through and the .bas listing adds
    // -basic. In the third batch, the copied .a52 cartridge runs through the .bin association and
    // is expected with -cart-type 19.
    const QList<Batch> batches{
        {2,
         {"\"D:\\Atari\\Games\\Jumpman.ATR\"", "exit", "", "", "cls", ""},
         {"-xl", "-screenshots", screenshots, disk}},
        {2,
         {"D:", "cd\\Atari\\", "Atari800.exe -windowed \"D:\\Atari\\Basic\\Demo.bas\"", "exit", "", "", "cls",
          ""},
         {"-windowed", "-basic", "-screenshots", screenshots, listing}},
        {3,
         {"D:", "copy \"D:\\Atari\\5200\\Pac Man.a52\" D:\\Atari\\run5200.bin", "cd\\Atari\\", "run5200.bin",
          "exit"},
         {"-5200", "-ntsc", "-cart", canonical(a) + "/run5200.bin", "-cart-type", "19", "-screenshots",
          screenshots}},
    };
    for (const Batch& b : batches) {
        SCOPED_TRACE(b.lines.join(" | ").toStdString());
        set("sysMachineType", b.machine);
        const QString batch =
            TempMachine::writeFile(m.driveC() + "/AtariRun.bat", (b.lines.join("\r\n") + "\r\n").toUtf8());
        QProcess cmd;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.remove("DISPLAY");
        cmd.setProcessEnvironment(env);
        // The batch starts on drive C, the folder the D: and cd lines move away from.
        cmd.setWorkingDirectory(m.driveC());
        cmd.start(ORVALLE_CMD_EXE, {batch});
        ASSERT_TRUE(cmd.waitForFinished(30000));
        const auto recorded = waitForRecord(standIn);
        ASSERT_TRUE(recorded);
        QFile::remove(standIn + ".args");
        // The last recorded line is the cwd= line, which is not compared here.
        EXPECT_EQ(recorded->mid(0, recorded->size() - 1), b.expected);
    }
    // The copy line in the third batch must have put the cartridge's bytes into run5200.bin.
    EXPECT_EQ(TempMachine::readFile(a + "/run5200.bin"), TempMachine::readFile(cart));
}
