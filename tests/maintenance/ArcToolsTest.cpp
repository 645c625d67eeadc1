#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <functional>
#include <optional>

#include "cmd/arcx/ArcFormat.h"
#include "common/FileSizeLimit.h"
#include "common/RealArc.h"
#include "common/ScopedPath.h"
#include "common/StubbornStandIn.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "maintenance/FileTools.h"
#include "maintenance/FileToolsMachine.h"
#include "maintenance/ZipExtractor.h"
#include "maintenance/ZipTestArchive.h"
#include "maintenance/frmUtility.h"
#include "platform/ShellTestFakes.h"
#include "platform/processes/ReadSignal.h"
#include "platform/processes/Shell.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "store/SharedState.h"

namespace {

using ZipTest::readAll;
using ZipTest::treeOf;
using namespace AtariModules;

// The ARC tools with their batch files run by the real interpreter.
class ArcTools : public FileToolsMachine {
protected:
    // An extractor that is slow to start and logs the archive it was handed.
    QString useSlowExtractor() {
        const QString log = machine.root() + "/arcx.log";
        const QString arcx = TempMachine::writeFile(
            machine.root() + "/slow-arcx.sh",
            QStringLiteral("#!/bin/sh\nsleep 0.3\necho \"$2\" >> \"%1\"\n").arg(log).toUtf8());
        QFile::setPermissions(arcx, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine.appendIni("[Programs]\narcx=" + arcx + "\n");
        return log;
    }
    // No [Programs] line: our own extractor, found on the PATH.
    std::optional<ScopedPath> path;
    void useOurExtractor() { path.emplace(QFileInfo(ORVALLE_ARCX_EXE).absolutePath()); }
    QStringList sortedLines(const QString& path, int atLeast) {
        QStringList lines;
        waitUntil(
            [&] {
                return (lines = QString::fromUtf8(readAll(path)).split('\n', Qt::SkipEmptyParts)).size() >=
                       atLeast;
            },
            20000);
        lines.sort();
        return lines;
    }
};

// Each tool writes its batch file anew for the next archive at once (the
// unpack tool does not wait at all): each archive still reaches the
// extractor, once.
TEST_F(ArcTools, EveryArchiveReachesTheExtractorOnceThoughItsBatchFileIsRewrittenAtOnce) {
    const QStringList archives{"alpha.arc", "beta.arc", "delta.arc", "gamma.arc"};
    for (const QString& name : archives) TempMachine::writeFile(fresh + "/" + name, "arc");
    const QString log = useSlowExtractor();

    ZipExtractor zip;
    UnpackArchives("D:\\Atari\\__NEW\\", "*.arc", zip);
    EXPECT_EQ(sortedLines(log, 4), archives);

    QFile::remove(log);
    UnArcFolder("D:\\Atari\\__NEW\\", "*.arc");
    EXPECT_EQ(sortedLines(log, 4), archives);
}

// Two copies of the program running "UnZip/Arc" on one folder at once: each
// writes C:\runme.bat for every archive, and each run hands every archive to
// the extractor once.
TEST_F(ArcTools, TwoCopiesUnpackingAtOnceHandEachArchiveOverOncePerRun) {
    const QStringList archives{"alpha.arc", "beta.arc", "delta.arc", "gamma.arc"};
    for (const QString& name : archives) TempMachine::writeFile(fresh + "/" + name, "arc");
    const QString log = useSlowExtractor();
    const QString go = machine.root() + "/go";
    QProcess copies[2];
    for (QProcess& copy : copies) {
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(ORVALLE_TEST_COPY_EXE, {"unpack", "D:\\Atari\\__NEW\\", go});
        ASSERT_TRUE(copy.waitForStarted());
    }
    TempMachine::writeFile(go, "");
    for (QProcess& copy : copies) {
        ASSERT_TRUE(copy.waitForFinished(60000));
        EXPECT_EQ(copy.exitCode(), 0);
    }
    QStringList twice = archives + archives;
    twice.sort();
    EXPECT_EQ(sortedLines(log, 8), twice);
}

// An interpreter that does not read its batch file within the wait (one that
// reads it later, one that never does) or cannot be started: each tool stops
// at the first file it hands over and says so, naming the interpreter and its line in
// orvalle.ini. The batch file is not written anew under it, the interpreter
// is stopped before it has read anything, and no "Done!" follows.
TEST_F(ArcTools, AnInterpreterThatDoesNotReadStopsEachToolAtTheFirstFile) {
    const QStringList archives{"alpha (1).arc", "beta.arc", "gamma.arc"};
    const QString log = useSlowExtractor();
    const QString pidFile = machine.root() + "/interpreter.pid";
    const auto standIn = [&](const QString& name, const QString& then) {
        const QString path = TempMachine::writeFile(
            machine.root() + "/bin/" + name,
            QStringLiteral("#!/bin/bash\necho $$ > \"%1\"\n%2\n").arg(pidFile, then).toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    struct Case {
        QString interpreter;
        QString what;
    };
    const QList<Case> cases = {
        {standIn("late-cmd", QStringLiteral("sleep 1.5\nexec \"%1\" \"$@\"").arg(ORVALLE_CMD_EXE)),
         "did not read it within 0.5 seconds, and has been stopped"},
        {standIn("mute-cmd", "exec sleep 1000"), "did not read it within 0.5 seconds, and has been stopped"},
        {machine.root() + "/bin/no-cmd",
         "cannot be started: there is no program " + machine.root() + "/bin/no-cmd"},
    };
    frmUtility w;
    const struct {
        const char* tool;
        QString batch;
        std::function<void()> click;
    } tools[] = {{"UnZip/Arc", "C:\\runme.bat", [&] { w.cmdUnZipFiles->click(); }},
                 {"unArc & MkDir", "C:\\runfile.bat", [&] { w.cmdUnArcMD->click(); }},
                 {"Rename", "C:\\rundos.bat", [&] { w.cmdRename_Click(); }}};
    qunsetenv("ORVALLE_CMD");  // the interpreter comes from orvalle.ini
    ReadSignal::setWaitMilliseconds(500);
    w.txtUnZipSpec->setText("*.arc");
    w.txtUnARC->setText("D:\\Atari\\__NEW\\");
    const QString ini = machine.configDir() + "/orvalle.ini";
    const QByteArray firstIni = TempMachine::readFile(ini);
    for (const Case& c : cases) {
        TempMachine::writeFile(ini, firstIni + "\n[Programs]\norvalle-cmd=" + c.interpreter.toUtf8() + "\n");
        Settings::reload();
        for (const auto& t : tools) {
            for (const QString& name : archives) TempMachine::writeFile(fresh + "/" + name, "arc");
            QFile::remove(pidFile);
            ui.shown.clear();
            t.click();

            const std::string where = c.interpreter.toStdString() + ", " + t.tool;
            ASSERT_EQ(ui.shown.size(), 1) << where << ": " << ui.shown.value(1).prompt.toStdString();
            EXPECT_EQ(ui.shown[0].title, "Orvalle") << where;
            EXPECT_EQ(ui.shown[0].prompt,
                      "Stopped at D:\\Atari\\__NEW\\alpha (1).arc: nothing after it was done.\n\n" + t.batch +
                          " was not run: its interpreter " +
                          (c.what.startsWith("cannot") ? c.what : c.interpreter + " " + c.what) +
                          ".\n\nIt is set by this line under [Programs] in " + machine.configDir() +
                          "/orvalle.ini:\n\norvalle-cmd=" + c.interpreter)
                << where;
            EXPECT_TRUE(
                TempMachine::readFile(machine.driveC() + "/" + t.batch.mid(3)).contains("alpha (1).arc"))
                << where;
            EXPECT_EQ(treeOf(fresh), archives) << where;  // nothing unpacked or renamed, no folder left
            if (QFileInfo::exists(pidFile)) {
                const qint64 pid = TempMachine::readFile(pidFile).trimmed().toLongLong();
                EXPECT_TRUE(waitUntil([&] { return !ShellCommand::isRunning(pid); }, 5000)) << where;
            }
            EXPECT_FALSE(QFileInfo::exists(log)) << where;  // no archive reached the extractor
        }
    }
    ReadSignal::setWaitMilliseconds(5000);
}

// Drive C: full: the batch file of the first archive cannot be written. The
// message names it, the folder made for that archive goes again, and the
// tool stops there without "done!".
TEST_F(ArcTools, UnArcAndMkDirOnAFullDriveCNamesTheBatchFileAndRemovesTheNewFolder) {
    const QStringList archives{"alpha.arc", "beta.arc"};
    for (const QString& name : archives) TempMachine::writeFile(fresh + "/" + name, "arc");
    const QString log = useSlowExtractor();
    frmUtility w;
    w.txtUnARC->setText("D:\\Atari\\__NEW\\");
    {
        FileSizeLimit full(16);
        w.cmdUnArcMD->click();
    }
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].title, "Orvalle");
    EXPECT_EQ(ui.shown[0].prompt,
              QStringLiteral("Stopped at D:\\Atari\\__NEW\\alpha.arc: nothing after it was done.\n\n"
                             "C:\\runfile.bat cannot be written (Disk full: drive C: (%1) has no room left).")
                  .arg(machine.driveC()));
    EXPECT_EQ(treeOf(fresh), archives);
    EXPECT_FALSE(QFileInfo::exists(machine.driveC() + "/runfile.bat"));
    EXPECT_FALSE(QFileInfo::exists(log));
}

// The tool waits for the extractor's end, however long it takes: by then
// every file is in place, and the archive is gone. A read-only one (copied
// from a CD) is unpacked too, and named as kept.
TEST_F(ArcTools, UnArcAndMkDirUnpacksARealArchiveIntoItsOwnFolderAndThenDeletesIt) {
    const QByteArray archive = RealArc::archiveOf(RealArc::sampleFiles());
    TempMachine::writeFile(fresh + "/GAMES.ARC", archive);
    const QString locked = TempMachine::writeFile(fresh + "/LOCKED.ARC", archive);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    useOurExtractor();

    EXPECT_EQ(UnArcFolder("D:\\Atari\\__NEW\\", "*.arc"),
              QStringList{"D:\\Atari\\__NEW\\LOCKED.ARC: kept: unpacked, but it cannot be deleted (Path/File "
                          "access error)"});

    EXPECT_EQ(treeOf(fresh), QStringList({"GAMES", "GAMES/GAME.XEX", "GAMES/README.TXT", "LOCKED",
                                          "LOCKED.ARC", "LOCKED/GAME.XEX", "LOCKED/README.TXT"}));
    for (const QString folder : {"GAMES", "LOCKED"})
        for (const auto& [name, bytes] : RealArc::sampleFiles())
            EXPECT_EQ(readAll(fresh + "/" + folder + "/" + name), bytes) << name.toStdString();
}

// An archive with a damaged entry, through the window: the good entry is
// placed, the extractor says what it left out, and the archive stays, named
// before the closing word.
TEST_F(ArcTools, UnArcAndMkDirKeepsAnArchiveWithADamagedEntryAndNamesIt) {
    QByteArray damaged = ArcFormat::stored({{"DAMAGED.BIN", "these bytes"}});
    damaged[29] = 'T';
    const QByteArray archive = RealArc::archiveOf(RealArc::sampleFiles()).chopped(2) + damaged;
    TempMachine::writeFile(fresh + "/Pack.arc", archive);
    useOurExtractor();
    frmUtility w;
    w.txtUnARC->setText("D:\\Atari\\__NEW\\");

    w.cmdUnArcMD->click();

    EXPECT_EQ(treeOf(fresh), QStringList({"Pack", "Pack.arc", "Pack/GAME.XEX", "Pack/README.TXT"}));
    EXPECT_EQ(readAll(fresh + "/Pack.arc"), archive);
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].prompt,
              "These files were left as they were:\n\nD:\\Atari\\__NEW\\Pack.arc: kept: not everything in it "
              "was unpacked (the extractor's message and orvalle-cmd.log say why)");
    EXPECT_EQ(ui.shown[1].prompt, "done!");
    const QString said = QString::fromUtf8(readAll(machine.cmdMessages()));
    EXPECT_TRUE(
        said.startsWith("Orvalle\nNot everything was unpacked from D:\\Atari\\__NEW\\Pack.arc into "
                        "D:\\Atari\\__NEW\\Pack:\nDAMAGED.BIN: not unpacked: it is damaged"))
        << said.toStdString();
}

