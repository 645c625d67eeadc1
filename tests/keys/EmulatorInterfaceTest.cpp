#include <gtest/gtest.h>

#include "keys/EmulatorInterface.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/keyboard/KeyboardRecorder.h"

namespace {

class EmulatorInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder->setWindows({"Orvalle", "Atari800Win Plus 4.0: Jumpman"});
        KeyboardHost::setBackend(recorder);
    }
    void TearDown() override { KeyboardHost::setBackend(nullptr); }

    // Notes each wait where it falls among the recorded entries.
    PauseFunction pause = [this](float seconds) {
        waits << QStringLiteral("%1 s after %2").arg(seconds).arg(recorder->entries().size());
        if (closeDuringWait) recorder->setWindows({"Orvalle"});
    };

    std::shared_ptr<KeyboardRecorder> recorder = std::make_shared<KeyboardRecorder>();
    QStringList waits;
    bool closeDuringWait = false;
};

QStringList activations(const KeyboardRecorder& r) { return r.trace().filter("activate"); }

}  // namespace

TEST_F(EmulatorInterfaceTest, DiskIntoDriveTypesThePathLiterally) {
    const QString path = "D:\\Atari\\Jumpman (1983)(Epyx)(US) +1.atr";
    EXPECT_TRUE(PutDiskIntoDrive(path, pause));
    EXPECT_EQ(recorder->typed(), "{Alt+1}" + path + "{ENTER}{ENTER}");
    EXPECT_EQ(activations(*recorder).size(), 2);
    // The wait falls between the first Enter and the second activation.
    const auto& entries = recorder->entries();
    ASSERT_EQ(waits.size(), 1);
    const int at = waits[0].section(' ', -1).toInt();
    EXPECT_EQ(waits[0].left(3), "1 s");
    EXPECT_EQ(describeKeyEvent(entries[size_t(at) - 1].key), "ENTER up");
    EXPECT_EQ(entries[size_t(at)].kind, KeyboardRecorder::Entry::Kind::Activate);
}

// A path holding a line break would answer the prompt early and type the
// rest as keys, and no path holds a double quote: the dialogue ends before
// it activates the window or types.
TEST_F(EmulatorInterfaceTest, APathWithALineBreakOrADoubleQuoteIsNeverTyped) {
    EXPECT_FALSE(PutDiskIntoDrive("D:\\Atari\\a\ndel x\n.atr", pause));
    EXPECT_FALSE(RequestScreenshot("D:\\Atari\r\\snapshot.png", pause));
    EXPECT_FALSE(PutDiskIntoDrive("D:\\Atari\\a\" \"b.atr", pause));
    EXPECT_FALSE(RequestScreenshot("D:\\At\"ari\\snapshot.png", pause));
    EXPECT_TRUE(recorder->trace().isEmpty());
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(EmulatorInterfaceTest, DialoguesEndSilentlyWithoutTheWindow) {
    recorder->setWindows({"Orvalle"});
    EXPECT_FALSE(PutDiskIntoDrive("D:\\Atari\\x.atr", pause));
    EXPECT_FALSE(RequestScreenshot("D:\\Atari\\snapshot.png", pause));
    EXPECT_FALSE(ExitEmulator());
    EXPECT_EQ(recorder->trace().size(), 3);  // the three activations, no keys
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(EmulatorInterfaceTest, DiskDialogueStopsWhenTheWindowGoesDuringTheWait) {
    closeDuringWait = true;
    EXPECT_FALSE(PutDiskIntoDrive("D:\\Atari\\x.atr", pause));
    EXPECT_EQ(recorder->typed(), "{Alt+1}D:\\Atari\\x.atr{ENTER}");
    EXPECT_EQ(activations(*recorder).last(), "activate Atari800Win Plus 4.0: missing");
}

TEST_F(EmulatorInterfaceTest, ScreenshotAndExit) {
    EXPECT_TRUE(RequestScreenshot("D:\\Atari\\snapshot.png", pause));
    EXPECT_EQ(waits, QStringList({QStringLiteral("0.5 s after %1").arg(recorder->entries().size())}));
    EXPECT_TRUE(ExitEmulator());
    EXPECT_EQ(recorder->typed(), "{F10}D:\\Atari\\snapshot.png{ENTER}{Alt+Shift+F}E");
}
