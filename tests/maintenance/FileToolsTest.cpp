#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "common/ErrorOf.h"
#include "common/ScopedPath.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "common/WatchedFifo.h"
#include "maintenance/FileTools.h"
#include "maintenance/FileToolsMachine.h"
#include "maintenance/ZipExtractor.h"
#include "maintenance/ZipTestArchive.h"
#include "maintenance/frmUtility.h"
#include "platform/ui/Ui.h"
#include "store/SharedState.h"

namespace {

using ZipTest::readAll;
using ZipTest::treeOf;
using namespace AtariModules;

// A machine whose batch files run through the real interpreter, with a fake
// ARC extractor set as arcx in orvalle.ini. The fake appends one line per
// run to arcx.log: its working folder, then each argument in brackets. Given
// a folder to unpack into, it fills it unless the archive says "broken"
// (then it ends with exit code 1); an archive saying "nested" also gets an
// ARC archive of its own unpacked.
struct FileToolsTest : FileToolsMachine {
    QString arcxLog = machine.root() + "/arcx.log";

    FileToolsTest() {
        const QString arcx = TempMachine::writeFile(
            machine.root() + "/fake-arcx.sh",
            QStringLiteral("#!/bin/sh\n"
                           "line=\"$(pwd -P)\"; for a in \"$@\"; do line=\"$line [$a]\"; done\n"
                           "if [ -n \"$3\" ] && [ \"$(cat \"$2\")\" != broken ]; then\n"
                           "  mkdir -p \"$3\"; echo unpacked > \"$3/FROMARC.TXT\"\n"
                           "  [ \"$(cat \"$2\")\" = nested ] && echo broken > \"$3/INNER.ARC\"\n"
                           "fi\n"
                           "echo \"$line\" >> \"%1\"\n"
                           "[ \"$(cat \"$2\")\" != broken ]\n")
                .arg(arcxLog)
                .toUtf8());
        QFile::setPermissions(arcx, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine.appendIni("[Programs]\narcx=" + arcx + "\n");
    }

    // The extractor's runs, once there are as many as expected.
    QStringList arcxRuns(int expected) {
        QElapsedTimer timer;
        timer.start();
        QStringList lines;
        while (timer.elapsed() < 10000) {
            lines = QString::fromUtf8(readAll(arcxLog)).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= expected && !lines.first().startsWith("<missing>")) return lines;
            QThread::msleep(20);
        }
        return lines;
    }
    QString onC(const char* name) const { return machine.driveC() + "/" + name; }
};

TEST_F(FileToolsTest, NamesFolderTextsAndBatchLines) {
    EXPECT_EQ(StrippedName("Jumpman (1983)(Epyx)(US).atr"), "Jumpman 1983EpyxUS.atr");
    EXPECT_EQ(StrippedName(")odd(.xex"), "odd.xex");
    EXPECT_EQ(StrippedName("plain.atr"), "plain.atr");

    EXPECT_TRUE(FolderTextProblem("D:\\Atari\\__NEW\\").isEmpty());
    EXPECT_TRUE(FolderTextProblem("D:\\Atari").isEmpty());
    for (const char* bad : {"D:\\At\"ari\\", "Atari\\__NEW\\", "", "D:Atari\\", "\\\\server\\share\\"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FolderTextProblem(bad).isEmpty());
    }

    // Each batch file changes to the drive of the folder walked, whatever
    // drive the extractor lies on.
    EXPECT_EQ(UnArcBatchLines("D:\\Games\\__NEW\\", "GAME.ARC"),
              QStringList({"D:", "cd \"\\Games\\__NEW\\\"", "D:\\atari\\arcx -r GAME.ARC GAME"}));
    EXPECT_EQ(UnArcBatchLines("e:\\Games\\", "GAME.ARC").first(), "E:");
    // A blank would split the name into two arguments of the extractor.
    EXPECT_EQ(UnArcBatchLines("D:\\A\\", "Two Words.arc").last(),
              "D:\\atari\\arcx -r \"Two Words.arc\" \"Two Words\"");
    EXPECT_EQ(UnpackBatchLines("F:\\Incoming\\", "MUSIC.ARC", "E:\\Atari"),
              QStringList({"F:", "cd \"\\Incoming\\\"", "E:\\Atariarcx -r MUSIC.ARC", "", "exit", ""}));
}

TEST_F(FileToolsTest, FolderTextsTheBatchLinesCannotCarryAreRefusedBeforeAnything) {
    TempMachine::writeFile(fresh + "/Game (1).atr", "g");
    ZipExtractor zip;
    EXPECT_EQ(errorOf([] { StripParentheses("D:\\Atari\\__NEW\\\" \"x", "*.*"); }), 52);
    EXPECT_EQ(errorOf([] { UnArcFolder("Atari\\__NEW\\", "*.arc"); }), 52);
    AtariFolder = "D:\\At\"ari\\";
    EXPECT_EQ(errorOf([&] { UnpackArchives("D:\\Atari\\__NEW\\", "*.*", zip); }), 52);
    EXPECT_EQ(treeOf(machine.driveC()), QStringList());
    EXPECT_EQ(errorOf([] { StripParentheses("D:\\Atari\\missing\\", "*.*"); }), 76);
}

TEST_F(FileToolsTest, UnpackArchivesUnpacksZipsInPlaceAndHandsArcArchivesToTheExtractor) {
    const QString scratch = machine.root() + "/scratch.zip";
    ZipTest::write(fresh + "/game.zip", {ZipTest::file("GAME.ATR", "game"), ZipTest::folder("pics/")});
    ZipTest::write(fresh + "/Keep (1983).zip", {ZipTest::file("KEEP.XEX", "keep")});
    ZipTest::write(fresh + "/half).zip", {ZipTest::file("HALF.ATR", "half")});
    ZipTest::write(fresh + "/evil.zip",
                   {ZipTest::file("good.txt", "good"), ZipTest::file("../evil.txt", "x")});
    // A zip in a subfolder holding a folder with a zip of its own: the
    // folder it makes is walked in turn.
    ZipTest::write(
        fresh + "/sub/inner.zip",
        {ZipTest::file("nested/deeper.zip", ZipTest::bytes(scratch, {ZipTest::file("DEEP.ATR", "deep")}))});
    ZipTest::write(fresh + "/.hidden/h.zip", {ZipTest::file("H.ATR", "h")});
    TempMachine::writeFile(fresh + "/readme.txt", "text");
    TempMachine::writeFile(fresh + "/music.arc", "arc");

    ZipExtractor zip;
    const QStringList left = UnpackArchives("D:\\Atari\\__NEW", "*.*", zip);  // the final "\" is supplied

    EXPECT_EQ(treeOf(fresh), QStringList({".hidden", ".hidden/h.zip", "GAME.ATR", "HALF.ATR", "KEEP.XEX",
                                          "Keep (1983).zip", "evil.zip", "good.txt", "music.arc", "pics",
                                          "readme.txt", "sub", "sub/nested", "sub/nested/DEEP.ATR"}));
    EXPECT_FALSE(QFileInfo::exists(machine.atariFolder() + "/evil.txt"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith("D:\\Atari\\__NEW\\evil.zip: kept: ../evil.txt"))
        << left.first().toStdString();

    EXPECT_EQ(readAll(onC("runme.bat")),
              "D:\r\ncd \"\\Atari\\__NEW\\\"\r\nD:\\Atari\\arcx -r music.arc\r\n\r\nexit\r\n\r\n");
    EXPECT_EQ(arcxRuns(1), QStringList({QFileInfo(fresh).canonicalFilePath() + " [-r] [music.arc]"}));
}

// A link in the folder, broken or not, holds its name: the entry of that
// name is not unpacked through it, nothing appears where it points, and the
// archive is kept, naming the entry.
TEST_F(FileToolsTest, AnEntryIsNeverUnpackedThroughALink) {
    const QString outside = machine.root() + "/outside";
    QDir().mkpath(outside);
    QFile::link("../../outside/EVIL.TXT", fresh + "/GAME.TXT");
    ZipTest::write(fresh + "/game.zip", {ZipTest::file("GAME.TXT", "evil"), ZipTest::file("OK.ATR", "ok")});

    ZipExtractor zip;
    const QStringList left = UnpackArchives("D:\\Atari\\__NEW\\", "*.zip", zip);

    EXPECT_EQ(left, QStringList{"D:\\Atari\\__NEW\\game.zip: kept: GAME.TXT: a link of that name stands in "
                                "the folder"});
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFileInfo(fresh + "/GAME.TXT").isSymLink());
    EXPECT_EQ(treeOf(fresh), QStringList({"GAME.TXT@", "OK.ATR", "game.zip"}));  // @: a link
}

// The same for a FIFO at an entry's name: the tool goes on at once, and the
// archive is kept and named.
TEST_F(FileToolsTest, AnEntryWhoseNameAFifoHoldsKeepsTheArchive) {
    const WatchedFifo fifo(fresh + "/GAME.TXT");
    ASSERT_TRUE(fifo.made());
    ZipTest::write(fresh + "/game.zip", {ZipTest::file("GAME.TXT", "text"), ZipTest::file("OK.ATR", "ok")});
    ZipExtractor zip;
    EXPECT_EQ(UnpackArchives("D:\\Atari\\__NEW\\", "*.zip", zip),
              QStringList{"D:\\Atari\\__NEW\\game.zip: kept: GAME.TXT: a FIFO, socket or device of that "
                          "name stands in the folder"});
    EXPECT_FALSE(fifo.waitedOn());
    EXPECT_EQ(treeOf(fresh), QStringList({"GAME.TXT", "OK.ATR", "game.zip"}));
}

// An archive past its bounds is named with the reason; it stays, and so does
// nothing of what it held.
TEST_F(FileToolsTest, AnArchivePastItsBoundsIsKeptAndNamed) {
    const QByteArray mib(1 << 20, '\0');
    ZipTest::write(fresh + "/bomb.zip", {ZipTest::file("a.bin", mib), ZipTest::file("b.bin", mib)});
    ZipExtractor zip;
    zip.limits.totalBytes = 1 << 20;
    EXPECT_EQ(
        UnpackArchives("D:\\Atari\\__NEW\\", "*.zip", zip),
        QStringList(
            {"D:\\Atari\\__NEW\\bomb.zip: kept: unpacking stopped: its entries come to more than 1 "
             "MiB, over 200 times the size of the archive; what was unpacked from it has been removed"}));
    EXPECT_EQ(treeOf(fresh), QStringList({"bomb.zip"}));
}

TEST_F(FileToolsTest, ArchivesWithinArchivesAreUnpackedOnlySoDeep) {
    // Each level holds the next in a folder of the same name: n.zip -> n/n.zip -> ...
    const QString scratch = machine.root() + "/scratch.zip";
    QByteArray level = ZipTest::bytes(scratch, {ZipTest::file("n/END.TXT", "end")});
    for (int i = 0; i < MaxUnpackNesting + 2; ++i)
        level = ZipTest::bytes(scratch, {ZipTest::file("n/n.zip", level)});
    TempMachine::writeFile(fresh + "/n.zip", level);

    ZipExtractor zip;
    const QStringList left = UnpackArchives("D:\\Atari\\__NEW\\", "*.zip", zip);

    QString deepest = fresh;
    for (int i = 0; i <= MaxUnpackNesting; ++i) deepest += "/n";
    EXPECT_TRUE(QFileInfo::exists(deepest + "/n.zip"));
    EXPECT_FALSE(QFileInfo::exists(deepest + "/n"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().contains("not entered")) << left.first().toStdString();
}

TEST_F(FileToolsTest, UnArcFolderUnpacksEachArchiveIntoAFolderAndKeepsWhatWasNotUnpacked) {
    TempMachine::writeFile(fresh + "/GOOD.ARC", "nested");
    TempMachine::writeFile(fresh + "/BAD.ARC", "broken");
    TempMachine::writeFile(fresh + "/other.zip", "z");

    const QStringList left = UnArcFolder("D:\\Atari\\__NEW", "*.arc");

    // The folder made for GOOD.ARC is walked, so the archive found in it is
    // handed on too; the extractor made nothing of BAD.ARC or INNER.ARC.
    const QString at = QFileInfo(fresh).canonicalFilePath();
    EXPECT_EQ(arcxRuns(3), QStringList({at + " [-r] [BAD.ARC] [BAD]", at + " [-r] [GOOD.ARC] [GOOD]",
                                        at + "/GOOD [-r] [INNER.ARC] [INNER]"}));
    // The folders made for them are taken away again while still empty.
    EXPECT_EQ(treeOf(fresh),
              QStringList({"BAD.ARC", "GOOD", "GOOD/FROMARC.TXT", "GOOD/INNER.ARC", "other.zip"}));
    EXPECT_EQ(
        left,
        QStringList(
            {"D:\\Atari\\__NEW\\BAD.ARC: kept: not everything in it was unpacked (the extractor's message "
             "and orvalle-cmd.log say why)",
             "D:\\Atari\\__NEW\\GOOD\\INNER.ARC: kept: not everything in it was unpacked (the extractor's "
             "message and orvalle-cmd.log say why)"}));
    EXPECT_EQ(readAll(onC("runfile.bat")),
              "D:\r\ncd \"\\Atari\\__NEW\\GOOD\\\"\r\nD:\\atari\\arcx -r INNER.ARC INNER\r\n");
}

// Host names that no Windows name can hold are passed over, and named with
// the character that keeps them out: files of the tool's pattern, and
// folders, which are not entered.
TEST_F(FileToolsTest, NamesThatCannotBeWindowsNamesAreNamedWithTheReason) {
    for (const char* name : {"Q\"t.arc", "a\nb.arc", "bad|dir/IN.ARC", "skip\".txt", ".hid\"den/IN.ARC"})
        TempMachine::writeFile(fresh + "/" + name, "x");
    const QStringList before = treeOf(fresh);

    EXPECT_EQ(
        UnArcFolder("D:\\Atari\\__NEW\\", "*.arc"),
        QStringList({"D:\\Atari\\__NEW\\a\\nb.arc: passed over: its name holds a line break, which no "
                     "Windows name can hold",
                     "D:\\Atari\\__NEW\\Q\"t.arc: passed over: its name holds \", which no Windows name "
                     "can hold",
                     "D:\\Atari\\__NEW\\bad|dir\\: not entered: its name holds |, which no Windows name "
                     "can hold"}));
    EXPECT_EQ(treeOf(fresh), before);
}

// A zip that is unpacked but cannot be deleted (read-only) is named before
// the closing word.
TEST_F(FileToolsTest, UnZipArcNamesAZipItUnpackedButCannotDelete) {
    const QString zip = ZipTest::write(fresh + "/locked.zip", {ZipTest::file("LOCKED.ATR", "locked")});
    QFile::setPermissions(zip, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    frmUtility w;

    w.cmdUnZipFiles->click();

    EXPECT_EQ(treeOf(fresh), QStringList({"LOCKED.ATR", "locked.zip"}));
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].prompt,
              "These files were left as they were:\n\nD:\\Atari\\__NEW\\locked.zip: kept: unpacked, but it "
              "cannot be deleted (Path/File access error)");
    EXPECT_EQ(ui.shown[1].prompt, "Done!");
}

TEST(FileToolsWithoutArcx, ArchivesAreKeptNamingTheMissingExtractorAndNoFolderIsMade) {
    TempMachine machine;
    Ui::ScriptedBackend ui;
    machine.enterAtariFolder();
    const QString oldAtariFolder = AtariFolder;
    AtariFolder = "D:\\Atari\\";
    const QString fresh = machine.atariFolder() + "/__NEW";
    TempMachine::writeFile(fresh + "/GAME.ARC", "arc");
    // Nor is our own extractor on the PATH.
    ScopedPath path(machine.root(), ScopedPath::Replace);

    ZipExtractor XceedZip;
    const QStringList left =
        UnArcFolder("D:\\Atari\\__NEW\\", "*.arc") + UnpackArchives("D:\\Atari\\__NEW\\", "*.*", XceedZip);
    AtariFolder = oldAtariFolder;

    const QString ini = machine.configDir() + "/orvalle.ini";
    EXPECT_EQ(left, QStringList(
                        {"D:\\Atari\\__NEW\\GAME.ARC: kept: the ARC extractor D:\\atari\\arcx was not found "
                         "(set arcx= under [Programs] in " +
                             ini + ")",
                         "D:\\Atari\\__NEW\\GAME.ARC: kept: the ARC extractor D:\\Atari\\arcx was not found "
                         "(set arcx= under [Programs] in " +
                             ini + ")"}));
    EXPECT_EQ(treeOf(fresh), QStringList({"GAME.ARC"}));
    EXPECT_TRUE(treeOf(machine.driveC()).isEmpty()) << "no batch file written";
}

TEST_F(FileToolsTest, StripParenthesesRenamesFilesButNeverOverAnotherFile) {
    TempMachine::writeFile(fresh + "/Jumpman (1983)(Epyx)(US).atr", "jumpman");
    TempMachine::writeFile(fresh + "/plain.atr", "plain");
    TempMachine::writeFile(fresh + "/Clash (1).atr", "first");
    TempMachine::writeFile(fresh + "/Clash 1.atr", "second");
    TempMachine::writeFile(fresh + "/(dir)/Inner (x).xex", "inner");
    TempMachine::writeFile(fresh + "/.hidden/Hid (1).atr", "hidden");

    const QStringList left = StripParentheses("D:\\Atari\\__NEW\\", "*.*");

    EXPECT_EQ(treeOf(fresh),
              QStringList({"(dir)", "(dir)/Inner x.xex", ".hidden", ".hidden/Hid (1).atr", "Clash (1).atr",
                           "Clash 1.atr", "Jumpman 1983EpyxUS.atr", "plain.atr"}));
    EXPECT_EQ(readAll(fresh + "/Jumpman 1983EpyxUS.atr"), "jumpman");
    EXPECT_EQ(readAll(fresh + "/Clash (1).atr"), "first");
    EXPECT_EQ(readAll(fresh + "/Clash 1.atr"), "second");
    EXPECT_EQ(left,
              QStringList({"D:\\Atari\\__NEW\\Clash (1).atr: kept its name: Clash 1.atr exists already"}));
}

TEST_F(FileToolsTest, TheAdvancedPageRunsTheToolsAndClosesWithTheirMessages) {
    ZipTest::write(fresh + "/game.zip", {ZipTest::file("GAME.ATR", "game")});
    ZipTest::write(fresh + "/evil.zip", {ZipTest::file("/abs.txt", "x")});
    QDir().mkpath(machine.atariFolder() + "/empty");
    frmUtility w;
    EXPECT_FALSE(w.cmdRename->isEnabled());

    w.cmdUnZipFiles->click();  // the boxes' design texts: D:\Atari\__NEW\ and *.zip
    EXPECT_EQ(treeOf(fresh), QStringList({"GAME.ATR", "evil.zip"}));
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[0].prompt.contains("evil.zip: kept: /abs.txt"));
    EXPECT_EQ(ui.shown[1].prompt, "Done!");
    EXPECT_EQ(ui.shown[1].buttons, Ui::OkOnly);
    EXPECT_EQ(ui.shown[1].title, Ui::ProgramTitle);  // none given

    ui.shown.clear();
    w.txtUnARC->setText("D:\\Atari\\empty");
    w.cmdUnArcMD->click();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt, "done!");

    ui.shown.clear();
    w.txtRename->setText("D:\\Atari\\\"__NEW\\");
    w.cmdRename_Click();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].prompt.contains("double quote"));
    EXPECT_TRUE(treeOf(machine.driveC()).isEmpty());
}

}  // namespace
