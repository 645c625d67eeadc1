#include <gtest/gtest.h>

#include <QRegularExpression>

#include "common/TempMachine.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"

namespace {

TEST(IniFile, CommentsStandOnTheirOwnLinesOrFollowABlank) {
    struct Case {
        const char* text;
        const char* value;  // of [S] k; nullptr: no such key
    } cases[] = {
        {"[S]\nk=atari800 %1   ; %1 is the file's host path", "atari800 %1"},
        {"[S]\nk=a\t;tab before", "a"},
        {"[S]\nk=a;b", "a;b"},  // no blank before: part of the value
        {"[S]\nk=\"/opt/my ;tools/arcx\" -r ; comment", "\"/opt/my ;tools/arcx\" -r"},
        {"[S]   ; the section\nk=v", "v"},
        {"[S]\n; k=x", nullptr},
        {"[S]\n# k=x", nullptr},
        {"[S]\n  ;k=x", nullptr},
        {"[S]\nk= ; nothing", ""},
    };
    for (const Case& c : cases) {
        const IniFile ini = IniFile::fromText(c.text);
        EXPECT_EQ(ini.contains("S", "k"), c.value != nullptr) << c.text;
        if (c.value) {
            EXPECT_EQ(ini.value("S", "k"), c.value) << c.text;
        }
    }
}

// The README's orvalle.ini examples, copied as they stand, give the values
// they describe: no comment ends up in a command.
TEST(IniFile, TheReadmeExamplesWorkAsTheyStand) {
    const QStringList lines =
        QString::fromUtf8(TempMachine::readFile(ORVALLE_SOURCE_DIR "/README.md")).split('\n');
    QList<QStringList> blocks;  // indented blocks holding a [Section] line
    QStringList block;
    const auto close = [&] {
        if (!block.filter(QRegularExpression("^\\[\\w+\\]$")).isEmpty()) blocks.append(block);
        block.clear();
    };
    for (const QString& line : lines) {
        if (line.startsWith("    "))
            block.append(line.mid(4));
        else if (line.trimmed().isEmpty() && !block.isEmpty())
            block.append(QString());
        else
            close();
    }
    close();
    ASSERT_FALSE(blocks.isEmpty());

    bool atrSeen = false;
    for (const QStringList& example : blocks) {
        const IniFile ini = IniFile::fromText(example.join('\n'));
        for (const char* section : {"Drives", "Programs", "Associations", "Emulator"}) {
            for (const auto& [key, value] : ini.entries(section)) {
                SCOPED_TRACE((key + "=" + value).toStdString());
                const QStringList argv = ShellCommand::splitArguments(value);
                EXPECT_FALSE(argv.isEmpty());
                EXPECT_TRUE(argv.filter(QRegularExpression("^[;#]")).isEmpty());
                if (QString(section) == "Associations") {
                    EXPECT_EQ(argv.count("%1"), 1);
                }
                if (key == ".atr") {
                    EXPECT_EQ(argv.size(), 2);
                    EXPECT_EQ(argv.value(1), "%1");
                    atrSeen = true;
                }
            }
        }
    }
    EXPECT_TRUE(atrSeen);
}

}  // namespace
