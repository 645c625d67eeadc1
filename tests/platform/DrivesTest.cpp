#include "common/TempMachine.h"
#include "platform/Drives.h"
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <functional>

#include <QDir>
#include <gtest/gtest.h>

TEST(Drives, ResolvesComponentsWithoutRegardToCase) {
    TempMachine m;
    TempMachine::writeFile(m.atariFolder() + "/Games/JUMPMAN.ATR", "x");
    EXPECT_EQ(Drives::toHost("D:\\atari\\games\\jumpman.atr"), m.atariFolder() + "/Games/JUMPMAN.ATR");
    EXPECT_EQ(Drives::toHost("d:/Atari/Games/JUMPMAN.ATR"), m.atariFolder() + "/Games/JUMPMAN.ATR");
    // Missing parts keep the spelling asked for, below the last part that exists.
    EXPECT_EQ(Drives::toHost("D:\\ATARI\\New\\File.txt"), m.atariFolder() + "/New/File.txt");
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\..\\.\\x"), m.atariFolder() + "/x");
    EXPECT_EQ(Drives::toHost("D:\\"), m.driveD());
    EXPECT_EQ(Drives::toHost("D:"), m.driveD());
    EXPECT_EQ(Drives::toHost("Q:\\nothing"), QString());
}

TEST(Drives, AmbiguousCaseMatchKeepsTheWrittenName) {
    TempMachine m;
    TempMachine::writeFile(m.atariFolder() + "/a.atr", "1");
    TempMachine::writeFile(m.atariFolder() + "/A.ATR", "2");
    EXPECT_EQ(Drives::toHost("D:\\Atari\\a.Atr"), m.atariFolder() + "/a.Atr");
    EXPECT_EQ(Drives::toHost("D:\\Atari\\A.ATR"), m.atariFolder() + "/A.ATR");
}

TEST(Drives, WindowsFormUsesTheLongestDrive) {
    TempMachine m;
    EXPECT_EQ(Drives::toWindows(m.atariFolder() + "/Games/x.atr"), "D:\\Atari\\Games\\x.atr");
    EXPECT_EQ(Drives::toWindows(m.driveC() + "/AtariRun.bat"), "C:\\AtariRun.bat");
    EXPECT_EQ(Drives::toWindows(m.driveD()), "D:\\");
    EXPECT_EQ(Drives::toWindows("/usr/lib"), "Z:\\usr\\lib");
    m.enterAtariFolder();
    EXPECT_EQ(Drives::currentDirectory(), "D:\\Atari");
    EXPECT_EQ(Drives::toHost("Atari.mdb"), m.atariFolder() + "/Atari.mdb");
}

TEST(Drives, WindowsNames) {
    EXPECT_TRUE(Drives::isWindowsName("Jumpman (1983)(Epyx)(US).atr"));
    for (const char* bad :
         {"a:b", "a\\b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "", "a\nb", "a\rb", "a\tb", "\x01", "\x1f"})
        EXPECT_FALSE(Drives::isWindowsName(bad)) << bad;
}

TEST(Drives, RootDriveGivesPlainHostPaths) {
    TempMachine m;
    EXPECT_EQ(Drives::toHost("Z:\\usr\\bin"), "/usr/bin");
    EXPECT_EQ(Drives::toHost("Z:\\"), "/");
}

// "X:=" with no folder takes the letter away in both directions.
TEST(Drives, ALetterGivenNoFolderIsNotMapped) {
    TempMachine m;
    m.appendIni("[Drives]\nZ:=");
    EXPECT_EQ(Drives::hostFolder('Z'), QString());
    EXPECT_EQ(Drives::toHost("Z:\\usr\\bin"), QString());
    EXPECT_EQ(Drives::toWindows("/usr/lib"), QString());
    EXPECT_EQ(Drives::toWindows(m.atariFolder()), "D:\\Atari");
}

TEST(Drives, HomeFoldersAreExpandedAsAShellDoes) {
    const QString home = QDir::homePath();
    EXPECT_EQ(Drives::expandHome("~"), home);
    EXPECT_EQ(Drives::expandHome("~/Atari"), home + "/Atari");
    EXPECT_EQ(Drives::expandHome("/srv/~/Atari"), "/srv/~/Atari");
    EXPECT_EQ(Drives::expandHome("D:\\~"), "D:\\~");
    EXPECT_EQ(Drives::expandHome("~no-such-user-of-orvalle/Atari"), "~no-such-user-of-orvalle/Atari");
    EXPECT_EQ(Drives::expandHome("~root/x"), "/root/x");
}

// A drive letter is one of A to Z: a digit, a symbol or a letter of
// another alphabet before the colon makes no drive.
TEST(Drives, DriveLettersAndFullPaths) {
    const struct {
        const char* text;
        bool letter;
        bool full;
    } cases[] = {
        {"D:", true, false},       {"d:x.atr", true, false}, {"D:\\", true, true},
        {"z:\\Atari\\x", true, true}, {"D:/Atari", true, false}, {"1:\\Atari", false, false},
        {".:\\Atari", false, false}, {"Atari\\", false, false}, {"\\Atari", false, false},
        {"", false, false},         {"D", false, false},      {"\xc3\xa9:\\x", false, false},
        // Dotless i and long s, which upper-case to I and S.
        {"\xc4\xb1:\\Atari", false, false}, {"\xc5\xbf:\\Atari", false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Drives::hasDriveLetter(text), c.letter) << c.text;
        EXPECT_EQ(Drives::isFullPath(text), c.full) << c.text;
    }
}

// A folder's names are read once and kept while it stays as it was: what this
// process makes there is added as it goes, and a change made by another
// program (which moves the folder's time) has the folder read again.
TEST(Drives, NamesInAnotherCaseFollowTheFolderAsItChanges) {
    TempMachine m;
    const QString games = m.atariFolder() + "/Games";
    TempMachine::writeFile(games + "/GAME.ATR", "g");
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\game.atr"), games + "/GAME.ATR");

    WholeFile::Writer made(games + "/New.ATR", {.replace = WholeFile::Replace::No});
    ASSERT_TRUE(made.write("n") && made.commit());
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\NEW.atr"), games + "/New.ATR");

    // Another program's changes, a second later.
    const auto changedByAnother = [&](const std::function<void()>& change) {
        change();
        struct stat st {};
        ::stat(QFile::encodeName(games).constData(), &st);
        const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
        ::utimensat(AT_FDCWD, QFile::encodeName(games).constData(), later, 0);
    };
    changedByAnother([&] { TempMachine::writeFile(games + "/Other.ATR", "o"); });
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\OTHER.atr"), games + "/Other.ATR");
    changedByAnother([&] { QFile::remove(games + "/GAME.ATR"); });
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\game.atr"), games + "/game.atr");
    changedByAnother([&] { TempMachine::writeFile(games + "/new.atr", "second"); });
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\NEW.ATR"), games + "/NEW.ATR");  // two match: as written
}
