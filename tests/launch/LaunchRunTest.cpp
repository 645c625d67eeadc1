// The launch's batch file run by the real command interpreter, with fake
// programs for the emulators: what each was started with, and the files the
// batch made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "launch/LaunchTestMachine.h"
#include "launch/Launcher.h"
#include "platform/RuntimeError.h"
#include "platform/ShellTestFakes.h"
#include "platform/settings/Registry.h"

using ShellFakes::canonical;
using ShellFakes::waitForRecord;
using ShellFakes::writeRecorder;

namespace {

struct LaunchRun : ::testing::Test {
    LaunchTestMachine machine{"D:\\Atari", "98"};
    QString atari800 = writeRecorder(machine.root() + "/bin/atari800");
    QString diskEmulator = writeRecorder(machine.root() + "/bin/disk-emu");
    QString cartridgeEmulator = writeRecorder(machine.root() + "/bin/cart-emu");

    LaunchRun() {
        machine.appendIni("[Programs]\nAtari800.exe=" + atari800 + "\n[Associations]\n.atr=" + diskEmulator +
                          " -run %1\n.bin=" + cartridgeEmulator + "\n");
        qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
    }
    ~LaunchRun() override { qunsetenv("ORVALLE_CMD"); }
};

}  // namespace

TEST_F(LaunchRun, EachShapeStartsItsProgramOnTheEntrysFile) {
    const QString a = machine.atariFolder();
    const QString listing = TempMachine::writeFile(a + "/Basic/Demo.bas", "10 PRINT\n");
    const QString cart = TempMachine::writeFile(a + "/5200/Pac Man.a52", "cartridge bytes");
    // Characters a shell would act on stay part of the one path.
    const QString disk = TempMachine::writeFile(a + "/Games/Bob's & Co; $(touch pwned) `x`.atr", "disk");
    struct Case {
        const char* name;
        const char* file;
        QString program;
        QStringList arguments;
    } cases[] = {
        {"Demo", "D:\\Atari\\Basic\\Demo.bas", atari800, {"-windowed", listing}},
        {"Pac Man", "D:\\Atari\\5200\\Pac Man.a52", cartridgeEmulator, {a + "/run5200.bin"}},
        {"Bob's & Co; $(touch pwned) `x`",
         "D:\\Atari\\Games\\Bob's & Co; $(touch pwned) `x`.atr",
         diskEmulator,
         {"-run", disk}},
    };
    for (const Case& c : cases) {
        const qint32 code = LaunchTestMachine::addEntry(c.name, c.file);
        ASSERT_TRUE(Launcher::launch(code, {0, 0, 0}, "98")) << c.name;
        const auto record = waitForRecord(c.program);
        ASSERT_TRUE(record) << c.name << "\n"
                            << TempMachine::readFile(machine.configDir() + "/orvalle-cmd.log").toStdString();
        EXPECT_EQ(record->mid(0, c.arguments.size()), c.arguments) << c.name;
        EXPECT_TRUE(record->contains("style=6")) << c.name;
        QFile::remove(c.program + ".args");
    }
    EXPECT_EQ(TempMachine::readFile(a + "/run5200.bin"), "cartridge bytes");
    EXPECT_TRUE(QDir(a).entryList({"pwned"}).isEmpty());
    EXPECT_TRUE(QDir(canonical(machine.driveC())).entryList({"pwned"}).isEmpty());
    // The interpreter reports no line it could not run.
    EXPECT_FALSE(TempMachine::readFile(machine.configDir() + "/orvalle-cmd.log").contains("error"))
        << TempMachine::readFile(machine.configDir() + "/orvalle-cmd.log").toStdString();
}

// A row whose file holds a double quote (from a shared or imported catalogue)
// would have the interpreter start another program with the row's own
// arguments: nothing is written and nothing runs. The fake program on D: and
// the one on the PATH log any start; a good launch afterwards shows that the
// interpreter has run since.
TEST_F(LaunchRun, ADoubleQuoteInTheEntrysFileRunsNothing) {
    const QString touch =
        TempMachine::writeFile(machine.driveD() + "/bin/touch", "#!/bin/sh\necho ran >> \"$0.log\"\n");
    QFile::setPermissions(touch, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(machine.driveD() + "/bin") + ":" + oldPath);
    const QByteArray old = "\"D:\\Atari\\Games\\Archon.atr\"\r\nexit\r\n";
    TempMachine::writeFile(machine.driveC() + "/AtariRun.Bat", old);

    for (const char* file :
         {"D:\\bin\\touch\" \"D:\\Atari\\pwned.atr", "Z:\\bin\\sh\" -c \"touch pwned; x.atr"}) {
        const qint32 code = LaunchTestMachine::addEntry("Evil", file);
        try {
            Launcher::launch(code, {0, 0, 0}, "98");
            ADD_FAILURE() << file << ": started";
        } catch (const RuntimeError& e) {
            EXPECT_TRUE(e.description().startsWith("The entry \"Evil\" cannot be started.")) << e.what();
            EXPECT_TRUE(
                e.description().endsWith(QStringLiteral("FileName1 holds a double quote (\"), which no "
                                                        "file or folder name can hold:\n%1")
                                             .arg(file)))
                << e.what();
        }
        EXPECT_EQ(TempMachine::readFile(machine.driveC() + "/AtariRun.Bat"), old);
        EXPECT_FALSE(QFile::exists(Registry::filePath(HKEY_CURRENT_USER)));
    }

    const QString disk = TempMachine::writeFile(machine.atariFolder() + "/Games/Good.atr", "disk");
    ASSERT_TRUE(
        Launcher::launch(LaunchTestMachine::addEntry("Good", "D:\\Atari\\Games\\Good.atr"), {0, 0, 0}, "98"));
    const auto record = waitForRecord(diskEmulator);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mid(0, 2), QStringList({"-run", disk}));
    EXPECT_FALSE(QFile::exists(touch + ".log"));
    EXPECT_TRUE(QDir(machine.atariFolder()).entryList({"pwned*"}).isEmpty());
    EXPECT_TRUE(QDir(machine.root()).entryList({"pwned*"}).isEmpty());
    qputenv("PATH", oldPath);
}

