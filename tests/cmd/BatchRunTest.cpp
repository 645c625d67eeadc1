#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>
#include <functional>

#include "cmd/BatchInterpreter.h"
#include "common/FileSizeLimit.h"
#include "common/SpecialFile.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/ShellTestFakes.h"
#include "platform/processes/Shell.h"

using ShellFakes::canonical;
using ShellFakes::waitForRecord;
using ShellFakes::writeRecorder;

namespace {

// The processes, this test's own aside, whose environment holds the marker:
// an interpreter started with it and everything started from that one.
int processesMarked(const QByteArray& marker) {
    int count = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toLongLong() <= 0 || pid.toLongLong() == QCoreApplication::applicationPid()) continue;
        QFile environ("/proc/" + pid + "/environ");
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker)) ++count;
    }
    return count;
}

// A machine with fake programs: Atari800.exe and arcx through [Programs],
// .atr and .bin opened through [Associations]. Batch files are written
// with CR LF into C:\ and run by the built interpreter.
class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        atari800 = writeRecorder(m.root() + "/bin/atari800");
        arcx = writeRecorder(m.root() + "/bin/arcx");
        atrViewer = writeRecorder(m.root() + "/bin/atr-emu");
        binViewer = writeRecorder(m.root() + "/bin/bin-emu");
        m.appendIni("[Programs]\nAtari800.exe=" + atari800 + "\narcx=" + arcx +
                    "\n[Associations]\n.atr=" + atrViewer + " -run %1\nbin=" + binViewer + "\n");
    }

    // Runs C:\AtariRun.bat holding the lines; returns stderr.
    QString runBatch(const QStringList& lines, const QString& workingDirectory = QString(),
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        const QString batch = m.driveC() + "/AtariRun.bat";
        TempMachine::writeFile(batch, (lines.join("\r\n") + "\r\n").toUtf8());
        QProcess process;
        process.setWorkingDirectory(workingDirectory.isEmpty() ? m.driveC() : workingDirectory);
        process.setProcessEnvironment(environment);
        process.start(ORVALLE_CMD_EXE, {batch});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        return QString::fromLocal8Bit(process.readAllStandardError());
    }

    QString log() { return QString::fromUtf8(TempMachine::readFile(m.configDir() + "/orvalle-cmd.log")); }

    struct Ran {
        int exitCode;
        QString err;
    };
    // Runs the interpreter with arguments, in C:\.
    Ran runCmd(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(m.driveC());
        process.start(ORVALLE_CMD_EXE, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    TempMachine m;
    QString atari800, arcx, atrViewer, binViewer;
};

TEST_F(BatchRun, BasicListingRunsTheEmulatorProgramInTheAtariFolder) {
    const QString listing = TempMachine::writeFile(m.atariFolder() + "/Basic/Demo.bas", "10 PRINT\n");
    const QString err =
        runBatch({"D:", "cd\\Atari\\", "Atari800.exe -windowed \"D:\\ATARI\\basic\\demo.bas\"", "exit", "",
                  "", "cls", ""});
    EXPECT_EQ(err, "");
    const auto record = waitForRecord(atari800);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mid(0, 3), (QStringList{"-windowed", listing, "cwd=" + canonical(m.atariFolder())}));
    EXPECT_TRUE(log().contains("C:\\AtariRun.bat:3: Atari800.exe -windowed")) << log().toStdString();
    EXPECT_TRUE(log().contains("exit at line 4"));
}

TEST_F(BatchRun, CartridgeCopiedToRun5200AndOpenedByItsName) {
    for (const QString prefix : {"", "start "}) {
        const QString cart = TempMachine::writeFile(m.atariFolder() + "/5200/Pac Man (1).a52",
                                                    "cart bytes " + prefix.toUtf8());
        TempMachine::writeFile(m.atariFolder() + "/run5200.bin", "an older, longer cartridge image");
        QFile::remove(binViewer + ".args");
        const QString err =
            runBatch({"D:", "copy \"D:\\Atari\\5200\\Pac Man (1).a52\" D:\\Atari\\run5200.bin", "cd\\Atari\\",
                      prefix + "run5200.bin", "exit", "", "", "cls", ""});
        EXPECT_EQ(err, "") << prefix.toStdString();
        EXPECT_EQ(TempMachine::readFile(m.atariFolder() + "/run5200.bin"), TempMachine::readFile(cart));
        const auto record = waitForRecord(binViewer);
        ASSERT_TRUE(record) << prefix.toStdString();
        EXPECT_EQ(record->mid(0, 2),
                  (QStringList{m.atariFolder() + "/run5200.bin", "cwd=" + canonical(m.atariFolder())}));
    }
}

