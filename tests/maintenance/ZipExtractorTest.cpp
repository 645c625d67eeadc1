#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/ErrorOf.h"
#include "common/FileSizeLimit.h"
#include "common/NameSwapper.h"
#include "common/TempMachine.h"
#include "common/WatchedFifo.h"
#include "maintenance/FileTools.h"
#include "maintenance/ZipExtractor.h"
#include "maintenance/ZipTestArchive.h"
#include "store/SharedState.h"

namespace {

using ZipTest::readAll;
using ZipTest::treeOf;

// D:\Atari\__NEW\ as the folder that holds the archive and takes its files.
struct ZipExtractorTest : ::testing::Test {
    TempMachine machine;
    QString folder = machine.atariFolder() + "/__NEW";
    ZipExtractor zip;

    ZipExtractorTest() {
        QDir().mkpath(folder);
        zip.UnzipToFolder = "D:\\Atari\\__NEW\\";
        zip.PreservePaths = true;
    }
    void unzip(const char* name, const std::vector<ZipTest::Entry>& entries) {
        ZipTest::write(folder + "/" + name, entries);
        zip.ZipFilename = QString("D:\\Atari\\__NEW\\") + name;
        zip.Unzip();
    }
};

TEST_F(ZipExtractorTest, UnpacksFilesAndFoldersBesideTheArchive) {
    QDir().mkpath(folder + "/games");  // met without regard to case
    unzip("set.zip", {ZipTest::file("JUMPMAN.ATR", "jump"), ZipTest::folder("docs/"),
                      ZipTest::file("docs/readme.txt", "hello"), ZipTest::file("sub/deep/X.XEX", "xex"),
                      ZipTest::file("Games/Y.ATR", "y"), ZipTest::file("./dot.txt", "d")});
    EXPECT_TRUE(zip.outcome().complete()) << zip.outcome().skipped.join("\n").toStdString();
    EXPECT_EQ(zip.outcome().filesWritten, 5);
    EXPECT_EQ(treeOf(folder), QStringList({"JUMPMAN.ATR", "docs", "docs/readme.txt", "dot.txt", "games",
                                           "games/Y.ATR", "set.zip", "sub", "sub/deep", "sub/deep/X.XEX"}));
    EXPECT_EQ(readAll(folder + "/sub/deep/X.XEX"), "xex");
    // Only folders made now, and only those directly in the folder.
    EXPECT_EQ(zip.outcome().madeFolders, QStringList({folder + "/docs", folder + "/sub"}));
}

TEST_F(ZipExtractorTest, EntriesThatLeadOutsideAreSkippedAndTheRestUnpacked) {
    const QString outside = machine.root() + "/outside";
    QDir().mkpath(outside);
    unzip("evil.zip", {ZipTest::file("../evil.txt", "x"), ZipTest::file("/abs.txt", "x"),
                       ZipTest::file("a/../../evil2.txt", "x"), ZipTest::symlink("link", outside.toUtf8()),
                       ZipTest::file("link/through.txt", "x"), ZipTest::file("..\\evil3.txt", "x"),
                       ZipTest::file("back\\slash.txt", "x"), ZipTest::file("C:drive.txt", "x"),
                       ZipTest::file("good.txt", "good")});
    EXPECT_FALSE(zip.outcome().complete());
    EXPECT_EQ(zip.outcome().skipped.size(), 6) << zip.outcome().skipped.join("\n").toStdString();
    // The link was never made, so the entry below its name lands in a folder
    // of its own; a backslash separates folders as in archives made on Windows.
    EXPECT_EQ(treeOf(folder),
              QStringList({"back", "back/slash.txt", "evil.zip", "good.txt", "link", "link/through.txt"}));
    EXPECT_FALSE(QFileInfo::exists(machine.atariFolder() + "/evil3.txt"));
    EXPECT_TRUE(treeOf(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(machine.atariFolder() + "/evil.txt"));
    EXPECT_FALSE(QFileInfo::exists(machine.atariFolder() + "/evil2.txt"));
    EXPECT_FALSE(QFileInfo::exists("/abs.txt"));
}

TEST_F(ZipExtractorTest, NamesCheckedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        std::optional<QStringList> parts;
    } cases[] = {
        {"a/b/x.atr", QStringList{"a", "b", "x.atr"}},
        {"./x.atr", QStringList{"x.atr"}},
        {"a//x.atr", QStringList{"a", "x.atr"}},
        {"dir/", QStringList{"dir"}},
        {"./", QStringList{}},
        {"..", std::nullopt},
        {"a/../x", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"C:/x", std::nullopt},
        {"a\\b", std::nullopt},
        {"what?.atr", std::nullopt},
        {"a\ndel Atari.mdb\n.atr", std::nullopt},
        {"dir\r/x.atr", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZipExtractor::safeComponents(c.name), c.parts);
    }
}

TEST_F(ZipExtractorTest, AnEntryNamedWithALineBreakIsPassedOverWithOneLineOnStderr) {
    ::testing::internal::CaptureStderr();
    unzip("lf.zip", {ZipTest::file("a\ndel Atari.mdb\n.atr", "x"), ZipTest::file("ok.atr", "ok")});
    const QString reported = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(reported.count('\n'), 1);
    EXPECT_TRUE(reported.contains("lf.zip/a\\ndel Atari.mdb\\n.atr: the name cannot be a Windows name"))
        << reported.toStdString();
    EXPECT_EQ(
        zip.outcome().skipped,
        QStringList({"a\\ndel Atari.mdb\\n.atr: its name holds a control character or line break, which "
                     "no Windows name can hold"}));
    EXPECT_EQ(treeOf(folder), QStringList({"lf.zip", "ok.atr"}));
}

// Entries that would flood the drive: unpacking stops, everything it made is
// removed, the archive stays. The size bound needs both of its limits.
TEST_F(ZipExtractorTest, AnArchivePastItsBoundsIsStoppedAndLeavesNothingBehind) {
    const QByteArray mib(1 << 20, '\0');  // three of them pack into a few KiB
    const std::vector<ZipTest::Entry> bomb = {ZipTest::file("first.txt", "small"),
                                              ZipTest::file("deep/a.bin", mib),
                                              ZipTest::file("deep/b.bin", mib), ZipTest::file("c.bin", mib)};
    const qint64 mibs = 1 << 20, plenty = qint64(1) << 40;
    const struct {
        qint64 totalBytes, timesArchiveSize, keepFree;
        const char* stopped;  // empty when it unpacks
    } cases[] = {
        {mibs, 200, 0, "its entries come to more than 1 MiB, over 200 times the size of the archive"},
        {4 * mibs, 200, 0, ""},  // less than the total bound
        {mibs, 100000, 0, ""},   // less than the archive's size times the bound
        {plenty, 200, plenty, "less than 1024 GiB would be left free on the drive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.totalBytes);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        zip.limits = {c.totalBytes, c.timesArchiveSize, c.keepFree};
        unzip("bomb.zip", bomb);
        if (*c.stopped) {
            EXPECT_EQ(zip.outcome().skipped,
                      QStringList({QStringLiteral("unpacking stopped: %1; what was unpacked from it has been "
                                                  "removed")
                                       .arg(c.stopped)}));
            EXPECT_EQ(zip.outcome().filesWritten, 0);
            EXPECT_TRUE(zip.outcome().madeFolders.isEmpty());
            EXPECT_EQ(treeOf(folder), QStringList({"bomb.zip"}));
        } else {
            EXPECT_TRUE(zip.outcome().complete()) << zip.outcome().skipped.join("\n").toStdString();
            EXPECT_EQ(treeOf(folder),
                      QStringList({"bomb.zip", "c.bin", "deep", "deep/a.bin", "deep/b.bin", "first.txt"}));
        }
    }
}

TEST_F(ZipExtractorTest, AnExistingFileIsNeverReplaced) {
    TempMachine::writeFile(folder + "/same.txt", "same");
    TempMachine::writeFile(folder + "/other.txt", "mine");
    unzip("clash.zip", {ZipTest::file("same.txt", "same"), ZipTest::file("OTHER.TXT", "theirs"),
                        ZipTest::folder("same.txt/")});
    // Equal bytes count as unpacked; different ones keep the user's file.
    EXPECT_EQ(zip.outcome().filesWritten, 1);
    EXPECT_EQ(zip.outcome().skipped.size(), 2);
    EXPECT_EQ(readAll(folder + "/other.txt"), "mine");
    EXPECT_EQ(treeOf(folder),
              QStringList({"clash.zip", "other.txt", "same.txt"}));  // no half-written leftovers
}

// A drive without room for an entry (a file-size limit): that file is not
// left half-written, the entry is listed, and the unpack tool keeps the
// archive and names it.
TEST_F(ZipExtractorTest, AnEntryThatCannotBeWrittenWholeIsListedAndTheArchiveKept) {
    const std::vector<ZipTest::Entry> entries{ZipTest::file("small.txt", "small"),
                                              ZipTest::file("big.atr", QByteArray(20000, 'b'))};
    const QString why = "big.atr: cannot be written, the drive is full (File too large)";
    {
        FileSizeLimit full(16384);
        unzip("full.zip", entries);
    }
    EXPECT_EQ(zip.outcome().skipped, QStringList{why});
    EXPECT_EQ(zip.outcome().filesWritten, 1);
    EXPECT_EQ(treeOf(folder), QStringList({"full.zip", "small.txt"}));

    const QString oldAtariFolder = AtariFolder;
    AtariFolder = "D:\\Atari\\";
    QStringList left;
    {
        FileSizeLimit full(16384);
        left = AtariModules::UnpackArchives("D:\\Atari\\__NEW\\", "*.zip", zip);
    }
    AtariFolder = oldAtariFolder;
    EXPECT_EQ(left, QStringList{"D:\\Atari\\__NEW\\full.zip: kept: " + why});
    EXPECT_EQ(treeOf(folder), QStringList({"full.zip", "small.txt"}));
}

// A FIFO would hold a reader up until some writer comes: a name held by one
// is never opened, neither as the entry's file to compare nor as its folder.
TEST_F(ZipExtractorTest, ANameHeldByAFifoIsListedAndNeverOpened) {
    const WatchedFifo file(folder + "/GAME.TXT"), asFolder(folder + "/PIPE");
    ASSERT_TRUE(file.made() && asFolder.made());
    unzip("fifo.zip", {ZipTest::file("game.txt", "text"), ZipTest::file("pipe/x.txt", "x"),
                       ZipTest::file("-Demo Disk 1.atr", "demo")});
    EXPECT_FALSE(file.waitedOn());
    EXPECT_FALSE(asFolder.waitedOn());
    EXPECT_EQ(zip.outcome().skipped,
              QStringList({"game.txt: a FIFO, socket or device of that name stands in the folder",
                           "pipe/x.txt: a file stands where its folder belongs"}));
    EXPECT_EQ(zip.outcome().filesWritten, 1);
    EXPECT_EQ(treeOf(folder), QStringList({"-Demo Disk 1.atr", "GAME.TXT", "PIPE", "fifo.zip"}));
}

TEST_F(ZipExtractorTest, AnArchiveThatCannotBeReadRaisesAndWritesNothing) {
    zip.ZipFilename = "D:\\Atari\\__NEW\\missing.zip";
    EXPECT_EQ(errorOf([&] { zip.Unzip(); }), 53);
    TempMachine::writeFile(folder + "/text.zip", "this is no zip archive");
    zip.ZipFilename = "D:\\Atari\\__NEW\\text.zip";
    EXPECT_EQ(errorOf([&] { zip.Unzip(); }), 321);
    EXPECT_EQ(treeOf(folder), QStringList({"text.zip"}));
}

TEST_F(ZipExtractorTest, WithoutPreservedPathsEveryFileGoesStraightIntoTheFolder) {
    zip.PreservePaths = false;
    unzip("flat.zip",
          {ZipTest::folder("docs/"), ZipTest::file("docs/readme.txt", "r"), ZipTest::file("a.atr", "a")});
    EXPECT_TRUE(zip.outcome().complete());
    EXPECT_EQ(treeOf(folder), QStringList({"a.atr", "flat.zip", "readme.txt"}));
}

// Another program keeps swapping the real folder "sub" with a link
// "elsewhere" to a folder outside while an archive is unpacked. Its entries
// alternate between "sub" and a folder beside it, so that "sub" is looked
// up again for every other entry.
struct ZipSwapTest : ZipExtractorTest {
    QString outside = machine.root() + "/outside";
    ZipSwapTest() {
        QDir().mkpath(outside);
        QDir().mkpath(folder + "/sub");
        QDir().mkpath(folder + "/beside");
        QFile::link(outside, folder + "/elsewhere");
    }
    static std::vector<ZipTest::Entry> entries(const QString& prefix, int pairs) {
        std::vector<ZipTest::Entry> all;
        for (int i = 0; i < pairs; ++i)
            for (const char* in : {"sub", "beside"})
                all.push_back({QString("%1/%2%3.txt").arg(in, prefix).arg(i).toUtf8(), "unpacked",
                               ZipTest::Entry::File});
        return all;
    }
    // "sub" as it is now, wherever the swap has put it.
    QString realSub() const {
        return QFileInfo(folder + "/sub").isSymLink() ? folder + "/elsewhere" : folder + "/sub";
    }
};

// Whatever the moment of a swap, nothing is written where the link leads,
// and every entry is either in the real folder or listed.
TEST_F(ZipSwapTest, ASwapOfItsFolderWithALinkRedirectsNoWrite) {
    const int pairs = 500;
    int written = 0, listed = 0;
    {
        NameSwapper swapper(folder + "/sub", folder + "/elsewhere");
        if (!swapper.supported()) GTEST_SKIP() << "the file system cannot exchange two names";
        for (const char* round : {"a", "b", "c"}) {
            unzip((QString(round) + ".zip").toUtf8().constData(), entries(round, pairs));
            written += zip.outcome().filesWritten;
            listed += int(zip.outcome().skipped.size());
            for (const QString& line : zip.outcome().skipped)
                EXPECT_TRUE(line.startsWith("sub/") &&
                            line.endsWith(": a link stands where its folder belongs"))
                    << line.toStdString();
        }
        EXPECT_GT(swapper.swaps(), 0);
    }
    EXPECT_EQ(treeOf(outside), QStringList());
    EXPECT_EQ(written + listed, 3 * 2 * pairs);
    EXPECT_EQ(int(QDir(folder + "/beside").count()) - 2, 3 * pairs);
    EXPECT_EQ(int(QDir(realSub()).count()) - 2, written - 3 * pairs);
}

// The same swap while a stopped unpacking takes away what it made: a file
// of the same name behind the link is never removed, and nothing made
// stays in the real folders.
TEST_F(ZipSwapTest, ASwapOfItsFolderWithALinkRedirectsNoRemoval) {
    const int pairs = 500;
    std::vector<ZipTest::Entry> stopping = entries("f", pairs);
    for (int i = 0; i < pairs; ++i)
        TempMachine::writeFile(outside + QString("/f%1.txt").arg(i), "the user's");
    stopping.push_back(ZipTest::file("last.bin", QByteArray(1 << 20, '\0')));
    zip.limits = {1 << 19, 1, 0};  // stopped at the last entry, in the folder itself
    {
        NameSwapper swapper(folder + "/sub", folder + "/elsewhere");
        if (!swapper.supported()) GTEST_SKIP() << "the file system cannot exchange two names";
        for (int round = 0; round < 3; ++round) {
            unzip("stop.zip", stopping);
            EXPECT_EQ(zip.outcome().filesWritten, 0);
        }
    }
    EXPECT_EQ(int(QDir(outside).count()) - 2, pairs);
    for (int i = 0; i < pairs; ++i)
        EXPECT_EQ(readAll(outside + QString("/f%1.txt").arg(i)), "the user's") << i;
    EXPECT_EQ(treeOf(realSub()), QStringList());
    EXPECT_EQ(treeOf(folder + "/beside"), QStringList());
}

}  // namespace
