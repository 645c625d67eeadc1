// The emulator key dialogues, typed through X11 into a fake emulator window.
#include <QImage>
#include <QThread>

#include "E2EFixture.h"
#include "keys/EmulatorInterface.h"
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/Windows.h"

namespace {

// Truncates to whole milliseconds, so the 0.5 s the key helpers ask for becomes 500 ms.
void sleepFor(float seconds) { QThread::msleep(static_cast<unsigned long>(seconds * 1000)); }

class KeysE2E : public E2EFixture {
protected:
    // Kills a fake emulator that a test left running, so that its window, still titled as the
    // emulator, cannot answer the next test's title search; waits up to five seconds before the
    // fixture takes its own things down.
    void TearDown() override {
        if (emulator.state() != QProcess::NotRunning) {
            emulator.kill();
            emulator.waitForFinished(5000);
        }
        E2EFixture::TearDown();
    }

    // Starts the fake emulator and waits until its window can be activated.
    void startEmulator(const QString& title) {
        // Its stderr reaches the test output, so a usage error or a display it cannot open shows
        // there.
        emulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startOnDisplay(emulator, FAKE_EMULATOR_EXE, {"--title", title, "--log", keyLog}, title);
    }

    QProcess emulator;
};

}  // namespace

// The second path mixes characters that key notation treats specially (+ ^ % ~ braces, brackets)
// with non-ASCII ones; the fake emulator logs the path it assembled from single key presses, so
// each must arrive literally.
TEST_F(KeysE2E, DiskPathsArriveAsTypedAndTheMenuExitCloses) {
    startEmulator("Atari800Win Plus 4.0: Jumpman");
    const QString paths[] = {
        "D:\\Atari\\Jumpman (1983)(Epyx)(US).atr",
        QString::fromUtf8("D:\\Atari\\A+B ^x %y ~z {1}[2] Café £5.atr"),
    };
    for (const QString& path : paths) {
        ASSERT_TRUE(PutDiskIntoDrive(path, sleepFor));
        EXPECT_TRUE(waitForKey("DISK " + path)) << keys().join('\n').toStdString();
    }
    // Alt+1 is what opens the fake emulator's disk prompt.
    EXPECT_TRUE(keys().contains("KEY Alt+1"));
    EXPECT_TRUE(ExitEmulator());
    ASSERT_TRUE(emulator.waitForFinished(10000));
    // The fake emulator logs "EXIT File" only for Alt+F followed by E, and that is its last line
    // before it ends.
    EXPECT_EQ(keys().last(), "EXIT File");
    // Once the process has ended its window is gone, so activation by title fails.
    EXPECT_FALSE(TryAppActivate(EmulatorWindowTitle));
}

TEST_F(KeysE2E, ScreenshotIsWrittenAndAltF4Closes) {
    startEmulator("Atari800Win Plus 4.0: River Raid");
    ASSERT_TRUE(RequestScreenshot("D:\\Atari\\snapshot.png", sleepFor));
    const QString picture = machine.atariFolder() + "/snapshot.png";
    // The fake emulator maps the typed D: path through the drive map, so the logged path is the
    // host file under the Atari folder.
    ASSERT_TRUE(waitForKey("SCREENSHOT " + picture)) << keys().join('\n').toStdString();
    EXPECT_FALSE(QImage(picture).isNull());

    AppActivate(EmulatorWindowTitle);
    SendKeys("%{F4}", true);
    ASSERT_TRUE(emulator.waitForFinished(10000));
    EXPECT_EQ(keys().last(), "EXIT Alt+F4");
}

TEST_F(KeysE2E, ActivationPicksTheWindowByTitle) {
    startEmulator("Atari800");
    EXPECT_FALSE(TryAppActivate(EmulatorWindowTitle));  // the command-line emulator is not the other one
    // Putting a disk in needs the windowed emulator's title, so it fails here and types nothing.
    EXPECT_FALSE(PutDiskIntoDrive("D:\\Atari\\x.atr", sleepFor));
    EXPECT_TRUE(TryAppActivate(CommandLineEmulatorTitle));
    SendKeys("{F10}{ESC}", true);
    EXPECT_TRUE(waitForKey("KEY Escape"));
    // In the fake emulator F10 opens the screenshot prompt and Escape drops it unanswered, so no
    // disk line can appear.
    EXPECT_FALSE(keys().join('\n').contains("DISK"));
}