// An extractor that fails after it has placed a file, later than the two
// seconds the tool once waited; one killed half-way; an interpreter killed
// half-way, its extractor running on. Each archive stays, and so does what
// was placed.
TEST_F(ArcTools, UnArcAndMkDirKeepsAnArchiveWhoseExtractionDidNotEndWell) {
    // With $STANDIN_PIDFILE set, it kills the interpreter once and stays for
    // half a minute; otherwise the archive's text says what it does.
    const QString place = "mkdir -p \"$3\"; echo part > \"$3/PART.TXT\"";
    StubbornStandIn extractor(machine.root() + "/bin/standin-arcx",
                              "[ -e \"$STANDIN_PIDFILE.done\" ] || { : > \"$STANDIN_PIDFILE.done\"; " +
                                  place +
                                  "; kill -9 $PPID; }; n=$((n+1)); [ $n -lt 300 ] || exit 0; sleep 0.1",
                              place +
                                  "; case \"$(cat \"$2\")\" in late) sleep 2.5; exit 1;;"
                                  " killed) kill -9 $$;; esac; exit 0");
    machine.appendIni("[Programs]\narcx=" + machine.root() + "/bin/standin-arcx\n");
    const QString pidFile = machine.root() + "/extractor.pid";
    const QString incomplete =
        "kept: not everything in it was unpacked (the extractor's message and orvalle-cmd.log say why)";
    const struct {
        const char* text;
        QString reason;
    } cases[] = {
        {"late", incomplete},
        {"killed",
         "kept: the extractor was killed before it had finished (orvalle-cmd.log names the signal)"},
        {"interpreter killed", "kept: its unpacking was ended before it was complete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString folder = fresh + "/" + QString(c.text).replace(' ', '_');
        TempMachine::writeFile(folder + "/Pack.arc", c.text);
        const bool killsInterpreter = c.reason.startsWith("kept: its unpacking was ended");
        if (killsInterpreter) qputenv("STANDIN_PIDFILE", pidFile.toUtf8());

        const QString windowsFolder = "D:\\Atari\\__NEW\\" + QFileInfo(folder).fileName() + "\\";
        const QStringList left = UnArcFolder(windowsFolder, "*.arc");
        qunsetenv("STANDIN_PIDFILE");

        EXPECT_EQ(left, QStringList{windowsFolder + "Pack.arc: " + c.reason});
        EXPECT_EQ(treeOf(folder), QStringList({"Pack", "Pack.arc", "Pack/PART.TXT"}));
        if (killsInterpreter) {  // the pipe's end was seen while the extractor still ran
            EXPECT_TRUE(ShellCommand::isRunning(extractor.pidOf(pidFile, 1000)));
        }
    }
}

// "unArc & MkDir" on C:\Arcs\ while D:\Arcs\ holds another archive of the
// same name: the batch file changes to C:, so C:'s archive is unpacked into
// its own folder and deleted, and D:'s stays as it was.
TEST_F(ArcTools, UnArcAndMkDirUnpacksTheArchiveOnTheDriveOfTheFolderWalked) {
    RealArc::Files ten;
    for (int i = 0; i < 10; ++i)
        ten.append(
            {QString("FILE%1.BIN").arg(i), QString("file %1 of the game ").arg(i).toUtf8().repeated(50)});
    const QString onC = machine.driveC() + "/Arcs";
    const QString onD = machine.driveD() + "/Arcs";
    TempMachine::writeFile(onC + "/Game.arc", RealArc::archiveOf(ten));
    const QByteArray other = RealArc::archiveOf({{"OTHER.BIN", "another archive"}});
    TempMachine::writeFile(onD + "/Game.arc", other);
    useOurExtractor();
    frmUtility w;
    w.txtUnARC->setText("C:\\Arcs\\");

    w.cmdUnArcMD->click();

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt, "done!");
    QStringList unpacked{"Game"};
    for (const auto& [name, bytes] : ten) {
        unpacked << "Game/" + name;
        EXPECT_EQ(readAll(onC + "/Game/" + name), bytes) << name.toStdString();
    }
    EXPECT_EQ(treeOf(onC), unpacked);
    EXPECT_EQ(treeOf(onD), QStringList{"Game.arc"});
    EXPECT_EQ(readAll(onD + "/Game.arc"), other);
    EXPECT_EQ(readAll(machine.driveC() + "/runfile.bat"),
              "C:\r\ncd \"\\Arcs\\\"\r\nD:\\atari\\arcx -r Game.arc Game\r\n");
}

