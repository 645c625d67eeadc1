#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#include "common/TempMachine.h"
#include "platform/files/Drives.h"
#include "platform/files/FolderNames.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/WholeFile.h"
#include "platform/settings/SettingsProblems.h"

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
    for (const char* bad : {"a:b", "a\\b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "", "a\nb", "a\rb",
                            "a\tb", "\x01", "\x1f"})
        EXPECT_FALSE(Drives::isWindowsName(bad)) << bad;
}

TEST(Drives, RootDriveGivesPlainHostPaths) {
    TempMachine m;
    EXPECT_EQ(Drives::toHost("Z:\\usr\\bin"), "/usr/bin");
    EXPECT_EQ(Drives::toHost("Z:\\"), "/");
}

// Keys of [Drives] that name no letter A to Z are left out of the map and
// named, once, in one message.
TEST(Drives, KeysThatNameNoLetterAreLeftOutAndNamed) {
    TempMachine m;
    EXPECT_EQ(SettingsProblems::ignoredDriveKeys(), QString());
    m.appendIni("[Drives]\nCD=/cd\n1:=/one\ne=" + m.root() + "\n\u00C9=/accent\nF:=/f\n");
    EXPECT_EQ(Drives::ignoredKeys(), QStringList({"CD", "1:", "\u00C9"}));
    EXPECT_EQ(Drives::hostFolder('E'), m.root());
    EXPECT_EQ(Drives::hostFolder('F'), "/f");
    QStringList letters;
    for (const Drives::Mapping& mapping : Drives::mappings()) letters.append(mapping.letter);
    EXPECT_EQ(letters, QStringList({"C", "D", "Z", "E", "F"}));
    EXPECT_EQ(SettingsProblems::ignoredDriveKeys(),
              "In " + m.configDir() +
                  "/orvalle.ini, [Drives] holds keys that name no drive letter (A to Z) and are left out: "
                  "\"CD\", \"1:\", \"\u00C9\".");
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
        {"D:", true, false},
        {"d:x.atr", true, false},
        {"D:\\", true, true},
        {"z:\\Atari\\x", true, true},
        {"D:/Atari", true, false},
        {"1:\\Atari", false, false},
        {".:\\Atari", false, false},
        {"Atari\\", false, false},
        {"\\Atari", false, false},
        {"", false, false},
        {"D", false, false},
        {"\xc3\xa9:\\x", false, false},
        // Dotless i and long s, which upper-case to I and S.
        {"\xc4\xb1:\\Atari", false, false},
        {"\xc5\xbf:\\Atari", false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Drives::hasDriveLetter(text), c.letter) << c.text;
        EXPECT_EQ(Drives::isFullPath(text), c.full) << c.text;
    }
}

namespace {

// Another program's change to a folder, a second later than any of ours.
void changedByAnother(const QString& folder, const std::function<void()>& change) {
    change();
    struct stat st {};
    ::stat(QFile::encodeName(folder).constData(), &st);
    const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), later, 0);
}

}  // namespace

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

    changedByAnother(games, [&] { TempMachine::writeFile(games + "/Other.ATR", "o"); });
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\OTHER.atr"), games + "/Other.ATR");
    changedByAnother(games, [&] { QFile::remove(games + "/GAME.ATR"); });
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\game.atr"), games + "/game.atr");
    changedByAnother(games, [&] { TempMachine::writeFile(games + "/new.atr", "second"); });
    EXPECT_EQ(Drives::toHost("D:\\Atari\\Games\\NEW.ATR"), games + "/NEW.ATR");  // two match: as written
}

// However long a write of ours takes, what another program changes in the
// folder meanwhile is not taken in with our own new name: a name it made
// during the write is found at the next look.
TEST(Drives, ANameMadeByAnotherDuringOurWriteIsFound) {
    TempMachine m;
    const QString folder = m.atariFolder() + "/__NEW";
    TempMachine::writeFile(folder + "/GAME.ATR", "g");
    const HeldFolder held = HeldFolder::open(folder);
    const struct {
        const char* way;
        std::function<std::unique_ptr<WholeFile::Writer>(const QString& name)> open;
    } ways[] = {
        {"by its path",
         [&](const QString& name) {
             return std::make_unique<WholeFile::Writer>(
                 folder + "/" + name, WholeFile::Options{.replace = WholeFile::Replace::No});
         }},
        {"in a held folder",
         [&](const QString& name) {
             return std::make_unique<WholeFile::Writer>(held, QFile::encodeName(name));
         }},
    };
    int round = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const QString other = QString("OTHER%1.TXT").arg(++round);
        // The folder's names are kept from here on.
        EXPECT_EQ(Drives::toHost("D:\\Atari\\__NEW\\game.atr"), folder + "/GAME.ATR");
        const auto big = way.open(QString("BIG%1.BIN").arg(round));
        ASSERT_TRUE(big->write(QByteArray(1 << 20, 'b')));
        changedByAnother(folder, [&] { TempMachine::writeFile(folder + "/" + other, "theirs"); });
        ASSERT_TRUE(big->write(QByteArray(1 << 20, 'b')) && big->commit());
        EXPECT_EQ(Drives::toHost("D:\\Atari\\__NEW\\" + other.toLower()), folder + "/" + other);
        EXPECT_EQ(FolderNames::match(held, other.toLower()), other);
        // Our own new name is known too.
        EXPECT_EQ(FolderNames::match(held, QString("big%1.bin").arg(round)), QString("BIG%1.BIN").arg(round));
    }
}
