#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "common/ScopedPath.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/RuntimeError.h"
#include "platform/ShellTestFakes.h"
#include "platform/processes/ReadSignal.h"
#include "platform/processes/Shell.h"

using ShellCommand::splitArguments;

TEST(ShellSplit, ArgumentsTheWindowsWay) {
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"  -windowed\t\"D:\\Atari\\My Games\\x.bas\"  ", {"-windowed", "D:\\Atari\\My Games\\x.bas"}},
        {"\"Bob's; game & more.arc\" out", {"Bob's; game & more.arc", "out"}},
        {"\"D:\\Atari\\\" next", {"D:\\Atari\\", "next"}},  // no backslash escapes
        {"x\"y z\"w", {"xy zw"}},
        {"\"\" b", {"", "b"}},
        {"a|b>c %PATH%", {"a|b>c", "%PATH%"}},  // no operators, no variables
        {"\"unclosed tail", {"unclosed tail"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitArguments(c.text), c.expected) << c.text;
}

TEST(ShellSplit, ProgramPartFoundWordByWord) {
    const QStringList programs{"C:\\program files\\Irfanview\\i_view32.exe", "C:\\a", "C:\\a b",
                               "C:\\x y\\p.exe"};
    const auto isProgram = [&](const QString& c) { return programs.contains(c); };
    struct Case {
        const char* line;
        const char* program;
        const char* arguments;
        bool found;
    } cases[] = {
        {"C:\\program files\\Irfanview\\i_view32.exe D:\\s.png /convert=D:\\d.jpg",
         "C:\\program files\\Irfanview\\i_view32.exe", " D:\\s.png /convert=D:\\d.jpg", true},
        {"  C:\\a b c", "C:\\a", " b c", true},  // the shortest candidate wins
        {"\"C:\\x y\\p.exe\" -r", "C:\\x y\\p.exe", " -r", true},
        {"\"C:\\a b\"", "C:\\a b", "", true},
        {"nothing here \"C:\\a\"", "nothing", " here \"C:\\a\"", false},
        {"\"C:\\missing prog.exe\" x", "C:\\missing prog.exe", " x", false},
    };
    for (const Case& c : cases) {
        const ShellCommand::ProgramSplit split = ShellCommand::splitProgram(c.line, isProgram);
        EXPECT_EQ(split.program, c.program) << c.line;
        EXPECT_EQ(split.arguments, c.arguments) << c.line;
        EXPECT_EQ(split.found, c.found) << c.line;
    }
}

