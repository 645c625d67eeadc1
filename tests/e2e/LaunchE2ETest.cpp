// The launch from the real program: Enter on a list line writes the
// emulator's settings and the batch file, whose interpreter starts the fake
// emulator through the file association; then a line dragged onto drive 1
// puts its disk into that emulator's window through X11.
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "E2EFixture.h"
#include "launch/SettingsPanel.h"
#include "platform/RegistryReadBack.h"
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/Windows.h"

namespace {

// Where things are in the main window: the list's first line, and the icon
// of drive 1 in the settings panel.
const QPoint FirstLine(140 + 60, 24 + 8);
const QPoint DriveOneIcon = SettingsPanelAt + SettingsPanel::Places::imgFloppy(1).center();

class LaunchE2E : public E2EFixture {
protected:
    void SetUp() override {
        E2EFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString a = machine.atariFolder();
        archon = TempMachine::writeFile(a + "/Games/ARCHON.ATR", "archon disk");
        jumpman = TempMachine::writeFile(a + "/Games/JUMPMAN.ATR", "jumpman disk");
        LaunchTestMachine::addEntry("Archon", "D:\\Atari\\Games\\ARCHON.ATR");
        LaunchTestMachine::addEntry("Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR",
                                    {{"MachineType", 2}, {"Memory", 64}});
        LaunchTestMachine::addEntry("Zaxxon", "D:\\Atari\\Games\\ZAXXON.XEX");

        // The emulator notes its arguments first.
        emulatorArgs = machine.root() + "/emulator.args";
        installEmulator(
            QStringLiteral("printf '%s\\n' \"$@\" > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n").arg(emulatorArgs));
    }

    // A press, a slow move and a release through XTest, as a user drags.
    bool drag(QPoint from, QPoint to) {
        auto move = [&](QPoint p) {
            return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        };
        if (!move(from) || !xdotool({"mousedown", "1"})) return false;
        QThread::msleep(150);
        constexpr int Steps = 12;
        for (int i = 1; i <= Steps; ++i) {
            if (!move(from + (to - from) * i / Steps)) return false;
            QThread::msleep(40);
        }
        QThread::msleep(150);
        return xdotool({"mouseup", "1"});
    }

    QString archon, jumpman, emulatorArgs;
};

}  // namespace

TEST_F(LaunchE2E, EnterLaunchesTheLineAndADropPutsADiskIntoTheEmulator) {
    startOrvalle();
    SendKeys("{DOWN}", true);  // from Archon to Jumpman
    QThread::msleep(200);
    SendKeys("{ENTER}", true);

    ASSERT_TRUE(waitFor([&] { return QFile::exists(emulatorArgs); }))
        << TempMachine::readFile(machine.configDir() + "/orvalle-cmd.log").toStdString();
    // Started by its Name-based path, which the drive map finds in any case.
    EXPECT_EQ(QString::fromUtf8(TempMachine::readFile(emulatorArgs)).trimmed(), jumpman);
    EXPECT_EQ(machine.batchBytes(), "\"D:\\Atari\\Games\\Jumpman.ATR\"\r\nexit\r\n\r\n\r\ncls\r\n\r\n");
    const auto values = registryValues();
    EXPECT_EQ(values.value("sysMachineType"), "dword:00000002");
    EXPECT_EQ(values.value("sysRAMSizeXLXE"), "dword:00000040");
    EXPECT_EQ(values.value("pathDiskDrive1"), "\"Off\"");
    EXPECT_EQ(values.value("fileTape"), "\"\"");
    ASSERT_TRUE(waitForKey("READY"));

    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    AppActivate("Orvalle");  // above the emulator's window, which opened over the list
    const QPoint origin = windowOrigin();
    ASSERT_TRUE(drag(origin + FirstLine, origin + DriveOneIcon));
    EXPECT_TRUE(waitForKey("DISK D:\\Atari\\Games\\ARCHON.ATR")) << keys().join('\n').toStdString();
    EXPECT_TRUE(keys().contains("KEY Alt+1"));
    EXPECT_EQ(orvalle.state(), QProcess::Running);
}