// C:\AtariRun.bat that the user cannot write (the read-only attribute), or a
// link there that leads nowhere: the launch says so, starts nothing, and
// neither the old file nor anything where the link points is touched.
TEST_F(LaunchRun, ABatchFileThatMustNotBeReplacedStartsNothing) {
    TempMachine::writeFile(machine.atariFolder() + "/Games/Jumpman.atr", "disk");
    const qint32 code = LaunchTestMachine::addEntry("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    const QString batch = machine.driveC() + "/AtariRun.bat";
    const QString nowhere = machine.root() + "/outside/EVIL.BAT";
    QDir().mkpath(machine.root() + "/outside");
    const std::function<void()> setUps[] = {
        [&] {
            TempMachine::writeFile(batch, "the old batch\r\n");
            QFile::setPermissions(batch, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        },
        [&] {
            QFile::remove(batch);
            QFile::link(nowhere, batch);
        },
    };
    for (const auto& setUp : setUps) {
        setUp();
        const QString old = QFileInfo(batch).isSymLink() ? QString() : QString(TempMachine::readFile(batch));
        try {
            Launcher::launch(code, {0, 0, 0}, "98");
            ADD_FAILURE() << "the launch went on";
        } catch (const RuntimeError& e) {
            EXPECT_TRUE(e.description().contains("cannot be written")) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains("The emulator was not started."))
                << e.description().toStdString();
        }
        EXPECT_FALSE(waitForRecord(diskEmulator, 300));
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        if (!old.isEmpty()) {
            EXPECT_EQ(QString(TempMachine::readFile(batch)), old);
        }
    }
}

// Two 5200 cartridges of a read-only collection (mode 444), launched one
// after the other: each time the emulator gets the chosen cartridge's
// bytes, though the copy of the first is read-only too, and the interpreter
// logs no error. An Atari folder with a blank in it (E:\My Atari\) holding
// an older run5200.bin works the same.
TEST(LaunchRunCartridges, EachReadOnlyCartridgeStartsItsOwnBytes) {
    for (const QString atariDir : {"D:\\Atari\\", "E:\\My Atari\\"}) {
        SCOPED_TRACE(atariDir.toStdString());
        LaunchTestMachine machine(atariDir);
        const QString emulator = writeRecorder(machine.root() + "/bin/cart-emu");
        machine.appendIni("[Drives]\nE:=" + machine.root() + "/drive_e\n[Associations]\n.bin=" + emulator +
                          "\n");
        qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
        const QString folder = Drives::toHost(atariDir.chopped(1));
        TempMachine::writeFile(folder + "/run5200.bin", "an older cartridge");
        for (const char* name : {"ONE", "TWO", "ONE"}) {
            const QString cart = TempMachine::writeFile(folder + "/5200/" + name + ".A52",
                                                        QByteArray(name) + " cartridge bytes");
            ::chmod(QFile::encodeName(cart).constData(), 0444);
            QFile::remove(machine.configDir() + "/orvalle-cmd.log");
            const qint32 code = LaunchTestMachine::addEntry(name, atariDir + "5200\\" + name + ".A52");
            ASSERT_TRUE(Launcher::launch(code, {0, 0, 0}, "XP")) << name;
            const auto record = waitForRecord(emulator);
            ASSERT_TRUE(record) << name;
            EXPECT_EQ(record->first(), folder + "/run5200.bin");
            EXPECT_EQ(TempMachine::readFile(folder + "/run5200.bin"), TempMachine::readFile(cart)) << name;
            const QString log = TempMachine::readFile(machine.configDir() + "/orvalle-cmd.log");
            EXPECT_TRUE(log.contains("1 file(s) copied.")) << log.toStdString();
            EXPECT_FALSE(log.contains("error")) << log.toStdString();
            QFile::remove(emulator + ".args");
        }
        qunsetenv("ORVALLE_CMD");
    }
}
