// orvalle-atari800 as built, over a stand-in for atari800 that ignores the
// signals that end a program (as atari800 does in some of its menus): the
// stand-in ends whichever way the adapter ends, and a run folder left by a
// killed adapter goes at the next start.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <memory>

#include "cmd/RunFolders.h"
#include "common/StubbornStandIn.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/processes/Shell.h"

namespace {

constexpr int Patience = 20000;  // ms; a bound for waits on a condition, never a goal

class Atari800Ending : public ::testing::Test {
protected:
    void SetUp() override {
        m.appendIni("[Programs]\natari800=" + standInPath + "\n");
        temp = m.root() + "/tmp";
        QDir().mkpath(temp);
    }

    // Starts the adapter over the stand-in, which records its process id
    // under the name given (none: it ends at once).
    std::unique_ptr<QProcess> startAdapter(const QString& name = QString()) {
        auto adapter = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temp);
        env.remove("DISPLAY");
        env.remove("STANDIN_PIDFILE");
        if (!name.isEmpty()) env.insert("STANDIN_PIDFILE", m.root() + "/" + name + ".pid");
        adapter->setProcessEnvironment(env);
        adapter->start(ORVALLE_ATARI800_EXE, {});
        EXPECT_TRUE(adapter->waitForStarted(Patience));
        return adapter;
    }

    // The stand-in's process id once it runs; 0 when it did not start.
    qint64 standInOf(const QString& name) { return standIn.pidOf(m.root() + "/" + name + ".pid", Patience); }

    // The run folders in the temporary folder, by the adapter that made them.
    QMap<qint64, QString> runFolders() {
        QMap<qint64, QString> folders;
        for (const QString& name : QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders.insert(RunFolders::ownerOf(RunFolders::Atari800, name), name);
        return folders;
    }

    TempMachine m;
    // Without a pid file to write, it ends at once.
    QString standInPath = m.root() + "/bin/stubborn-atari800";
    StubbornStandIn standIn{standInPath, "sleep 0.1", "exit 0"};
    QString temp;
};

TEST_F(Atari800Ending, EndingSignalsEndAtari800AlsoWhenItIgnoresThem) {
    const auto& cases = StubbornStandIn::Endings;
    // Side by side, so that the grace before KILL is waited for once.
    std::vector<std::unique_ptr<QProcess>> adapters;
    QList<qint64> pids;
    for (const auto& c : cases) {
        adapters.push_back(startAdapter(c.name));
        pids << standInOf(c.name);
        ASSERT_GT(pids.back(), 0) << c.name;
    }
    EXPECT_EQ(runFolders().size(), 3);
    for (size_t i = 0; i < adapters.size(); ++i) ::kill(pid_t(adapters[i]->processId()), cases[i].signal);
    for (size_t i = 0; i < adapters.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(adapters[i]->waitForFinished(Patience)) << "the adapter waits on atari800 for ever";
        EXPECT_EQ(adapters[i]->exitStatus(), QProcess::NormalExit);
        EXPECT_FALSE(ShellCommand::isRunning(pids[int(i)]));
    }
    // Each ended as a run ends: its folder removed, its end logged.
    EXPECT_TRUE(runFolders().isEmpty()) << runFolders().values().join(' ').toStdString();
    const QString log = QString::fromUtf8(TempMachine::readFile(m.configDir() + "/orvalle-cmd.log"));
    EXPECT_EQ(log.count("orvalle-atari800: atari800 ended abnormally"), 3) << log.toStdString();
}

TEST_F(Atari800Ending, KilledOutrightAtari800EndsAndTheNextRunRemovesTheFolderLeft) {
    const auto live = startAdapter("live");
    const auto killed = startAdapter("killed");
    const qint64 liveStandIn = standInOf("live"), killedStandIn = standInOf("killed");
    ASSERT_GT(liveStandIn, 0);
    ASSERT_GT(killedStandIn, 0);
    const qint64 livePid = live->processId(), killedPid = killed->processId();
    ASSERT_EQ(runFolders().keys(),
              (QList<qint64>{std::min(livePid, killedPid), std::max(livePid, killedPid)}));

    ::kill(pid_t(killedPid), SIGKILL);
    ASSERT_TRUE(killed->waitForFinished(Patience));
    EXPECT_TRUE(waitUntil([&] { return !ShellCommand::isRunning(killedStandIn); }, Patience))
        << "atari800 outlived its adapter";
    EXPECT_TRUE(runFolders().contains(killedPid));
    EXPECT_TRUE(ShellCommand::isRunning(liveStandIn));

    // The next run removes the dead adapter's folder, not the live one's.
    const auto next = startAdapter();
    ASSERT_TRUE(next->waitForFinished(Patience));
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_EQ(runFolders().keys(), QList<qint64>{livePid});

    ::kill(pid_t(livePid), SIGTERM);
    ASSERT_TRUE(live->waitForFinished(Patience));
    EXPECT_TRUE(runFolders().isEmpty());
}

// Another moves the run folder away while atari800 runs and puts a link to
// a folder of the user's at its name (here atari800 itself does): the run
// folder is emptied where it went, and the link and what it leads to stay.
TEST_F(Atari800Ending, ARunFolderMovedAwayWithALinkAtItsNameLeadsTheRemovalNowhereElse) {
    const QString other = m.root() + "/other", away = m.root() + "/away";
    TempMachine::writeFile(other + "/keep.txt", "keep");
    TempMachine::writeFile(other + "/sub/x.txt", "x");
    TempMachine::writeFile(standInPath, ("#!/bin/sh\n"
                                         "for run in '" +
                                         temp +
                                         "'/orvalle-atari800-*; do :; done\n"
                                         "mv \"$run\" '" +
                                         away + "' && ln -s '" + other + "' \"$run\"\n")
                                            .toUtf8());
    const auto adapter = startAdapter();
    const qint64 pid = adapter->processId();
    ASSERT_TRUE(adapter->waitForFinished(Patience));
    EXPECT_EQ(adapter->exitCode(), 0) << adapter->readAllStandardError().toStdString();
    EXPECT_EQ(TempMachine::readFile(other + "/keep.txt"), "keep");
    EXPECT_EQ(TempMachine::readFile(other + "/sub/x.txt"), "x");
    EXPECT_TRUE(QDir(away).exists());
    EXPECT_TRUE(QDir(away).isEmpty());
    const QMap<qint64, QString> left = runFolders();
    ASSERT_EQ(left.keys(), QList<qint64>{pid});
    EXPECT_TRUE(QFileInfo(temp + "/" + left.first()).isSymLink());
}

}  // namespace
