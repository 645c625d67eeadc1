// orvalle-arcx as built, over a stand-in for arc that ignores the signals
// that end a program and writes slowly: arc ends whichever way orvalle-arcx
// ends, the work folder goes with it, and one left by a killed run goes at
// the next run into that folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <memory>

#include "cmd/RunFolders.h"
#include "common/RealArc.h"
#include "common/StubbornStandIn.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/processes/Shell.h"

namespace {

// ms; a bound for waits on a condition, never a goal. Two runs started
// together on a machine short of memory and busy writing took 9 s to load
// their libraries; a run ends with a sync of the whole drive, which waits for
// what every other program wrote.
constexpr int Patience = 60000;

class ArcxEnding : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(fresh); }

    // Starts orvalle-arcx on an archive of its own in __NEW, unpacking into
    // the folder into; the stand-in records its process id under the name
    // given (REAL: the real arc unpacks).
    std::unique_ptr<QProcess> startArcx(const QString& name, const QString& into) {
        TempMachine::writeFile(fresh + "/" + name + ".ARC", RealArc::archiveOf(RealArc::sampleFiles()));
        auto arcx = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", path);
        env.remove("STANDIN_PIDFILE");
        if (name != "REAL") env.insert("STANDIN_PIDFILE", m.root() + "/" + name + ".pid");
        arcx->setProcessEnvironment(env);
        arcx->setWorkingDirectory(fresh);
        arcx->start(ORVALLE_ARCX_EXE, {"-r", name + ".ARC", into});
        EXPECT_TRUE(arcx->waitForStarted(Patience))
            << "orvalle-arcx " << name.toStdString()
            << " did not start: " << arcx->errorString().toStdString();
        return arcx;
    }

    // The stand-in's process id once run (orvalle-arcx NAME) has started it:
    // waits until it has written its pid file, or until run has ended (then
    // it never will). 0, with a failure that says which, when neither came.
    qint64 standInOf(const QString& name, QProcess& run) {
        const QString pidFile = m.root() + "/" + name + ".pid";
        const bool timedOut = !waitUntil(
            [&] { return QFile::exists(pidFile) || run.state() == QProcess::NotRunning; }, Patience);
        if (QFile::exists(pidFile)) return standIn.pidOf(pidFile, 0);
        if (timedOut)
            ADD_FAILURE() << "orvalle-arcx " << name.toStdString() << " still runs after " << Patience
                          << " ms, and its arc has not written " << name.toStdString() << ".pid";
        else
            ADD_FAILURE() << "orvalle-arcx " << name.toStdString() << " ended (exit code " << run.exitCode()
                          << ") before its arc wrote " << name.toStdString()
                          << ".pid: " << run.readAllStandardError().toStdString();
        return 0;
    }

    // Waits until run has ended; false, with a failure naming it, when it
    // did not within the bound.
    static bool ends(QProcess& run, const char* name) {
        if (run.waitForFinished(Patience)) return true;
        ADD_FAILURE() << "orvalle-arcx " << name << " still runs after " << Patience << " ms";
        return false;
    }

    // The work folders in a folder, by the run that made them.
    QList<qint64> workFolders(const QString& folder) {
        QList<qint64> owners;
        for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (name.startsWith(RunFolders::Arcx)) owners << RunFolders::ownerOf(RunFolders::Arcx, name);
        std::sort(owners.begin(), owners.end());
        return owners;
    }

    TempMachine m;
    QString fresh = m.atariFolder() + "/__NEW";
    // Writes a file a byte at a time; without a pid file to write, it is the
    // real arc.
    StubbornStandIn standIn{m.root() + "/bin/arc", "printf x >> GAME.XEX; sleep 0.1",
                            "exec '" + QStandardPaths::findExecutable("arc") + "' \"$@\""};
    QString path = m.root() + "/bin:" + qEnvironmentVariable("PATH");
};

TEST_F(ArcxEnding, EndingSignalsEndArcAndTakeTheWorkFolder) {
    const auto& cases = StubbornStandIn::Endings;
    // Side by side, so that the grace before KILL is waited for once.
    std::vector<std::unique_ptr<QProcess>> runs;
    QList<qint64> pids;
    for (const auto& c : cases) {
        runs.push_back(startArcx(c.name, c.name));
        pids << standInOf(c.name, *runs.back());
        ASSERT_GT(pids.back(), 0) << c.name;
        EXPECT_EQ(workFolders(fresh + "/" + c.name), QList<qint64>{runs.back()->processId()});
    }
    for (size_t i = 0; i < runs.size(); ++i) ::kill(pid_t(runs[i]->processId()), cases[i].signal);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(ends(*runs[i], cases[i].name)) << "orvalle-arcx waits on arc for ever";
        EXPECT_EQ(runs[i]->exitStatus(), QProcess::CrashExit) << "it ends as the signal asked";
        EXPECT_FALSE(ShellCommand::isRunning(pids[int(i)]));
        EXPECT_EQ(QDir(fresh + "/" + cases[i].name)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
    const QString log = QString::fromUtf8(TempMachine::readFile(m.configDir() + "/orvalle-cmd.log"));
    EXPECT_EQ(log.count("unpacking stopped: this program was ended"), 3) << log.toStdString();
}

TEST_F(ArcxEnding, KilledOutrightArcEndsAndALaterRunRemovesOnlyTheDeadRunsFolder) {
    const QString shared = fresh + "/SHARED";
    // Both make the folder SHARED: started together, they may come to that
    // step at the same moment.
    const auto live = startArcx("LIVE", "SHARED");
    const auto killed = startArcx("KILLED", "SHARED");
    const qint64 liveStandIn = standInOf("LIVE", *live);
    ASSERT_GT(liveStandIn, 0);
    const qint64 killedStandIn = standInOf("KILLED", *killed);
    ASSERT_GT(killedStandIn, 0);
    const qint64 livePid = live->processId(), killedPid = killed->processId();
    ASSERT_EQ(workFolders(shared),
              (QList<qint64>{std::min(livePid, killedPid), std::max(livePid, killedPid)}));

    ::kill(pid_t(killedPid), SIGKILL);
    ASSERT_TRUE(ends(*killed, "KILLED")) << "though killed outright";
    EXPECT_TRUE(waitUntil([&] { return !ShellCommand::isRunning(killedStandIn); }, Patience))
        << "arc outlived orvalle-arcx by more than " << Patience << " ms";
    EXPECT_TRUE(workFolders(shared).contains(killedPid));
    EXPECT_TRUE(ShellCommand::isRunning(liveStandIn));

    // The next run into that folder removes the dead run's folder, not the
    // live one's, and unpacks.
    const auto next = startArcx("REAL", "SHARED");
    ASSERT_TRUE(ends(*next, "REAL"));
    EXPECT_EQ(next->exitCode(), 0) << next->readAllStandardError().toStdString();
    EXPECT_EQ(workFolders(shared), QList<qint64>{livePid});
    for (const auto& [name, bytes] : RealArc::sampleFiles())
        EXPECT_EQ(TempMachine::readFile(shared + "/" + name), bytes) << name.toStdString();

    ::kill(pid_t(livePid), SIGTERM);
    ASSERT_TRUE(ends(*live, "LIVE"));
    EXPECT_EQ(workFolders(shared), QList<qint64>());
}

}  // namespace