TEST_F(BatchRun, AnyOtherFileOpenedByItsAssociation) {
    const QString image = TempMachine::writeFile(m.atariFolder() + "/Games/JUMPMAN.ATR", "disk");
    for (const QString prefix : {"", "start "}) {
        QFile::remove(atrViewer + ".args");
        EXPECT_EQ(runBatch({prefix + "\"D:\\Atari\\Games\\Jumpman.ATR\"", "exit", "", "", "cls", ""}), "");
        const auto record = waitForRecord(atrViewer);
        ASSERT_TRUE(record) << prefix.toStdString();
        EXPECT_EQ(record->mid(0, 2), (QStringList{"-run", image}));
    }
    // A file type without an association: one error line, and the message
    // box names the line of orvalle.ini that would open it.
    TempMachine::writeFile(m.atariFolder() + "/Games/x.xfd", "disk");
    EXPECT_EQ(runBatch({"\"D:\\Atari\\Games\\x.xfd\""}),
              "There is no program associated with D:\\Atari\\Games\\x.xfd.\n");
    const QString shown = QString::fromUtf8(TempMachine::readFile(m.cmdMessages()));
    EXPECT_TRUE(shown.startsWith(
        "Orvalle\nThere is no program associated with D:\\Atari\\Games\\x.xfd.\n\nTo open .xfd files, "
        "add this line under [Associations] in " +
        m.configDir() + "/orvalle.ini:\n\n"))
        << shown.toStdString();
    // atari800, or the adapter to it that is built beside the interpreter
    // (by its full path, as it is not on the PATH).
    EXPECT_TRUE(
        QRegularExpression("\n\\.xfd=(atari800|orvalle-atari800|\"/[^\"]+/orvalle-atari800\") %1\n\n$")
            .match(shown)
            .hasMatch())
        << shown.toStdString();
}

