// The picture capture from the real program: the entry is launched into the
// fake emulator, "&Take Picture" (or its right button, for the batch) has it
// write its screenshot through X11 keystrokes, and a fake converter set as
// i_view32.exe turns it into the entry's picture.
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
#include "keys/CaptureFakes.h"
#include "keys/EmulatorInterface.h"
#include "launch/LaunchTestMachine.h"
#include "launch/SettingsPanel.h"
#include "platform/Keyboard.h"
#include "platform/KeyboardBackend.h"
#include "platform/ShellTestFakes.h"
#include "platform/Windows.h"

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(25);
    }
    return true;
}

// The first "&Take Picture" button in the main window (the settings panel
// sits at 500, 248; the 8-bit frame fills it).
const QPoint TakePicture = QPoint(500, 248) + SettingsPanel::Places::cmdSnapPicture0.center();

class CaptureE2E : public ::testing::Test {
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
        QDir().mkpath(a + "/ProgramImages");
        TempMachine::writeFile(a + "/Games/ARCHON.ATR", "archon disk");
        TempMachine::writeFile(a + "/Games/Jumpman Junior.ATR", "jumpman disk");
        LaunchTestMachine::addEntry("Archon", "D:\\Atari\\Games\\ARCHON.ATR");
        LaunchTestMachine::addEntry("Jumpman Junior", "D:\\Atari\\Games\\Jumpman Junior.ATR");

        keyLog = machine.root() + "/keys.log";
        const QString wrapper = TempMachine::writeFile(
            machine.root() + "/bin/emulator",
            QStringLiteral(
                "#!/bin/sh\nexec \"%1\" --title \"Atari800Win Plus 4.0: $(basename \"$1\")\" --log \"%2\"\n")
                .arg(FAKE_EMULATOR_EXE, keyLog)
                .toUtf8());
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine.appendIni("[Associations]\n.atr=" + wrapper + " %1\n");
        converter = CaptureFakes::installConverter(machine);
    }

    void TearDown() override {
        if (orvalle.state() != QProcess::NotRunning) {
            orvalle.kill();
            orvalle.waitForFinished(5000);
        }
        // The fake emulators were started by the interpreter: end them by their own exit keys.
        for (int i = 0; i < 3 && backend && TryAppActivate(EmulatorWindowTitle); ++i) SendKeys("%{F4}", true);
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
        ASSERT_TRUE(waitUntil([] { return TryAppActivate("Orvalle"); }, 15000))
            << "the main window did not appear";
        QThread::msleep(300);
    }

    bool xdotool(const QStringList& args, QString* out = nullptr) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start("xdotool", args);
        const bool ok = p.waitForFinished(10000) && p.exitCode() == 0;
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
        return ok;
    }

    // The main window's top left corner on the screen.
    QPoint windowOrigin() const {
        QString out;
        xdotool({"search", "--onlyvisible", "--name", "^Orvalle$", "getwindowgeometry", "%@"}, &out);
        for (const QString& line : out.split('\n')) {
            const qsizetype at = line.indexOf("Position: ");
            if (at < 0) continue;
            const QStringList xy = line.mid(at + 10).section(' ', 0, 0).split(',');
            if (xy.size() == 2) return {xy[0].toInt(), xy[1].toInt()};
        }
        return {};
    }

    QStringList keys() const {
        QFile f(keyLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    QString start(const QString& picture) const {
        const QString a = machine.atariFolder();
        return a + "/snapshot.png|/convert=" + a + "/ProgramImages/Games/" + picture + "|style=2";
    }

    static inline XvfbServer* server = nullptr;
    LaunchTestMachine machine;
    std::shared_ptr<KeyboardBackend> backend;
    QProcess orvalle;
    QString keyLog, converter;
};

}  // namespace

TEST_F(CaptureE2E, TakePictureTurnsTheEmulatorsScreenshotIntoTheEntrysPicture) {
    startOrvalle();
    SendKeys("{ENTER}", true);  // launch Archon, the first line
    ASSERT_TRUE(waitUntil([&] { return keys().contains("READY"); }, 15000));

    // The emulator answers within the half second the capture waits; a
    // machine too busy for that gets another go.
    QStringList starts;
    for (int attempt = 0; attempt < 3 && starts.isEmpty(); ++attempt) {
        AppActivate("Orvalle");
        SendKeys("%t", true);  // "&Take Picture"
        starts = CaptureFakes::converterStarts(converter, 1, 5000);
    }
    EXPECT_EQ(starts, QStringList{start("Archon.jpg")}) << keys().join('\n').toStdString();
    EXPECT_TRUE(keys().contains("SCREENSHOT " + machine.atariFolder() + "/snapshot.png"));
    EXPECT_TRUE(waitUntil(
        [&] { return QFile::exists(machine.atariFolder() + "/ProgramImages/Games/Archon.jpg"); }, 5000));
    EXPECT_EQ(orvalle.state(), QProcess::Running);
}

TEST_F(CaptureE2E, RightButtonRunsTheBatchAndClosesEachEmulator) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    startOrvalle();
    const QPoint at = windowOrigin() + TakePicture;
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"}));
    // The delay question is a window of its own, titled like the program.
    QThread::msleep(500);
    AppActivate("Orvalle");
    SendKeys("{END}{BACKSPACE 4}3{ENTER}", true);

    const QStringList starts = CaptureFakes::converterStarts(converter, 2, 30000);
    EXPECT_EQ(starts, QStringList({start("Archon.jpg"), start("Jumpman Junior.jpg")}))
        << keys().join('\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return keys().count("EXIT File") == 2; }, 10000))
        << keys().join('\n').toStdString();
    EXPECT_EQ(orvalle.state(), QProcess::Running);
}
