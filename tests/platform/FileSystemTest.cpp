/*
 * Checks the drive-letter file operations against a temporary machine whose drive D holds an Atari
 * folder. The fixture builds a Games folder with names in mixed case, an empty file, a dot-named
 * file and folder, and a subfolder. Each test calls the operations with drive paths, then inspects
 * the host folder directly or through other operations. Results are compared as attribute flags,
 * name lists or the error numbers caught by errorOf, and host permission modes make files and
 * folders read-only.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "common/ErrorOf.h"
#include "common/TempMachine.h"
#include "platform/RuntimeError.h"
#include "platform/files/FileSystem.h"

namespace fs = FileSystem;

namespace {

// Mode 0555 still allows reading, and entering a folder, but removes every write bit, which the
// operations report as ReadOnly.
void makeReadOnly(const QString& host) { ::chmod(QFile::encodeName(host).constData(), 0555); }

class FileSystemTest : public ::testing::Test {
protected:
    // Files are written in the case shown, so lookups in another case test matching without regard
    // to case, and the dot-prefixed names are the ones reported as Hidden.
    void SetUp() override {
        a = m.atariFolder();
        TempMachine::writeFile(a + "/Games/b.ATR", "12345");
        TempMachine::writeFile(a + "/Games/A.atr", "1");
        TempMachine::writeFile(a + "/Games/c.xex", "");
        TempMachine::writeFile(a + "/Games/README", "r");
        TempMachine::writeFile(a + "/Games/.hidden", "h");
        QDir().mkpath(a + "/Games/Sub");
        QDir().mkpath(a + "/Games/.cache");
    }
    TempMachine m;
    QString a;
};

TEST_F(FileSystemTest, AttributesAreSynthesised) {
    QDir().mkpath(a + "/Locked");
    makeReadOnly(a + "/Locked");
    TempMachine::writeFile(a + "/ro.atr", "x");
    makeReadOnly(a + "/ro.atr");
    const struct {
        const char* path;
        int attributes;
    } cases[] = {
        {"D:\\Atari\\Games\\b.atr", fs::Normal},
        {"D:\\Atari\\Games", fs::Directory},
        {"D:\\Atari\\Games\\", fs::Directory},
        {"D:\\Atari\\Locked", fs::Directory | fs::ReadOnly},
        {"D:\\Atari\\ro.atr", fs::ReadOnly},
        {"D:\\Atari\\Games\\.hidden", fs::Hidden},
        {"D:\\Atari\\Games\\.cache", fs::Directory | fs::Hidden},
        {"D:\\", fs::Directory},
    };
    // A trailing backslash on a folder names the same folder, and the bare drive root is a
    // directory.
    for (const auto& c : cases) EXPECT_EQ(fs::GetAttr(c.path), c.attributes) << c.path;
    // A backslash after a file name, an empty path and a path of blanks all count as a missing
    // file, not a bad path.
    for (const char* missing : {"D:\\Atari\\nothing", "D:\\Atari\\Games\\b.atr\\", "", "  "})
        EXPECT_EQ(errorOf([&] { fs::GetAttr(missing); }), ErrorNumber::FileNotFound) << missing;
    // An unknown drive letter gives PathNotFound, unlike the missing names above.
    EXPECT_EQ(errorOf([] { fs::GetAttr("Q:\\x"); }), ErrorNumber::PathNotFound);
}

TEST_F(FileSystemTest, ListsInCaseInsensitiveOrderWithTheFilter) {
    // Sorting ignores case, so "A.atr" comes before "b.ATR"; without Hidden the dot-named entries
    // are left out, and without Directory so is Sub.
    EXPECT_EQ(fs::Dir("D:\\Atari\\Games\\*.*"), QStringList({"A.atr", "b.ATR", "c.xex", "README"}));
    EXPECT_EQ(fs::Dir("D:\\atari\\games\\*.atr"), QStringList({"A.atr", "b.ATR"}));
    // A path that ends in a backslash lists as if "*.*" followed it.
    EXPECT_EQ(fs::Dir("D:\\Atari\\Games\\"), QStringList({"A.atr", "b.ATR", "c.xex", "README"}));
    // "*." takes only names without a dot, so with Directory it gives the extensionless file and
    // the subfolder.
    EXPECT_EQ(fs::Dir("D:\\Atari\\Games\\*.", fs::Directory), QStringList({"README", "Sub"}));
    EXPECT_EQ(fs::Dir("D:\\Atari\\Games\\*.*", fs::Directory),
              QStringList({"A.atr", "b.ATR", "c.xex", "README", "Sub"}));
    EXPECT_EQ(fs::Dir("D:\\Atari\\Games\\*", fs::Directory | fs::Hidden),
              QStringList({".cache", ".hidden", "A.atr", "b.ATR", "c.xex", "README", "Sub"}));
    // A name without wildcards finds its entry in any case, and the host's spelling is what comes
    // back.
    EXPECT_EQ(fs::Dir("D:\\Atari\\Games\\sub", fs::Directory), QStringList({"Sub"}));
    // A missing folder or drive gives an empty list, not an error.
    EXPECT_TRUE(fs::Dir("D:\\Atari\\Missing\\*.*").isEmpty());
    EXPECT_TRUE(fs::Dir("Q:\\*.*").isEmpty());
}

TEST_F(FileSystemTest, EntriesCarryAttributesAndSize) {
    makeReadOnly(a + "/Games/c.xex");
    // With Directory the five entries are the four visible files plus Sub, in Dir's order, so
    // index 1 is b.ATR and index 4 is the folder.
    const QList<fs::Entry> entries = fs::listFolder("D:\\Atari\\Games\\", "*.*", fs::Directory);
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[1].name, "b.ATR");
    EXPECT_EQ(entries[1].size, 5);
    EXPECT_EQ(entries[1].attributes, fs::Normal);
    EXPECT_EQ(entries[2].attributes, fs::ReadOnly);  // read-only files are listed as normal ones
    EXPECT_TRUE(entries[4].isFolder());
    // A folder's size is reported as 0.
    EXPECT_EQ(entries[4].size, 0);
    // The folder without its final "\" works the same.
    EXPECT_EQ(fs::listFolder("D:\\Atari\\Games", "b*", fs::Normal).size(), 1);
}

// Names with a character Windows forbids, a control character, or bytes invalid in the host
// encoding are left out of listings and reported on standard error.
TEST_F(FileSystemTest, NamesWindowsCannotHoldArePassedOver) {
    TempMachine::writeFile(a + "/Odd/what?.atr", "x");
    TempMachine::writeFile(a + "/Odd/a:b.atr", "x");
    TempMachine::writeFile(a + "/Odd/ok.atr", "x");
    TempMachine::writeFile(a + "/Odd/x", "x");
    // Control characters: a line break would become a batch line of its own.
    TempMachine::writeFile(a + "/Odd/a\ndel Atari.mdb\n.atr", "x");
    TempMachine::writeFile(a + "/Odd/tab\there\r.atr", "x");
    // A host name that is not valid in the host's character set.
    const QByteArray badUtf8 = QFile::encodeName(a + "/Odd/") + "bad\xff.atr";
    // The name is built as raw bytes and created with fopen, so the invalid byte reaches the host
    // unchanged.
    FILE* f = std::fopen(badUtf8.constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fs::Dir("D:\\Atari\\Odd\\*.*"), QStringList({"ok.atr", "x"}));
    EXPECT_EQ(fs::Dir("D:\\Atari\\Odd\\*.atr"), QStringList({"ok.atr"}));
    // One line per name, not one per listing, control characters shown.
    const QString reported = QString::fromStdString(::testing::internal::GetCapturedStderr());
    // Five unusable names and two listings still give five lines: each name is reported once, its
    // control characters escaped so it stays on its line.
    EXPECT_EQ(reported.count(QLatin1Char('\n')), 5);
    EXPECT_TRUE(reported.contains("/Odd/a\\ndel Atari.mdb\\n.atr: the name cannot be a Windows name\n"))
        << reported.toStdString();
    EXPECT_TRUE(reported.contains("/Odd/tab\\there\\r.atr: ")) << reported.toStdString();
}

TEST_F(FileSystemTest, KillDeletesOneFileOrEveryMatch) {
    // Kill takes a single name in any case, or a pattern that deletes every matching file and
    // leaves folders and other names alone.
    fs::Kill("D:\\Atari\\Games\\readme");
    EXPECT_FALSE(QFileInfo::exists(a + "/Games/README"));
    fs::Kill("D:\\Atari\\Games\\*.atr");
    EXPECT_EQ(fs::Dir("D:\\Atari\\Games\\*.*", fs::Directory | fs::Hidden),
              QStringList({".cache", ".hidden", "c.xex", "Sub"}));

    // A pattern that now matches nothing is FileNotFound, as is a missing name.
    EXPECT_EQ(errorOf([] { fs::Kill("D:\\Atari\\Games\\*.atr"); }), ErrorNumber::FileNotFound);
    EXPECT_EQ(errorOf([] { fs::Kill("D:\\Atari\\Games\\nothing"); }), ErrorNumber::FileNotFound);
    // Kill does not remove folders: a folder name, or a path ending in a backslash, reports
    // FileNotFound and Sub is still there.
    EXPECT_EQ(errorOf([] { fs::Kill("D:\\Atari\\Games\\Sub"); }), ErrorNumber::FileNotFound);
    EXPECT_EQ(errorOf([] { fs::Kill("D:\\Atari\\Games\\"); }), ErrorNumber::FileNotFound);
    // A missing folder along the path gives PathNotFound instead.
    EXPECT_EQ(errorOf([] { fs::Kill("D:\\Atari\\Missing\\x.atr"); }), ErrorNumber::PathNotFound);
    EXPECT_TRUE(QFileInfo::exists(a + "/Games/Sub"));
}

TEST_F(FileSystemTest, ReadOnlyFilesResistKillUntilMadeNormal) {
    makeReadOnly(a + "/Games/b.ATR");
    EXPECT_EQ(fs::GetAttr("D:\\Atari\\Games\\b.atr"), fs::ReadOnly);
    // A read-only file blocks Kill by its own name and also when a pattern such as "?.atr" matches
    // it.
    EXPECT_EQ(errorOf([] { fs::Kill("D:\\Atari\\Games\\b.atr"); }), ErrorNumber::PathFileAccessError);
    EXPECT_EQ(errorOf([] { fs::Kill("D:\\Atari\\Games\\?.atr"); }), ErrorNumber::PathFileAccessError);
    // SetAttr with Normal gives back write permission, after which deleting works.
    fs::SetAttr("D:\\Atari\\Games\\b.atr", fs::Normal);
    EXPECT_EQ(fs::GetAttr("D:\\Atari\\Games\\b.atr"), fs::Normal);
    fs::Kill("D:\\Atari\\Games\\b.atr");
    EXPECT_FALSE(QFileInfo::exists(a + "/Games/b.ATR"));

    // On a folder SetAttr keeps Directory and adds ReadOnly.
    fs::SetAttr("D:\\Atari\\Games\\Sub", fs::ReadOnly);
    EXPECT_EQ(fs::GetAttr("D:\\Atari\\Games\\Sub"), fs::Directory | fs::ReadOnly);
    // Setting attributes on a missing name is FileNotFound.
    EXPECT_EQ(errorOf([] { fs::SetAttr("D:\\Atari\\none", 0); }), ErrorNumber::FileNotFound);
}

// A link to a folder is the host's reparse point, which no walk enters; a
// link to a file reads as the file, and deleting it takes the link alone.
TEST_F(FileSystemTest, LinksToFoldersAreReparsePointsAndKillTakesTheLinkNotItsTarget) {
    TempMachine::writeFile(m.root() + "/outside/keep.atr", "keep");
    makeReadOnly(m.root() + "/outside/keep.atr");
    // "up" leads two levels up, out of the Atari folder, and link.atr leads to a read-only file
    // outside it.
    ASSERT_EQ(::symlink("../..", QFile::encodeName(a + "/Games/up").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(m.root() + "/outside/keep.atr").constData(),
                        QFile::encodeName(a + "/Games/link.atr").constData()),
              0);

    // A link to a folder reads as a directory that is a reparse point, while a real folder has
    // Directory alone.
    EXPECT_EQ(fs::GetAttr("D:\\Atari\\Games\\up"), fs::Directory | fs::ReparsePoint);
    EXPECT_EQ(fs::GetAttr("D:\\Atari\\Games\\Sub"), fs::Directory);
    QStringList walkable;
    for (const fs::Entry& e : fs::listFolder("D:\\Atari\\Games\\", "*", fs::Directory)) {
        if (e.isWalkableFolder()) walkable << e.name;
        if (e.name == "up") {
            EXPECT_EQ(e.attributes, fs::Directory | fs::ReparsePoint);
        }
        if (e.name == "link.atr") {
            EXPECT_EQ(e.attributes, fs::ReadOnly);  // as the file it names
        }
    }
    // Only the real subfolder is walkable; the linked folder is listed but flagged so that a walk
    // passes it by.
    EXPECT_EQ(walkable, QStringList({"Sub"}));

    fs::Kill("D:\\Atari\\Games\\link.atr");
    // The link itself is gone, and the target keeps both its contents and its read-only mode.
    EXPECT_FALSE(QFileInfo(a + "/Games/link.atr").isSymLink());
    EXPECT_EQ(TempMachine::readFile(m.root() + "/outside/keep.atr"), "keep");
    EXPECT_FALSE(QFileInfo(m.root() + "/outside/keep.atr").permissions() & QFile::WriteOwner);
    // Kill refuses the folder link as it refuses folders, and the link stays.
    EXPECT_EQ(errorOf([] { fs::Kill("D:\\Atari\\Games\\up"); }), ErrorNumber::FileNotFound);
    EXPECT_TRUE(QFileInfo(a + "/Games/up").isSymLink());
}

TEST_F(FileSystemTest, FoldersAreMadeAndRemoved) {
    fs::MkDir("D:\\Atari\\New");
    // A new folder reports Directory alone.
    EXPECT_EQ(fs::GetAttr("D:\\Atari\\New"), fs::Directory);
    // Making a folder whose name exists in another case, or where a file stands, is an access
    // error.
    EXPECT_EQ(errorOf([] { fs::MkDir("D:\\Atari\\new"); }), ErrorNumber::PathFileAccessError);
    EXPECT_EQ(errorOf([] { fs::MkDir("D:\\Atari\\Games\\b.atr"); }), ErrorNumber::PathFileAccessError);
    // A missing parent is PathNotFound: MkDir makes only the last level.
    EXPECT_EQ(errorOf([] { fs::MkDir("D:\\Atari\\No\\Deeper"); }), ErrorNumber::PathNotFound);
    EXPECT_EQ(errorOf([] { fs::MkDir("D:\\Atari\\a*b"); }), 52);
    // RmDir refuses a folder that has contents, reports a missing one as PathNotFound, and accepts
    // another case and a trailing backslash.
    EXPECT_EQ(errorOf([] { fs::RmDir("D:\\Atari\\Games"); }), ErrorNumber::PathFileAccessError);
    EXPECT_EQ(errorOf([] { fs::RmDir("D:\\Atari\\Gone"); }), ErrorNumber::PathNotFound);
    fs::RmDir("D:\\Atari\\NEW\\");
    EXPECT_FALSE(QFileInfo::exists(a + "/New"));
}

TEST_F(FileSystemTest, FileLengthAndCopy) {
    // FileLen finds names in any case; an empty file gives 0.
    EXPECT_EQ(fs::FileLen("D:\\Atari\\Games\\B.ATR"), 5);
    EXPECT_EQ(fs::FileLen("D:\\Atari\\Games\\c.xex"), 0);
    EXPECT_EQ(errorOf([] { fs::FileLen("D:\\Atari\\x"); }), ErrorNumber::FileNotFound);

    fs::FileCopy("D:\\Atari\\Games\\b.atr", "D:\\Atari\\Copy.atr");
    EXPECT_EQ(fs::FileLen("D:\\Atari\\Copy.atr"), 5);
    // Copying onto an existing target written in another case overwrites the host file "Copy.atr",
    // as reading that spelling shows.
    fs::FileCopy("D:\\Atari\\Games\\a.atr", "D:\\Atari\\copy.ATR");  // replaces, keeping its spelling
    QFile copy(a + "/Copy.atr");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "1");

    EXPECT_EQ(errorOf([] { fs::FileCopy("D:\\Atari\\none", "D:\\Atari\\x"); }), ErrorNumber::FileNotFound);
    EXPECT_EQ(errorOf([] { fs::FileCopy("D:\\Atari\\Copy.atr", "D:\\Atari\\No\\x"); }),
              ErrorNumber::PathNotFound);
    // A folder as the target, or a read-only target, is an access error.
    EXPECT_EQ(errorOf([] { fs::FileCopy("D:\\Atari\\Copy.atr", "D:\\Atari\\Games"); }),
              ErrorNumber::PathFileAccessError);
    makeReadOnly(a + "/Copy.atr");
    EXPECT_EQ(errorOf([] { fs::FileCopy("D:\\Atari\\Games\\b.atr", "D:\\Atari\\Copy.atr"); }),
              ErrorNumber::PathFileAccessError);
    // Nothing but the copies is left in the folder.
    EXPECT_EQ(fs::Dir("D:\\Atari\\*.*", fs::Directory | fs::Hidden), QStringList({"Copy.atr", "Games"}));
}

TEST_F(FileSystemTest, NameRenamesAndMoves) {
    fs::Name("D:\\Atari\\Games\\b.atr", "D:\\Atari\\Games\\Renamed.atr");
    EXPECT_TRUE(QFileInfo::exists(a + "/Games/Renamed.atr"));
    // A rename that changes only the case is allowed, and the listing then shows the new spelling.
    fs::Name("D:\\Atari\\Games\\renamed.atr", "D:\\Atari\\Games\\RENAMED.ATR");  // a change of case
    EXPECT_EQ(fs::Dir("D:\\Atari\\Games\\r*"), QStringList({"README", "RENAMED.ATR"}));
    // Name also moves a folder into another parent.
    fs::Name("D:\\Atari\\Games\\Sub", "D:\\Atari\\Moved");
    EXPECT_EQ(fs::GetAttr("D:\\Atari\\Moved"), fs::Directory);

    // Renaming onto a name that exists, here in another case, fails, and the source A.atr stays in
    // place.
    EXPECT_EQ(errorOf([] { fs::Name("D:\\Atari\\Games\\a.atr", "D:\\Atari\\Games\\readme"); }), 58);
    EXPECT_EQ(errorOf([] { fs::Name("D:\\Atari\\Games\\zz", "D:\\Atari\\Games\\yy"); }),
              ErrorNumber::FileNotFound);
    EXPECT_EQ(errorOf([] { fs::Name("D:\\Atari\\Games\\a.atr", "D:\\Atari\\No\\a.atr"); }),
              ErrorNumber::PathNotFound);
    EXPECT_TRUE(QFileInfo::exists(a + "/Games/A.atr"));
}

}  // namespace