// A file that is not there (a catalogued file moved away) is shown, naming
// it: after "start", and by its full path on a line of its own, as the
// document alone or as the program of a program line. A word that is no
// path keeps to the error line.
TEST_F(BatchRun, AFileThatIsNotThereIsShown) {
    const QString a = m.atariFolder();
    const QString advice =
        ").\n\nIt may have been moved, renamed or deleted. Check the name and try again.\n\n";
    const struct {
        QString line;
        QString shown;  // empty: nothing shown
    } cases[] = {
        {"start \"D:\\Atari\\Games\\Jumping Jack.atr\"",
         "D:\\Atari\\Games\\Jumping Jack.atr cannot be found (there is no " + a + "/Games/Jumping Jack.atr"},
        {"start D:\\Atari\\Games\\NOSUCH.EXE -windowed",
         "D:\\Atari\\Games\\NOSUCH.EXE cannot be found (there is no " + a + "/Games/NOSUCH.EXE"},
        {"start \"Games\\gone.xex\"",
         "D:\\Atari\\Games\\gone.xex cannot be found (there is no " + a + "/Games/gone.xex"},
        {"start \"Q:\\Atari\\x.atr\"",
         "Q:\\Atari\\x.atr cannot be found (its drive Q: is not in the drive map"},
        {"\"D:\\Atari\\Executables\\Blue Screen.xex\"",
         "D:\\Atari\\Executables\\Blue Screen.xex cannot be found (there is no " + a +
             "/Executables/Blue Screen.xex"},
        {"D:\\Atari\\Games\\NOSUCH.EXE -windowed",
         "D:\\Atari\\Games\\NOSUCH.EXE cannot be found (there is no " + a + "/Games/NOSUCH.EXE"},
        {"\"Q:\\Atari\\x.atr\"", "Q:\\Atari\\x.atr cannot be found (its drive Q: is not in the drive map"},
        {"Games\\gone.xex", ""},
        {"frobnicate the disks", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QFile::remove(m.cmdMessages());
        QFile::remove(m.configDir() + "/orvalle-cmd.log");
        const QString err = runBatch({"D:", "cd \\Atari", c.line, "exit"});
        EXPECT_TRUE(err.contains("' is not recognized as an internal or external command"))
            << err.toStdString();
        EXPECT_TRUE(log().contains("' is not recognized as an internal or external command"));
        if (c.shown.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(m.cmdMessages()));
        else
            EXPECT_EQ(QString::fromUtf8(TempMachine::readFile(m.cmdMessages())),
                      "Orvalle\n" + c.shown + advice);
    }
}

// What stands at a named full path is no file (a folder, a FIFO): the
// message names it and what stands there, and nothing is started.
TEST_F(BatchRun, SomethingOtherThanAFileIsShown) {
    const QString a = m.atariFolder();
    QDir().mkpath(a + "/Games/A06Folder.atr");
    ASSERT_EQ(::mkfifo(QFile::encodeName(a + "/Games/Pipe.atr").constData(), 0644), 0);
    const QString folder =
        "D:\\Atari\\Games\\A06Folder.atr cannot be opened: a folder stands at that name (" + a +
        "/Games/A06Folder.atr), not a file.";
    const QString fifo =
        "D:\\Atari\\Games\\Pipe.atr cannot be opened: a FIFO (a named pipe) stands at that name (" + a +
        "/Games/Pipe.atr), not a file.";
    const struct {
        QString line;
        QString shown;
    } cases[] = {
        {"\"D:\\Atari\\Games\\A06Folder.atr\"", folder},
        {"start \"D:\\Atari\\Games\\A06Folder.atr\"", folder},
        {"D:\\Atari\\Games\\A06Folder.atr -windowed", folder},
        {"\"D:\\Atari\\Games\\Pipe.atr\"", fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QFile::remove(m.cmdMessages());
        EXPECT_TRUE(runBatch({c.line}).contains("' is not recognized as an internal or external command"));
        EXPECT_EQ(QString::fromUtf8(TempMachine::readFile(m.cmdMessages())),
                  "Orvalle\n" + c.shown + "\n\nCheck the name and try again.\n\n");
    }
    EXPECT_FALSE(waitForRecord(atrViewer, 300));
}

// The suggested line names the emulator for the file's machine: atari800
// (through its adapter) only for the types atari800 opens.
TEST_F(BatchRun, TheMissingAssociationSuggestsTheEmulatorOfTheFilesType) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", "/usr/bin:/bin");
    const QString beside = QFileInfo(ORVALLE_CMD_EXE).absolutePath() + "/orvalle-atari800";
    const QString adapter =
        !QStandardPaths::findExecutable("orvalle-atari800", {"/usr/bin", "/bin"}).isEmpty()
            ? "orvalle-atari800"
        : QFileInfo(beside).isExecutable() ? '"' + beside + '"'
                                           : "atari800";
    const struct {
        const char* file;
        QString line;
    } cases[] = {
        {"x.atx", ".atx=" + adapter + " %1"}, {"x.ATZ", ".atz=" + adapter + " %1"},
        {"x.xex", ".xex=" + adapter + " %1"}, {"x.cas", ".cas=" + adapter + " %1"},
        {"x.car", ".car=" + adapter + " %1"}, {"x.a52", ".a52=" + adapter + " %1"},
        {"x.a26", ".a26=stella %1"},          {"x.lnx", ".lnx=mednafen %1"},
        {"x.txt", ".txt=<program> %1"},       {"x.bas", ".bas=<program> %1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempMachine::writeFile(m.atariFolder() + "/Games/" + c.file, "data");
        QFile::remove(m.cmdMessages());
        runBatch({QString("\"D:\\Atari\\Games\\%1\"").arg(c.file), "exit"}, QString(), environment);
        const QString shown = QString::fromUtf8(TempMachine::readFile(m.cmdMessages()));
        EXPECT_TRUE(shown.endsWith(" in " + m.configDir() + "/orvalle.ini:\n\n" + c.line + "\n\n"))
            << shown.toStdString();
    }
}

// An association whose program does not start says so in a message box:
// the file, why, the line of orvalle.ini and what to change. The same
// whether the program would have been waited for (a later line has work)
// or not.
TEST_F(BatchRun, AnAssociatedProgramThatDoesNotStartIsShownWithTheFix) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", "/usr/bin:/bin");
    const QString adapter = QFileInfo(ORVALLE_ATARI800_EXE).absoluteFilePath();
    const QString missing = m.root() + "/no such/emulator";
    const QString notAProgram = TempMachine::writeFile(m.root() + "/bin/not-a-program", "#!/bin/sh\n");
    const struct {
        const char* extension;
        QString line;
        QString why;
        QString fix;
    } cases[] = {
        // Installed beside the interpreter, which a desktop session's PATH may lack.
        {"atx", ".atx=orvalle-atari800 %1", "the program orvalle-atari800 is not on the PATH",
         "orvalle-atari800 is installed in " + QFileInfo(adapter).absolutePath() +
             ", beside orvalle-cmd. To start it from there, change the line to:\n\n.atx=\"" + adapter +
             "\" %1"},
        {"xfd", "xfd=no-such-emulator -run %1", "the program no-such-emulator is not on the PATH",
         "Install no-such-emulator into a folder on the PATH, or write its full path in that line."},
        {"dcm", ".dcm=\"" + missing + "\" %1", "there is no program " + missing,
         "Correct the program in that line."},
        {"pro", ".pro=" + notAProgram + " %1", notAProgram + " is not a program that can be run",
         "Correct the program in that line."},
    };
    for (const auto& c : cases) m.appendIni("[Associations]\n" + c.line + "\n");
    for (const auto& c : cases) {
        for (const QString later : {"exit", "cd \\"}) {
            SCOPED_TRACE(c.line.toStdString() + " then " + later.toStdString());
            const QString file = QString("D:\\Atari\\Games\\x.%1").arg(c.extension);
            TempMachine::writeFile(m.atariFolder() + "/Games/x." + c.extension, "disk");
            QFile::remove(m.cmdMessages());
            QFile::remove(m.configDir() + "/orvalle-cmd.log");
            const QString err = runBatch({'"' + file + '"', later}, QString(), environment);
            EXPECT_TRUE(err.contains(" cannot be started: ")) << err.toStdString();
            EXPECT_TRUE(log().contains(" cannot be started: ")) << log().toStdString();
            EXPECT_EQ(QString::fromUtf8(TempMachine::readFile(m.cmdMessages())),
                      "Orvalle\n" + file + " cannot be opened: " + c.why +
                          ".\n\nThis line under [Associations] in " + m.configDir() +
                          "/orvalle.ini names the program:\n\n" + c.line + "\n\n" + c.fix + "\n\n");
        }
    }
}

// The same for a program line whose program [Programs] maps, like the BASIC
// listing's line of a launch, on a desktop whose PATH lacks the adapter.
TEST_F(BatchRun, AMappedProgramThatDoesNotStartIsShownWithTheFix) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", "/usr/bin:/bin");
    const QString adapter = QFileInfo(ORVALLE_ATARI800_EXE).absoluteFilePath();
    m.appendIni("[Programs]\nListing.exe=orvalle-atari800\n");
    TempMachine::writeFile(m.atariFolder() + "/Basic/Demo.bas", "10 PRINT\r\n");
    for (const QString later : {"exit", "cd \\"}) {
        SCOPED_TRACE(later.toStdString());
        QFile::remove(m.cmdMessages());
        const QString err =
            runBatch({"D:", "cd\\Atari\\", "Listing.exe -windowed \"D:\\Atari\\Basic\\Demo.bas\"", later},
                     QString(), environment);
        EXPECT_TRUE(err.contains("orvalle-atari800 cannot be started: ")) << err.toStdString();
        EXPECT_EQ(
            QString::fromUtf8(TempMachine::readFile(m.cmdMessages())),
            "Orvalle\nListing.exe cannot be started: the program orvalle-atari800 is not on the PATH."
            "\n\nThis line under [Programs] in " +
                m.configDir() +
                "/orvalle.ini names the program:\n\nListing.exe=orvalle-atari800\n\norvalle-atari800 is "
                "installed in " +
                QFileInfo(adapter).absolutePath() +
                ", beside orvalle-cmd. To start it from there, change the line to:\n\nListing.exe=\"" +
                adapter + "\"\n\n");
    }
    // A program named by its path without [Programs] has no line of
    // orvalle.ini to put right: the message says only that it is not there.
    QFile::remove(m.cmdMessages());
    runBatch({"D:\\no\\such.exe"}, QString(), environment);
    EXPECT_TRUE(QString::fromUtf8(TempMachine::readFile(m.cmdMessages()))
                    .startsWith("Orvalle\nD:\\no\\such.exe cannot be found (there is no "));
}