// "UnZip/Arc" on F:\Incoming\ with the Atari folder on E: (the program runs
// there) and another GAME.arc in E:\Incoming\: the archive handed over is
// F:'s, unpacked in place on F:.
TEST_F(ArcTools, UnZipArcHandsOverTheArchiveOfTheFolderWalkedOnItsOwnDrive) {
    const QString driveE = machine.root() + "/drive_e";
    const QString driveF = machine.root() + "/drive_f";
    machine.appendIni("[Drives]\nE:=" + driveE + "\nF:=" + driveF + "\n");
    QDir().mkpath(driveE + "/Atari");
    QDir::setCurrent(driveE + "/Atari");
    AtariFolder = "E:\\Atari\\";
    const QByteArray game = RealArc::archiveOf(RealArc::sampleFiles());
    const QByteArray other = RealArc::archiveOf({{"OTHER.BIN", "another archive"}});
    TempMachine::writeFile(driveF + "/Incoming/GAME.arc", game);
    TempMachine::writeFile(driveE + "/Incoming/GAME.arc", other);
    useOurExtractor();
    frmUtility w;
    w.txtUnZipSource->setText("F:\\Incoming\\");
    w.txtUnZipSpec->setText("*.*");

    w.cmdUnZipFiles->click();

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt, "Done!");
    EXPECT_TRUE(waitUntil(
        [&] {
            return treeOf(driveF + "/Incoming") == QStringList({"GAME.XEX", "GAME.arc", "README.TXT"});
        },
        20000))
        << treeOf(driveF + "/Incoming").join(", ").toStdString();
    EXPECT_EQ(readAll(driveF + "/Incoming/GAME.XEX"), RealArc::sampleFiles().value(0).second);
    EXPECT_EQ(treeOf(driveE + "/Incoming"), QStringList{"GAME.arc"});
    EXPECT_EQ(readAll(driveE + "/Incoming/GAME.arc"), other);
}

