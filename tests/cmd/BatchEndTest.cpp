// The end of a run, for a caller that asks for it (the unArc tool deletes an
// archive only once its extractor has placed every entry): orvalle-cmd as
// built waits for every program line and says whether every line ran and
// every program ended with exit code 0; killed, it says nothing. The pipe
// reaches no program it starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>
#include <functional>

#include "common/StubbornStandIn.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/processes/ReadSignal.h"
#include "platform/processes/Shell.h"
#include "support/BatchFile.h"

namespace {

using ReadSignal::RunEnd;

constexpr int Patience = 20000;  // ms; a bound for waits on a condition, never a goal

// A machine whose [Programs] maps "prog" to a stand-in: "prog ok FILE" takes
// a moment and then makes FILE, "prog fail" ends with exit code 1, "prog
// crash" kills itself, "prog linger PIDFILE" writes its process id there and
// stays for half a minute.
class BatchEnd : public ::testing::Test {
protected:
    TempMachine m;
    StubbornStandIn prog{m.root() + "/bin/prog", "exit 0",
                         "case \"$1\" in"
                         " ok) sleep 0.3; : > \"$2\";;"
                         " fail) exit 1;;"
                         " crash) kill -9 $$;;"
                         " linger) echo $$ > \"$2\"; i=0;"
                         " while [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done;;"
                         " esac; exit 0"};

    BatchEnd() {
        qunsetenv("STANDIN_PIDFILE");
        qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
        m.appendIni("[Programs]\nprog=" + m.root() + "/bin/prog\n");
        m.enterAtariFolder();
    }
    ~BatchEnd() override { qunsetenv("ORVALLE_CMD"); }

    QString pidFile(const char* name) const { return m.root() + "/" + name + ".pid"; }
    QString onD(const char* name) const { return QString("D:\\Atari\\") + name; }

    // Starts orvalle-cmd on C:\end.bat holding the lines, with the waiter's
    // pipe, and waits until it has read the file.
    void start(QProcess& interpreter, ReadSignal::Waiter& waiter, const QStringList& lines) {
        const QString batch = TempMachine::writeFile(m.driveC() + "/end.bat", lines.join("\r\n").toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        waiter.addTo(environment);
        interpreter.setProcessEnvironment(environment);
        interpreter.start(ORVALLE_CMD_EXE, {batch});
        EXPECT_TRUE(interpreter.waitForStarted(Patience));
        EXPECT_EQ(waiter.wait(Patience), ReadSignal::Outcome::Read);
    }

    // Runs the lines, asking for the end unless told not to; meanwhile runs
    // once the interpreter has read them, with its process id. How the run
    // ended.
    RunEnd run(const QStringList& lines, const std::function<void(qint64)>& meanwhile = {},
               ReadSignal::Waiter::Asks asks = ReadSignal::Waiter::Asks::End) {
        ReadSignal::Waiter waiter(asks);
        QProcess interpreter;
        start(interpreter, waiter, lines);
        if (meanwhile) meanwhile(interpreter.processId());
        const RunEnd end = waiter.waitForEnd();
        EXPECT_TRUE(interpreter.waitForFinished(Patience));
        return end;
    }
};

TEST_F(BatchEnd, SaysWhetherEveryLineRanAndEveryProgramEndedWell) {
    const QString done = m.atariFolder() + "/done.txt";
    const struct {
        const char* what;
        QStringList lines;
        RunEnd end;
    } cases[] = {
        {"every line ran", {"D:", "cd \\Atari", "prog ok " + onD("done.txt")}, RunEnd::Complete},
        {"a program ended with exit code 1", {"prog fail", "prog ok " + onD("done.txt")}, RunEnd::Incomplete},
        {"a program was killed", {"prog crash", "exit"}, RunEnd::Killed},
        {"a line failed", {"cd \\No\\Such", "prog ok " + onD("done.txt")}, RunEnd::Incomplete},
        {"a file is not there",
         {"\"D:\\Atari\\gone.atr\"", "prog ok " + onD("done.txt")},
         RunEnd::Incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(done);
        EXPECT_EQ(run(c.lines), c.end);
        // The program on the last line was waited for.
        EXPECT_EQ(QFileInfo::exists(done), c.lines.last().startsWith("prog ok"));
    }
}

// Killed half-way, the interpreter says nothing: the pipe's end tells so at
// once, though the program it waited for and one it started run on, as
// neither of them holds the pipe.
TEST_F(BatchEnd, AKilledInterpreterIsToldByThePipesEndThoughItsProgramsRunOn) {
    const QString started = pidFile("started"), waited = pidFile("waited");
    qint64 startedPid = 0, waitedPid = 0;
    const RunEnd end =
        run({"start prog linger " + started, "prog linger " + waited, "exit"}, [&](qint64 pid) {
            startedPid = prog.pidOf(started, Patience);
            waitedPid = prog.pidOf(waited, Patience);
            ::kill(pid_t(pid), SIGKILL);
        });
    EXPECT_EQ(end, RunEnd::CutShort);
    ASSERT_GT(startedPid, 0);
    ASSERT_GT(waitedPid, 0);
    EXPECT_TRUE(ShellCommand::isRunning(startedPid));
    EXPECT_TRUE(ShellCommand::isRunning(waitedPid));
}

// A caller that does not ask (a launch) keeps the interpreter that leaves
// the program on its last line running and ends.
TEST_F(BatchEnd, WithoutTheAskTheLastProgramIsNotWaitedFor) {
    const QString lingering = pidFile("lingering");
    // run() waits for the interpreter to end: it does, within the bound,
    // while the program it started lingers for half a minute.
    run({"prog linger " + lingering}, {}, ReadSignal::Waiter::Asks::ReadOnly);
    EXPECT_TRUE(ShellCommand::isRunning(prog.pidOf(lingering, Patience)));
}

// The caller gone before the end (the program closed meanwhile): the
// interpreter still runs every line and ends normally, its last word going
// nowhere.
TEST_F(BatchEnd, ACallerGoneMeanwhileLeavesTheRunWhole) {
    QProcess interpreter;
    {
        ReadSignal::Waiter waiter(ReadSignal::Waiter::Asks::End);
        start(interpreter, waiter, {"prog ok " + onD("done.txt")});
    }
    ASSERT_TRUE(interpreter.waitForFinished(Patience));
    EXPECT_EQ(interpreter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(interpreter.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(m.atariFolder() + "/done.txt"));
}

struct PaintProbe : QWidget {
    std::function<void()> painted;
    void paintEvent(QPaintEvent*) override { painted(); }
};

// The caller's window repaints while it waits for the end, as long as that
// takes.
TEST_F(BatchEnd, TheWindowRepaintsWhileTheCallerWaitsForTheEnd) {
    bool waiting = false, paintedInTheWait = false;
    PaintProbe probe;
    probe.painted = [&] { paintedInTheWait = paintedInTheWait || waiting; };
    probe.show();
    waitUntil([] { return false; }, 50);  // its first paint
    probe.update();
    waiting = true;
    const RunEnd end =
        RunBatchFileToEnd("C:\\end.bat", {"prog ok " + onD("done.txt")}, {}, WindowStyle::Hide);
    waiting = false;
    EXPECT_EQ(end, RunEnd::Complete);
    EXPECT_TRUE(QFileInfo::exists(m.atariFolder() + "/done.txt"));
    EXPECT_TRUE(paintedInTheWait);
}

}  // namespace