TEST_F(BatchRun, WithoutADesktopTheMissingAssociationIsLoggedOnly) {
    TempMachine::writeFile(m.atariFolder() + "/Games/x.xfd", "disk");
    struct Case {
        const char* what;
        QStringList set;
    } cases[] = {
        {"no display at all", {}},
        {"a display nobody serves", {"DISPLAY=:9876", "WAYLAND_DISPLAY=wayland-9876"}},
        {"drawing offscreen", {"QT_QPA_PLATFORM=offscreen", "DISPLAY=:9876"}},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORVALLE_CMD_MESSAGES"})
            environment.remove(name);
        for (const QString& pair : c.set) environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
        QFile::remove(m.configDir() + "/orvalle-cmd.log");
        EXPECT_EQ(runBatch({"\"D:\\Atari\\Games\\x.xfd\""}, QString(), environment),
                  "There is no program associated with D:\\Atari\\Games\\x.xfd.\n")
            << c.what;
        EXPECT_TRUE(log().contains("error: There is no program associated with")) << c.what;
    }
}

TEST_F(BatchRun, AProgramLineNamingABatchFileHandsOverToItInTheSameInterpreter) {
    TempMachine::writeFile(m.atariFolder() + "/a.atr", "A");
    TempMachine::writeFile(m.atariFolder() + "/second.bat", "copy a.atr b.atr\r\n");
    // The second file goes on in the first one's folder; the first's last
    // line is never run.
    EXPECT_EQ(runBatch({"D:", "cd \\Atari", "second.bat", "del a.atr"}), "");
    EXPECT_EQ(TempMachine::readFile(m.atariFolder() + "/b.atr"), "A");
    EXPECT_EQ(TempMachine::readFile(m.atariFolder() + "/a.atr"), "A");
    EXPECT_TRUE(log().contains("C:\\AtariRun.bat: end (handed over to D:\\Atari\\second.bat at line 3)"))
        << log().toStdString();
}

