// orvalle-atari800 between the program and an emulator window: with a stand-in
// that answers atari800's keys, the picture capture and the exit work through
// the window title the adapter gives, and our own converter makes the entry's
// picture; with the real atari800, when it is on the PATH, the options it is
// started with are accepted and it shows its window.
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>
#include <QThread>

#include "E2EFixture.h"
#include "keys/CaptureFakes.h"
#include "keys/EmulatorInterface.h"
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/Windows.h"
#include "platform/settings/EmulatorDialect.h"
#include "support/basRegistry.h"

namespace {

const QString Key = "Software\\Atari800WinPLus";

void setValues(const QList<std::pair<QString, QVariant>>& values) {
    for (const auto& [name, value] : values) SetRegValue(HKEY_CURRENT_USER, Key, name, value);
}

// A single-density disk image, blank, or booting into a loop (one boot
// sector loaded at $0700 whose code at $0706 jumps to itself).
QByteArray diskImage(bool boots = true) {
    QByteArray header(16, '\0');
    header[0] = char(0x96), header[1] = char(0x02);  // magic
    header[2] = char(0x80), header[3] = char(0x16);  // 92160 bytes in 16-byte paragraphs
    header[4] = char(0x80);                          // 128-byte sectors
    QByteArray sectors(720 * 128, '\0');
    if (boots) sectors.replace(0, 9, QByteArray("\x00\x01\x00\x07\x06\x07\x4c\x06\x07", 9));
    return header + sectors;
}

// A 16 K 5200 cartridge of two chips: the second holds $A000-$BFFF, starts
// at $A000 (no title screen) and jumps to itself there.
QByteArray cartridge5200() {
    QByteArray image(16 * 1024, '\0');
    image.replace(0x2000, 3, QByteArray("\x4c\x00\xa0", 3));
    image.replace(0x3ffd, 3, QByteArray("\xff\x00\xa0", 3));
    return image;
}

class Atari800E2E : public E2EFixture {
protected:
    void SetUp() override {
        E2EFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        machine.appendIni("[Emulator]\ndialect=atari800\n");
    }

    // atari800 leaves on F9 only (Alt+F4 is a key like any other to it).
    void TearDown() override {
        for (int i = 0; i < 3 && backend && TryAppActivate(EmulatorWindowTitle); ++i) SendKeys("{F9}", true);
        E2EFixture::TearDown();
    }

