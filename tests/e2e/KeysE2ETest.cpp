// The emulator key dialogues, typed through X11 into a fake emulator window.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <memory>

#include "XvfbServer.h"
#include "common/TempMachine.h"
#include "keys/EmulatorInterface.h"
#include "platform/Keyboard.h"
#include "platform/KeyboardBackend.h"
#include "platform/Windows.h"

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

void sleepFor(float seconds) { QThread::msleep(static_cast<unsigned long>(seconds * 1000)); }

class KeysE2E : public ::testing::Test {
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
        logPath = machine.root() + "/keys.log";
    }

    void TearDown() override {
        KeyboardHost::setBackend(nullptr);
        if (emulator.state() != QProcess::NotRunning) {
            emulator.kill();
            emulator.waitForFinished(5000);
        }
    }

    // Starts the fake emulator and waits until its window can be activated.
    void startEmulator(const QString& title) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(server->display()));
        env.insert("ORVALLE_CONFIG_DIR", machine.configDir());
        emulator.setProcessEnvironment(env);
        emulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        emulator.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        emulator.start(FAKE_EMULATOR_EXE, {"--title", title, "--log", logPath});
        ASSERT_TRUE(emulator.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return TryAppActivate(title); }))
            << "the fake emulator's window did not appear";
    }

    QStringList log() const {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    bool logHas(const QString& line) {
        return waitFor([&] { return log().contains(line); });
    }

    static inline XvfbServer* server = nullptr;
    TempMachine machine;
    std::shared_ptr<KeyboardBackend> backend;
    QProcess emulator;
    QString logPath;
};

}  // namespace

TEST_F(KeysE2E, DiskPathsArriveAsTypedAndTheMenuExitCloses) {
    startEmulator("Atari800Win Plus 4.0: Jumpman");
    const QString paths[] = {
        "D:\\Atari\\Jumpman (1983)(Epyx)(US).atr",
        QString::fromUtf8("D:\\Atari\\A+B ^x %y ~z {1}[2] Café £5.atr"),
    };
    for (const QString& path : paths) {
        ASSERT_TRUE(PutDiskIntoDrive(path, sleepFor));
        EXPECT_TRUE(logHas("DISK " + path)) << log().join('\n').toStdString();
    }
    EXPECT_TRUE(log().contains("KEY Alt+1"));
    EXPECT_TRUE(ExitEmulator());
    ASSERT_TRUE(emulator.waitForFinished(10000));
    EXPECT_EQ(log().last(), "EXIT File");
    EXPECT_FALSE(TryAppActivate(EmulatorWindowTitle));
}

TEST_F(KeysE2E, ScreenshotIsWrittenAndAltF4Closes) {
    startEmulator("Atari800Win Plus 4.0: River Raid");
    ASSERT_TRUE(RequestScreenshot("D:\\Atari\\snapshot.png", sleepFor));
    const QString picture = machine.atariFolder() + "/snapshot.png";
    ASSERT_TRUE(logHas("SCREENSHOT " + picture)) << log().join('\n').toStdString();
    EXPECT_FALSE(QImage(picture).isNull());

    AppActivate(EmulatorWindowTitle);
    SendKeys("%{F4}", true);
    ASSERT_TRUE(emulator.waitForFinished(10000));
    EXPECT_EQ(log().last(), "EXIT Alt+F4");
}

TEST_F(KeysE2E, ActivationPicksTheWindowByTitle) {
    startEmulator("Atari800");
    EXPECT_FALSE(TryAppActivate(EmulatorWindowTitle));  // the command-line emulator is not the other one
    EXPECT_FALSE(PutDiskIntoDrive("D:\\Atari\\x.atr", sleepFor));
    EXPECT_TRUE(TryAppActivate(CommandLineEmulatorTitle));
    SendKeys("{F10}{ESC}", true);
    EXPECT_TRUE(logHas("KEY Escape"));
    EXPECT_FALSE(log().join('\n').contains("DISK"));
}
