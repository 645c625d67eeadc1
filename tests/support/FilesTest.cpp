/*
 * Tests the path helpers, IsBlank and FileExists against fixed tables of inputs. The name helpers
 * take backslash paths with an optional drive. FileExists is checked on a TempMachine, whose
 * atariFolder() the paths under D:\Atari reach; a file, a plain folder and read-only entries are
 * set up there first.
 */
#include "common/TempMachine.h"
#include "support/FILES.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One path and the three parts the helpers must return for it.
struct NameCase {
    const char* path;
    const char* extension;
    const char* fileName;
    const char* folder;
};

// The extension is taken after the last dot even across a backslash, as the second row shows, and
// is the whole path when there is no dot; the folder also ends at a drive colon, while the file
// name keeps it.
const NameCase nameCases[] = {
    {"D:\\Atari\\GAME.ATR", "ATR", "GAME.ATR", "D:\\Atari\\"},
    {"D:\\Atari.old\\GAME", "old\\GAME", "GAME", "D:\\Atari.old\\"},
    {"GAME", "GAME", "GAME", ""},
    {"GAME.", "", "GAME.", ""},
    {"D:\\Atari\\", "D:\\Atari\\", "", "D:\\Atari\\"},
    {"D:GAME.ATR", "ATR", "D:GAME.ATR", "D:"},
    {"GAME.ATR", "ATR", "GAME.ATR", ""},
    {"", "", "", ""},
    {"D:\\a.b\\c.tar.gz", "gz", "c.tar.gz", "D:\\a.b\\"},
};

TEST(Files, NameHelpersSplitByCharacterSearch) {
    for (const NameCase& c : nameCases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(GetFileExtension(path), QString::fromUtf8(c.extension)) << c.path;
        EXPECT_EQ(GetFileName(path), QString::fromUtf8(c.fileName)) << c.path;
        EXPECT_EQ(GetFolderPath(path), QString::fromUtf8(c.folder)) << c.path;
    }
}

TEST(Files, IsBlankTrimsSpacesOnly) {
    EXPECT_TRUE(IsBlank(QVariant()));
    EXPECT_TRUE(IsBlank(QString()));
    EXPECT_TRUE(IsBlank(QString("")));
    EXPECT_TRUE(IsBlank(QString("   ")));
    EXPECT_FALSE(IsBlank(QString(" x ")));
    EXPECT_FALSE(IsBlank(QString("\t")));  // only spaces count as blank
    // Numbers are never blank, zero included.
    EXPECT_FALSE(IsBlank(0));
    EXPECT_FALSE(IsBlank(12.5));
}

TEST(Files, FileExistsOnlyForFiles) {
    TempMachine m;
    TempMachine::writeFile(m.atariFolder() + "/GAME.ATR", "x");
    TempMachine::writeFile(m.atariFolder() + "/Locked/ro.atr", "x");
    ::chmod(QFile::encodeName(m.atariFolder() + "/Locked/ro.atr").constData(), 0444);
    ::chmod(QFile::encodeName(m.atariFolder() + "/Locked").constData(), 0555);
    // A plain folder, to show that a folder does not count as a file.
    QDir().mkpath(m.atariFolder() + "/Plain");
    const struct {
        const char* path;
        bool exists;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"D:\\Atari\\GAME.ATR", true},
        {"d:\\atari\\game.atr", true},
        {"D:\\Atari\\Locked\\ro.atr", true},
        {"D:\\Atari\\missing.atr", false},
        {"D:\\Atari\\Plain", false},
        {"D:\\Atari\\Locked", false},  // a read-only folder is still a folder
        {"D:\\Atari\\", false},
        {"Q:\\GAME.ATR", false},
    };
    // Each case prints its path on failure; afterwards Locked gets its write permission back,
    // since a folder without it keeps its entries from being deleted.
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(QString::fromUtf8(c.path)), c.exists) << "'" << c.path << "'";
    ::chmod(QFile::encodeName(m.atariFolder() + "/Locked").constData(), 0755);
}

}  // namespace
