#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <vector>

#include "common/FileSizeLimit.h"
#include "common/SpecialFile.h"
#include "common/TempMachine.h"
#include "common/WatchedFifo.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"

namespace {

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

mode_t modeOf(const QString& host) {
    struct stat st {};
    ::stat(QFile::encodeName(host).constData(), &st);
    return st.st_mode & 07777;
}

TEST(WholeFile, ReplacesTheFileKeepingItsModeAndWritesThroughALink) {
    TempMachine m;
    const QString target = TempMachine::writeFile(m.root() + "/out/x.bat", "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    EXPECT_TRUE(WholeFile::write(target, "new contents"));
    EXPECT_EQ(TempMachine::readFile(target), "new contents");
    EXPECT_EQ(modeOf(target), 0640u);

    const QString link = m.root() + "/out/link.bat";
    QFile::link(target, link);
    EXPECT_TRUE(WholeFile::write(link, "through the link"));
    EXPECT_EQ(TempMachine::readFile(target), "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(namesIn(m.root() + "/out"), QStringList({"link.bat", "x.bat"}));
}

// A full drive may refuse only the last bytes; whichever write it refuses,
// the old file stays whole and no temporary file is left.
TEST(WholeFile, AFullDriveKeepsTheOldFileAndLeavesNothingBehind) {
    TempMachine m;
    const QByteArray old = "the whole old file\r\n";
    const QString target = TempMachine::writeFile(m.root() + "/out/AtariRun.bat", old);
    const QByteArray bigger(4096, 'x');
    for (const rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(4095)}) {
        SCOPED_TRACE(limit);
        int error = 0;
        {
            FileSizeLimit full(limit);
            WholeFile::Writer file(target);
            EXPECT_TRUE(file.write(bigger.left(50)) || limit < 50);
            EXPECT_FALSE(file.write(bigger.mid(50)) && file.commit());
            EXPECT_TRUE(file.diskFull());
            EXPECT_FALSE(file.errorString().isEmpty());
            error = file.error();
        }
        EXPECT_EQ(error, EFBIG);
        EXPECT_EQ(TempMachine::readFile(target), old);
        EXPECT_EQ(namesIn(m.root() + "/out"), QStringList({"AtariRun.bat"}));
    }
    // Without the limit, the same bytes go through.
    EXPECT_TRUE(WholeFile::write(target, bigger));
    EXPECT_EQ(TempMachine::readFile(target), bigger);
}

TEST(WholeFile, AFolderOrAMissingFolderIsNotWritten) {
    TempMachine m;
    QDir().mkpath(m.root() + "/out/folder");
    int error = 0;
    EXPECT_FALSE(WholeFile::write(m.root() + "/out/folder", "x", &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(WholeFile::write(m.root() + "/missing/x.txt", "x", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(namesIn(m.root() + "/out"), QStringList());
}

// While a file is written, its bytes sit under a name that listings pass
// over (or, for a writer that cleans up after killed processes, one named
// after the process); only the commit shows the file.
TEST(WholeFile, TheTemporaryFileIsHiddenOrNamedAfterTheProcess) {
    TempMachine m;
    const QString target = m.root() + "/out/x.bat";
    QDir().mkpath(m.root() + "/out");
    {
        WholeFile::Writer file(target);
        ASSERT_TRUE(file.write("x"));
        const QStringList names = namesIn(m.root() + "/out");
        ASSERT_EQ(names.size(), 1);
        EXPECT_TRUE(names[0].startsWith(".x.bat.")) << names[0].toStdString();
        EXPECT_TRUE(file.commit());
    }
    {
        WholeFile::Writer file(target, {.temporary = WholeFile::Temporary::ByProcess});
        ASSERT_TRUE(file.write("y"));
        EXPECT_EQ(namesIn(m.root() + "/out"),
                  QStringList({"x.bat", QString("x.bat.%1.tmp").arg(::getpid())}));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(namesIn(m.root() + "/out"), QStringList({"x.bat"}));
    EXPECT_EQ(TempMachine::readFile(target), "y");
}

// A file that appeared at the target while the new one was written stays.
TEST(WholeFile, ACommitWithoutReplacingKeepsAFileThatAppeared) {
    TempMachine m;
    QDir().mkpath(m.root() + "/out");
    const QString target = m.root() + "/out/x.atr";
    WholeFile::Writer file(target, {.replace = WholeFile::Replace::No});
    ASSERT_TRUE(file.write("unpacked"));
    TempMachine::writeFile(target, "the user's");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), EEXIST);
    EXPECT_EQ(TempMachine::readFile(target), "the user's");
    EXPECT_EQ(namesIn(m.root() + "/out"), QStringList({"x.atr"}));

    WholeFile::Writer second(m.root() + "/out/y.atr", {.replace = WholeFile::Replace::No});
    ASSERT_TRUE(second.write("new"));
    EXPECT_TRUE(second.commit());
    EXPECT_EQ(TempMachine::readFile(m.root() + "/out/y.atr"), "new");
}

// A copy arrives whole with the original's permissions, or not at all: on a
// full drive the old target stays and nothing is left beside it.
TEST(WholeFile, ACopyIsWholeOrNotMadeAtAll) {
    TempMachine m;
    const QByteArray bytes(8000, 'c');
    const QString source = TempMachine::writeFile(m.root() + "/in/game.atr", bytes);
    ::chmod(QFile::encodeName(source).constData(), 0444);
    const QString target = m.root() + "/out/game.atr";
    QDir().mkpath(m.root() + "/out");
    int error = -1;
    EXPECT_TRUE(WholeFile::copy(source, target, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(TempMachine::readFile(target), bytes);
    EXPECT_EQ(modeOf(target), 0444u);

    const QString old = TempMachine::writeFile(m.root() + "/out/old.atr", "old");
    {
        FileSizeLimit full(4000);
        EXPECT_FALSE(WholeFile::copy(source, old, &error));
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(TempMachine::readFile(old), "old");
    EXPECT_FALSE(WholeFile::copy(m.root() + "/in/missing.atr", old, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(WholeFile::copy(m.root() + "/in", old, &error));
    EXPECT_EQ(error, EISDIR);
    // A FIFO as the source is refused at once, never opened to wait for a writer.
    const WatchedFifo fifo(m.root() + "/in/pipe.atr");
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(WholeFile::copy(m.root() + "/in/pipe.atr", old, &error));
    EXPECT_EQ(error, PlainFile::NotPlain);
    EXPECT_FALSE(fifo.waitedOn());
    EXPECT_EQ(TempMachine::readFile(old), "old");
    EXPECT_EQ(namesIn(m.root() + "/out"), QStringList({"game.atr", "old.atr"}));
}

// A writer in a held folder works through the folder's descriptor: once the
// folder is held, a swap of its name for a link (here done before the
// commit) leads the file nowhere else. It makes new files only: whatever
// stands at the name takes it, and nothing is written through a link.
TEST(WholeFile, AWriterInAHeldFolderStaysInItAndMakesOnlyNewFiles) {
    TempMachine m;
    const QString out = m.root() + "/out", moved = m.root() + "/moved", outside = m.root() + "/outside";
    QDir().mkpath(outside);
    TempMachine::writeFile(out + "/taken.atr", "the user's");
    QFile::link(outside + "/EVIL.ATR", out + "/broken.atr");
    QFile::link(outside, out + "/folder link");
    const HeldFolder folder = HeldFolder::open(out);
    ASSERT_TRUE(folder.isOpen());
    for (const char* taken : {"taken.atr", "broken.atr", "folder link"}) {
        WholeFile::Writer file(folder, taken, WholeFile::Temporary::Hidden, WholeFile::Sync::Later);
        EXPECT_EQ(file.error(), EEXIST) << taken;
        EXPECT_FALSE(file.write("new") || file.commit());
    }

    WholeFile::Writer file(folder, "-New Game.atr");
    ASSERT_TRUE(file.write("new"));
    ASSERT_EQ(::rename(QFile::encodeName(out).constData(), QFile::encodeName(moved).constData()), 0);
    ASSERT_TRUE(QFile::link(outside, out));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(file.targetPath(), out + "/-New Game.atr");
    EXPECT_EQ(TempMachine::readFile(moved + "/-New Game.atr"), "new");
    EXPECT_EQ(namesIn(outside), QStringList());
    EXPECT_EQ(namesIn(moved), QStringList({"-New Game.atr", "broken.atr", "taken.atr"}));
    EXPECT_EQ(TempMachine::readFile(moved + "/taken.atr"), "the user's");
}

// A move is a rename; across file systems it copies whole first and removes
// the original only then, so a full drive keeps both old files.
TEST(WholeFile, AMoveReplacesTheTargetWholeOrLeavesBothFiles) {
    TempMachine m;
    const QString target = TempMachine::writeFile(m.root() + "/out/snapshot.png", "old picture");
    const QString here = TempMachine::writeFile(m.root() + "/in/shot.png", "new picture");
    EXPECT_TRUE(WholeFile::move(here, target));
    EXPECT_EQ(TempMachine::readFile(target), "new picture");
    EXPECT_FALSE(QFileInfo::exists(here));

    // Shared memory is a file system of its own on most machines.
    const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir elsewhere(base + "/orvalle-move-XXXXXX");
    struct stat a {
    }, b{};
    ::stat(QFile::encodeName(elsewhere.path()).constData(), &a);
    ::stat(QFile::encodeName(m.root()).constData(), &b);
    if (a.st_dev == b.st_dev) GTEST_SKIP() << "no second file system to move across";
    const QByteArray big(8000, 'p');
    const QString far = TempMachine::writeFile(elsewhere.path() + "/shot.png", big);
    int error = 0;
    {
        FileSizeLimit full(4000);
        EXPECT_FALSE(WholeFile::move(far, target, &error));
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(TempMachine::readFile(target), "new picture");
    EXPECT_EQ(TempMachine::readFile(far), big);
    EXPECT_TRUE(WholeFile::move(far, target, &error));
    EXPECT_EQ(TempMachine::readFile(target), big);
    EXPECT_FALSE(QFileInfo::exists(far));
    EXPECT_EQ(namesIn(m.root() + "/out"), QStringList({"snapshot.png"}));

    // The same between held folders, to a new name.
    TempMachine::writeFile(far, big);
    const HeldFolder from = HeldFolder::open(elsewhere.path()), to = HeldFolder::open(m.root() + "/out");
    {
        FileSizeLimit full(4000);
        EXPECT_FALSE(WholeFile::moveNew(from, "shot.png", to, "new.png", &error));
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(namesIn(m.root() + "/out"), QStringList({"snapshot.png"}));
    EXPECT_TRUE(WholeFile::moveNew(from, "shot.png", to, "new.png", &error));
    EXPECT_EQ(TempMachine::readFile(m.root() + "/out/new.png"), big);
    EXPECT_FALSE(QFileInfo::exists(far));
}

}  // namespace

namespace {

// Every way the program writes a file, each given the bytes "new".
struct WriteWay {
    const char* name;
    bool replaces;
    std::function<int(const QString& source, const QString& target)> run;  // errno, 0 when done
};

std::vector<WriteWay> writeWays() {
    return {
        {"write", true,
         [](const QString&, const QString& target) {
             int error = 0;
             WholeFile::write(target, "new", &error);
             return error;
         }},
        {"copy", true,
         [](const QString& source, const QString& target) {
             int error = 0;
             WholeFile::copy(source, target, &error);
             return error;
         }},
        {"move", true,
         [](const QString& source, const QString& target) {
             int error = 0;
             WholeFile::move(source, target, &error);
             return error;
         }},
        {"new file", false,
         [](const QString&, const QString& target) {
             WholeFile::Writer file(target, {.replace = WholeFile::Replace::No});
             file.write("new") && file.commit();
             return file.error();
         }},
        {"move to a new name", false,
         [](const QString& source, const QString& target) {
             const QFileInfo from(source), to(target);
             int error = 0;
             WholeFile::moveNew(HeldFolder::open(from.absolutePath()), QFile::encodeName(from.fileName()),
                                HeldFolder::open(to.absolutePath()), QFile::encodeName(to.fileName()),
                                &error);
             return error;
         }},
    };
}

QString linkAt(const QString& link, const QString& pointsTo) {
    QDir().mkpath(QFileInfo(link).absolutePath());
    ::symlink(QFile::encodeName(pointsTo).constData(), QFile::encodeName(link).constData());
    return link;
}

}  // namespace

// A link in the folder must not carry a write anywhere else: a new file
// never goes through one, and a replacing write follows a chain to the file
// at its end but refuses a link that leads nowhere.
TEST(WholeFile, LinksAreFollowedToAFileOrRefusedNeverWrittenThrough) {
    for (const WriteWay& way : writeWays()) {
        SCOPED_TRACE(way.name);
        TempMachine m;
        const QString out = m.root() + "/out", outside = m.root() + "/outside";
        QDir().mkpath(outside);
        const auto source = [&] { return TempMachine::writeFile(m.root() + "/in/new.txt", "new"); };

        // A broken link: nothing is made where it points, whatever the way.
        linkAt(out + "/GAME.TXT", "../outside/EVIL.TXT");
        EXPECT_EQ(way.run(source(), out + "/GAME.TXT"), way.replaces ? WholeFile::BrokenLink : EEXIST);
        EXPECT_FALSE(QFileInfo::exists(outside + "/EVIL.TXT"));
        EXPECT_TRUE(QFileInfo(out + "/GAME.TXT").isSymLink());

        // A chain a -> b -> real.bat: a replacing write reaches real.bat and
        // leaves both links; a new file takes neither name.
        const QString real = TempMachine::writeFile(outside + "/real.bat", "old");
        linkAt(out + "/b", real);
        linkAt(out + "/a", out + "/b");
        EXPECT_EQ(way.run(source(), out + "/a"), way.replaces ? 0 : EEXIST);
        EXPECT_EQ(TempMachine::readFile(real), way.replaces ? "new" : "old");
        EXPECT_TRUE(QFileInfo(out + "/a").isSymLink());
        EXPECT_TRUE(QFileInfo(out + "/b").isSymLink());

        // A loop of links is refused too.
        linkAt(out + "/loop1", out + "/loop2");
        linkAt(out + "/loop2", out + "/loop1");
        EXPECT_EQ(way.run(source(), out + "/loop1"), way.replaces ? FileError::LinkLoop : EEXIST);

        EXPECT_EQ(namesIn(outside), QStringList({"real.bat"}));
        EXPECT_EQ(namesIn(out), QStringList({"a", "b", "GAME.TXT", "loop1", "loop2"}));
    }
}

// A FIFO, a socket or a device is never replaced, as a folder is not:
// standing at the name, or at the end of the link chain there, it stays
// what it was and nothing is left beside it. A new file does not take the
// name either.
TEST(WholeFile, OnlyAPlainFileIsReplaced) {
    for (const WriteWay& way : writeWays()) {
        SCOPED_TRACE(way.name);
        TempMachine m;
        const QString out = m.root() + "/out";
        QDir().mkpath(out);
        for (const Special kind : AllSpecials) {
            SCOPED_TRACE(nameOf(kind));
            const QString special = out + "/special";
            if (!makeSpecial(kind, special)) continue;  // a device node needs the super-user
            linkAt(out + "/link", "special");
            const int refused = kind == Special::Folder ? EISDIR : WholeFile::NotPlain;
            for (const QString& target : {special, out + "/link"}) {
                SCOPED_TRACE(target.toStdString());
                const QString source = TempMachine::writeFile(m.root() + "/in/new.txt", "new");
                EXPECT_EQ(way.run(source, target), way.replaces ? refused : EEXIST);
                EXPECT_EQ(typeAt(special), typeOf(kind));
                EXPECT_TRUE(QFileInfo::exists(source));
            }
            EXPECT_EQ(
                QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                QStringList({"link", "special"}));
            QFile::remove(out + "/link");
            if (!QFile::remove(special)) QDir().rmdir(special);
        }
    }
}

// A file the user cannot write is the read-only attribute: no replacing
// write replaces it, not even for the super-user, and it keeps its bytes
// and its mode.
TEST(WholeFile, AReadOnlyFileIsNotReplaced) {
    for (const WriteWay& way : writeWays()) {
        if (!way.replaces) continue;
        SCOPED_TRACE(way.name);
        TempMachine m;
        const QString target = TempMachine::writeFile(m.root() + "/out/dst.txt", "old");
        ::chmod(QFile::encodeName(target).constData(), 0444);
        const QString source = TempMachine::writeFile(m.root() + "/in/src.txt", "new");
        EXPECT_EQ(way.run(source, target), WholeFile::ReadOnly);
        EXPECT_EQ(TempMachine::readFile(target), "old");
        EXPECT_EQ(modeOf(target), 0444u);
        EXPECT_EQ(namesIn(m.root() + "/out"), QStringList({"dst.txt"}));
        // Writable again, it is replaced as any file.
        ::chmod(QFile::encodeName(target).constData(), 0644);
        EXPECT_EQ(way.run(TempMachine::writeFile(m.root() + "/in/src.txt", "new"), target), 0);
        EXPECT_EQ(TempMachine::readFile(target), "new");
    }
}
