#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "common/SpecialFile.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "common/WithoutFilePrivileges.h"
#include "platform/RuntimeError.h"
#include "platform/processes/Shell.h"
#include "platform/processes/StartLock.h"

namespace {

// Whether another process finds the lock free at once.
bool freeForAnotherCopy() { return QProcess::execute("flock", {"-n", StartLock::filePath(), "true"}) == 0; }

// Another copy holding the lock, until it is killed or seconds have passed.
struct OtherCopy {
    QProcess process;
    explicit OtherCopy(const QString& seconds) {
        process.start("flock", {StartLock::filePath(), "sleep", seconds});
        process.waitForStarted();
        waitUntil([] { return !freeForAnotherCopy(); }, 10000);
    }
    ~OtherCopy() {
        process.kill();
        process.waitForFinished();
    }
};

}  // namespace

// Taken again in this process (a launch, then the Shell of its batch file)
// it only counts; another copy finds it taken until the outermost holder lets
// go, and a program started meanwhile does not keep it.
TEST(StartLock, ReentrantHereTakenForOthersNotKeptByStartedPrograms) {
    TempMachine m;
    qint64 started = 0;
    {
        StartLock outer;
        EXPECT_FALSE(freeForAnotherCopy());
        {
            StartLock inner;
            started = ShellCommand::startDetached({"/bin/sleep", "30"}, 0);
        }
        EXPECT_FALSE(freeForAnotherCopy());
    }
    EXPECT_TRUE(ShellCommand::isRunning(started));
    EXPECT_TRUE(freeForAnotherCopy());
    ::kill(pid_t(started), SIGKILL);
}

// Another copy's start is waited for; one that holds the lock far longer
// than a start takes is reported, naming the lock file.
TEST(StartLock, WaitsForAnotherCopyWithinTheBoundAndReportsItBeyond) {
    TempMachine m;
    StartLock::setMaxWaitMilliseconds(10000);
    {
        OtherCopy other("0.3");
        EXPECT_NO_THROW(StartLock lock);  // once the other copy has let go
    }

    StartLock::setMaxWaitMilliseconds(300);
    OtherCopy stuck("30");
    try {
        StartLock lock;
        ADD_FAILURE() << "taken while another copy holds it";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::PermissionDenied);
        EXPECT_EQ(
            e.description(),
            "Another copy of Orvalle has been starting a program for more than 0.3 seconds (it holds the "
            "lock file " +
                StartLock::filePath() + "). Please try again when it has finished. Nothing was started.");
    }
    StartLock::setMaxWaitMilliseconds(30000);
}

// A settings folder the user may only read: a lock file there is used as it
// is; without one, the start is refused with a message naming it.
TEST(StartLock, AFolderThatCannotBeWrittenRefusesOnlyWithoutALockFile) {
    TempMachine m;
    const QByteArray folder = QFile::encodeName(m.configDir());
    // What taking the lock says, as a user whom the folder's mode binds.
    const auto refusal = [] {
        QString said = "not run";
        EXPECT_TRUE(runWithoutFilePrivileges([&] {
            try {
                StartLock lock;
                said.clear();
            } catch (const RuntimeError& e) {
                said = e.description();
            }
        }));
        return said;
    };
    TempMachine::writeFile(StartLock::filePath(), "");
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    EXPECT_EQ(refusal(), "");

    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    QFile::remove(StartLock::filePath());
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const QString said = refusal();
    ::chmod(folder.constData(), 0755);
    EXPECT_EQ(said,
              "The lock file " + StartLock::filePath() +
                  ", which keeps two copies of Orvalle from starting programs at the same moment, cannot "
                  "be made (Permission denied). Nothing was started.");
}

// A link at the lock file's name, leading nowhere or to a file, is refused
// with a message naming it: nothing is made or opened at its far end. So
// is anything else that is no plain file (a FIFO, a socket, a device, a
// folder), which stays as it is.
TEST(StartLock, WhatIsNoPlainFileAtTheLockFileIsRefusedAndKept) {
    TempMachine m;
    const QString farEnd = m.root() + "/made-through-link.txt";
    const QString lock = StartLock::filePath();
    const auto refusal = [] {
        try {
            StartLock taken;
        } catch (const RuntimeError& e) {
            return e.description();
        }
        return QString("taken");
    };
    for (const bool farEndExists : {false, true}) {
        SCOPED_TRACE(farEndExists);
        QFile::remove(farEnd);
        if (farEndExists) TempMachine::writeFile(farEnd, "kept");
        QFile::remove(lock);
        ASSERT_TRUE(QFile::link(farEnd, lock));
        const QString said = refusal();
        EXPECT_TRUE(said.startsWith("The lock file " + lock)) << said.toStdString();
        EXPECT_TRUE(said.contains("it is a link")) << said.toStdString();
        EXPECT_EQ(QFile::exists(farEnd), farEndExists);
        if (farEndExists) {
            EXPECT_EQ(TempMachine::readFile(farEnd), "kept");
        }
        EXPECT_TRUE(QFileInfo(lock).isSymLink());
    }
    QFile::remove(lock);
    for (const Special kind : AllSpecials) {
        SCOPED_TRACE(nameOf(kind));
        if (!makeSpecial(kind, lock)) continue;  // a device node needs the super-user
        const QString said = refusal();
        EXPECT_TRUE(said.startsWith("The lock file " + lock)) << said.toStdString();
        EXPECT_TRUE(said.contains(kind == Special::Folder          ? "(it is a folder)"
                                  : kind == Special::LinkToDevZero ? "(it is a link"
                                                                   : "(it is not a plain file"))
            << said.toStdString();
        EXPECT_EQ(typeAt(lock), typeOf(kind));
        if (!QFile::remove(lock)) QDir().rmdir(lock);
    }
}