TEST_F(ArcTools, UnZipArcUnpacksARealArchiveInPlaceAndKeepsIt) {
    const QByteArray archive = RealArc::archiveOf(RealArc::sampleFiles()).chopped(2) +
                               ArcFormat::stored({{"../EVIL.TXT", "evil"}, {"NOTE.TXT", "note"}});
    TempMachine::writeFile(fresh + "/GAMES.ARC", archive);
    TempMachine::writeFile(fresh + "/note.txt", "the user's note");
    useOurExtractor();

    ZipExtractor zip;
    EXPECT_EQ(UnpackArchives("D:\\Atari\\__NEW\\", "*.arc", zip), QStringList());

    // The extractor's last word is its log; by then its files are in place.
    QString log;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (log = QString::fromUtf8(readAll(machine.configDir() + "/orvalle-cmd.log")))
                .contains("NOTE.TXT");
        },
        20000));
    EXPECT_TRUE(
        log.contains("NOTE.TXT: not unpacked: a different file of that name exists already and is kept"));
    EXPECT_TRUE(log.contains("../EVIL.TXT: not unpacked: its name leads outside the folder"));
    EXPECT_EQ(treeOf(fresh), QStringList({"GAME.XEX", "GAMES.ARC", "README.TXT", "note.txt"}));
    EXPECT_EQ(readAll(fresh + "/GAME.XEX"), RealArc::sampleFiles().value(0).second);
    EXPECT_EQ(readAll(fresh + "/note.txt"), "the user's note");
    EXPECT_FALSE(QFileInfo::exists(machine.atariFolder() + "/EVIL.TXT"));
}

