#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "cmd/arcx/ArcFormat.h"
#include "common/RealArc.h"
#include "common/ScopedPath.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "maintenance/FileTools.h"
#include "maintenance/FileToolsMachine.h"
#include "maintenance/ZipExtractor.h"
#include "maintenance/ZipTestArchive.h"
#include "platform/ShellTestFakes.h"
#include "platform/Ui.h"
#include "store/SharedState.h"

namespace {

using ZipTest::readAll;
using ZipTest::treeOf;
using namespace AtariModules;

// The ARC tools with their batch files run by the real interpreter.
class ArcTools : public FileToolsMachine {
protected:
    // An extractor that is slow to start and logs the archive it was handed.
    QString useSlowExtractor() {
        const QString log = machine.root() + "/arcx.log";
        const QString arcx = TempMachine::writeFile(
            machine.root() + "/slow-arcx.sh",
            QStringLiteral("#!/bin/sh\nsleep 0.3\necho \"$2\" >> \"%1\"\n").arg(log).toUtf8());
        QFile::setPermissions(arcx, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine.appendIni("[Programs]\narcx=" + arcx + "\n");
        return log;
    }
    // No [Programs] line: our own extractor, found on the PATH.
    std::optional<ScopedPath> path;
    void useOurExtractor() { path.emplace(QFileInfo(ORVALLE_ARCX_EXE).absolutePath()); }
    QStringList sortedLines(const QString& path, int atLeast) {
        QStringList lines;
        waitUntil(
            [&] {
                return (lines = QString::fromUtf8(readAll(path)).split('\n', Qt::SkipEmptyParts)).size() >=
                       atLeast;
            },
            20000);
        lines.sort();
        return lines;
    }
};

// Each tool writes its batch file anew for the next archive at once (the
// unpack tool does not wait at all): each archive still reaches the
// extractor, once.
TEST_F(ArcTools, EveryArchiveReachesTheExtractorOnceThoughItsBatchFileIsRewrittenAtOnce) {
    const QStringList archives{"alpha.arc", "beta.arc", "delta.arc", "gamma.arc"};
    for (const QString& name : archives) TempMachine::writeFile(fresh + "/" + name, "arc");
    const QString log = useSlowExtractor();

    ZipExtractor zip;
    UnpackArchives("D:\\Atari\\__NEW\\", "*.arc", zip);
    EXPECT_EQ(sortedLines(log, 4), archives);

    QFile::remove(log);
    UnArcFolder("D:\\Atari\\__NEW\\", "*.arc");
    EXPECT_EQ(sortedLines(log, 4), archives);
}

TEST_F(ArcTools, UnArcAndMkDirUnpacksARealArchiveIntoItsOwnFolder) {
    TempMachine::writeFile(fresh + "/GAMES.ARC", RealArc::archiveOf(RealArc::sampleFiles()));
    useOurExtractor();

    const QStringList left = UnArcFolder("D:\\Atari\\__NEW\\", "*.arc");

    const QString games = fresh + "/GAMES";
    ASSERT_TRUE(waitUntil(
        [&] {
            return treeOf(games) == QStringList({"GAME.XEX", "README.TXT"});
        },
        20000))
        << treeOf(games).join(", ").toStdString();
    for (const auto& [name, bytes] : RealArc::sampleFiles())
        EXPECT_EQ(readAll(games + "/" + name), bytes) << name.toStdString();
    // The archive goes when its files came within the tool's wait, and stays,
    // named, when not.
    EXPECT_EQ(QFileInfo::exists(fresh + "/GAMES.ARC"), !left.isEmpty());
}

TEST_F(ArcTools, UnZipArcUnpacksARealArchiveInPlaceAndKeepsIt) {
    const QByteArray archive = RealArc::archiveOf(RealArc::sampleFiles()).chopped(2) +
                               ArcFormat::stored({{"../EVIL.TXT", "evil"}, {"NOTE.TXT", "note"}});
    TempMachine::writeFile(fresh + "/GAMES.ARC", archive);
    TempMachine::writeFile(fresh + "/note.txt", "the user's note");
    useOurExtractor();

    ZipExtractor zip;
    EXPECT_EQ(UnpackArchives("D:\\Atari\\__NEW\\", "*.arc", zip), QStringList());

    // The extractor's last word is its log; by then its files are in place.
    QString log;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (log = QString::fromUtf8(readAll(machine.configDir() + "/orvalle-cmd.log")))
                .contains("NOTE.TXT");
        },
        20000));
    EXPECT_TRUE(
        log.contains("NOTE.TXT: not unpacked: a different file of that name exists already and is kept"));
    EXPECT_TRUE(log.contains("../EVIL.TXT: not unpacked: its name leads outside the folder"));
    EXPECT_EQ(treeOf(fresh), QStringList({"GAME.XEX", "GAMES.ARC", "README.TXT", "note.txt"}));
    EXPECT_EQ(readAll(fresh + "/GAME.XEX"), RealArc::sampleFiles().value(0).second);
    EXPECT_EQ(readAll(fresh + "/note.txt"), "the user's note");
    EXPECT_FALSE(QFileInfo::exists(machine.atariFolder() + "/EVIL.TXT"));
}

// A folder whose path is far longer than arc takes, holding blanks, and
// archive names that begin with "-": both tools unpack them.
TEST_F(ArcTools, BothToolsUnpackInALongFolderArchivesWhoseNamesBeginWithADash) {
    const QString folder = RealArc::longFolder(fresh);
    ASSERT_GT(folder.size(), 150);
    const QByteArray archive = RealArc::archiveOf(RealArc::sampleFiles());
    TempMachine::writeFile(folder + "/-Demo.arc", archive);
    TempMachine::writeFile(folder + "/-A B.arc", archive);
    useOurExtractor();
    const auto unpackedInto = [&](const QString& into) {
        return waitUntil([&] { return treeOf(into) == QStringList({"GAME.XEX", "README.TXT"}); }, 20000);
    };

    UnArcFolder("D:\\Atari\\__NEW\\", "*.arc");
    for (const QString& into : {folder + "/-Demo", folder + "/-A B"}) {
        EXPECT_TRUE(unpackedInto(into))
            << into.toStdString() << ": " << treeOf(into).join(", ").toStdString();
        for (const auto& [name, bytes] : RealArc::sampleFiles())
            EXPECT_EQ(readAll(into + "/" + name), bytes) << name.toStdString();
    }

    const QString other = folder + "/Unpacked In Place";
    TempMachine::writeFile(other + "/--help.arc", archive);
    ZipExtractor zip;
    UnpackArchives("D:\\Atari\\__NEW\\", "*.arc", zip);
    EXPECT_TRUE(waitUntil(
        [&] {
            return treeOf(other) == QStringList({"--help.arc", "GAME.XEX", "README.TXT"});
        },
        20000))
        << treeOf(other).join(", ").toStdString();
    EXPECT_EQ(readAll(other + "/GAME.XEX"), RealArc::sampleFiles().value(0).second);
}

}  // namespace
