// Links to folders lead out of the tree a walk was given (up to the root of
// the disk); no walker enters one. Links to files are handled as the files
// they name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "maintenance/AtariScanners.h"
#include "maintenance/DuplicateFinder.h"
#include "maintenance/FileTools.h"
#include "maintenance/FindNewFiles.h"
#include "maintenance/FolderTree.h"
#include "maintenance/RebuildTestRows.h"
#include "maintenance/ZipExtractor.h"
#include "maintenance/ZipTestArchive.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"
#include "store/SharedState.h"

using namespace AtariModules;

namespace {

// D:\Atari\Games\JUMPMAN.ATR
// D:\Atari\Games\up -> ../..           D:\, which holds LOOSE.ATR
// D:\Atari\__NEW\NEW.ATR
// D:\Atari\__NEW\elsewhere -> Outside  a folder with a zip and an ATR
// D:\Atari\__NEW\LINKED.ATR -> Outside\FILE.ATR
// Outside\OUT.zip, Outside\OUT (1).ATR, Outside\FILE.ATR
struct FolderLinksTest : ::testing::Test {
    TempMachine machine;
    Ui::ScriptedBackend ui;
    QString outside = machine.root() + "/Outside";
    // Saved before the constructor overwrites ORVALLE_CMD, so the destructor can put it back for
    // later tests.
    QByteArray oldCmd = qgetenv("ORVALLE_CMD");
    // AtariFolder is shared state that the constructor replaces. It is kept here so the destructor
    // can restore it.
    QString oldAtariFolder = AtariFolder;

    FolderLinksTest() {
        qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
        machine.installCatalogue();
        machine.enterAtariFolder();
        DatabasePath = "D:\\Atari\\Atari.mdb";
        AtariFolder = "D:\\Atari\\";
        TempMachine::writeFile(atari("Games/JUMPMAN.ATR"), "jumpman");
        TempMachine::writeFile(atari("__NEW/NEW.ATR"), "new");
        TempMachine::writeFile(machine.driveD() + "/LOOSE.ATR", "loose");
        ZipTest::write(outside + "/OUT.zip", {ZipTest::file("INSIDE.ATR", "inside")});
        TempMachine::writeFile(outside + "/OUT (1).ATR", "out");
        TempMachine::writeFile(outside + "/FILE.ATR", "linked");
        // The target "../.." is relative to the link's own folder, Games. It therefore leads above
        // the Atari folder to the level that holds LOOSE.ATR, and from there back into Atari
        // itself.
        link("../..", "Games/up");
        link(outside, "__NEW/elsewhere");
        // The target is absolute, so this link names FILE.ATR from wherever it is read.
        link(outside + "/FILE.ATR", "__NEW/LINKED.ATR");
        // Taken after every file and link exists. The tests compare Outside against this to catch
        // any rename, unpack or deletion there.
        before = snapshot(outside);
    }
    ~FolderLinksTest() override {
        qputenv("ORVALLE_CMD", oldCmd);
        AtariFolder = oldAtariFolder;
    }

    QString atari(const QString& relative) const { return machine.atariFolder() + "/" + relative; }
    void link(const QString& target, const QString& relative) const {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(atari(relative)).constData()),
            0);
    }

    // "path=bytes" of every file below a host folder, links not followed.
    static QStringList snapshot(const QString& hostFolder) {
        QStringList out;
        QDirIterator it(hostFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Each entry pairs the relative path with the bytes, so a renamed file and a changed
            // file both alter the list.
            out << QDir(hostFolder).relativeFilePath(path) + "=" + TempMachine::readFile(path);
        }
        // Sorted so that the iterator's listing order has no effect on comparisons.
        out.sort();
        return out;
    }

    QStringList before;
};

}  // namespace

TEST_F(FolderLinksTest, ScannersAndTheDuplicateListingDoNotEnterThem) {
    {
        Catalogue db;
        // The second scan starts above Games and __NEW. LOOSE.ATR or any file of Outside in its
        // tab would mean a link to a folder was followed.
        ScanPrograms(db, 0, "Games", "D:\\Atari\\Games\\", "*.*", "", 0);
        ScanPrograms(db, 99, "Everything", "D:\\Atari\\", "*.*", "", 0);
    }
    EXPECT_EQ(fileNamesOfTab(0), QStringList({"D:\\Atari\\Games\\JUMPMAN.ATR"}));
    EXPECT_EQ(fileNamesOfTab(99), QStringList({"D:\\Atari\\Games\\JUMPMAN.ATR"}));

    QStringList listed;
    // Groups are flattened and sorted so the check does not depend on how ListDiskFiles groups
    // files. LINKED.ATR is listed as a file, while OUT (1).ATR behind elsewhere is not.
    for (const DiskFileGroup& group : ListDiskFiles("D:\\Atari\\__NEW\\")) listed << group.files;
    listed.sort();
    EXPECT_EQ(listed, QStringList({"D:\\Atari\\__NEW\\LINKED.ATR", "D:\\Atari\\__NEW\\NEW.ATR"}));

    // Reset to the single start column, so only this walk's columns are compared.
    FolderTree.assign(1, {});
    ListFolderTree("D:\\Atari\\");
    QStringList folders;
    for (const FolderTreeColumn& c : FolderTree) folders << c.name;
    // The empty name is the start folder's own column. Neither "up" nor "elsewhere" shows.
    EXPECT_EQ(folders, QStringList({"", "__NEW", "Games"}));
}

TEST_F(FolderLinksTest, FileToolsAndTheSearchForNewFilesChangeNothingBeyondThem) {
    ZipExtractor zip;
    // An empty result means neither tool reported anything. Both leave Outside's OUT.zip and OUT
    // (1).ATR untouched, as the snapshot comparison below confirms.
    EXPECT_TRUE(UnpackArchives("D:\\Atari\\__NEW\\", "*.*", zip).isEmpty());
    EXPECT_TRUE(StripParentheses("D:\\Atari\\__NEW\\", "*.*").isEmpty());

    // The copy destination has to exist before CopyNewFiles runs.
    QDir().mkpath(atari("_Unique"));
    FindNewFilesReport report;
    {
        Catalogue db;
        for (const QString& pattern : FindNewFilesPatterns)
            CopyNewFiles(db, "D:\\Atari\\_Unique\\", "D:\\Atari\\__NEW\\", pattern, &report);
    }
    EXPECT_TRUE(report.isEmpty());
    // The link to a file is copied as the file it names.
    EXPECT_EQ(snapshot(atari("_Unique")), QStringList({"LINKED.ATR=linked", "NEW.ATR=new"}));
    EXPECT_EQ(snapshot(outside), before);
    // None of the tools showed a message.
    EXPECT_TRUE(ui.shown.isEmpty());
}
