/*
 * Tests the picture capture: a running program's screenshot is requested through emulator keys,
 * then converted into ProgramImages under the tab's caption and named after the last run program,
 * while a batch capture first launches an entry, waits, captures and closes the emulator again.
 * CaptureTestBase installs a KeyboardRecorder as the keyboard backend and plays every hook of the
 * capture's window, logging each call, so whole call orders can be compared as string lists. The
 * recorder's entries also feed a ScreenshotWriter, which writes the snapshot when F10 and Enter
 * arrive, and a fake converter logs each start. The remaining tests cover refused names and
 * folders, error wording, command lines and delay parsing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "common/ScriptedUi.h"
#include "common/WithoutFilePrivileges.h"
#include "keys/CaptureFakes.h"
#include "keys/PictureCapture.h"
#include "launch/LaunchTestMachine.h"
#include "platform/RuntimeError.h"
#include "platform/ShellTestFakes.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/processes/Shell.h"
#include "platform/ui/Ui.h"

namespace {

// The full title of the emulator's window the recorder offers; the capture looks it up by its
// prefix, which is what the logged "activate" lines name.
const QString Emulator = QStringLiteral("Atari800Win Plus 4.0: Jumpman");

// The capture over a catalogue whose Config.AtariDir is atariDir, with the
// window's hooks played by the test: every hook call, wait, activation and
// beep goes into `log`, a run of key events as one "keys" line.
class CaptureTestBase : public ::testing::Test {
protected:
    // atariDir is D:\ followed by folderOnD.
    explicit CaptureTestBase(const QString& folderOnD)
        : machine("D:\\" + folderOnD), host(machine.driveD() + "/" + folderOnD) {
        // ProgramImages exists beforehand, because the capture makes only the caption's subfolder;
        // a missing ProgramImages is refused further down.
        QDir().mkpath(host + "/ProgramImages");
        // The host side of the D: snapshot path that the capture types, so a file written here is
        // the one the capture then looks for.
        emulator.hostSnapshot = host + "/snapshot.png";
        // The windows the recorder reports as present; tests replace this list to make the
        // emulator's window missing.
        recorder->setWindows({"Orvalle", Emulator});
        // Each entry reaches the fake emulator first, so the snapshot is written as the keys
        // arrive; activations and beeps are logged with their trace text, while a run of key
        // events becomes a single "keys" line, so the expected lists do not depend on how many
        // events a typed string produces.
        recorder->onEntry = [this](const KeyboardRecorder::Entry& e) {
            emulator.see(e);
            if (e.kind != KeyboardRecorder::Entry::Kind::Key)
                log << recorder->trace().last();
            else if (log.isEmpty() || log.last() != "keys")
                log << "keys";
        };
        // The backend is process-wide; the destructor sets it back to null so that no later test
        // sends keys to this test's recorder.
        KeyboardHost::setBackend(recorder);

        // The caption is read at each call, so a test can change the member between captures.
        window.currentCaption = [this] {
            log << "caption";
            return caption;
        };
        window.fillDetails = [this] { log << "fill"; };
        // A successful launch makes launchedName the last run name, which the capture reads for
        // the picture's file name; returning false plays an entry that is gone.
        window.launch = [this] {
            log << "launch";
            if (launchStarts) lastRun = launchedName;
            return launchStarts;
        };
        window.lastRunName = [this] { return lastRun; };
        // The delay is logged as given ("pause 0.5"); onPause lets a test act during a wait, as an
        // emulator writing its file.
        window.pause = [this](float seconds) {
            log << QStringLiteral("pause %1").arg(seconds);
            if (onPause) onPause(seconds);
        };
    }
    ~CaptureTestBase() override { KeyboardHost::setBackend(nullptr); }

    // With count 1 and a short wait, an empty answer shows that the converter never started.
    QStringList starts(int count = 1, int ms = 10000) const {
        return CaptureFakes::converterStarts(converter, count, ms);
    }
    // The line the fake converter logs for a conversion into picturePath.
    QString startFor(const QString& screenshot, const QString& picturePath) const {
        // The fake converter joins its arguments with "|": with host /h/Atari this gives
        // "/h/Atari/snapshot.png|/convert=/h/Atari/ProgramImages/Games/Jumpman.jpg|style=2", 2
        // being the window-style hint the capture passes on.
        return host + "/" + screenshot + "|/convert=" + host + "/" + picturePath + "|style=2";
    }
    void waitForFile(const QString& path) const {
        // The converter runs in its own process; this polls every 20 ms for up to about ten
        // seconds and leaves the check to the caller.
        for (int i = 0; i < 500 && !QFile::exists(path); ++i) QThread::msleep(20);
    }

    LaunchTestMachine machine;
    QString host;  // host path of the Atari folder
    // Collects the message boxes the capture shows and whether the program was ended.
    Ui::ScriptedBackend ui;
    std::shared_ptr<KeyboardRecorder> recorder = std::make_shared<KeyboardRecorder>();
    CaptureFakes::ScreenshotWriter emulator;
    // Initialised after machine, which is declared earlier, so the script and its [Programs] line
    // go into the machine that already exists.
    QString converter = CaptureFakes::installConverter(machine);
    PictureCapture::Window window;
    QStringList log;
    // Together with lastRun this gives the default picture ProgramImages/Games/Jumpman.jpg.
    QString caption = "Games";
    QString lastRun = "Jumpman";
    QString launchedName = "Zaxxon";
    bool launchStarts = true;
    std::function<void(float)> onPause;
};

class CaptureTest : public CaptureTestBase {
protected:
    // Config.AtariDir becomes D:\Atari\.
    CaptureTest() : CaptureTestBase("Atari") {}
};

// The part of every capture that reaches the emulator: the window is found, F10, the path and
// Enter are sent, then half a second is given for the screenshot.
const QStringList ScreenshotSteps = {"activate Atari800Win Plus 4.0: found", "keys", "pause 0.5"};

}  // namespace

// The details are filled once the converter is done, so that they show the
// new picture.
TEST_F(CaptureTest, TakePictureConvertsTheScreenshotIntoTheCurrentTabsFolder) {
    bool pictureAtFill = false;
    // Records whether the converted picture already exists at the moment the details are filled.
    window.fillDetails = [&] {
        log << "fill";
        pictureAtFill = QFile::exists(host + "/ProgramImages/Games/Jumpman.jpg");
    };
    // An empty answer means a picture was taken.
    EXPECT_EQ(PictureCapture::snapRunningProgram(window), "");

    // The caption is read once before the screenshot and once more before the details are filled.
    EXPECT_EQ(log, QStringList{"caption"} + ScreenshotSteps + QStringList({"caption", "fill"}));
    EXPECT_TRUE(pictureAtFill);
    EXPECT_EQ(recorder->typed(), "{F10}D:\\Atari\\snapshot.png{ENTER}");
    EXPECT_TRUE(QDir(host + "/ProgramImages/Games").exists());
    EXPECT_EQ(starts(), QStringList{startFor("snapshot.png", "ProgramImages/Games/Jumpman.jpg")});
    QFile picture(host + "/ProgramImages/Games/Jumpman.jpg");
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // The fake converter copies its input, so the picture holds the screenshot's bytes unchanged.
    EXPECT_EQ(picture.readAll(), CaptureFakes::ScreenshotBytes);
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A screenshot left from an earlier capture is the program's own: it goes
// whatever its mode (copied along with a read-only collection), never
// converted again, and nothing it leads to is touched. One that cannot go
// (a folder of that name) is said, and nothing is asked of the emulator.
TEST_F(CaptureTest, ALeftOverScreenshotGoesWhateverItIsOrTheCaptureSaysWhy) {
    const QString snapshot = host + "/snapshot.png";
    const QString outside = TempMachine::writeFile(machine.root() + "/outside.png", "outside");
    // A plain file, a read-only file, a link to a file outside the folder, and a FIFO; each must
    // be removed before the emulator writes a new screenshot.
    const std::function<void()> leftOvers[] = {
        [&] { TempMachine::writeFile(snapshot, "old"); },
        [&] { ::chmod(QFile::encodeName(TempMachine::writeFile(snapshot, "old")).constData(), 0444); },
        [&] { QFile::link(outside, snapshot); },
        [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(snapshot).constData(), 0444), 0); },
    };
    for (const auto& leaveOver : leftOvers) {
        leaveOver();
        log.clear();
        EXPECT_EQ(PictureCapture::snapRunningProgram(window), "");
        EXPECT_EQ(log, QStringList{"caption"} + ScreenshotSteps + QStringList({"caption", "fill"}));
        EXPECT_EQ(TempMachine::readFile(host + "/ProgramImages/Games/Jumpman.jpg"),
                  CaptureFakes::ScreenshotBytes);
        // Removes the screenshot written in this round, so that the next kind of leftover is set
        // up on an empty place.
        QFile::remove(snapshot);
    }
    // The link was removed, not followed: its target still holds its own bytes.
    EXPECT_EQ(TempMachine::readFile(outside), "outside");

    // A folder at the screenshot's path cannot be removed; clearing the recorder lets the check
    // below cover only what follows.
    QDir().mkpath(snapshot);
    recorder->clear();
    const QString why =
        "D:\\Atari\\snapshot.png, left from an earlier picture, cannot be removed: it is a folder.";
    log.clear();
    EXPECT_EQ(PictureCapture::snapRunningProgram(window), why);
    // Only the caption is read: no activation, no keys, no fill.
    EXPECT_EQ(log, QStringList{"caption"});
    // The batch starts no emulator for such an entry.
    log.clear();
    const qint32 code = LaunchTestMachine::addEntry("Zaxxon", "D:\\Atari\\Games\\ZAXXON.XEX");
    // The batch gives the same answer before it fills or launches anything.
    EXPECT_EQ(PictureCapture::snapProgram(window, code, 2), why);
    EXPECT_EQ(log, QStringList{"caption"});
    EXPECT_TRUE(recorder->entries().empty());
    EXPECT_EQ(PictureCapture::noPictureMessage(why), "No picture was taken. " + why);
}

// Each way a capture ends without a picture is said: the emulator's window
// missing, a screenshot not written in time, a converter that cannot be
// started. The batch closes the emulator it started in every case but the
// first.
TEST_F(CaptureTest, ACaptureWithoutAPictureSaysWhy) {
    // With only the program's own window present, the capture stops at the activation and types
    // nothing.
    recorder->setWindows({"Orvalle"});
    EXPECT_EQ(PictureCapture::snapRunningProgram(window),
              "The emulator's window (its title begins \"Atari800Win Plus 4.0:\") is not there, so the "
              "screenshot D:\\Atari\\snapshot.png was not taken.");
    EXPECT_EQ(log, QStringList({"caption", "activate Atari800Win Plus 4.0: missing"}));
    EXPECT_TRUE(recorder->typed().isEmpty());

    recorder->setWindows({Emulator});
    // No file appears after the wait, so the caption is not read again; the details are still
    // filled.
    emulator.writes = false;
    log.clear();
    EXPECT_EQ(PictureCapture::snapRunningProgram(window),
              "The emulator did not write the screenshot D:\\Atari\\snapshot.png within half a second.");
    EXPECT_EQ(log, QStringList{"caption"} + ScreenshotSteps + QStringList{"fill"});

    emulator.writes = true;
    // Without execute permission the converter cannot start; the message names the configured
    // Windows command, and its tail, the system's reason, is left unchecked.
    QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner);
    log.clear();
    const QString why = PictureCapture::snapRunningProgram(window);
    EXPECT_TRUE(
        why.startsWith("The converter C:\\program files\\Irfanview\\i_view32.exe cannot be started: "))
        << why.toStdString();
    EXPECT_EQ(log, QStringList{"caption"} + ScreenshotSteps + QStringList({"caption", "fill"}));

    log.clear();
    const qint32 code = LaunchTestMachine::addEntry("Zaxxon", "D:\\Atari\\Games\\ZAXXON.XEX");
    // The batch reports the converter's failure, but only after it has sent the closing keys to
    // the emulator it launched.
    EXPECT_EQ(PictureCapture::snapProgram(window, code, 2), why);
    EXPECT_EQ(log, QStringList({"caption", "fill", "launch", "pause 2"}) + ScreenshotSteps +
                       QStringList({"caption", "activate Atari800Win Plus 4.0: found", "keys"}));
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(starts(1, 300).isEmpty());
}

// Relative parts, separators, a drive prefix and characters no file name can hold are refused in
// the name; "..", a climbing path and an empty caption are refused in the tab's caption.
TEST_F(CaptureTest, NamesThatAreNoFileNameGetNoPicture) {
    const struct {
        const char* caption;
        const char* name;
    } refused[] = {{"Games", "..\\..\\Evil"}, {"Games", "Sub\\Dir"},    {"Games", "C:Evil"},
                   {"Games", "a/b"},          {"Games", "What?"},       {"Games", "\"q\""},
                   {"..", "Jumpman"},         {"x\\..\\..", "Jumpman"}, {"", "Jumpman"}};
    for (const auto& r : refused) {
        caption = r.caption;
        lastRun = r.name;
        log.clear();
        const QString why = PictureCapture::snapRunningProgram(window);
        // The wording shows which part was refused: the missing caption, the program's name, or
        // the caption as a folder.
        EXPECT_TRUE(why.contains(QString(r.caption).isEmpty()    ? "The current tab has no caption"
                                 : QString(r.caption) == "Games" ? "cannot be a file name."
                                                                 : "cannot be a folder name."))
            << why.toStdString();
        EXPECT_EQ(log.last(), "fill")
            << r.caption << " / " << r.name;  // the capture goes on without a picture
    }
    // No folder was made from a refused caption.
    EXPECT_FALSE(QDir(host + "/ProgramImages/x").exists());

    // An empty name is a file name: ".jpg", as before any launch.
    caption = "Games";
    // An empty name still yields a file name, ".jpg", which the converter is asked for once.
    lastRun = "";
    PictureCapture::snapRunningProgram(window);
    EXPECT_EQ(starts(), QStringList{startFor("snapshot.png", "ProgramImages/Games/.jpg")});
    // After another 200 ms there is still one start, so no second conversion followed.
    QThread::msleep(200);
    EXPECT_EQ(starts().size(), 1);
    // The hidden ".jpg" landed in the caption's folder only, neither in the Atari folder nor
    // directly in ProgramImages.
    const QStringList outside =
        QDir(host).entryList({"*.jpg"}, QDir::Files | QDir::Hidden) +
        QDir(host + "/ProgramImages").entryList({"*.jpg"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
}

TEST_F(CaptureTest, TheBatchLaunchesWaitsCapturesAndClosesTheEmulator) {
    // A pcx left from an earlier run; the batch removes it.
    TempMachine::writeFile(host + "/atari000.pcx", "old");
    const qint32 code = LaunchTestMachine::addEntry("Zaxxon", "D:\\Atari\\Games\\ZAXXON.XEX");
    PictureCapture::snapProgram(window, code, 3);
    EXPECT_EQ(log, QStringList({"caption", "fill", "launch", "pause 3"}) + ScreenshotSteps +
                       QStringList({"caption", "activate Atari800Win Plus 4.0: found", "keys"}));
    // After the screenshot keys come the file menu's exit keys, which close the emulator.
    EXPECT_EQ(recorder->typed(), "{F10}D:\\Atari\\snapshot.png{ENTER}{Alt+Shift+F}E");
    EXPECT_FALSE(QFile::exists(host + "/atari000.pcx"));
    EXPECT_EQ(starts(), QStringList{startFor("snapshot.png", "ProgramImages/Games/Zaxxon.jpg")});

    // The emulator that never opened its window is not closed.
    log.clear();
    // The launched emulator never showed its window, so no closing keys are sent and the log ends
    // at the activation.
    recorder->setWindows({"Orvalle"});
    EXPECT_TRUE(PictureCapture::snapProgram(window, code, 0).startsWith("The emulator's window"));
    EXPECT_EQ(
        log, QStringList({"caption", "fill", "launch", "pause 0", "activate Atari800Win Plus 4.0: missing"}));

    // An entry deleted meanwhile: the launch finds nothing, and nothing is waited for.
    log.clear();
    Catalogue().deleteProgram(code);
    // A launch that returns false ends the capture with no wait and no activation.
    launchStarts = false;
    EXPECT_EQ(PictureCapture::snapProgram(window, code, 1), "It is no longer in the catalogue.");
    EXPECT_EQ(log, QStringList({"caption", "fill", "launch"}));

    // An entry the launch refuses is passed over at once, with the launch's words.
    log.clear();
    // A launch that throws hands its RuntimeError description over as the capture's answer.
    window.launch = [this]() -> bool {
        log << "launch";
        throw RuntimeError(53, "D:\\Atari\\Games\\GONE.ATR cannot be found (there is no x).");
    };
    EXPECT_EQ(PictureCapture::snapProgram(
                  window, LaunchTestMachine::addEntry("Gone", "D:\\Atari\\Games\\GONE.ATR"), 1),
              "D:\\Atari\\Games\\GONE.ATR cannot be found (there is no x).");
    EXPECT_EQ(log, QStringList({"caption", "fill", "launch"}));
}

TEST_F(CaptureTest, ABasicListingIsCapturedFromTheCommandLineEmulatorThenTheProgramEnds) {
    // The mixed-case extension still marks a BASIC listing, which is captured from the
    // command-line emulator.
    const qint32 code = LaunchTestMachine::addEntry("Listing", "D:\\Atari\\Basic\\PROG.LsT");
    launchedName = "Listing";
    recorder->setWindows({"Orvalle", "Atari800"});
    // Writes the pcx during the 4-second wait, playing the command-line emulator writing its
    // screenshot.
    onPause = [this](float seconds) {
        if (seconds == 4.0f) TempMachine::writeFile(host + "/atari000.pcx", "pcx");
    };
    // After its message box the capture ends the program by throwing ProgramEnded.
    EXPECT_THROW(PictureCapture::snapProgram(window, code, 5), Ui::ProgramEnded);

    const QStringList f10 = {"F10 down", "F10 up"};
    // Three F10 presses, F1, six more F10 presses and F1, each as a down and an up event, all
    // between two beeps and followed by Alt+F4.
    QStringList keys = f10 + f10 + f10 + QStringList({"F1 down", "F1 up"});
    for (int i = 0; i < 6; ++i) keys += f10;
    keys += QStringList({"F1 down", "F1 up"});
    const QStringList trace = recorder->trace();
    EXPECT_EQ(trace, QStringList({"activate Atari800 found", "beep"}) + keys +
                         QStringList({"beep", "Alt down", "F4 down", "F4 up", "Alt up"}));
    // 5 is the delay given to snapProgram; the 4-second wait and the usual half second come after
    // it.
    EXPECT_EQ(log.filter("pause"), QStringList({"pause 5", "pause 4", "pause 0.5"}));
    // The cSendKeys presses carry the extended-key flag, SendKeyF10 does not.
    const auto& entries = recorder->entries();
    std::vector<std::uint32_t> flags;
    // Counting the activation and the first beep as entries 0 and 1, entries 10 to 23 are the six
    // later F10 presses and the second F1; the flags are the Win32 key-event bits, 1 for extended
    // and 2 for key-up.
    for (size_t i = 10; i < 24; ++i) flags.push_back(entries[i].key.dwFlags);
    EXPECT_EQ(flags, (std::vector<std::uint32_t>{1, 3, 1, 3, 1, 3, 0, 2, 0, 2, 0, 2, 0, 2}));

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt, "fuck it worked!");
    EXPECT_EQ(ui.shown[0].title, "Orvalle");
    EXPECT_EQ(ui.shown[0].buttons, Ui::OkOnly);
    EXPECT_TRUE(ui.ended);
    // The pcx, not a png, is what gets converted into the listing's picture.
    EXPECT_EQ(starts(), QStringList{startFor("atari000.pcx", "ProgramImages/Games/Listing.jpg")});
}

// The batch hears why the listing got no picture before the program ends.
TEST_F(CaptureTest, ABasicListingWithoutItsPictureStillEndsTheProgram) {
    const qint32 code = LaunchTestMachine::addEntry("Listing", "D:\\Atari\\Basic\\PROG.bas");
    // Nothing writes the pcx here, so the command-line emulator's screenshot never appears.
    recorder->setWindows({"Atari800"});
    QStringList heard;
    window.beforeProgramEnds = [&](const QString& why) { heard << why; };
    EXPECT_THROW(PictureCapture::snapProgram(window, code, 0), Ui::ProgramEnded);
    EXPECT_EQ(heard,
              QStringList{"The command-line emulator did not write the screenshot D:\\Atari\\atari000.pcx."});
    EXPECT_TRUE(ui.shown.isEmpty());
    // No box is shown and no converter starts, yet ProgramEnded is still thrown.
    EXPECT_TRUE(starts(1, 300).isEmpty());

    // Without the command-line emulator's window nothing is sent and the program goes on.
    Ui::ScriptedBackend again;
    recorder->setWindows({"Orvalle"});
    recorder->clear();
    EXPECT_EQ(PictureCapture::snapProgram(window, code, 0),
              "The emulator's window (its title begins \"Atari800\") is not there, so the screenshot "
              "D:\\Atari\\atari000.pcx was not taken.");
    EXPECT_EQ(recorder->trace(), QStringList{"activate Atari800 missing"});
    EXPECT_FALSE(again.ended);
}

// The folder of the tab's pictures is made when it is missing; when it
// cannot be, the answer names it and gives the real reason.
TEST_F(CaptureTest, APicturesFolderThatCannotBeMadeIsSaidWithTheReason) {
    const QString images = host + "/ProgramImages";
    // A file named Taken blocks that caption's folder; Games already exists and Utilities has to
    // be made.
    TempMachine::writeFile(images + "/Taken", "a file");
    QDir().mkpath(images + "/Games");
    const struct {
        const char* caption;
        QString why;
    } cases[] = {
        {"Games", ""},
        {"Utilities", ""},
        {"Taken",
         "The folder D:\\Atari\\ProgramImages\\Taken cannot be made: a file of that name stands there."},
    };
    for (const auto& c : cases) {
        // An empty answer means the folder is now a directory.
        EXPECT_EQ(PictureCapture::makePicturesFolder("D:\\Atari\\", c.caption), c.why) << c.caption;
        EXPECT_EQ(QFileInfo(images + "/" + c.caption).isDir(), c.why.isEmpty()) << c.caption;
    }
    QDir(images + "/Utilities").removeRecursively();
    ::chmod(QFile::encodeName(images).constData(), 0555);
    QString why;
    ASSERT_TRUE(runWithoutFilePrivileges(
        [&] { why = PictureCapture::makePicturesFolder("D:\\Atari\\", "Utilities"); }));
    ::chmod(QFile::encodeName(images).constData(), 0755);
    EXPECT_EQ(why, "The folder D:\\Atari\\ProgramImages\\Utilities cannot be made: Permission denied.");
    // Without ProgramImages only the last level would be made, so the parent's absence is named as
    // the reason.
    QDir(images).removeRecursively();
    EXPECT_EQ(PictureCapture::makePicturesFolder("D:\\Atari\\", "Utilities"),
              "The folder D:\\Atari\\ProgramImages\\Utilities cannot be made: the folder "
              "D:\\Atari\\ProgramImages is not there.");
    // The capture says it, and starts no converter.
    EXPECT_EQ(
        PictureCapture::snapRunningProgram(window),
        "The folder D:\\Atari\\ProgramImages\\Games cannot be made: the folder D:\\Atari\\ProgramImages is "
        "not there.");
    // The capture stops before the converter.
    EXPECT_TRUE(starts(1, 300).isEmpty());
}

TEST(CaptureCore, TheBatchNamesWhatItPassedOverOnce) {
    // An empty list gives empty text, so there is nothing to show.
    EXPECT_EQ(PictureCapture::passedOverMessage({}), "");
    // The blank lines inside a reason are folded into one space, so each entry stays on a single
    // paragraph.
    EXPECT_EQ(PictureCapture::passedOverMessage({{"B", "B.ATR cannot be found.\n\nIt may have been moved."}}),
              "The picture batch passed over one entry, which has no new picture:\n\nB: B.ATR cannot be "
              "found. It may have been moved.");
    QList<PictureCapture::PassedOver> many;
    // Of 25 entries the first 20, 0 to 19, are listed, then "... and 5 more."
    for (int i = 0; i < 25; ++i) many.append({QString::number(i), "why"});
    const QString text = PictureCapture::passedOverMessage(many);
    EXPECT_TRUE(
        text.startsWith("The picture batch passed over 25 entries, which have no new picture:\n\n0: why"));
    EXPECT_TRUE(text.contains("\n\n19: why\n\n... and 5 more.")) << text.toStdString();
}

namespace {

class CaptureOddFolderTest : public CaptureTestBase {
protected:
    // A blank, plus, braces, percent and tilde, all meaningful in key notation, in the Atari
    // folder's name.
    CaptureOddFolderTest() : CaptureTestBase("My Atari+{1}%~") {}
};

}  // namespace

TEST_F(CaptureOddFolderTest, BlanksAndKeyNotationInPathsStayLiteral) {
    caption = "Arcade Games";
    lastRun = "Jumpman Junior (1984)";
    PictureCapture::snapRunningProgram(window);
    // The recorder's notation shows the folder's characters typed as literal text.
    EXPECT_EQ(recorder->typed(), "{F10}D:\\My Atari+{1}%~\\snapshot.png{ENTER}");
    EXPECT_EQ(starts(),
              QStringList{startFor("snapshot.png", "ProgramImages/Arcade Games/Jumpman Junior (1984).jpg")});
    waitForFile(host + "/ProgramImages/Arcade Games/Jumpman Junior (1984).jpg");
    EXPECT_TRUE(QFile::exists(host + "/ProgramImages/Arcade Games/Jumpman Junior (1984).jpg"));
}

namespace {

class CaptureQuotedFolderTest : public CaptureTestBase {
protected:
    // Double quotes around a blank in the Atari folder's name.
    CaptureQuotedFolderTest() : CaptureTestBase("At\" \"ari") {}
};

}  // namespace

// The screenshot's path is typed into the emulator and handed to the
// converter; an Atari folder holding a double quote makes no path: the
// capture says so before it does anything.
TEST_F(CaptureQuotedFolderTest, AnAtariFolderHoldingADoubleQuoteTakesNoPicture) {
    // Error 52 is thrown before any hook is called, any key is sent or any converter is started.
    try {
        PictureCapture::snapRunningProgram(window);
        ADD_FAILURE() << "a picture was taken";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 52);
        EXPECT_EQ(e.description(),
                  "No picture can be taken. AtariDir holds a double quote (\"), which no file or folder name "
                  "can hold:\nD:\\At\" \"ari\\");
    }
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
    EXPECT_TRUE(recorder->entries().empty());
    EXPECT_TRUE(starts(1, 300).isEmpty());
}

TEST(CaptureCore, ConverterCommandLineAndDelayAnswers) {
    // The converter's command is not quoted, although it holds a blank; the screenshot and the
    // /convert= target are quoted.
    EXPECT_EQ(PictureCapture::converterCommandLine("D:\\Atari\\", "snapshot.png", "Games", "Demo"),
              "C:\\program files\\Irfanview\\i_view32.exe \"D:\\Atari\\snapshot.png\" "
              "/convert=\"D:\\Atari\\ProgramImages\\Games\\Demo.jpg\"");
    // Split like a command line, the unquoted converter path falls into two arguments, while the
    // quoted ones keep their blanks and lose their quotes.
    EXPECT_EQ(ShellCommand::splitArguments(
                  PictureCapture::converterCommandLine("D:\\A b\\", "atari000.pcx", "Sports", "Two Words")),
              QStringList({"C:\\program", "files\\Irfanview\\i_view32.exe", "D:\\A b\\atari000.pcx",
                           "/convert=D:\\A b\\ProgramImages\\Sports\\Two Words.jpg"}));

    // Blanks around the number are ignored and halves round to even ("2.5" gives 2, "3.5" gives
    // 4); results must fit a qint16, so "32767.5", which rounds to 32768, and "40000" are refused,
    // as are empty, blank-only and trailing-letter answers.
    const struct {
        const char* answer;
        std::optional<qint16> delay;
    } delays[] = {{"13", 13}, {" 7 ", 7},       {"2.5", 2},         {"3.5", 4},      {"-4", -4},
                  {"0", 0},   {"32767", 32767}, {"-32768", -32768}, {"32767.5", {}}, {"40000", {}},
                  {"", {}},   {"  ", {}},       {"abc", {}},        {"12abc", {}}};
    for (const auto& d : delays) EXPECT_EQ(PictureCapture::delayOf(d.answer), d.delay) << d.answer;
}