// A batch file that names itself ends, within the bounds, with one error
// line and no process left behind: as a program line (handed over in one
// interpreter) and after "start" (an interpreter of its own each time).
TEST_F(BatchRun, ABatchFileNamingItselfEnds) {
    struct Case {
        const char* text;
        int interpreters;
        int files;
        const char* error;
    } cases[] = {
        {"C:\\self.bat\r\nC:\\self.bat\r\ndel D:\\Atari\\a.atr\r\n", 1, BatchInterpreter::MaxHandOvers + 1,
         "Stopped before C:\\self.bat: more than 64 batch files handed over one to another."},
        {"start C:\\self.bat\r\nexit\r\ndel D:\\Atari\\a.atr\r\n", BatchInterpreter::MaxNesting,
         BatchInterpreter::MaxNesting,
         "Stopped before C:\\self.bat: more than 8 batch interpreters started one from another."},
    };
    // Every wait below shares one bound that ends well before the test's own
    // timeout, so a failure shows its message rather than a killed test.
    const QDeadlineTimer bound(90000);
    const auto left = [&] { return int(bound.remainingTime()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QFile::remove(m.configDir() + "/orvalle-cmd.log");
        TempMachine::writeFile(m.atariFolder() + "/a.atr", "A");
        TempMachine::writeFile(m.driveC() + "/self.bat", c.text);
        const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray marker = "ORVALLE_TEST_RUN=" + run.toUtf8();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVALLE_TEST_RUN", run);

        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(ORVALLE_CMD_EXE, {"C:\\self.bat"});
        ASSERT_TRUE(process.waitForFinished(left())) << "the first interpreter did not end";
        // The interpreters run one after another, each started by the one
        // before: the chain is over once one of them has logged the refusal
        // and each interpreter in the log has logged its end.
        const auto chainOver = [&] {
            const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
            QSet<QString> begun, ended;
            for (const QString& line : lines) {
                if (line.contains("C:\\self.bat: begin")) begun.insert(line.section(' ', 1, 1));
                if (line.contains("C:\\self.bat: end (")) ended.insert(line.section(' ', 1, 1));
            }
            return !lines.filter(": error: ").isEmpty() && begun == ended;
        };
        ASSERT_TRUE(waitUntil(chainOver, left()))
            << "the chain of interpreters did not come to its refusal and end:\n"
            << log().toStdString();
        ASSERT_TRUE(waitUntil([&] { return processesMarked(marker) == 0; }, left()))
            << "interpreters left running after the chain's end";

        const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter(QRegularExpression("\\[(\\d+)\\] C:\\\\self\\.bat: begin")).size(), c.files);
        QSet<QString> pids;
        for (const QString& line : lines) pids.insert(line.section(' ', 1, 1));
        EXPECT_EQ(pids.size(), c.interpreters);
        const QStringList errors = lines.filter(": error: ");
        ASSERT_EQ(errors.size(), 1) << log().toStdString();
        EXPECT_TRUE(errors.first().endsWith(c.error)) << errors.first().toStdString();
        EXPECT_EQ(TempMachine::readFile(m.atariFolder() + "/a.atr"), "A") << "a line after the end ran";
    }
}

TEST_F(BatchRun, ShellHandsABatchFileToTheInterpreter) {
    const QString image = TempMachine::writeFile(m.atariFolder() + "/Games/JUMPMAN.ATR", "disk");
    TempMachine::writeFile(m.driveC() + "/AtariRun.bat", "\"D:\\Atari\\Games\\Jumpman.ATR\"\r\nexit\r\n");
    qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
    m.enterAtariFolder();
    EXPECT_GT(Shell("C:\\AtariRun.bat", 6), 0);
    qunsetenv("ORVALLE_CMD");
    const auto record = waitForRecord(atrViewer);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (QStringList{"-run", image, "cwd=" + canonical(m.atariFolder()), "style=6"}));
}

TEST_F(BatchRun, AFailingLineGivesOneErrorLineAndTheNextLineRuns) {
    const QString source = TempMachine::writeFile(m.atariFolder() + "/a.atr", "A");
    const QString err = runBatch({"frobnicate the disks", "D:\\atari\\nothere -r x.arc",
                                  "copy D:\\Atari\\missing.atr D:\\Atari\\b.atr", "cd \\No\\Such\\Folder",
                                  "Q:", "copy D:\\Atari\\a.atr D:\\Atari\\b.atr"});
    const QStringList errors = err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 5) << err.toStdString();
    EXPECT_TRUE(errors[0].startsWith("'frobnicate' is not recognized"));
    EXPECT_TRUE(errors[1].startsWith("'D:\\atari\\nothere' is not recognized"));
    EXPECT_EQ(errors[2], "The system cannot find the file specified.");
    EXPECT_EQ(errors[3], "The system cannot find the path specified.");
    EXPECT_EQ(errors[4], "The system cannot find the drive specified.");
    EXPECT_EQ(TempMachine::readFile(m.atariFolder() + "/b.atr"), "A");
    EXPECT_TRUE(log().contains("AtariRun.bat:1: error: 'frobnicate' is not recognized"))
        << log().toStdString();
}

TEST_F(BatchRun, QuotedArgumentStaysOneArgumentWhateverItHolds) {
    TempMachine::writeFile(m.atariFolder() + "/New/Bob's; game & more.arc", "arc");
    // As in the unpack batch: a folder change without a drive, from the caller's folder.
    runBatch({"cd \"\\Atari\\New\\\"", "D:\\Atari\\arcx -r \"Bob's; game & more.arc\" \"out dir\"", "",
              "exit", ""},
             m.atariFolder());
    const auto record = waitForRecord(arcx);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (QStringList{"-r", "Bob's; game & more.arc", "out dir",
                                    "cwd=" + canonical(m.atariFolder() + "/New"), "style=1"}));
    EXPECT_EQ(QDir(m.atariFolder() + "/New").entryList(QDir::Files), QStringList{"Bob's; game & more.arc"});
}

