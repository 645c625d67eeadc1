// The launch's batch file run by the real command interpreter, with fake
// programs for the emulators: what each was started with, and the files the
// batch made.
#include <gtest/gtest.h>

#include <QDir>

#include "launch/LaunchTestMachine.h"
#include "launch/Launcher.h"
#include "platform/ShellTestFakes.h"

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
