#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <functional>

#include "common/ErrorOf.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "platform/RuntimeError.h"
#include "platform/ShellTestFakes.h"
#include "platform/ui/Ui.h"
#include "support/BatchFile.h"
#include "support/BatchRunners.h"

namespace {

QByteArray readAll(const QString& hostPath) {
    QFile file(hostPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool exists(const QString& hostPath) { return QFileInfo::exists(hostPath); }

// A temporary machine whose batch files go to an interpreter of the test's
// choice; the user-interface answers and records through a scripted backend.
class BatchRunners : public ::testing::Test {
protected:
    BatchRunners() : oldCmd_(qgetenv("ORVALLE_CMD")), hadCmd_(qEnvironmentVariableIsSet("ORVALLE_CMD")) {
        useInterpreter(QStringLiteral(ORVALLE_CMD_EXE));
    }
    ~BatchRunners() override {
        if (hadCmd_)
            qputenv("ORVALLE_CMD", oldCmd_);
        else
            qunsetenv("ORVALLE_CMD");
    }

    void useInterpreter(const QString& program) { qputenv("ORVALLE_CMD", QFile::encodeName(program)); }

    // An interpreter that is slow to start: it waits, then appends the batch
    // file it was given to a copy, keeps the window style, says it has read
    // the file, and takes as long again before it ends.
    void useCopyingInterpreter(const char* delaySeconds = "0") {
        QDir().mkpath(captured());
        const QString script = TempMachine::writeFile(
            machine.root() + "/fake-cmd.sh",
            QStringLiteral("#!/bin/bash\nsleep %1\ncat \"$1\" >> \"%2/$(basename \"$1\")\"\n"
                           "echo \"$ORVALLE_WINDOW_STYLE\" > \"%2/style\"\n%3sleep %1\n")
                .arg(QString::fromLatin1(delaySeconds), captured(),
                     QString::fromLatin1(ShellFakes::kSignalRead))
                .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        useInterpreter(script);
    }

    QString captured() const { return machine.root() + "/captured"; }
    QString atari(const QString& name) const { return machine.atariFolder() + "/" + name; }
    QString onC(const QString& name) const { return machine.driveC() + "/" + name; }

    TempMachine machine;
    Ui::ScriptedBackend ui;

private:
    QByteArray oldCmd_;
    bool hadCmd_;
};

TEST_F(BatchRunners, BatchFilesHoldTheirEightLinesAndRunInTheirWindowStyle) {
    const struct {
        const char* batch;
        const char* expected;
        const char* style;
        std::function<void()> run;
    } cases[] = {
        {"rundos.bat",
         "Ren \"D:\\Atari\\Jumpman (1).atr\" \"Jumpman 1.atr\"\r\n\r\n\r\n\r\ncls\r\n\r\nexit\r\n\r\n", "0",
         [] { RunDos("Ren \"D:\\Atari\\Jumpman (1).atr\" \"Jumpman 1.atr\"", {}); }},
        {"tmpZDbatch.bat", "del \"D:\\Atari\\_Unique\\Star Raiders.atr\"\r\n\r\n\r\n\r\nexit\r\n\r\n\r\n\r\n",
         "2", [] { DeleteFileViaBatch("D:\\Atari\\_Unique\\Star Raiders.atr"); }},
    };
    useCopyingInterpreter();
    for (const auto& c : cases) {
        QFile::remove(captured() + "/" + c.batch);
        c.run();
        EXPECT_EQ(readAll(captured() + "/" + c.batch), QByteArray(c.expected)) << c.batch;
        EXPECT_EQ(readAll(captured() + "/style").trimmed(), QByteArray(c.style)) << c.batch;
        EXPECT_FALSE(exists(onC(c.batch))) << c.batch;
    }
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(BatchRunners, TextBuildersGiveEightLines) {
    EXPECT_EQ(RunDosBatchLines("copy \"a\" \"b\""),
              QStringList({"copy \"a\" \"b\"", "", "", "", "cls", "", "exit", ""}));
    EXPECT_EQ(DeleteBatchLines("C:\\x y.atr"),
              QStringList({"del \"C:\\x y.atr\"", "", "", "", "exit", "", "", ""}));
}

// The callers' two command shapes, run by the real interpreter: the effect is
// there when RunDos returns, and the batch file is gone.
TEST_F(BatchRunners, RunDosRenamesAndCopiesThroughTheInterpreter) {
    TempMachine::writeFile(atari("Games/Jumpman (1).atr"), "jump");
    QDir().mkpath(atari("_Unique"));

    RunDos("Ren \"D:\\Atari\\Games\\Jumpman (1).atr\" \"Jumpman 1.atr\"", {});
    EXPECT_FALSE(exists(atari("Games/Jumpman (1).atr")));
    EXPECT_EQ(readAll(atari("Games/Jumpman 1.atr")), "jump");
    EXPECT_FALSE(exists(onC("rundos.bat")));

    RunDos("copy \"D:\\Atari\\Games\\Jumpman 1.atr\" \"D:\\Atari\\_Unique\\Jumpman 1.atr\"", {});
    EXPECT_EQ(readAll(atari("_Unique/Jumpman 1.atr")), "jump");
    EXPECT_FALSE(exists(onC("rundos.bat")));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A batch file stays in place while its interpreter still runs, so the
// interpreter always gets to read it; RunDos waits for it a second at a time.
TEST_F(BatchRunners, RunDosKeepsItsBatchFileWhileTheInterpreterRuns) {
    useCopyingInterpreter("1.5");
    RunDos("Ren \"D:\\Atari\\a(1).atr\" \"a1.atr\"", {});
    EXPECT_TRUE(readAll(captured() + "/rundos.bat").startsWith("Ren \"D:\\Atari\\a(1).atr\" \"a1.atr\"\r\n"));
    EXPECT_FALSE(exists(onC("rundos.bat")));
}

// A call made while another one waits (another handler runs meanwhile) must
// not rewrite the batch file before the first interpreter has read it.
TEST_F(BatchRunners, NestedRunDosLosesNoCommand) {
    useCopyingInterpreter("0.5");
    const QString first = "Ren \"D:\\a(1).atr\" \"a1.atr\"", second = "Ren \"D:\\b(1).atr\" \"b1.atr\"";
    QTimer::singleShot(50, [&] { RunDos(second, {}); });
    RunDos(first, {});
    EXPECT_EQ(readAll(captured() + "/rundos.bat"),
              (RunDosBatchLines(first) + RunDosBatchLines(second)).join("\r\n").toUtf8() + "\r\n");
    EXPECT_FALSE(exists(onC("rundos.bat")));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A double quote inside the path would end the quoted argument of "del"
// early and name another file: such a path is refused before anything runs.
TEST_F(BatchRunners, DeleteFileViaBatchDeletesTheFileAndItsBatch) {
    TempMachine::writeFile(atari("_Unique/Star Raiders (Side A).atr"), "x");
    TempMachine::writeFile(atari("_Unique/x"), "keep");
    DeleteFileViaBatch("D:\\Atari\\_Unique\\Star Raiders (Side A).atr");
    EXPECT_FALSE(exists(atari("_Unique/Star Raiders (Side A).atr")));
    EXPECT_FALSE(exists(onC("tmpZDbatch.bat")));

    EXPECT_EQ(errorOf([] { DeleteFileViaBatch("D:\\Atari\\_Unique\\x\" \"D:\\Atari\\_Unique\\x"); }), 52);
    EXPECT_TRUE(exists(atari("_Unique/x")));
    EXPECT_FALSE(exists(onC("tmpZDbatch.bat")));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A line break would make the rest of a line a command of its own: every
// batch file holding one is refused whole, at once, before anything is
// written or started, and an earlier batch file of that name stays as it was.
TEST_F(BatchRunners, ALineBreakInABatchLineIsRefusedBeforeAnythingIsWrittenOrStarted) {
    useCopyingInterpreter();
    TempMachine::writeFile(onC("rundos.bat"), "earlier");
    const struct {
        const char* batch;
        const char* shown;  // the line break as the message shows it
        std::function<void()> run;
    } cases[] = {
        {"rundos.bat", "a\\r\\ndel Atari.mdb\\r\\n(1).atr",
         [] { RunDos("Ren \"D:\\Atari\\a\r\ndel Atari.mdb\r\n(1).atr\" \"a.atr\"", {}); }},
        {"tmpZDbatch.bat", "a\\ndel Atari.mdb\\n.atr",
         [] { DeleteFileViaBatch("D:\\Atari\\_Unique\\a\ndel Atari.mdb\n.atr"); }},
        {"ataribatch.bat", "a\\rb.atr",
         [] { WriteBatchFile("C:\\ataribatch.bat", {"Copy \"D:\\a\rb.atr\" \"D:\\x\\\""}, {}); }},
    };
    QElapsedTimer timer;
    timer.start();
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.batch << ": not refused";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 52) << c.batch;
            const QString expected =
                QStringLiteral(
                    "Nothing was written to C:\\%1 and nothing was started. This line holds a line break")
                    .arg(c.batch);
            EXPECT_TRUE(e.description().startsWith(expected)) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(c.shown)) << e.description().toStdString();
        }
    }
    EXPECT_LT(timer.elapsed(), 1000);  // no retries for what no retry can mend
    EXPECT_EQ(readAll(onC("rundos.bat")), "earlier");
    EXPECT_FALSE(exists(onC("tmpZDbatch.bat")));
    EXPECT_FALSE(exists(onC("ataribatch.bat")));
    EXPECT_FALSE(exists(captured() + "/style"));  // no interpreter was started
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(BatchRunners, DeleteMatchingFilesDeletesPlainMatchesReadOnlyOnesToo) {
    TempMachine::writeFile(atari("Tmp/a.tmp"), "a");
    TempMachine::writeFile(atari("Tmp/b.TMP"), "b");
    TempMachine::writeFile(atari("Tmp/.hidden.tmp"), "h");
    TempMachine::writeFile(atari("Tmp/keep.atr"), "k");
    QDir().mkpath(atari("Tmp/folder.tmp"));
    ::chmod(QFile::encodeName(atari("Tmp/b.TMP")).constData(), 0444);

    DeleteMatchingFiles("D:\\Atari\\Tmp\\*.tmp");
    EXPECT_FALSE(exists(atari("Tmp/a.tmp")));
    EXPECT_FALSE(exists(atari("Tmp/b.TMP")));
    EXPECT_TRUE(exists(atari("Tmp/.hidden.tmp")));
    EXPECT_TRUE(exists(atari("Tmp/keep.atr")));
    EXPECT_TRUE(QFileInfo(atari("Tmp/folder.tmp")).isDir());

    // Nothing to delete is no failure.
    DeleteMatchingFiles("D:\\Atari\\Tmp\\*.tmp");
    DeleteMatchingFiles("D:\\Atari\\Missing\\*.*");
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST(BatchRunnersRetry, ErrorNumberDecidesUntilTheBound) {
    const struct {
        int error;
        int failures;
        DeleteRetry expected;
    } cases[] = {
        {53, 1, DeleteRetry::WaitAndRetry},
        {70, 1, DeleteRetry::WaitAndRetry},
        {70, BatchRunnerTries - 1, DeleteRetry::WaitAndRetry},
        {75, 1, DeleteRetry::ClearAttributesAndRetry},
        {76, 1, DeleteRetry::Report},
        {5, 1, DeleteRetry::Report},
        {53, BatchRunnerTries, DeleteRetry::Report},
        {70, BatchRunnerTries, DeleteRetry::Report},
        {75, BatchRunnerTries, DeleteRetry::Report},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteRetryFor(c.error, c.failures), c.expected) << c.error << " after " << c.failures;
}

// The batch file is still in use after the first tenth of a second, so its
// deletion waits 5 seconds; meanwhile drive C:'s folder goes away, and the
// retry meets an error that is not retried: one message, and the end. (The
// drive's folder is made on demand, so a plain file takes its place.)
TEST_F(BatchRunners, UnexpectedErrorIsReportedOnce) {
    useCopyingInterpreter("1");
    const QString moved = machine.root() + "/drive_c_moved";
    QTimer::singleShot(3000, [&] {
        QDir().rename(machine.driveC(), moved);
        TempMachine::writeFile(machine.driveC(), "not a folder");
    });

    DeleteFileViaBatch("D:\\Atari\\x.atr");

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt.toStdString(), "Please report Error: [Path not found]");
    EXPECT_EQ(ui.shown[0].title.toStdString(), "Warning");
    EXPECT_EQ(ui.shown[0].buttons, Ui::OkCancel + Ui::Critical);
    EXPECT_TRUE(exists(moved + "/tmpZDbatch.bat"));
    EXPECT_EQ(readAll(captured() + "/tmpZDbatch.bat"),
              "del \"D:\\Atari\\x.atr\"\r\n\r\n\r\n\r\nexit\r\n\r\n\r\n\r\n");
}

}  // namespace