// A folder whose path is far longer than arc takes, holding blanks, and
// archive names that begin with "-": both tools unpack them.
TEST_F(ArcTools, BothToolsUnpackInALongFolderArchivesWhoseNamesBeginWithADash) {
    const QString folder = RealArc::longFolder(fresh);
    ASSERT_GT(folder.size(), 150);
    const QByteArray archive = RealArc::archiveOf(RealArc::sampleFiles());
    TempMachine::writeFile(folder + "/-Demo.arc", archive);
    TempMachine::writeFile(folder + "/-A B.arc", archive);
    useOurExtractor();
    const auto unpackedInto = [&](const QString& into) {
        return waitUntil([&] { return treeOf(into) == QStringList({"GAME.XEX", "README.TXT"}); }, 20000);
    };

    UnArcFolder("D:\\Atari\\__NEW\\", "*.arc");
    for (const QString& into : {folder + "/-Demo", folder + "/-A B"}) {
        EXPECT_TRUE(unpackedInto(into))
            << into.toStdString() << ": " << treeOf(into).join(", ").toStdString();
        for (const auto& [name, bytes] : RealArc::sampleFiles())
            EXPECT_EQ(readAll(into + "/" + name), bytes) << name.toStdString();
    }

    const QString other = folder + "/Unpacked In Place";
    TempMachine::writeFile(other + "/--help.arc", archive);
    ZipExtractor zip;
    UnpackArchives("D:\\Atari\\__NEW\\", "*.arc", zip);
    EXPECT_TRUE(waitUntil(
        [&] {
            return treeOf(other) == QStringList({"--help.arc", "GAME.XEX", "README.TXT"});
        },
        20000))
        << treeOf(other).join(", ").toStdString();
    EXPECT_EQ(readAll(other + "/GAME.XEX"), RealArc::sampleFiles().value(0).second);
}

}  // namespace
