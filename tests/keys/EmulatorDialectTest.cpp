/*
 * Tests that an ini entry naming the Atari800 dialect turns the emulator dialogues into function
 * keys: F10 for a screenshot whose file is then moved to the path asked for, F9 for exit, and no
 * disk dialogue at all. The fixture writes that entry, gives the recorder a window list that holds
 * the emulator's title, and installs the recorder as the keyboard backend. The pause callbacks
 * passed to the dialogues take the place of real waits, and they let a test change the windows or
 * files in the middle of a wait.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "common/TempMachine.h"
#include "keys/EmulatorInterface.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/keyboard/KeyboardRecorder.h"
#include "platform/settings/EmulatorDialect.h"

namespace {

// The dialogues as atari800 takes them, chosen in orvalle.ini.
class Atari800Dialect : public ::testing::Test {
protected:
    void SetUp() override {
        m.appendIni("[Emulator]\ndialect=Atari800\n");
        // The second title is the window the dialogues look for; a list without it makes them end
        // as if the emulator were gone.
        recorder->setWindows({"Orvalle", "Atari800Win Plus 4.0: ARCHON.ATR"});
        KeyboardHost::setBackend(recorder);
    }
    // Clears the backend so that later tests do not type into this fixture's recorder.
    void TearDown() override { KeyboardHost::setBackend(nullptr); }

    TempMachine m;
    std::shared_ptr<KeyboardRecorder> recorder = std::make_shared<KeyboardRecorder>();
};

}  // namespace

TEST_F(Atari800Dialect, ScreenshotIsF10AndItsFileIsMovedToThePathAskedFor) {
    const QString saved = EmulatorDialect::atari800ScreenshotPath();
    const QString snapshot = m.atariFolder() + "/snapshot.png";
    // A stale file at the saved path must be removed before F10, or it would be taken for the new
    // picture.
    TempMachine::writeFile(saved, "left from before");
    TempMachine::writeFile(snapshot, "old");
    QStringList seenDuringWait;
    // atari800 writes its file while the dialogue waits.
    const PauseFunction pause = [&](float seconds) {
        // Records the wait length and whether the saved file exists at that moment; the expected
        // pair is "0.5" and "0".
        seenDuringWait << QString::number(seconds) << QString::number(QFile::exists(saved));
        TempMachine::writeFile(saved, "new picture");
    };
    EXPECT_TRUE(RequestScreenshot("D:\\Atari\\snapshot.png", pause));
    EXPECT_EQ(recorder->typed(), "{F10}");
    EXPECT_EQ(seenDuringWait, QStringList({"0.5", "0"}));  // the old one was gone before F10
    EXPECT_EQ(TempMachine::readFile(snapshot), "new picture");
    // The picture is moved, not copied: nothing is left at the saved path.
    EXPECT_FALSE(QFile::exists(saved));

    // No new file within the wait: nothing is moved.
    recorder->clear();
    // This pause writes nothing, so there is no file to move, yet the dialogue still reports true.
    EXPECT_TRUE(RequestScreenshot("D:\\Atari\\snapshot2.png", [](float) {}));
    EXPECT_FALSE(QFile::exists(m.atariFolder() + "/snapshot2.png"));
}

TEST_F(Atari800Dialect, ExitIsF9AndThereIsNoDiskDialogue) {
    // atari800 goes within the wait: one F9.
    EXPECT_TRUE(ExitEmulator([&](float seconds) {
        EXPECT_EQ(seconds, 0.5f);
        // Dropping the emulator title during the wait counts as the emulator having gone, so a
        // single F9 is enough.
        recorder->setWindows({"Orvalle"});
    }));
    EXPECT_EQ(recorder->typed(), "{F9}");
    // Still there (the first F9 closed a dialogue of its own): once more.
    recorder->clear();
    recorder->setWindows({"Orvalle", "Atari800Win Plus 4.0: ARCHON.ATR"});
    // The title stays through the wait, so a second F9 follows the first.
    EXPECT_TRUE(ExitEmulator([](float) {}));
    EXPECT_EQ(recorder->typed(), "{F9}{F9}");
    recorder->clear();
    // No disk dialogue exists in this dialect: the call returns false before it activates
    // anything.
    EXPECT_FALSE(PutDiskIntoDrive("D:\\Atari\\x.atr", [](float) {}));
    EXPECT_TRUE(recorder->entries().empty());  // not even an activation

    recorder->setWindows({"Orvalle"});
    // Without the window, the screenshot and exit dialogues return false and type nothing.
    EXPECT_FALSE(RequestScreenshot("D:\\Atari\\snapshot.png", [](float) {}));
    EXPECT_FALSE(ExitEmulator());
    EXPECT_EQ(recorder->typed(), "");
}

TEST(EmulatorDialect, KeyStringsUnlessOrvalleIniNamesAtari800) {
    TempMachine m;
    // With no dialect entry the kind is KeyStrings, and an unknown name such as atari5200 keeps
    // it.
    EXPECT_EQ(EmulatorDialect::current(), EmulatorDialect::Kind::KeyStrings);
    m.appendIni("[Emulator]\ndialect=atari5200\n");
    EXPECT_EQ(EmulatorDialect::current(), EmulatorDialect::Kind::KeyStrings);
    TempMachine other;
    // Blanks around "=" and a lower-case name are still read as Atari800.
    other.appendIni("[Emulator]\ndialect = atari800\n");
    EXPECT_EQ(EmulatorDialect::current(), EmulatorDialect::Kind::Atari800);
    EXPECT_EQ(EmulatorDialect::atari800ScreenshotPath(), other.configDir() + "/atari800-snapshot.png");
}
