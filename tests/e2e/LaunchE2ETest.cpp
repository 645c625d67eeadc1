// The launch from the real program: Enter on a list line writes the
// emulator's settings and the batch file, whose interpreter starts the fake
// emulator through the file association; then a line dragged onto drive 1
// puts its disk into that emulator's window through X11.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <functional>
#include <memory>

#include "XvfbServer.h"
#include "keys/EmulatorInterface.h"
#include "launch/LaunchTestMachine.h"
#include "launch/SettingsPanel.h"
#include "platform/Keyboard.h"
#include "platform/KeyboardBackend.h"
#include "platform/RegistryReadBack.h"
#include "platform/ShellTestFakes.h"
#include "platform/Windows.h"

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(25);
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where things are in the main window: the list's first line, and the icon
// of drive 1 in the settings panel (placed at 500, 248).
const QPoint FirstLine(140 + 60, 24 + 8);
const QPoint DriveOneIcon = QPoint(500, 248) + SettingsPanel::Places::imgFloppy(1).center();

class LaunchE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!XvfbServer::available()) return;
        server = new XvfbServer;
        if (!server->start()) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(server, nullptr) << "Xvfb did not start";
        backend = KeyboardHost::makeX11Backend(server->display());
        ASSERT_NE(backend, nullptr) << "no XTest on " << server->display().constData();
        KeyboardHost::setBackend(backend);

        const QString a = machine.atariFolder();
        archon = TempMachine::writeFile(a + "/Games/ARCHON.ATR", "archon disk");
        jumpman = TempMachine::writeFile(a + "/Games/JUMPMAN.ATR", "jumpman disk");
        LaunchTestMachine::addEntry("Archon", "D:\\Atari\\Games\\ARCHON.ATR");
        LaunchTestMachine::addEntry("Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR",
                                    {{"MachineType", 2}, {"Memory", 64}});
        LaunchTestMachine::addEntry("Zaxxon", "D:\\Atari\\Games\\ZAXXON.XEX");

        // The association starts a wrapper that notes its arguments, then
        // becomes the fake emulator.
        keyLog = machine.root() + "/keys.log";
        emulatorArgs = machine.root() + "/emulator.args";
        const QString wrapper = TempMachine::writeFile(
            machine.root() + "/bin/emulator",
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n"
                           "exec \"%2\" --title \"Atari800Win Plus 4.0: $(basename \"$1\")\" --log \"%3\"\n")
                .arg(emulatorArgs, FAKE_EMULATOR_EXE, keyLog)
                .toUtf8());
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine.appendIni("[Associations]\n.atr=" + wrapper + " %1\n");
    }

    void TearDown() override {
        if (orvalle.state() != QProcess::NotRunning) {
            orvalle.kill();
            orvalle.waitForFinished(5000);
        }
        // The fake emulator was started by the interpreter, not by us: end it
        // through its own exit keys.
        if (backend && TryAppActivate(EmulatorWindowTitle)) SendKeys("%{F4}", true);
        KeyboardHost::setBackend(nullptr);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(server->display()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ORVALLE_CONFIG_DIR", machine.configDir());
        env.insert("ORVALLE_CMD", ORVALLE_CMD_EXE);
        return env;
    }

    void startOrvalle() {
        orvalle.setProcessEnvironment(environment());
        orvalle.setWorkingDirectory(machine.atariFolder());
        orvalle.setProcessChannelMode(QProcess::ForwardedChannels);
        orvalle.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        orvalle.start(ORVALLE_EXE, {});
        ASSERT_TRUE(orvalle.waitForStarted(10000));
        ASSERT_TRUE(waitFor([] { return TryAppActivate("Orvalle"); })) << "the main window did not appear";
        QThread::msleep(300);  // let it settle on its first list line
    }

    // The main window's top left corner on the screen.
    QPoint windowOrigin() {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment());
        xdotool.start("xdotool",
                      {"search", "--onlyvisible", "--name", "^Orvalle$", "getwindowgeometry", "%@"});
        xdotool.waitForFinished(10000);
        for (const QString& line : QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n')) {
            const qsizetype at = line.indexOf("Position: ");
            if (at < 0) continue;
            const QStringList xy = line.mid(at + 10).section(' ', 0, 0).split(',');
            if (xy.size() == 2) return {xy[0].toInt(), xy[1].toInt()};
        }
        return {};
    }

    // A press, a slow move and a release through XTest, as a user drags.
    bool drag(QPoint from, QPoint to) {
        auto run = [this](const QStringList& args) {
            QProcess xdotool;
            xdotool.setProcessEnvironment(environment());
            xdotool.start("xdotool", args);
            return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
        };
        auto move = [&](QPoint p) {
            return run({"mousemove", QString::number(p.x()), QString::number(p.y())});
        };
        if (!move(from) || !run({"mousedown", "1"})) return false;
        QThread::msleep(150);
        constexpr int Steps = 12;
        for (int i = 1; i <= Steps; ++i) {
            if (!move(from + (to - from) * i / Steps)) return false;
            QThread::msleep(40);
        }
        QThread::msleep(150);
        return run({"mouseup", "1"});
    }

    QStringList keys() const { return QString::fromUtf8(readAll(keyLog)).split('\n', Qt::SkipEmptyParts); }

    static inline XvfbServer* server = nullptr;
    LaunchTestMachine machine;
    std::shared_ptr<KeyboardBackend> backend;
    QProcess orvalle;
    QString archon, jumpman, keyLog, emulatorArgs;
};

}  // namespace

TEST_F(LaunchE2E, EnterLaunchesTheLineAndADropPutsADiskIntoTheEmulator) {
    startOrvalle();
    SendKeys("{DOWN}", true);  // from Archon to Jumpman
    QThread::msleep(200);
    SendKeys("{ENTER}", true);

    ASSERT_TRUE(waitFor([&] { return QFile::exists(emulatorArgs); }))
        << readAll(machine.configDir() + "/orvalle-cmd.log").toStdString();
    // Started by its Name-based path, which the drive map finds in any case.
    EXPECT_EQ(QString::fromUtf8(readAll(emulatorArgs)).trimmed(), jumpman);
    EXPECT_EQ(machine.batchBytes(), "\"D:\\Atari\\Games\\Jumpman.ATR\"\r\nexit\r\n\r\n\r\ncls\r\n\r\n");
    const auto values = registryValues();
    EXPECT_EQ(values.value("sysMachineType"), "dword:00000002");
    EXPECT_EQ(values.value("sysRAMSizeXLXE"), "dword:00000040");
    EXPECT_EQ(values.value("pathDiskDrive1"), "\"Off\"");
    EXPECT_EQ(values.value("fileTape"), "\"\"");
    ASSERT_TRUE(waitFor([&] { return keys().contains("READY"); }));

    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    AppActivate("Orvalle");  // above the emulator's window, which opened over the list
    const QPoint origin = windowOrigin();
    ASSERT_TRUE(drag(origin + FirstLine, origin + DriveOneIcon));
    EXPECT_TRUE(waitFor([&] { return keys().contains("DISK D:\\Atari\\Games\\ARCHON.ATR"); }))
        << keys().join('\n').toStdString();
    EXPECT_TRUE(keys().contains("KEY Alt+1"));
    EXPECT_EQ(orvalle.state(), QProcess::Running);
}