TEST_F(BatchRun, ProgramLineIsWaitedForWhenLaterLinesHaveWork) {
    // An extractor that takes its time and needs the archive until it ends.
    const QString slow = m.root() + "/bin/slow-arcx";
    TempMachine::writeFile(slow, "#!/bin/sh\nsleep 0.5\nmkdir -p \"$3\"\ncp \"$2\" \"$3/\"\n");
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m.appendIni("[Programs]\nD:\\Tools\\unarc=" + slow + "\n");
    TempMachine::writeFile(m.atariFolder() + "/game.arc", "payload");
    const QString err = runBatch(
        {"D:", "cd \\Atari", "D:\\Tools\\unarc -r game.arc game", "del \"D:\\Atari\\game.arc\"", "exit"});
    EXPECT_EQ(err, "");
    EXPECT_EQ(TempMachine::readFile(m.atariFolder() + "/game/game.arc"), "payload");
    EXPECT_FALSE(QFileInfo::exists(m.atariFolder() + "/game.arc"));
}

TEST_F(BatchRun, RenameCopyAndDeleteAsTheBatchesUseThem) {
    const QString a = m.atariFolder();
    TempMachine::writeFile(a + "/New/Zaxxon (1982)(Sega).atr", "Z");
    TempMachine::writeFile(a + "/New/Taken (x).atr", "T1");
    TempMachine::writeFile(a + "/New/Taken x.atr", "T2");
    TempMachine::writeFile(a + "/New/Bob's Game.atr", "B");
    TempMachine::writeFile(a + "/New/Bobby.xex", "BB");
    TempMachine::writeFile(a + "/New/gone.atr", "G");
    QDir().mkpath(a + "/_Unique");
    const QString err = runBatch({
        "Ren \"D:\\Atari\\New\\Zaxxon (1982)(Sega).atr\" \"Zaxxon 1982Sega.atr\"",
        "ren \"D:\\Atari\\New\\Taken (x).atr\" \"TAKEN X.ATR\"",  // exists, whatever its case: refused
        "Copy \"D:\\Atari\\New\\Bob*.*\" \"D:\\Atari\\_Unique\\Bob*.*\"",
        "copy \"D:\\Atari\\New\\Zaxxon 1982Sega.atr\" \"D:\\Atari\\_Unique\\\"",
        "DEL \"D:\\Atari\\New\\gone.atr\"",
        "del \"D:\\Atari\\New\\gone.atr\"",
    });
    EXPECT_EQ(err.split('\n', Qt::SkipEmptyParts),
              (QStringList{"A duplicate file name exists, or the file cannot be found.",
                           "Could Not Find D:\\Atari\\New\\gone.atr"}));
    EXPECT_EQ(TempMachine::readFile(a + "/New/Zaxxon 1982Sega.atr"), "Z");
    EXPECT_EQ(TempMachine::readFile(a + "/New/Taken (x).atr"), "T1");
    EXPECT_EQ(TempMachine::readFile(a + "/New/Taken x.atr"), "T2");
    EXPECT_EQ(QDir(a + "/_Unique").entryList(QDir::Files, QDir::Name),
              (QStringList{"Bob's Game.atr", "Bobby.xex", "Zaxxon 1982Sega.atr"}));
    EXPECT_FALSE(QFileInfo::exists(a + "/New/gone.atr"));
}

// A drive with less room than the copy needs (a file-size limit, which
// orvalle-cmd inherits): no part of the copy appears, an old target stays
// byte for byte, and the log has an error line whose count names only the
// files that arrived.
TEST_F(BatchRun, ACopyOntoAFullDriveLeavesNoPartOfItAndSaysSo) {
    const QString a = m.atariFolder();
    const QByteArray big(20000, 'x');
    TempMachine::writeFile(a + "/New/a-small.atr", "small");
    TempMachine::writeFile(a + "/New/b-big.atr", big);
    TempMachine::writeFile(a + "/Old/b-big.atr", "the old copy");
    QDir().mkpath(a + "/_Unique");
    const struct {
        const char* line;
        QStringList arrived;  // in _Unique afterwards, hidden files included
        const char* logged;
    } cases[] = {
        {"copy \"D:\\Atari\\New\\b-big.atr\" \"D:\\Atari\\_Unique\\b-big.atr\"",
         {},
         "error: D:\\Atari\\_Unique\\b-big.atr - There is not enough space on the disk. 0 file(s) copied."},
        {"copy \"D:\\Atari\\New\\b-big.atr\" \"D:\\Atari\\Old\\\"",
         {},
         "error: D:\\Atari\\Old\\b-big.atr - There is not enough space on the disk. 0 file(s) copied."},
        {"copy \"D:\\Atari\\New\\*.atr\" \"D:\\Atari\\_Unique\\\"",
         {"a-small.atr"},
         "error: D:\\Atari\\_Unique\\b-big.atr - There is not enough space on the disk. 1 file(s) copied."},
    };
    for (const auto& c : cases) {
        QFile::remove(m.configDir() + "/orvalle-cmd.log");
        QString err;
        {
            FileSizeLimit full(16384);
            err = runBatch({c.line});
        }
        EXPECT_TRUE(err.contains("There is not enough space on the disk.")) << c.line << err.toStdString();
        EXPECT_TRUE(log().contains(c.logged)) << log().toStdString();
        for (const QString& line : log().split('\n'))  // no line claims a copy that did not arrive
            EXPECT_TRUE(!line.contains("copied.") || line.contains("error:")) << line.toStdString();
        EXPECT_EQ(QDir(a + "/_Unique").entryList(QDir::Files | QDir::Hidden), c.arrived) << c.line;
        EXPECT_EQ(QDir(a + "/Old").entryList(QDir::Files | QDir::Hidden), QStringList{"b-big.atr"});
        EXPECT_EQ(TempMachine::readFile(a + "/Old/b-big.atr"), "the old copy");
    }
    // With room enough the same copy arrives whole.
    EXPECT_EQ(runBatch({cases[0].line}), "");
    EXPECT_EQ(TempMachine::readFile(a + "/_Unique/b-big.atr"), big);
    EXPECT_TRUE(log().contains("1 file(s) copied.")) << log().toStdString();
}