    // atari800 stand-in: the fake emulator titled as atari800 titles its
    // window, answering its keys and saving where -screenshots says.
    void installStandIn() {
        const QString script = TempMachine::writeFile(
            machine.root() + "/bin/atari800",
            QStringLiteral(
                "#!/bin/sh\n"
                "printf '%s\\n' \"$*\" >> \"$0.log\"\n"
                "shot=\n"
                "while [ $# -gt 0 ]; do [ \"$1\" = -screenshots ] && shot=\"$2\"; shift; done\n"
                "exec \"%1\" --title \"Atari 800 Emulator, Version 7.1.2\" --log \"%2\" --screenshot "
                "\"$shot\" --keys atari800\n")
                .arg(FAKE_EMULATOR_EXE, keyLog)
                .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine.appendIni("[Programs]\natari800=" + script +
                          "\n[Associations]\n.atr=" + ORVALLE_ATARI800_EXE + " %1\n");
    }

    void addEntries() {
        const QString a = machine.atariFolder();
        QDir().mkpath(a + "/ProgramImages");
        TempMachine::writeFile(a + "/Games/ARCHON.ATR", diskImage());
        TempMachine::writeFile(a + "/Games/Jumpman Junior.ATR", diskImage());
        LaunchTestMachine::addEntry("Archon", "D:\\Atari\\Games\\ARCHON.ATR");
        LaunchTestMachine::addEntry("Jumpman Junior", "D:\\Atari\\Games\\Jumpman Junior.ATR");
    }

    QString start(const QString& picture) const {
        const QString a = machine.atariFolder();
        return a + "/snapshot.png|/convert=" + a + "/ProgramImages/Games/" + picture + "|style=2";
    }
};

}  // namespace

TEST_F(Atari800E2E, TakePictureThroughTheAdaptersWindowTitle) {
    installStandIn();
    addEntries();
    const QString converter = CaptureFakes::installConverter(machine);
    startOrvalle();
    SendKeys("{ENTER}", true);  // launch Archon
    ASSERT_TRUE(waitForKey("READY"));
    ASSERT_TRUE(waitFor([] { return TryAppActivate("Atari800Win Plus 4.0: ARCHON.ATR"); }))
        << "the adapter did not retitle atari800's window";
    EXPECT_FALSE(TryAppActivate("Atari 800 Emulator"));

    EXPECT_EQ(takePicture(converter), QStringList{start("Archon.jpg")}) << keys().join('\n').toStdString();
    EXPECT_TRUE(waitFor(
        [&] { return QFile::exists(machine.atariFolder() + "/ProgramImages/Games/Archon.jpg"); }, 5000));
    // F10 alone: no path typed into the emulated machine.
    const QStringList typed = keys().filter("KEY ");
    EXPECT_EQ(typed.filter("F10").size(), typed.size()) << typed.join('\n').toStdString();
    EXPECT_TRUE(keys().contains("SCREENSHOT " + EmulatorDialect::atari800ScreenshotPath()));
}

// No converter named in orvalle.ini: the program's own, beside it, makes
// the entry's JPEG from the screenshot that the adapter moved into place.
TEST_F(Atari800E2E, TakePictureMakesTheEntrysJpegWithTheProgramsOwnConverter) {
    installStandIn();
    addEntries();
    startOrvalle();
    SendKeys("{ENTER}", true);  // launch Archon
    ASSERT_TRUE(waitForKey("READY"));
    ASSERT_TRUE(waitFor([] { return TryAppActivate("Atari800Win Plus 4.0: ARCHON.ATR"); }));

    const QString jpeg = machine.atariFolder() + "/ProgramImages/Games/Archon.jpg";
    for (int attempt = 0; attempt < 3 && !QFile::exists(jpeg); ++attempt) {
        AppActivate("Orvalle");
        SendKeys("%t", true);
        waitFor([&] { return QFile::exists(jpeg); }, 5000);
    }
    QImageReader reader(jpeg);
    EXPECT_EQ(reader.format(), "jpeg") << keys().join('\n').toStdString();
    EXPECT_FALSE(reader.read().isNull());
}

TEST_F(Atari800E2E, PictureBatchClosesEachAtari800WithF9) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    installStandIn();
    addEntries();
    const QString converter = CaptureFakes::installConverter(machine);
    startOrvalle();
    startPictureBatch(3);

    const QStringList starts = CaptureFakes::converterStarts(converter, 2, 30000);
    EXPECT_EQ(starts, QStringList({start("Archon.jpg"), start("Jumpman Junior.jpg")}))
        << keys().join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return keys().count("EXIT F9") == 2; }, 10000))
        << keys().join('\n').toStdString();
    EXPECT_EQ(orvalle.state(), QProcess::Running);
}

