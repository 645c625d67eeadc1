#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QToolButton>

#include "browser/frmMain.h"
#include "common/ScriptedUi.h"
#include "keys/CaptureFakes.h"
#include "launch/LaunchTestMachine.h"
#include "platform/ShellTestFakes.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/ui/Ui.h"

namespace {

// The main window over tab 'Games' (Archon, Jumpman, Zaxxon), with the
// emulator's window played by the key recorder (it writes the screenshot
// when F10 and Enter reach it), a fake converter and a recording stand-in for
// the command interpreter, so that launches start nothing real.
struct CaptureWindowTest : ::testing::Test {
    LaunchTestMachine machine;
    Ui::ScriptedBackend ui;
    QString interpreter = ShellFakes::writeRecorder(machine.root() + "/bin/orvalle-cmd");
    QString converter = CaptureFakes::installConverter(machine);
    std::shared_ptr<KeyboardRecorder> recorder = std::make_shared<KeyboardRecorder>();
    CaptureFakes::ScreenshotWriter emulator{machine.atariFolder() + "/snapshot.png"};
    std::function<void()> onExitKeys;  // runs when the emulator is told to close
    qint32 archon = LaunchTestMachine::addPlacedEntry("Archon", "D:\\Atari\\Games\\ARCHON.ATR");
    qint32 jumpman = LaunchTestMachine::addPlacedEntry("Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR");
    qint32 zaxxon = LaunchTestMachine::addPlacedEntry("Zaxxon", "D:\\Atari\\Games\\ZAXXON.XEX");
    frmMain w;

    CaptureWindowTest() {
        qputenv("ORVALLE_CMD", interpreter.toUtf8());
        QDir().mkpath(machine.atariFolder() + "/ProgramImages");
        recorder->setWindows({"Orvalle", "Atari800Win Plus 4.0: running"});
        recorder->onEntry = [this](const KeyboardRecorder::Entry& e) {
            emulator.see(e);
            // "E" up ends the exit keys "%FE".
            if (e.kind == KeyboardRecorder::Entry::Kind::Key && e.key.wVk == 'E' &&
                (e.key.dwFlags & KEYEVENTF_KEYUP) && onExitKeys)
                onExitKeys();
        };
        KeyboardHost::setBackend(recorder);
        w.Form_Load();
        w.show();
    }
    ~CaptureWindowTest() override {
        KeyboardHost::setBackend(nullptr);
        qunsetenv("ORVALLE_CMD");
    }

    // A press and release of a mouse button on a button, as the user clicks.
    static void click(QPushButton* button, Qt::MouseButton which) {
        const QPoint at = button->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), which, which,
                          Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), which, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(button, &release);
    }

    QString start(const QString& picture) const {
        return machine.atariFolder() + "/snapshot.png|/convert=" + machine.atariFolder() + "/ProgramImages/" +
               picture + "|style=2";
    }
    int exitRequests() const { return int(recorder->typed().count("{Alt+Shift+F}E")); }
};

}  // namespace

TEST_F(CaptureWindowTest, LeftClickCapturesTheRunningEmulatorUnderTheNameLaunchedLast) {
    w.prgList->setListIndex(1);
    w.prgList_DblClick();
    ASSERT_EQ(w.LastRunName, "Jumpman");

    // Another tab: the picture goes into its folder, under the name launched last.
    w.CategoryTabs_TabActivate(1);
    click(w.cmdSnapPicture[0], Qt::LeftButton);
    EXPECT_EQ(recorder->typed(), "{F10}D:\\Atari\\snapshot.png{ENTER}");
    EXPECT_EQ(CaptureFakes::converterStarts(converter), QStringList{start("Demos/Jumpman.jpg")});

    // The second button captures the same way.
    w.CategoryTabs_TabActivate(0);
    click(w.cmdSnapPicture[1], Qt::LeftButton);
    EXPECT_EQ(CaptureFakes::converterStarts(converter, 2),
              QStringList({start("Demos/Jumpman.jpg"), start("Games/Jumpman.jpg")}));

    // The right button on the second one, and the middle button, do nothing.
    recorder->clear();
    click(w.cmdSnapPicture[1], Qt::RightButton);
    click(w.cmdSnapPicture[0], Qt::MiddleButton);
    EXPECT_TRUE(recorder->entries().empty());
    EXPECT_EQ(exitRequests(), 0);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(CaptureWindowTest, RightClickRunsTheBatchFromTheSelectedLineAndTheNextOneOnlyClearsTheFlag) {
    w.prgList->setListIndex(1);
    ui.queueInput("0");
    click(w.cmdSnapPicture[0], Qt::RightButton);

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt, "Enter delay value:");
    EXPECT_EQ(ui.shown[0].title, "Orvalle");
    EXPECT_EQ(CaptureFakes::converterStarts(converter, 2),
              QStringList({start("Games/Jumpman.jpg"), start("Games/Zaxxon.jpg")}));
    EXPECT_EQ(exitRequests(), 2);
    EXPECT_EQ(w.LastRunName, "Zaxxon");
    EXPECT_EQ(w.prgList->listIndex(), 2);
    EXPECT_EQ(w.txtName->text(), "Zaxxon");
    EXPECT_TRUE(w.BatchRunning);

    // The next right click clears the flag and nothing else; the one after asks again.
    recorder->clear();
    click(w.cmdSnapPicture[0], Qt::RightButton);
    EXPECT_FALSE(w.BatchRunning);
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(recorder->entries().empty());
    ui.queueInputCancel();
    click(w.cmdSnapPicture[0], Qt::RightButton);
    EXPECT_EQ(ui.shown.size(), 2);
    EXPECT_FALSE(w.BatchRunning);  // cancelled: no batch runs, and none is running
    EXPECT_TRUE(recorder->entries().empty());
}

