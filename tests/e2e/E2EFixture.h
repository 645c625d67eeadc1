#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "XvfbServer.h"
#include "launch/LaunchTestMachine.h"
#include "platform/keyboard/KeyboardBackend.h"

// Where the settings panel sits in the main window.
inline const QPoint SettingsPanelAt(500, 248);

// Polls done() (about every 25 ms) until it holds or timeoutMs have passed.
// No event loop runs: what is waited for happens in other processes.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000);

// The end-to-end tests' common ground: one private Xvfb per test suite, the
// XTest keyboard on it, a machine with a catalogue, the real program and the
// fake emulator started on that display. The fake emulator logs every key it
// receives to keyLog.
class E2EFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;     // skips without Xvfb
    void TearDown() override;  // ends the program and any fake emulator left open

    // Programs on the private display, with this machine's settings.
    QProcessEnvironment environment() const;

    // Starts a program on the display (it dies with the test program) and
    // waits until its window titled windowTitle can be activated.
    void startOnDisplay(QProcess& process, const QString& program, const QStringList& args,
                        const QString& windowTitle);

    // Starts the real program in D:\Atari and waits for its main window.
    void startOrvalle();

    // Associates .atr with a script that runs scriptLines, then becomes the
    // fake emulator titled "Atari800Win Plus 4.0: <disk name>".
    void installEmulator(const QString& scriptLines = QString());

    // The fake emulator's key log, a line an entry.
    QStringList keys() const;
    bool waitForKey(const QString& line, int timeoutMs = 15000) const;

    // "&Take Picture" from the keyboard until the converter (a fake from
    // keys/CaptureFakes.h) has started: the capture waits only half a second
    // for the screenshot, so a machine too busy for that gets another go.
    QStringList takePicture(const QString& converter);

    // The picture batch: a right click on the first "&Take Picture" (needs
    // xdotool), and the delay question answered.
    void startPictureBatch(int delaySeconds);

    bool xdotool(const QStringList& args, QString* out = nullptr) const;
    // The top left corner on the screen of the visible window whose title
    // matches the pattern (xdotool's --name); the main window by default.
    QPoint windowOrigin(const QString& titlePattern = QStringLiteral("^Orvalle$")) const;

    static inline XvfbServer* server = nullptr;
    LaunchTestMachine machine;
    std::shared_ptr<KeyboardBackend> backend;
    QProcess orvalle;
    QString keyLog;
};
