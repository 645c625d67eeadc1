#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cmd/RunFolders.h"
#include "common/NameSwapper.h"
#include "common/TempMachine.h"
#include "platform/files/HeldFolder.h"

namespace {

TEST(RunFolders, OwnerIsTheProcessIdInTheName) {
    const struct {
        const QString& prefix;
        const char* name;
        qint64 owner;
    } cases[] = {
        {RunFolders::Atari800, "orvalle-atari800-4242-aB3xYz", 4242},
        {RunFolders::Atari800, "orvalle-atari800-1-000000", 1},
        {RunFolders::Atari800, "orvalle-atari800-aB3xYz", 0},  // an older adapter's: no owner known
        {RunFolders::Atari800, "orvalle-atari800-0-aB3xYz", 0},
        {RunFolders::Atari800, "orvalle-atari800-12-aB3xY", 0},
        {RunFolders::Atari800, "orvalle-atari800-12-aB3xYz.cfg", 0},
        {RunFolders::Atari800, "orvalle-atari800--12-aB3xYz", 0},
        {RunFolders::Atari800, "other-4242-aB3xYz", 0},
        {RunFolders::Arcx, ".orvalle-arcx-4242-aB3xYz", 4242},
        {RunFolders::Arcx, ".orvalle-arcx-aB3xYz", 0},       // an older extractor's
        {RunFolders::Arcx, "Xorvalle-arcx-4242-aB3xYz", 0},  // the dot is no wildcard
        {RunFolders::Arcx, "orvalle-arcx-4242-aB3xYz", 0},
        {RunFolders::Arcx, "orvalle-atari800-4242-aB3xYz", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RunFolders::ownerOf(c.prefix, c.name), c.owner) << c.name;
}

// A run folder is made for this process alone, filled through its
// descriptor, and goes with its owner: emptied wherever it has been moved
// meanwhile, and its name taken away only while it stands for it. A link
// put at its name, and the folder the link leads to, stay as they are.
TEST(RunFolders, ARunFolderIsEmptiedThroughItsDescriptorWhereverItWasMoved) {
    TempMachine m;
    const QString outside = m.root() + "/outside";
    TempMachine::writeFile(outside + "/keep.txt", "keep");
    TempMachine::writeFile(outside + "/sub/x.txt", "x");
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved away, a link at its name" : "in its place");
        const QString parent = m.root() + (moved ? "/moved" : "/in-place"), away = m.root() + "/away";
        QDir().mkpath(parent);
        QString path;
        {
            const RunFolders::RunFolder run(HeldFolder::open(parent), RunFolders::Arcx);
            ASSERT_TRUE(run.isOpen());
            const QStringList names =
                QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            ASSERT_EQ(names.size(), 1);
            EXPECT_EQ(RunFolders::ownerOf(RunFolders::Arcx, names.first()), ::getpid());
            path = parent + "/" + names.first();
            EXPECT_EQ(QFileInfo(path).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                                  QFile::ExeOwner | QFile::ReadUser |
                                                                  QFile::WriteUser | QFile::ExeUser);
            const HeldFolder out = run.held().make("out");
            TempMachine::writeFile(out.pathOf("GAME.XEX"), "work");
            ASSERT_TRUE(QFile::link(outside, out.pathOf("link")));
            if (moved) {
                ASSERT_TRUE(QDir().rename(path, away));
                ASSERT_TRUE(QFile::link(outside, path));
            }
        }
        EXPECT_EQ(QFileInfo(path).isSymLink(), moved);
        EXPECT_EQ(QFileInfo::exists(path), moved);
        EXPECT_EQ(QDir(away).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_EQ(TempMachine::readFile(outside + "/keep.txt"), "keep");
        EXPECT_EQ(TempMachine::readFile(outside + "/sub/x.txt"), "x");
    }
}

TEST(RunFolders, OnlyRealFoldersOfEndedRunsAreRemoved) {
    TempMachine m;
    const QString kept = m.root() + "/kept";
    TempMachine::writeFile(kept + "/keep.txt", "keep");
    const struct {
        const char* name;
        const char* kind;  // "dir", "file" or "link" (to a folder with a file in it)
        bool removed;
    } cases[] = {
        {"111-aaaaaa", "dir", true},    // its run has ended
        {"222-bbbbbb", "dir", false},   // its run goes on
        {"cccccc", "dir", false},       // no owner in the name
        {"333-dddddd", "file", false},  // not a folder
        {"444-eeeeee", "link", false},  // never followed, never removed
    };
    for (const QString& prefix : {RunFolders::Atari800, RunFolders::Arcx}) {
        SCOPED_TRACE(prefix.toStdString());
        const QString parent = m.root() + "/parent" + prefix;
        for (const auto& c : cases) {
            const QString path = parent + "/" + prefix + c.name;
            if (QString(c.kind) == "dir")
                TempMachine::writeFile(path + "/work.file", "work");
            else if (QString(c.kind) == "file")
                TempMachine::writeFile(path, "file");
            else
                QFile::link(kept, path);
        }
        TempMachine::writeFile(parent + "/other-555-ffffff/x", "another program's");
        const QStringList removed = RunFolders::removeLeftOver(HeldFolder::open(parent), prefix,
                                                               [](qint64 pid) { return pid == 222; });
        EXPECT_EQ(removed, QStringList{parent + "/" + prefix + "111-aaaaaa"});
        for (const auto& c : cases)
            EXPECT_EQ(QFileInfo::exists(parent + "/" + prefix + c.name), !c.removed) << c.name;
        EXPECT_TRUE(QFileInfo::exists(parent + "/other-555-ffffff/x"));
        EXPECT_EQ(TempMachine::readFile(kept + "/keep.txt"), "keep");
    }
}

// Another program keeps swapping a dead run's folder with a link to a
// folder of the user's while the clean-up works on it: whatever the moment
// of the swap, nothing the link leads to is removed.
TEST(RunFolders, ASwapWithALinkMidwayRemovesNothingBehindTheLink) {
    TempMachine m;
    const QString outside = m.root() + "/outside";
    QStringList kept;
    for (int i = 0; i < 300; ++i)
        kept << TempMachine::writeFile(outside + QString("/file%1.atr").arg(i), "the user's");
    const QString parent = m.root() + "/shared";
    const QString run = parent + "/" + RunFolders::Arcx + "99999-abcdef";
    const QString link = parent + "/elsewhere";
    QDir().mkpath(parent);
    ASSERT_TRUE(QFile::link(outside, link));
    const QString staging = m.root() + "/staging";
    // A fresh dead run's folder, filled away from the swap and then put in
    // place in one step.
    const auto freshRun = [&] {
        for (int i = 0; i < 20; ++i) TempMachine::writeFile(staging + QString("/file%1.atr").arg(i), "work");
        QDir().mkpath(staging + "/deep");
        ::rename(QFile::encodeName(staging).constData(), QFile::encodeName(run).constData());
    };
    freshRun();

    int removals = 0;
    {
        NameSwapper swapper(run, link);
        if (!swapper.supported()) GTEST_SKIP() << "the file system cannot exchange two names";
        for (int round = 0; round < 300; ++round) {
            removals +=
                int(RunFolders::removeLeftOver(HeldFolder::open(parent), RunFolders::Arcx, [](qint64) {
                        return false;
                    }).size());
            if (!QFileInfo(run).isSymLink() && !QFileInfo::exists(run)) freshRun();
        }
        EXPECT_GT(swapper.swaps(), 0);
    }
    for (const QString& file : kept)
        EXPECT_EQ(TempMachine::readFile(file), "the user's") << file.toStdString();
    EXPECT_EQ(QDir(outside).count(), 300u + 2);
    EXPECT_GT(removals, 0);
}

}  // namespace
