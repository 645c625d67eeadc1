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
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/Windows.h"

namespace {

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

    EXPECT_EQ(takePicture(converter), QStringList{start("Archon.jpg")}) << keys().join('\n').toStdString();
    EXPECT_TRUE(keys().contains("SCREENSHOT " + machine.atariFolder() + "/snapshot.png"));
    EXPECT_TRUE(waitFor(
        [&] { return QFile::exists(machine.atariFolder() + "/ProgramImages/Games/Archon.jpg"); }, 5000));
    EXPECT_EQ(orvalle.state(), QProcess::Running);
}

TEST_F(CaptureE2E, RightButtonRunsTheBatchAndClosesEachEmulator) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    startOrvalle();
    startPictureBatch(3);

    const QStringList starts = CaptureFakes::converterStarts(converter, 2, 30000);
    EXPECT_EQ(starts, QStringList({start("Archon.jpg"), start("Jumpman Junior.jpg")}))
        << keys().join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return keys().count("EXIT File") == 2; }, 10000))
        << keys().join('\n').toStdString();
    EXPECT_EQ(orvalle.state(), QProcess::Running);
}
