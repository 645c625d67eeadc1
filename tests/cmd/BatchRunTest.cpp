#include "common/TempMachine.h"
#include "platform/Shell.h"
#include "platform/ShellTestFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using ShellFakes::canonical;
using ShellFakes::waitForRecord;
using ShellFakes::writeRecorder;

namespace {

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
        m.appendIni("[Programs]\nAtari800.exe=" + atari800 + "\narcx=" + arcx + "\n[Associations]\n.atr=" + atrViewer +
                    " -run %1\nbin=" + binViewer + "\n");
    }

    // Runs C:\AtariRun.bat holding the lines; returns stderr.
    QString runBatch(const QStringList& lines, const QString& workingDirectory = QString()) {
        const QString batch = m.driveC() + "/AtariRun.bat";
        TempMachine::writeFile(batch, (lines.join("\r\n") + "\r\n").toUtf8());
        QProcess process;
        process.setWorkingDirectory(workingDirectory.isEmpty() ? m.driveC() : workingDirectory);
        process.start(ORVALLE_CMD_EXE, {batch});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        return QString::fromLocal8Bit(process.readAllStandardError());
    }

    QString log() { return QString::fromUtf8(TempMachine::readFile(m.configDir() + "/orvalle-cmd.log")); }

    TempMachine m;
    QString atari800, arcx, atrViewer, binViewer;
};

TEST_F(BatchRun, BasicListingRunsTheEmulatorProgramInTheAtariFolder) {
    const QString listing = TempMachine::writeFile(m.atariFolder() + "/Basic/Demo.bas", "10 PRINT\n");
    const QString err = runBatch({"D:", "cd\\Atari\\", "Atari800.exe -windowed \"D:\\ATARI\\basic\\demo.bas\"", "exit",
                                  "", "", "cls", ""});
    EXPECT_EQ(err, "");
    const auto record = waitForRecord(atari800);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mid(0, 3), (QStringList{"-windowed", listing, "cwd=" + canonical(m.atariFolder())}));
    EXPECT_TRUE(log().contains("C:\\AtariRun.bat:3: Atari800.exe -windowed")) << log().toStdString();
    EXPECT_TRUE(log().contains("exit at line 4"));
}

TEST_F(BatchRun, CartridgeCopiedToRun5200AndOpenedByItsName) {
    for (const QString prefix : {"", "start "}) {
        const QString cart = TempMachine::writeFile(m.atariFolder() + "/5200/Pac Man (1).a52", "cart bytes " + prefix.toUtf8());
        TempMachine::writeFile(m.atariFolder() + "/run5200.bin", "an older, longer cartridge image");
        QFile::remove(binViewer + ".args");
        const QString err = runBatch({"D:", "copy \"D:\\Atari\\5200\\Pac Man (1).a52\" D:\\Atari\\run5200.bin", "cd\\Atari\\",
                                      prefix + "run5200.bin", "exit", "", "", "cls", ""});
        EXPECT_EQ(err, "") << prefix.toStdString();
        EXPECT_EQ(TempMachine::readFile(m.atariFolder() + "/run5200.bin"), TempMachine::readFile(cart));
        const auto record = waitForRecord(binViewer);
        ASSERT_TRUE(record) << prefix.toStdString();
        EXPECT_EQ(record->mid(0, 2), (QStringList{m.atariFolder() + "/run5200.bin", "cwd=" + canonical(m.atariFolder())}));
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
    // A file type without an association: one error line.
    TempMachine::writeFile(m.atariFolder() + "/Games/x.xfd", "disk");
    EXPECT_EQ(runBatch({"\"D:\\Atari\\Games\\x.xfd\""}), "There is no program associated with D:\\Atari\\Games\\x.xfd.\n");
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
    const QString err = runBatch({"frobnicate the disks", "D:\\atari\\nothere -r x.arc", "copy D:\\Atari\\missing.atr D:\\Atari\\b.atr",
                                  "cd \\No\\Such\\Folder", "Q:", "copy D:\\Atari\\a.atr D:\\Atari\\b.atr"});
    const QStringList errors = err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 5) << err.toStdString();
    EXPECT_TRUE(errors[0].startsWith("'frobnicate' is not recognized"));
    EXPECT_TRUE(errors[1].startsWith("'D:\\atari\\nothere' is not recognized"));
    EXPECT_EQ(errors[2], "The system cannot find the file specified.");
    EXPECT_EQ(errors[3], "The system cannot find the path specified.");
    EXPECT_EQ(errors[4], "The system cannot find the drive specified.");
    EXPECT_EQ(TempMachine::readFile(m.atariFolder() + "/b.atr"), "A");
    EXPECT_TRUE(log().contains("AtariRun.bat:1: error: 'frobnicate' is not recognized")) << log().toStdString();
}

TEST_F(BatchRun, QuotedArgumentStaysOneArgumentWhateverItHolds) {
    TempMachine::writeFile(m.atariFolder() + "/New/Bob's; game & more.arc", "arc");
    // As in the unpack batch: a folder change without a drive, from the caller's folder.
    runBatch({"cd \"\\Atari\\New\\\"", "D:\\Atari\\arcx -r \"Bob's; game & more.arc\" \"out dir\"", "", "exit", ""},
             m.atariFolder());
    const auto record = waitForRecord(arcx);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (QStringList{"-r", "Bob's; game & more.arc", "out dir", "cwd=" + canonical(m.atariFolder() + "/New"),
                                    "style=1"}));
    EXPECT_EQ(QDir(m.atariFolder() + "/New").entryList(QDir::Files), QStringList{"Bob's; game & more.arc"});
}

TEST_F(BatchRun, ProgramLineIsWaitedForWhenLaterLinesHaveWork) {
    // An extractor that takes its time and needs the archive until it ends.
    const QString slow = m.root() + "/bin/slow-arcx";
    TempMachine::writeFile(slow, "#!/bin/sh\nsleep 0.5\nmkdir -p \"$3\"\ncp \"$2\" \"$3/\"\n");
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m.appendIni("[Programs]\nD:\\Tools\\unarc=" + slow + "\n");
    TempMachine::writeFile(m.atariFolder() + "/game.arc", "payload");
    const QString err = runBatch({"D:", "cd \\Atari", "D:\\Tools\\unarc -r game.arc game", "del \"D:\\Atari\\game.arc\"", "exit"});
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

}  // namespace
