#include <gtest/gtest.h>

#include "platform/files/FileSystemPattern.h"

namespace {

struct Case {
    const char* pattern;
    const char* name;
    bool matches;
};

const Case cases[] = {
    // "*.*" and "*" take every name, with or without a dot.
    {"*.*", "GAME.ATR", true},
    {"*.*", "README", true},
    {"*.*", ".hidden", true},
    {"*", "a.b.c", true},
    // Extensions, without regard to case, against the last part only.
    {"*.atr", "Jumpman.ATR", true},
    {"*.atr", "a.b.atr", true},
    {"*.atr", "x.atr.bak", false},
    {"*.atr", "atr", false},
    {"*.zip", "x.zipx", false},
    {"*.ZIP", "Pack (1).zip", true},
    // "name.*" also takes the bare name; "*." only names without a dot.
    {"GAME.*", "GAME", true},
    {"GAME.*", "game.atr", true},
    {"GAME.*", "GAMES.atr", false},
    {"*.", "README", true},
    {"*.", "GAME.ATR", false},
    // "?" is one character, but may match nothing before a dot or at the end.
    {"GAME?.ATR", "GAME1.ATR", true},
    {"GAME?.ATR", "GAME.ATR", true},
    {"GAME?.ATR", "GAME12.ATR", false},
    {"?", "a", true},
    {"?", "ab", false},
    {"a??", "a", true},
    {"a??", "abcd", false},
    {"?.atr", ".atr", true},
    // Stars in the middle and several of them.
    {"*(*)*", "Jumpman (1983).atr", true},
    {"*(*)*", "Jumpman.atr", false},
    {"j*m*n*.a*", "Jumpman.atr", true},
    // No wildcards: the name itself, without regard to case; a trailing dot is dropped.
    {"Games", "GAMES", true},
    {"Games", "Games2", false},
    {"README.", "readme", true},
};

TEST(FileSystemPattern, MatchesAsThePlatformListingDoes) {
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::matchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.matches)
            << c.pattern << " vs " << c.name;
}

TEST(FileSystemPattern, ManyStarsStayFast) {
    const QString name = QString(200, QLatin1Char('a'));
    EXPECT_FALSE(FileSystem::matchesPattern(name, QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b")));
}

}  // namespace
