#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <functional>

#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "maintenance/DuplicateFinder.h"
#include "maintenance/frmUtility.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

using namespace AtariModules;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

const QByteArray kA = "123456789";  // CRC -873187034
const QByteArray kB = "Bob";
const QByteArray kC = "comma";
const QByteArray kD = "tie";

QByteArray readAll(const QString& hostPath) {
    QFile file(hostPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A temporary machine with a catalogue and a tree D:\Atari\Dup of copies:
//
//   Dup\x\game.atr        A   kept: longest path of A
//   Dup\demo.atr          A
//   Dup\game.atr          A   same name as the kept file
//   Dup\g.atr             A
//   Dup\Bob's Game.atr    B   alone
//   Dup\a,b.xex           C   alone, a comma in its name
//   Dup\empty.atr         ""  kept: longer than x\e.bin
//   Dup\x\e.bin           ""
//   Dup\t1.rom, t2.rom    D   equal lengths: the one listed first is kept
//   Dup\.hidden\h.atr     A   not listed
//   Dup\x\up -> ..            a link back up, walked once
//
// Batch files run through the real interpreter.
class DuplicateFinderTest : public ::testing::Test {
protected:
    DuplicateFinderTest()
        : oldCmd_(qgetenv("ORVALLE_CMD")), hadCmd_(qEnvironmentVariableIsSet("ORVALLE_CMD")) {
        qputenv("ORVALLE_CMD", QFile::encodeName(QStringLiteral(ORVALLE_CMD_EXE)));
        machine.installCatalogue();
        DatabasePath = "D:\\Atari\\Atari.mdb";
        write("Dup/x/game.atr", kA);
        write("Dup/demo.atr", kA);
        write("Dup/game.atr", kA);
        write("Dup/g.atr", kA);
        write("Dup/Bob's Game.atr", kB);
        write("Dup/a,b.xex", kC);
        write("Dup/empty.atr", "");
        write("Dup/x/e.bin", "");
        write("Dup/t1.rom", kD);
        write("Dup/t2.rom", kD);
        write("Dup/.hidden/h.atr", kA);
        EXPECT_EQ(::symlink("..", QFile::encodeName(host("Dup/x/up")).constData()), 0);
    }
    ~DuplicateFinderTest() override {
        if (hadCmd_)
            qputenv("ORVALLE_CMD", oldCmd_);
        else
            qunsetenv("ORVALLE_CMD");
    }

    QString host(const QString& underAtari) const { return machine.atariFolder() + "/" + underAtari; }
    void write(const QString& underAtari, const QByteArray& bytes) const {
        TempMachine::writeFile(host(underAtari), bytes);
    }

    // The groups as ListDiskFiles gives them, by CRC.
    static QMap<QString, QStringList> byCrc(const QList<DiskFileGroup>& groups) {
        QMap<QString, QStringList> out;
        for (const DiskFileGroup& g : groups) out.insert(g.crc, g.files);
        return out;
    }

    static QStringList allRows() {
        Catalogue db;
        QStringList rows;
        sqlite::Statement st(db.connection(), "SELECT Filename, CRC, IsNew FROM DiskFiles ORDER BY rowid");
        while (st.step())
            rows << QString("%1|%2|%3")
                        .arg(st.value(0).toString(), st.value(1).toString(), st.value(2).toString());
        return rows;
    }

    // Waits for the interpreter started without waiting to have made a file.
    static bool appears(const QString& hostPath) {
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(hostPath) && !deadline.hasExpired()) QThread::msleep(20);
        return QFileInfo::exists(hostPath);
    }

    TempMachine machine;
    Ui::ScriptedBackend ui;

private:
    QByteArray oldCmd_;
    bool hadCmd_;
};

TEST_F(DuplicateFinderTest, ListsEveryReadableFileOnceIntoGroupsLongestPathFirst) {
    {
        Catalogue db;
        db.addDiskFile("D:\\Old\\stale.atr", "1");  // the previous listing goes
    }
    // A file another program holds locked for writing cannot be read: no row.
    write("Dup/locked.atr", kA);
    const int holder = ::open(QFile::encodeName(host("Dup/locked.atr")).constData(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    const QMap<QString, QStringList> groups = byCrc(ListDiskFiles("D:\\Atari\\Dup"));
    ::close(holder);

    const QString d = "D:\\Atari\\Dup\\";
    ASSERT_EQ(groups.size(), 5);
    EXPECT_THAT(groups.value("-873187034"),
                ElementsAre(d + "x\\game.atr", d + "demo.atr", d + "game.atr", d + "g.atr"));
    EXPECT_THAT(groups.value("0"), ElementsAre(d + "empty.atr", d + "x\\e.bin"));
    EXPECT_THAT(groups.values(), testing::Contains(ElementsAre(d + "Bob's Game.atr")));
    EXPECT_THAT(groups.values(), testing::Contains(ElementsAre(d + "a,b.xex")));
    EXPECT_THAT(groups.values(), testing::Contains(ElementsAre(d + "t1.rom", d + "t2.rom")));

    const QStringList rows = allRows();
    EXPECT_EQ(rows.size(), 10) << rows.join('\n').toStdString();
    for (const QString& row : rows) EXPECT_TRUE(row.endsWith("|0")) << row.toStdString();
}

TEST_F(DuplicateFinderTest, AFailedListingKeepsThePreviousOne) {
    ListDiskFiles("D:\\Atari\\Dup\\");
    const QStringList before = allRows();
    try {
        ListDiskFiles("D:\\Atari\\Missing\\");
        FAIL() << "a missing folder is an error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::PathNotFound);
        EXPECT_TRUE(e.description().contains("D:\\Atari\\Missing\\"));
    }
    EXPECT_EQ(allRows(), before);
}

TEST_F(DuplicateFinderTest, CopyUniqueFilesCopiesTheKeptFileOfEveryContent) {
    QDir().mkpath(host("Unique"));
    CopyUniqueFiles("D:\\Atari\\Dup\\", "D:\\Atari\\Unique");  // the final "\" is supplied

    const QString batch = readAll(machine.driveC() + "/ataribatch.bat");
    ASSERT_TRUE(batch.endsWith("\r\n"));
    QStringList lines = batch.split("\r\n");
    lines.removeLast();
    EXPECT_THAT(lines,
                UnorderedElementsAre(R"(Copy "D:\Atari\Dup\x\game.atr" "D:\Atari\Unique\game.atr")",
                                     R"(Copy "D:\Atari\Dup\Bob's Game.atr" "D:\Atari\Unique\Bob's Game.atr")",
                                     R"(Copy "D:\Atari\Dup\a,b.xex" "D:\Atari\Unique\a,b.xex")",
                                     R"(Copy "D:\Atari\Dup\empty.atr" "D:\Atari\Unique\empty.atr")",
                                     R"(Copy "D:\Atari\Dup\t1.rom" "D:\Atari\Unique\t1.rom")"));

    // The batch runs on its own; the last line's copy ends it.
    ASSERT_TRUE(appears(host("Unique/t1.rom")));
    QThread::msleep(200);
    EXPECT_THAT(QDir(host("Unique")).entryList(QDir::Files),
                UnorderedElementsAre("game.atr", "Bob's Game.atr", "a,b.xex", "empty.atr", "t1.rom"));
    EXPECT_EQ(readAll(host("Unique/game.atr")), kA);
    EXPECT_EQ(readAll(host("Unique/Bob's Game.atr")), kB);
    EXPECT_EQ(readAll(host("Unique/a,b.xex")), kC);
    EXPECT_EQ(readAll(host("Dup/demo.atr")), kA) << "the sources stay";
}

TEST_F(DuplicateFinderTest, ADoubleQuoteInAPathIsRefusedBeforeAnythingChanges) {
    EXPECT_EQ(CopyUniqueLine("D:\\A\\x.atr", "D:\\B\\"), R"(Copy "D:\A\x.atr" "D:\B\x.atr")");
    {
        Catalogue db;
        db.addDiskFile("D:\\Old\\stale.atr", "1");
    }
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"copy line, path", [] { CopyUniqueLine("D:\\A\\x\".atr", "D:\\B\\"); }},
        {"copy line, destination", [] { CopyUniqueLine("D:\\A\\x.atr", "D:\\B\"\\"); }},
        {"copy", [] { CopyUniqueFiles("D:\\Atari\\Dup\\", "D:\\Atari\\\" & del *\\"); }},
        {"delete", [] { DeleteDuplicateFiles("D:\\Atari\\Dup\\", "D:\\Atari\\\"x\\"); }},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": refused";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 52) << c.what;
        }
    }
    EXPECT_THAT(allRows(), ElementsAre("D:\\Old\\stale.atr|1|0"));
    EXPECT_FALSE(QFileInfo::exists(machine.driveC() + "/ataribatch.bat"));
}

