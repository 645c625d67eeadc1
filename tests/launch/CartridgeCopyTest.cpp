// run5200.bin is put in place by the launch itself, whatever stands at its
// name, or the message says why it could not be.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "common/FileSizeLimit.h"
#include "common/TempMachine.h"
#include "common/WithoutFilePrivileges.h"
#include "launch/CartridgeCopy.h"

namespace {

const QString Cartridge = "D:\\Atari\\5200\\TWO.A52";

// Builds the expected refusal, with the reason in parentheses.
QString refusal(const QString& why) {
    return "D:\\Atari\\run5200.bin cannot be made (" + why + "), so the 5200 cartridge " + Cartridge +
           " was not started.";
}

}  // namespace

TEST(CartridgeCopy, WhateverFileStandsAtTheNameIsReplacedAndNothingItLeadsTo) {
    TempMachine m;
    const QString a = m.atariFolder();
    const QString copy = a + "/run5200.bin";
    const QString outside = m.root() + "/outside.bin";
    ::chmod(QFile::encodeName(TempMachine::writeFile(a + "/5200/TWO.A52", "TWO bytes")).constData(), 0444);
    // Things left at the copy's name: nothing, a read-only file, a link to a file outside, a
    // dangling link, and a FIFO.
    const std::function<void()> leftOvers[] = {
        [] {},
        [&] { ::chmod(QFile::encodeName(TempMachine::writeFile(copy, "ONE bytes")).constData(), 0444); },
        [&] { QFile::link(TempMachine::writeFile(outside, "outside"), copy); },
        [&] { QFile::link(m.root() + "/nowhere", copy); },
        [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(copy).constData(), 0444), 0); },
    };
    for (const auto& leaveOver : leftOvers) {
        leaveOver();
        // An empty answer means the copy was made.
        EXPECT_EQ(CartridgeCopy::place("D:\\Atari\\", Cartridge), "");
        // A link is replaced itself, not followed.
        EXPECT_FALSE(QFileInfo(copy).isSymLink());
        EXPECT_EQ(TempMachine::readFile(copy), "TWO bytes");
        // The batch file's own copy may replace it.
        EXPECT_TRUE(QFileInfo(copy).permissions() & QFile::WriteOwner);
        // Removed so that each left-over starts from an empty name.
        QFile::remove(copy);
    }
    // The file a link pointed to is untouched, and a dangling link's target is not created.
    EXPECT_EQ(TempMachine::readFile(outside), "outside");
    EXPECT_FALSE(QFileInfo::exists(m.root() + "/nowhere"));
}

TEST(CartridgeCopy, WhenItCannotBeMadeTheMessageSaysWhyAndAFolderThereStays) {
    TempMachine m;
    const QString a = m.atariFolder();
    TempMachine::writeFile(a + "/5200/TWO.A52", QByteArray(4096, 'c'));
    // A folder at the name cannot be removed, and its contents stay.
    QDir().mkpath(a + "/run5200.bin/saved");
    EXPECT_EQ(CartridgeCopy::place("D:\\Atari\\", Cartridge),
              refusal("the one left from the launch before cannot be removed: it is a folder"));
    EXPECT_TRUE(QFileInfo(a + "/run5200.bin/saved").isDir());
    QDir(a + "/run5200.bin").removeRecursively();

    {
        // A 100-byte limit on a 4096-byte cartridge makes the write fail, and the reason shown is
        // the system's error text.
        FileSizeLimit full(100);
        EXPECT_EQ(CartridgeCopy::place("D:\\Atari\\", Cartridge), refusal("File too large"));
    }
    // A failed copy leaves no partial or hidden file behind.
    EXPECT_TRUE(QDir(a).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    // A drive that does not resolve fails when its folder cannot be opened.
    EXPECT_EQ(
        CartridgeCopy::place("Q:\\Atari\\", Cartridge),
        "Q:\\Atari\\run5200.bin cannot be made (the folder Q:\\Atari\\ cannot be opened: No such file or "
        "directory), so the 5200 cartridge " +
            Cartridge + " was not started.");

    // A read-only Atari folder keeps a left-over copy: it cannot be removed.
    TempMachine::writeFile(a + "/run5200.bin", "ONE bytes");
    ::chmod(QFile::encodeName(a).constData(), 0555);
    QString answer;
    // Runs without file privileges so that the folder's 0555 mode actually blocks removal; the
    // assert checks that this could be arranged.
    ASSERT_TRUE(runWithoutFilePrivileges([&] { answer = CartridgeCopy::place("D:\\Atari\\", Cartridge); }));
    ::chmod(QFile::encodeName(a).constData(), 0755);
    EXPECT_EQ(answer, refusal("the one left from the launch before cannot be removed: Permission denied"));
    EXPECT_EQ(TempMachine::readFile(a + "/run5200.bin"), "ONE bytes");
}