// The log takes whole lines or nothing: a line that the drive (here a
// file-size limit) cuts short is taken back.
TEST_F(BatchRun, TheLogTakesWholeLines) {
    const QString logFile = m.configDir() + "/orvalle-cmd.log";
    const QByteArray earlier = QByteArray(16000, 'x') + "\n";
    TempMachine::writeFile(logFile, earlier);
    {
        FileSizeLimit full(16384);
        runBatch({"cls"});
    }
    const QByteArray kept = TempMachine::readFile(logFile);
    EXPECT_TRUE(kept.startsWith(earlier));
    EXPECT_TRUE(kept.endsWith('\n')) << "a line was cut: " << kept.mid(earlier.size()).toStdString();
    EXPECT_LE(kept.size(), 16384);
}

// The log is a plain file, never made or written at the far end of a link:
// whatever else stands at its name (a FIFO too, which holds nothing up) is
// said once in a run, and kept.
TEST_F(BatchRun, TheLogIsWrittenOnlyAsAPlainFileAndWhatStandsThereIsSaidOnce) {
    const QString logFile = m.configDir() + "/orvalle-cmd.log";
    const QString farEnd = m.root() + "/elsewhere/made-through-link.log";
    QDir().mkpath(m.root() + "/elsewhere");
    const struct {
        const char* state;
        std::function<bool()> make;
        const char* says;
    } cases[] = {
        {"a link that leads nowhere", [&] { return QFile::link(farEnd, logFile); },
         "it is a link, and no file is made or opened through a link there"},
        {"a link to a file",
         [&] { return !TempMachine::writeFile(farEnd, "kept").isEmpty() && QFile::link(farEnd, logFile); },
         "it is a link, and no file is made or opened through a link there"},
        {"a FIFO", [&] { return makeSpecial(Special::Fifo, logFile); },
         "it is not a plain file (a FIFO, a socket or a device), which is never opened"},
        {"a folder", [&] { return makeSpecial(Special::Folder, logFile); }, "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        if (!QFile::remove(logFile)) QDir().rmdir(logFile);
        QFile::remove(farEnd);
        ASSERT_TRUE(c.make());
        const bool farEndThere = QFileInfo::exists(farEnd);
        // A run that would log four lines.
        EXPECT_EQ(runBatch({"cls", "cls"}),
                  "Nothing is written to the log " + logFile + ": " + c.says + ".\n");
        EXPECT_EQ(QFileInfo::exists(farEnd), farEndThere);
        if (farEndThere) {
            EXPECT_EQ(TempMachine::readFile(farEnd), "kept");
        }
    }
}

// A batch file is read only when it is a plain file of batch-file size: a
// FIFO (whose open would wait for a writer), a link to /dev/zero (which
// never ends), a socket, a device or a folder is refused at once with a
// message naming it, and so is a file larger than the bound.
TEST_F(BatchRun, ABatchFileThatIsNoPlainFileOrTooLargeIsRefusedNamingIt) {
    const QString batch = m.driveC() + "/f.bat";
    const QString notPlain = "it is not a plain file (a FIFO, a socket or a device), which is never opened";
    for (const Special kind : AllSpecials) {
        SCOPED_TRACE(nameOf(kind));
        if (!QFile::remove(batch)) QDir().rmdir(batch);
        if (!makeSpecial(kind, batch)) continue;  // a device node needs the super-user
        const Ran ran = runCmd({batch});
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_EQ(ran.err, "C:\\f.bat cannot be read: " +
                               (kind == Special::Folder ? QString("it is a folder") : notPlain) + ".\n");
        EXPECT_EQ(typeAt(batch), typeOf(kind));
    }
    if (!QFile::remove(batch)) QDir().rmdir(batch);
    // The bound: one byte more is refused, the bound itself is read.
    QByteArray big = "cls\r\n";
    big += QByteArray(BatchInterpreter::MaxBatchBytes - big.size(), '\n');
    TempMachine::writeFile(batch, big + "\n");
    const Ran ran = runCmd({"C:\\f.bat"});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err, "C:\\f.bat cannot be read: it is larger than 1 MiB, which no batch file is.\n");
    TempMachine::writeFile(batch, big);
    EXPECT_EQ(runCmd({"C:\\f.bat"}).err, "");
    EXPECT_TRUE(log().contains("C:\\f.bat: cannot be read: it is larger than 1 MiB")) << log().toStdString();
}

