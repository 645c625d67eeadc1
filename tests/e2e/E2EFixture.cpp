/*
 * Implements the shared end-to-end fixture. One Xvfb server serves every test of a suite, and each
 * test points the XTest keyboard backend at it. Each test starts the real program and fake
 * emulators with an environment aimed at that display and at the test machine's settings, then
 * reads back the keys the fake emulator logged to keyLog. The picture helpers drive the program
 * with keystrokes and xdotool clicks, then poll the fake converter's start records. TearDown
 * closes leftover emulators by typing keys, so it clears the backend only after that loop.
 */
#include "E2EFixture.h"

#include <sys/prctl.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

#include "keys/CaptureFakes.h"
#include "keys/EmulatorInterface.h"
#include "launch/SettingsPanel.h"
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/Windows.h"

// done() is tried before the clock, so a condition already true succeeds even with timeoutMs 0;
// false comes only once more than timeoutMs ms have passed.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(25);
    }
    return true;
}

void E2EFixture::SetUpTestSuite() {
    // A missing or failed Xvfb leaves server null; SetUp then skips or fails each test rather than
    // the whole suite.
    if (!XvfbServer::available()) return;
    server = new XvfbServer;
    if (!server->start()) {
        delete server;
        server = nullptr;
    }
}

void E2EFixture::TearDownTestSuite() {
    delete server;
    server = nullptr;
}

void E2EFixture::SetUp() {
    if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    // Only reached with Xvfb installed, so a null server here means start() failed.
    ASSERT_NE(server, nullptr) << "Xvfb did not start";
    backend = KeyboardHost::makeX11Backend(server->display());
    ASSERT_NE(backend, nullptr) << "no XTest on " << server->display().constData();
    KeyboardHost::setBackend(backend);
    // keyLog lives in this test's machine root, so keys() never sees another test's emulator.
    keyLog = machine.root() + "/keys.log";
}

void E2EFixture::TearDown() {
    // The program is ended first so it cannot raise new windows while the emulators are being
    // closed.
    if (orvalle.state() != QProcess::NotRunning) {
        orvalle.kill();
        orvalle.waitForFinished(5000);
    }
    // Fake emulators started by the interpreter are not ours to kill: end
    // them by their own exit keys.
    for (int i = 0; i < 3 && backend && TryAppActivate(EmulatorWindowTitle); ++i) SendKeys("%{F4}", true);
    // Cleared only after the loop above, which types through it.
    KeyboardHost::setBackend(nullptr);
}

QProcessEnvironment E2EFixture::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(server->display()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ORVALLE_CONFIG_DIR", machine.configDir());
    env.insert("ORVALLE_CMD", ORVALLE_CMD_EXE);
    return env;
}

void E2EFixture::startOnDisplay(QProcess& process, const QString& program, const QStringList& args,
                                const QString& windowTitle) {
    process.setProcessEnvironment(environment());
    // Runs in the child: the kernel sends SIGKILL to it when the test program dies, so no window
    // outlives a crashed test.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, args);
    ASSERT_TRUE(process.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return TryAppActivate(windowTitle); }))
        << "no window " << windowTitle.toStdString() << " appeared";
}

void E2EFixture::startOrvalle() {
    orvalle.setWorkingDirectory(machine.atariFolder());
    orvalle.setProcessChannelMode(QProcess::ForwardedChannels);
    startOnDisplay(orvalle, ORVALLE_EXE, {}, "Orvalle");
    QThread::msleep(300);  // let it settle on its first list line
}

void E2EFixture::installEmulator(const QString& scriptLines) {
    const QString wrapper = TempMachine::writeFile(
        machine.root() + "/bin/emulator",
        ("#!/bin/sh\n" + scriptLines +
         QStringLiteral("exec \"%1\" --title \"Atari800Win Plus 4.0: $(basename \"$1\")\" --log \"%2\"\n")
             .arg(FAKE_EMULATOR_EXE, keyLog))
            .toUtf8());
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    machine.appendIni("[Associations]\n.atr=" + wrapper + " %1\n");
}

QStringList E2EFixture::keys() const {
    return QString::fromUtf8(TempMachine::readFile(keyLog)).split('\n', Qt::SkipEmptyParts);
}

bool E2EFixture::waitForKey(const QString& line, int timeoutMs) const {
    return waitFor([&] { return keys().contains(line); }, timeoutMs);
}

QStringList E2EFixture::takePicture(const QString& converter) {
    QStringList starts;
    // Up to three tries, each waiting 5 s for one converter start; an empty list means no try got
    // one.
    for (int attempt = 0; attempt < 3 && starts.isEmpty(); ++attempt) {
        AppActivate("Orvalle");
        SendKeys("%t", true);
        starts = CaptureFakes::converterStarts(converter, 1, 5000);
    }
    return starts;
}

void E2EFixture::startPictureBatch(int delaySeconds) {
    // The first "&Take Picture" button (the 8-bit frame fills the settings panel).
    const QPoint at = windowOrigin() + SettingsPanelAt + SettingsPanel::Places::cmdSnapPicture0.center();
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"}));
    // The delay question is a window of its own, titled like the program.
    QThread::msleep(500);
    AppActivate("Orvalle");
    // END then four backspaces clear the delay field before the new value is typed; a delay of 3
    // types "3" and Enter.
    SendKeys(QStringLiteral("{END}{BACKSPACE 4}%1{ENTER}").arg(delaySeconds), true);
}

bool E2EFixture::xdotool(const QStringList& args, QString* out) const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start("xdotool", args);
    // A run that outlasts 10 s or exits non-zero is a failure, but its output is still handed
    // back.
    const bool ok = p.waitForFinished(10000) && p.exitCode() == 0;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return ok;
}

QPoint E2EFixture::windowOrigin(const QString& titlePattern) const {
    QString out;
    xdotool({"search", "--onlyvisible", "--name", titlePattern, "getwindowgeometry", "%@"}, &out);
    for (const QString& line : out.split('\n')) {
        const qsizetype at = line.indexOf("Position: ");
        if (at < 0) continue;
        // Skips the 10 characters of "Position: " and keeps the first word, "X,Y"; "Position:
        // 120,45 (screen: 0)" gives (120, 45).
        const QStringList xy = line.mid(at + 10).section(' ', 0, 0).split(',');
        if (xy.size() == 2) return {xy[0].toInt(), xy[1].toInt()};
    }
    // No matching window, or no parsable line, gives (0, 0).
    return {};
}