TEST(ShellSplit, AbsoluteWindowsPaths) {
    struct Case {
        const char* path;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"E:\\x\\y.atr", "D:\\Atari", "E:\\x\\y.atr"}, {"run5200.bin", "D:\\Atari", "D:\\Atari\\run5200.bin"},
        {"run5200.bin", "D:\\", "D:\\run5200.bin"},    {"\\Atari\\New\\", "C:\\", "C:\\Atari\\New"},
        {"..", "D:\\Atari\\Games", "D:\\Atari"},       {"..\\..\\..", "D:\\Atari", "D:\\"},
        {"d:Games", "D:\\Atari", "D:\\Atari\\Games"},  {"E:Games", "D:\\Atari", "E:\\Games"},
        {"d:\\a\\.\\b\\\\c", "C:\\", "D:\\a\\b\\c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellCommand::absoluteWindowsPath(c.path, c.folder), c.expected) << c.path;
}

TEST(ShellPrograms, WindowsPathArgumentsBecomeHostPaths) {
    TempMachine m;
    TempMachine::writeFile(m.atariFolder() + "/ProgramImages/Games/x", "");
    const QString a = m.atariFolder();
    struct Case {
        const char* argument;
        QString expected;
    } cases[] = {
        {"D:\\atari\\snapshot.png", a + "/snapshot.png"},
        {"/convert=D:\\Atari\\programimages\\games\\Demo.jpg",
         "/convert=" + a + "/ProgramImages/Games/Demo.jpg"},
        {"-windowed", "-windowed"},
        {"x.arc", "x.arc"},  // relative: left to the working directory
        {"D:relative", "D:relative"},
        {"Q:\\unmapped\\x", "Q:\\unmapped\\x"},
        {"a=b", "a=b"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShellCommand::hostArgument(c.argument), c.expected) << c.argument;
}

TEST(ShellPrograms, FoundThroughDriveMapProgramsAndInterpreter) {
    TempMachine m;
    const QString viewer = ShellFakes::writeRecorder(m.driveC() + "/Program Files/IrfanView/i_view32.exe");
    const QString arcx = ShellFakes::writeRecorder(m.atariFolder() + "/arcx");
    TempMachine::writeFile(m.driveC() + "/AtariRun.bat", "exit\r\n");
    ShellFakes::writeRecorder(m.atariFolder() + "/Games/game.atr");  // executable, yet a document
    m.appendIni(
        "[Programs]\nAtari800.exe=/opt/fake/atari800 -config \"/opt/my cfg\"\norvalle-cmd=/opt/fake/cmd\n");
    qunsetenv("ORVALLE_CMD");

    const QString cwd = "D:\\Atari";
    // A blank in the program's folder; components matched without regard to case.
    EXPECT_EQ(ShellCommand::hostCommand("C:\\program files\\Irfanview\\i_view32.exe D:\\Atari\\snapshot.png "
                                        "/convert=D:\\Atari\\Demo.jpg",
                                        cwd),
              (QStringList{viewer, m.atariFolder() + "/snapshot.png",
                           "/convert=" + m.atariFolder() + "/Demo.jpg"}));
    // [Programs] by file name, the ".exe" optional, with the mapped command's own arguments.
    EXPECT_EQ(ShellCommand::hostCommand("Atari800.exe -windowed \"D:\\Atari\\x y.bas\"", cwd),
              (QStringList{"/opt/fake/atari800", "-config", "/opt/my cfg", "-windowed",
                           m.atariFolder() + "/x y.bas"}));
    EXPECT_EQ(ShellCommand::resolveProgram("C:\\emu\\ATARI800", cwd),
              (QStringList{"/opt/fake/atari800", "-config", "/opt/my cfg"}));
    EXPECT_EQ(ShellCommand::resolveProgram("D:\\atari\\ARCX", cwd), QStringList{arcx});
    EXPECT_EQ(ShellCommand::resolveProgram("arcx", cwd), QStringList{arcx});  // in the current folder
    EXPECT_EQ(ShellCommand::resolveProgram("c:\\atarirun.BAT", cwd),
              (QStringList{"/opt/fake/cmd", m.driveC() + "/AtariRun.bat"}));
    EXPECT_EQ(ShellCommand::resolveProgram("D:\\Atari\\Games\\game.atr", cwd), QStringList{});
    EXPECT_EQ(ShellCommand::resolveProgram("C:\\nothere.bat", cwd), QStringList{});
    EXPECT_EQ(ShellCommand::resolveProgram("C:\\Program Files", cwd), QStringList{});  // a folder
    qputenv("ORVALLE_CMD", "/env/cmd");
    EXPECT_EQ(ShellCommand::interpreterPath(), "/env/cmd");
    qunsetenv("ORVALLE_CMD");

    for (const char* missing :
         {"C:\\program files\\nothing.exe D:\\x", "\"D:\\Atari\\Games\\game.atr\"", ""}) {
        try {
            ShellCommand::hostCommand(missing, cwd);
            ADD_FAILURE() << "no error for " << missing;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 53) << missing;
            EXPECT_EQ(e.description(), "File not found");
        }
    }
}

TEST(ShellPrograms, ShellStartsWithoutWaitingAndPassesTheStyle) {
    TempMachine m;
    const QString viewer = ShellFakes::writeRecorder(m.driveC() + "/program files/Irfanview/fake viewer");
    m.enterAtariFolder();
    const qint64 pid =
        Shell("C:\\program files\\Irfanview\\fake viewer \"a;b & c\" D:\\Atari\\snapshot.png", 6);
    EXPECT_GT(pid, 0);
    const auto record = ShellFakes::waitForRecord(viewer);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (QStringList{"a;b & c", m.atariFolder() + "/snapshot.png",
                                    "cwd=" + ShellFakes::canonical(m.atariFolder()), "style=6"}));

    try {
        Shell("C:\\program files\\Irfanview\\i_view32.exe x", 2);
        ADD_FAILURE() << "a missing program started";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

// The converter and the ARC extractor come along with the program: without
// a [Programs] line, i_view32.exe and arcx are our own, found on the PATH
// (or beside the program); a line names another.
TEST(ShellPrograms, ConverterAndExtractorAreOursUnlessProgramsNamesOthers) {
    TempMachine m;
    const QString bin = m.root() + "/bin";
    const QString convert = ShellFakes::writeRecorder(bin + "/orvalle-convert");
    const QString arcx = ShellFakes::writeRecorder(bin + "/orvalle-arcx");
    ScopedPath path(bin);

    const QString cwd = "D:\\Atari";
    const struct {
        const char* program;
        QString expected;
    } cases[] = {
        {"C:\\program files\\Irfanview\\i_view32.exe", convert},
        {"I_VIEW32", convert},
        {"D:\\atari\\arcx", arcx},
        {"D:\\Atari\\ARCX.EXE", arcx},
        {"D:\\Atariarcx", ""},  // an Atari folder without its final "\" runs into the name
        {"D:\\atari\\unarc", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellCommand::resolveProgram(c.program, cwd).value(0), c.expected) << c.program;

    m.appendIni("[Programs]\ni_view32.exe=/opt/viewer -q\narcx=/opt/arcx\n");
    EXPECT_EQ(ShellCommand::resolveProgram("C:\\program files\\Irfanview\\i_view32.exe", cwd),
              (QStringList{"/opt/viewer", "-q"}));
    EXPECT_EQ(ShellCommand::resolveProgram("D:\\atari\\arcx", cwd), QStringList{"/opt/arcx"});

    ScopedPath nowhere("/nonexistent", ScopedPath::Replace);
    EXPECT_EQ(ShellCommand::companionProgram("arcx"), "");
}

// Callers write the same batch file again for their next job as soon as
// Shell returns; so Shell returns only once the interpreter has read it,
// and does not wait for the rest of its work.
class ShellBatch : public ::testing::Test {
protected:
    TempMachine m;
    QString go = m.root() + "/go", ended = m.root() + "/ended";

    ~ShellBatch() override { qunsetenv("ORVALLE_CMD"); }

    // A bash interpreter that starts slowly, copies its batch file, runs
    // `then`, and waits for the test's "go" before it ends.
    void useInterpreter(const QString& then) {
        const QString script = TempMachine::writeFile(
            m.root() + "/bin/fake-cmd",
            ("#!/bin/bash\nsleep 0.3\ncp \"$1\" \"$1.read\"\n" + then + "while [ ! -e \"" + go +
             "\" ]; do sleep 0.02; done\n: > \"" + ended + "\"\n")
                .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ORVALLE_CMD", QFile::encodeName(script));
        TempMachine::writeFile(m.driveC() + "/run.bat", "first\r\n");
    }
    QByteArray readByInterpreter() const { return TempMachine::readFile(m.driveC() + "/run.bat.read"); }
};

TEST_F(ShellBatch, ReturnsOnceTheInterpreterHasReadItsFile) {
    useInterpreter(ShellFakes::kSignalRead);
    const qint64 pid = Shell("C:\\run.bat", WindowStyle::Hide);
    EXPECT_EQ(readByInterpreter(), "first\r\n");
    EXPECT_TRUE(ShellCommand::isRunning(pid));
    EXPECT_FALSE(QFileInfo::exists(ended));
    TempMachine::writeFile(go, "");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(ended); }, 10000));
}

// An interpreter that does not read its batch file within the wait, ends
// without reading it, or cannot be started at all ran nothing: Shell says so,
// naming the batch file, the interpreter and where it is set, and stops one
// that still waits, so that it never reads a file written anew later.
TEST(ShellInterpreter, OneThatDidNotReadItsFileIsNamedWithItsLineAndStopped) {
    struct Case {
        QByteArray script;  // empty: program names a file that is no script of ours
        QString program;
        QString what;
    };
    const QList<Case> cases = {
        {"sleep 30\n", "sleeper",
         "its interpreter %1 did not read it within 0.3 seconds, and has been stopped"},
        {"exit 0\n", "quitter", "its interpreter %1 ended without reading it"},
        {"", "missing", "its interpreter cannot be started: there is no program %1"},
        {"", "plain", "its interpreter cannot be started: %1 is not a program that can be run"},
    };
    ReadSignal::setWaitMilliseconds(300);
    for (const Case& c : cases) {
        TempMachine m;
        const QString pidFile = m.root() + "/interpreter.pid";
        const QString program = m.root() + "/bin/" + c.program;
        if (!c.script.isEmpty()) {
            TempMachine::writeFile(program,
                                   "#!/bin/bash\necho $$ > \"" + pidFile.toUtf8() + "\"\n" + c.script);
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else if (c.program == "plain") {
            TempMachine::writeFile(program, "not a program");
        }
        m.appendIni("[Programs]\norvalle-cmd=" + program + "\n");
        TempMachine::writeFile(m.driveC() + "/run.bat", "first\r\n");
        try {
            Shell("C:\\run.bat", WindowStyle::Hide);
            ADD_FAILURE() << c.program.toStdString() << ": no error";
        } catch (const BatchNotRun& e) {
            EXPECT_EQ(e.description(), "C:\\run.bat was not run: " + c.what.arg(program) +
                                           ".\n\nIt is set by this line under [Programs] in " +
                                           m.configDir() + "/orvalle.ini:\n\norvalle-cmd=" + program);
        }
        if (c.program == "sleeper") {
            bool ok = false;
            const qint64 pid = TempMachine::readFile(pidFile).trimmed().toLongLong(&ok);
            ASSERT_TRUE(ok);
            EXPECT_TRUE(waitUntil([&] { return !ShellCommand::isRunning(pid); }, 5000));
        }
    }
    ReadSignal::setWaitMilliseconds(5000);

    // Neither a line nor a program beside this one or on the PATH.
    TempMachine m;
    TempMachine::writeFile(m.driveC() + "/run.bat", "first\r\n");
    ScopedPath nowhere(m.root() + "/empty", ScopedPath::Replace);
    try {
        Shell("C:\\run.bat", WindowStyle::Hide);
        ADD_FAILURE() << "no error";
    } catch (const BatchNotRun& e) {
        EXPECT_EQ(
            e.description(),
            "C:\\run.bat was not run: its interpreter cannot be started: the program orvalle-cmd is not "
            "on the PATH.\n\nNo line orvalle-cmd= under [Programs] in " +
                m.configDir() + "/orvalle.ini names it, and it is neither beside test_platform (in " +
                QCoreApplication::applicationDirPath() + ") nor on the PATH.");
    }
}

namespace {

struct PaintProbe : QWidget {
    std::function<void()> painted;
    void paintEvent(QPaintEvent*) override { painted(); }
};

}  // namespace

// The window repaints while Shell waits for the interpreter's word, but no
// timer (nor click) starts another handler meanwhile: one that wrote a batch
// file would write it under the interpreter that has not read it yet.
TEST_F(ShellBatch, TheWindowRepaintsDuringTheWaitButNoTimerRunsMeanwhile) {
    useInterpreter(ShellFakes::kSignalRead);
    TempMachine::writeFile(go, "");
    bool inShell = false, paintedInTheWait = false, timerInTheWait = false, timerRan = false;
    PaintProbe probe;
    probe.painted = [&] { paintedInTheWait = paintedInTheWait || inShell; };
    probe.show();
    waitUntil([] { return false; }, 50);  // its first paint
    probe.update();
    QTimer::singleShot(1, [&] {
        timerInTheWait = inShell;
        timerRan = true;
    });
    inShell = true;
    Shell("C:\\run.bat", WindowStyle::Hide);
    inShell = false;
    EXPECT_TRUE(paintedInTheWait);
    EXPECT_TRUE(waitUntil([&] { return timerRan; }));
    EXPECT_FALSE(timerInTheWait);
}

// The pipe reaches the interpreter only: neither a program that Shell
// starts directly nor one that the interpreter starts is given it.
TEST_F(ShellBatch, OnlyTheInterpreterGetsThePipe) {
    const QString probe = TempMachine::writeFile(
        m.root() + "/bin/probe",
        ("#!/bin/sh\necho \"[$ORVALLE_CMD_READ_FD]\" >> \"" + m.root() + "/probe.log\"\n").toUtf8());
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m.appendIni("[Programs]\nprobe=" + probe + "\n");
    qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
    TempMachine::writeFile(m.driveC() + "/probe.bat", "probe\r\n");

    Shell("probe", WindowStyle::Hide);
    Shell("C:\\probe.bat", WindowStyle::Hide);
    QByteArray log;
    EXPECT_TRUE(waitUntil(
        [&] { return (log = TempMachine::readFile(m.root() + "/probe.log")).count('\n') == 2; }, 10000));
    EXPECT_EQ(log, "[]\n[]\n");
}

TEST(ReadSignal, TheWaitTellsTheWordFromTheEndAndFromTheBound) {
    using ReadSignal::Outcome;
    const struct {
        QString script;
        Outcome outcome;
    } cases[] = {
        {QString(ShellFakes::kSignalRead) + "sleep 30", Outcome::Read},
        {"exit 0", Outcome::EndedWithoutReading},
        {"eval \"exec $ORVALLE_CMD_READ_FD>&-\"; sleep 30", Outcome::EndedWithoutReading},
        {"sleep 30", Outcome::NoWord},  // holds the pipe: the bound ends the wait
    };
    for (const auto& c : cases) {
        ReadSignal::Waiter waiter;
        ASSERT_TRUE(waiter.valid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        waiter.addTo(environment);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start("/bin/bash", {"-c", c.script});
        ASSERT_TRUE(process.waitForStarted());
        EXPECT_EQ(waiter.wait(500), c.outcome) << c.script.toStdString();
        process.kill();
        process.waitForFinished();
    }
}

// A name in the environment that is no pipe of ours (left over in a shell
// that started the interpreter by hand) gets no word and is not closed.
TEST(ReadSignal, TheSenderTakesOnlyAPipe) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const int fd = int(file.handle());
    qputenv(ReadSignal::EnvironmentVariable, QByteArray::number(fd));
    qputenv(ReadSignal::EndVariable, "1");
    {
        ReadSignal::Sender sender;
        EXPECT_FALSE(sender.endAsked());
        sender.read();
        sender.ended(ReadSignal::RunEnd::Complete);
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet(ReadSignal::EnvironmentVariable));
    EXPECT_FALSE(qEnvironmentVariableIsSet(ReadSignal::EndVariable));
    EXPECT_EQ(file.write("still open"), 10);
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(TempMachine::readFile(file.fileName()), "still open");
}
