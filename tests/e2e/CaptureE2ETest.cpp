// The picture capture from the real program: the entry is launched into the
// fake emulator, "&Take Picture" (or its right button, for the batch) has it
// write its screenshot through X11 keystrokes, and a fake converter set as
// i_view32.exe turns it into the entry's picture.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "E2EFixture.h"
#include "keys/CaptureFakes.h"
#include "launch/SettingsPanel.h"
#include "platform/Keyboard.h"
#include "platform/Windows.h"

namespace {

// The first "&Take Picture" button in the main window (the 8-bit frame fills
// the settings panel).
const QPoint TakePicture = SettingsPanelAt + SettingsPanel::Places::cmdSnapPicture0.center();

class CaptureE2E : public E2EFixture {
protected:
    void SetUp() override {
        E2EFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString a = machine.atariFolder();
        QDir().mkpath(a + "/ProgramImages");
        TempMachine::writeFile(a + "/Games/ARCHON.ATR", "archon disk");
        TempMachine::writeFile(a + "/Games/Jumpman Junior.ATR", "jumpman disk");
        LaunchTestMachine::addEntry("Archon", "D:\\Atari\\Games\\ARCHON.ATR");
        LaunchTestMachine::addEntry("Jumpman Junior", "D:\\Atari\\Games\\Jumpman Junior.ATR");
        installEmulator();
        converter = CaptureFakes::installConverter(machine);
    }

    QString start(const QString& picture) const {
        const QString a = machine.atariFolder();
        return a + "/snapshot.png|/convert=" + a + "/ProgramImages/Games/" + picture + "|style=2";
    }

    QString converter;
};

}  // namespace

TEST_F(CaptureE2E, TakePictureTurnsTheEmulatorsScreenshotIntoTheEntrysPicture) {
    startOrvalle();
    SendKeys("{ENTER}", true);  // launch Archon, the first line
    ASSERT_TRUE(waitForKey("READY"));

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
    EXPECT_TRUE(waitFor(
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
    EXPECT_TRUE(waitFor([&] { return keys().count("EXIT File") == 2; }, 10000))
        << keys().join('\n').toStdString();
    EXPECT_EQ(orvalle.state(), QProcess::Running);
}
