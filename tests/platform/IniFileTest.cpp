#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "common/SpecialFile.h"
#include "common/TempMachine.h"
#include "common/WithoutFilePrivileges.h"
#include "platform/files/Drives.h"
#include "platform/processes/Shell.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsProblems.h"

namespace {

// A missing orvalle.ini means the defaults; one that stands there but cannot
// be read is said, and a program meeting it runs nothing. Read again once
// it can be, it counts again; until then what was read before holds.
TEST(IniFile, ASettingsFileThatCannotBeReadIsSaid) {
    TempMachine m;
    const QString ini = Settings::iniPath();
    const QString kept = QString::fromUtf8(TempMachine::readFile(ini));
    const QString driveD = Drives::hostFolder('D');
    QFile::remove(ini);
    Settings::reload();
    EXPECT_EQ(Settings::iniError(), 0);
    EXPECT_EQ(SettingsProblems::unreadable(), QString());
    EXPECT_EQ(Drives::hostFolder('D'), QDir::homePath());

    const struct {
        const char* state;
        std::function<bool()> make;
        const char* says;  // the reason, as the message gives it
    } cases[] = {
        {"a folder", [&] { return makeSpecial(Special::Folder, ini); }, "it is a folder"},
        {"a FIFO", [&] { return makeSpecial(Special::Fifo, ini); }, "it is not a plain file"},
        {"a socket", [&] { return makeSpecial(Special::Socket, ini); }, "it is not a plain file"},
        {"a link to /dev/zero", [&] { return makeSpecial(Special::LinkToDevZero, ini); },
         "it is not a plain file"},
        {"a link that leads nowhere", [&] { return QFile::link(m.root() + "/gone.ini", ini); },
         "it is a link that leads to no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(c.make());
        for (const bool readBefore : {false, true}) {
            Settings::reload();
            if (readBefore) {
                // Read while it was a file: what was read then holds.
                const QString moved = m.root() + "/moved-away";
                ASSERT_TRUE(QFile::rename(ini, moved));
                TempMachine::writeFile(ini, kept.toUtf8());
                EXPECT_EQ(Drives::hostFolder('D'), driveD);
                QFile::remove(ini);
                ASSERT_TRUE(QFile::rename(moved, ini));
            }
            int error = 0;
            IniFile::load(ini, &error);
            EXPECT_NE(error, 0);
            EXPECT_EQ(Settings::iniError(), error);
            const QString said = SettingsProblems::unreadable();
            EXPECT_TRUE(said.startsWith("The settings file " + ini + " cannot be read: " + c.says))
                << said.toStdString();
            EXPECT_TRUE(said.contains("nothing was run")) << said.toStdString();
            EXPECT_EQ(Drives::hostFolder('D'), readBefore ? driveD : QDir::homePath());
        }
        if (!QFile::remove(ini)) QDir().rmdir(ini);
    }
    // Without the privileges that pass over file modes, a file of mode 000.
    TempMachine::writeFile(ini, kept.toUtf8());
    ::chmod(QFile::encodeName(ini).constData(), 0);
    Settings::reload();
    QString said;
    ASSERT_TRUE(runWithoutFilePrivileges([&] { said = SettingsProblems::unreadable(); }));
    EXPECT_EQ(said.left(said.indexOf('\n')),
              "The settings file " + ini + " cannot be read: Permission denied.");
}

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