// Which destination files go, for destinations in and outside the tree. A
// file goes only when it holds its group's content and is not the kept file.
TEST_F(DuplicateFinderTest, DuplicatesToDeleteNeverTakesTheKeptFileOrAnotherContent) {
    write("Dest/demo.atr", kA);   // a copy: goes
    write("Dest/game.atr", kA);   // named by Dup\game.atr: goes, x\game.atr stays
    write("Dest/g.atr", "ZZZZ");  // another content by that name, its only copy: stays
    write("Dest/e.bin", "");      // an empty file named by x\e.bin: goes
    write("Dest/t2.rom", kD);     // the tie's second file: goes
    write("Dest/t1.rom", kD);     // the tie's kept name: stays
    write("Dest/Bob's Game.atr", kB);
    const QList<DiskFileGroup> groups = ListDiskFiles("D:\\Atari\\Dup\\");

    const struct {
        const char* dest;
        QStringList doomed;
    } cases[] = {
        {"D:\\Atari\\Dest\\",
         {"D:\\Atari\\Dest\\demo.atr", "D:\\Atari\\Dest\\game.atr", "D:\\Atari\\Dest\\e.bin",
          "D:\\Atari\\Dest\\t2.rom"}},
        // The tree itself: every copy but the kept one of each content.
        {"D:\\Atari\\Dup",
         {"D:\\Atari\\Dup\\demo.atr", "D:\\Atari\\Dup\\game.atr", "D:\\Atari\\Dup\\g.atr",
          "D:\\Atari\\Dup\\t2.rom"}},
        // Dup\game.atr names the kept file itself here: it stays.
        {"D:\\Atari\\Dup\\x\\", {"D:\\Atari\\Dup\\x\\e.bin"}},
        {"D:\\Atari\\Nowhere\\", {}},
    };
    for (const auto& c : cases) {
        QStringList doomed;
        for (const DiskFileGroup& g : groups) doomed << DuplicatesToDelete(g, c.dest);
        EXPECT_THAT(doomed, UnorderedElementsAreArray(c.doomed)) << c.dest;
    }

    // A group whose kept file has gone meanwhile loses nothing more.
    QFile::remove(host("Dup/x/game.atr"));
    for (const DiskFileGroup& g : groups)
        if (g.crc == "-873187034") {
            EXPECT_THAT(DuplicatesToDelete(g, "D:\\Atari\\Dup\\"), ElementsAre());
        }
}

TEST_F(DuplicateFinderTest, DeleteDuplicateFilesDeletesThroughTheInterpreterAndKeepsOneCopy) {
    write("Dest/demo.atr", kA);
    write("Dest/g.atr", "ZZZZ");
    write("Dest/game.atr", kB);  // the kept file's name, another content

    DeleteDuplicateFiles("D:\\Atari\\Dup\\", "D:\\Atari\\Dest\\");

    QDeadlineTimer deadline(20000);
    while (QFileInfo::exists(host("Dest/demo.atr")) && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_THAT(QDir(host("Dest")).entryList(QDir::Files), UnorderedElementsAre("g.atr", "game.atr"));
    EXPECT_EQ(readAll(host("Dup/x/game.atr")), kA);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(DuplicateFinderTest, RemoveDuplicatesIsDisabledAndChangesNothing) {
    write("Dest/demo.atr", kA);
    frmUtility w;
    EXPECT_FALSE(w.Command1->isEnabled());
    w.Command1_Click();
    w.Command1->click();
    EXPECT_TRUE(QFileInfo::exists(host("Dest/demo.atr")));
    EXPECT_TRUE(allRows().isEmpty());
}

}  // namespace