TEST_F(CaptureWindowTest, BatchEndsQuietlyWhenTheListIsRefilledShorter) {
    w.prgList->setListIndex(1);
    // While the first entry's emulator closes, the user filters the list down to one line.
    onExitKeys = [this] {
        onExitKeys = nullptr;
        w.txtSearch->setText("Archon");
    };
    ui.queueInput("0");
    click(w.cmdSnapPicture[0], Qt::RightButton);
    EXPECT_EQ(exitRequests(), 1);
    EXPECT_EQ(ui.shown.size(), 1);  // the question only; no error shown
    EXPECT_EQ(CaptureFakes::converterStarts(converter), QStringList{start("Games/Jumpman.jpg")});
}

TEST_F(CaptureWindowTest, ABatchNeedsASelectedLineAndANumberOfSeconds) {
    ui.queueInput("soon");
    w.prgList->setListIndex(0);
    click(w.cmdSnapPicture[0], Qt::RightButton);
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[1].prompt, "The delay must be a number of seconds.");
    EXPECT_FALSE(w.BatchRunning);
    EXPECT_EQ(w.LastRunName, "");

    w.txtSearch->setText("nothing matches this");
    ASSERT_EQ(w.prgList->listCount(), 0);
    click(w.cmdSnapPicture[0], Qt::RightButton);
    EXPECT_EQ(ui.shown.size(), 2);  // not even asked
    EXPECT_FALSE(w.BatchRunning);
    EXPECT_TRUE(recorder->entries().empty());
}

TEST_F(CaptureWindowTest, TheSpinnerStepsTheHiddenDelayBoxBetweenZeroAndThirty) {
    EXPECT_FALSE(w.txtDelay->isVisibleTo(&w));
    EXPECT_TRUE(w.UpDown1->isVisibleTo(&w));
    EXPECT_EQ(w.txtDelay->text(), "8");
    auto* up = w.UpDown1->findChild<QToolButton*>("UpDown1Up");
    auto* down = w.UpDown1->findChild<QToolButton*>("UpDown1Down");
    ASSERT_TRUE(up && down);
    up->click();
    EXPECT_EQ(w.txtDelay->text(), "9");
    for (int i = 0; i < 30; ++i) up->click();
    EXPECT_EQ(w.txtDelay->text(), "30");
    for (int i = 0; i < 40; ++i) down->click();
    EXPECT_EQ(w.txtDelay->text(), "0");
}

// A picture batch over A, B (its file moved away) and C: B is passed over
// without a box of its own, C is captured right after A, and the one
// message at the end names B and why.
TEST_F(CaptureWindowTest, TheBatchPassesOverAnEntryThatCannotBeStartedAndNamesItAtTheEnd) {
    QFile::remove(machine.atariFolder() + "/Games/JUMPMAN.ATR");
    w.prgList->setListIndex(0);
    ui.queueInput("0");
    click(w.cmdSnapPicture[0], Qt::RightButton);

    EXPECT_EQ(CaptureFakes::converterStarts(converter, 2),
              QStringList({start("Games/Archon.jpg"), start("Games/Zaxxon.jpg")}));
    EXPECT_EQ(exitRequests(), 2);
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].prompt, "Enter delay value:");
    EXPECT_EQ(ui.shown[1].title, "Orvalle");
    EXPECT_EQ(
        ui.shown[1].prompt,
        "The picture batch passed over one entry, which has no new picture:\n\nJumpman: "
        "D:\\Atari\\Games\\Jumpman.ATR cannot be found (there is no " +
            machine.atariFolder() +
            "/Games/Jumpman.ATR). That path is made from the entry's Name \"Jumpman\": its file name "
            "D:\\Atari\\Games\\JUMPMAN.ATR holds another name. That file cannot be found either: it may "
            "have been moved, renamed or deleted.");
}

// A single "Take Picture" that makes no picture says why in a box.
TEST_F(CaptureWindowTest, ASingleCaptureWithoutAPictureSaysWhy) {
    recorder->setWindows({"Orvalle"});
    click(w.cmdSnapPicture[0], Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].title, "Orvalle");
    EXPECT_EQ(ui.shown[0].prompt,
              "No picture was taken. The emulator's window (its title begins \"Atari800Win Plus 4.0:\") is "
              "not there, so the screenshot D:\\Atari\\snapshot.png was not taken.");
}