// The real atari800 over a table of registry states: each run must come up
// with its window (atari800 ends before it opens one on an option it does not
// take), save its screen on F10 and leave on F9, also when the program has
// crashed it (then F10 opens atari800's own file selector, and no picture
// comes).
TEST_F(Atari800E2E, RealAtari800AcceptsTheOptionsAndShowsItsWindow) {
    const QString atari800 = QStandardPaths::findExecutable("atari800");
    if (atari800.isEmpty()) GTEST_SKIP() << "atari800 is not on the PATH";
    const QString a = machine.atariFolder();
    TempMachine::writeFile(a + "/Games/Loop.atr", diskImage());
    TempMachine::writeFile(a + "/Games/Blank.atr", diskImage(false));
    TempMachine::writeFile(a + "/run5200.bin", cartridge5200());
    TempMachine::writeFile(a + "/Basic/HELLO.LST", "10 PRINT \"HELLO\"\n20 GOTO 10\n");

    struct Run {
        const char* what;
        QList<std::pair<QString, QVariant>> values;
        QStringList args;
        bool crashes = false;
    };
    const QList<Run> runs{
        {"XL, PAL, BASIC, two disks",
         {{"sysDisableBasic", 0},
          {"sysMachineType", 2},
          {"pathDiskDrive1", "D:\\Atari\\Games\\Loop.atr"},
          {"pathDiskDrive2", "D:\\Atari\\Games\\Blank.atr"},
          {"sysTVMode", 312},
          {"sysRAMSizeXLXE", 64},
          {"screenArtifactMode", 0},
          {"screenStretchMode", 1}},
         {a + "/Games/Loop.atr"}},
        {"400/800 OS A, 16 K in the run's configuration, NTSC artifacts",
         {{"sysMachineType", 0},
          {"sysRAMSizeOSA", 16},
          {"sysTVMode", 262},
          {"screenArtifactMode", 2},
          {"pathDiskDrive2", "Off"}},
         {a + "/Games/Loop.atr"}},
        {"400/800 OS B, 128 K Mosaic, BASIC off",
         {{"sysMachineType", 1}, {"sysRAMSizeOSB", 128}, {"sysDisableBasic", 1}},
         {a + "/Games/Loop.atr"}},
        {"130XE 1088 K", {{"sysMachineType", 2}, {"sysRAMSizeXLXE", 1088}}, {a + "/Games/Loop.atr"}},
        {"a blank disk crashes the machine",
         {{"sysMachineType", 0}, {"sysRAMSizeOSA", 48}, {"sysDisableBasic", 1}, {"pathDiskDrive1", "Off"}},
         {a + "/Games/Blank.atr"},
         true},
        {"5200 cartridge", {{"sysMachineType", 3}, {"sysCartType", 7}}, {a + "/run5200.bin"}},
        {"BASIC listing", {}, {"-windowed", a + "/Basic/HELLO.LST"}},
    };
    QProcessEnvironment env = environment();
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("HOME", machine.root() + "/home");
    const QString snapshot = a + "/snapshot.png";
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        setValues(run.values);
        QFile::remove(snapshot);
        QProcess adapter;
        adapter.setProcessEnvironment(env);
        adapter.setProcessChannelMode(QProcess::MergedChannels);
        adapter.start(ORVALLE_ATARI800_EXE, run.args);
        ASSERT_TRUE(adapter.waitForStarted(10000));
        const QString title = "Atari800Win Plus 4.0: " + QFileInfo(run.args.last()).fileName();
        const bool shown =
            waitFor([&] { return adapter.state() == QProcess::NotRunning || TryAppActivate(title); }, 20000);
        ASSERT_TRUE(shown && adapter.state() == QProcess::Running)
            << QString::fromLocal8Bit(adapter.readAll()).toStdString();

        const PauseFunction pause = [](float s) { QThread::msleep(int(s * 1000)); };
        if (run.crashes) QThread::msleep(3000);  // until the boot has failed
        for (int attempt = 0; attempt < (run.crashes ? 1 : 5) && !QFile::exists(snapshot); ++attempt)
            RequestScreenshot("D:\\Atari\\snapshot.png", pause);
        EXPECT_EQ(TempMachine::readFile(snapshot).startsWith("\x89PNG"), !run.crashes);

        EXPECT_TRUE(ExitEmulator(pause));
        EXPECT_TRUE(adapter.waitForFinished(10000));
        EXPECT_EQ(adapter.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(adapter.exitCode(), 0) << QString::fromLocal8Bit(adapter.readAll()).toStdString();
        if (adapter.state() != QProcess::NotRunning) adapter.kill();
    }
}