// A copy replaces only a plain file: a FIFO, a socket or a device at the
// target, or at the end of its link chain, is refused and stays as it was.
TEST_F(BatchRun, ACopyOntoSomethingThatIsNoPlainFileIsRefused) {
    const QString a = m.atariFolder();
    TempMachine::writeFile(a + "/src.bin", QByteArray(1000, 'b'));
    QFile::link("out.special", a + "/out.bin");
    for (const Special kind : {Special::Fifo, Special::Socket, Special::Device}) {
        SCOPED_TRACE(nameOf(kind));
        const QString special = a + "/out.special";
        QFile::remove(special);
        if (!makeSpecial(kind, special)) continue;  // a device node needs the super-user
        for (const char* target : {"out.special", "out.bin"}) {
            // The line names the file that refused: the target.
            EXPECT_EQ(
                runBatch({QString("copy \"D:\\Atari\\src.bin\" \"D:\\Atari\\%1\"").arg(target)}),
                QString("D:\\Atari\\%1 - The target was not replaced: it is not a plain file (a FIFO, a "
                        "socket or a device), which is never opened. 0 file(s) copied.\n")
                    .arg(target));
            EXPECT_EQ(typeAt(special), typeOf(kind));
        }
    }
    EXPECT_TRUE(QFileInfo(a + "/out.bin").isSymLink());
}

// An orvalle.ini that stands there but cannot be read stops the interpreter
// before it runs a line: on the default drive map a line could reach
// another folder. It is said to the user and in the log.
TEST_F(BatchRun, ASettingsFileThatCannotBeReadRunsNothing) {
    const QString ini = m.configDir() + "/orvalle.ini";
    QFile::remove(ini);
    ASSERT_TRUE(makeSpecial(Special::Fifo, ini));
    const QString batch =
        TempMachine::writeFile(m.driveC() + "/AtariRun.bat", "copy \"D:\\a.txt\" \"D:\\b.txt\"\r\n");
    TempMachine::writeFile(m.driveD() + "/a.txt", "a");
    const Ran ran = runCmd({batch});
    EXPECT_EQ(ran.exitCode, 1);
    const QString says = "The settings file " + ini +
                         " cannot be read: it is not a plain file (a FIFO, a socket or a device), which is "
                         "never opened.";
    EXPECT_TRUE(ran.err.startsWith("orvalle-cmd: " + says)) << ran.err.toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(TempMachine::readFile(m.cmdMessages())).startsWith("Orvalle\n" + says + "\n\n"));
    EXPECT_TRUE(log().contains("orvalle-cmd: error: " + says)) << log().toStdString();
    EXPECT_FALSE(log().contains("AtariRun.bat")) << log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(m.driveD() + "/b.txt"));
}

// [Drives] keys that name no letter are named once in the log of a run.
TEST_F(BatchRun, DriveKeysThatNameNoLetterAreLoggedOnce) {
    m.appendIni("[Drives]\nCD=/mnt/cdrom\n");
    EXPECT_EQ(runBatch({"cls", "cls"}), "");
    EXPECT_EQ(
        log().count("[Drives] holds a key that names no drive letter (A to Z) and is left out: \"CD\"."), 1)
        << log().toStdString();
}

// A copy writes only where the user may write: a read-only target is refused
// as the platform refuses it, a link is followed to the file at its end, and
// a link that leads nowhere gets nothing written through it.
TEST_F(BatchRun, ACopyNeitherReplacesAReadOnlyFileNorWritesThroughABrokenLink) {
    const QString a = m.atariFolder();
    TempMachine::writeFile(a + "/src.txt", "new");
    const QString readOnly = TempMachine::writeFile(a + "/dst.txt", "old");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    QDir().mkpath(m.root() + "/outside");
    QFile::link("../outside/EVIL.TXT", a + "/GAME.TXT");
    const QString real = TempMachine::writeFile(m.root() + "/outside/real.txt", "old");
    QFile::link(real, a + "/b.txt");
    QFile::link(a + "/b.txt", a + "/chain.txt");

    const QString err = runBatch({"copy \"D:\\Atari\\src.txt\" \"D:\\Atari\\dst.txt\"",
                                  "copy \"D:\\Atari\\src.txt\" \"D:\\Atari\\GAME.TXT\"",
                                  "copy \"D:\\Atari\\src.txt\" \"D:\\Atari\\chain.txt\""});
    EXPECT_EQ(err.split('\n', Qt::SkipEmptyParts),
              (QStringList{"D:\\Atari\\dst.txt - Access is denied. 0 file(s) copied.",
                           "D:\\Atari\\GAME.TXT - The target is a link that leads to no file; nothing was "
                           "written through it. 0 file(s) copied."}));
    EXPECT_EQ(TempMachine::readFile(readOnly), "old");
    EXPECT_EQ(QFileInfo(readOnly).permissions() & QFile::WriteOwner, 0);
    EXPECT_EQ(QDir(m.root() + "/outside").entryList(QDir::Files), QStringList{"real.txt"});
    EXPECT_EQ(TempMachine::readFile(real), "new");
    EXPECT_TRUE(QFileInfo(a + "/chain.txt").isSymLink());
    EXPECT_TRUE(log().contains("1 file(s) copied.")) << log().toStdString();
}

}  // namespace
