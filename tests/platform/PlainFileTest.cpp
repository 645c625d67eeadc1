#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "common/ErrorOf.h"
#include "common/SpecialFile.h"
#include "common/TempMachine.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FileSystemStreams.h"
#include "platform/files/PlainFile.h"

namespace {

using PlainFile::Access;
using PlainFile::How;
using PlainFile::Links;
using PlainFile::Missing;

// Only a plain file is opened; a FIFO (whose open would wait for a writer),
// a socket, a device or a folder is refused at once, and a link where none
// is followed is refused too. Nothing is made through a link.
TEST(PlainFile, OnlyAPlainFileIsOpenedAndNothingIsMadeThroughALinkAndEachKindIsTold) {
    TempMachine m;
    const QString root = m.root();
    TempMachine::writeFile(root + "/plain.txt", "plain");
    // A device node needs the super-user; without it its rows are passed over.
    QSet<QString> unmade;
    for (const Special kind : AllSpecials)
        if (!makeSpecial(kind, root + "/" + nameOf(kind))) unmade.insert(nameOf(kind));
    QFile::link(root + "/plain.txt", root + "/link-to-plain");
    QFile::link(root + "/a FIFO", root + "/link-to-fifo");
    QFile::link(root + "/far/made-through-link.txt", root + "/broken-link");
    QFile::link(root + "/loop2", root + "/loop1");
    QFile::link(root + "/loop1", root + "/loop2");
    const How read, refuse{.links = Links::Refuse};
    const How append{Access::Append, Links::Refuse, Missing::Make};
    const How makeFollowing{Access::ReadWrite, Links::Follow, Missing::Make};
    const struct {
        const char* name;
        How how;
        int error;
    } cases[] = {
        {"plain.txt", read, 0},
        {"link-to-plain", read, 0},
        {"link-to-plain", refuse, ELOOP},
        {"a FIFO", read, PlainFile::NotPlain},
        {"link-to-fifo", read, PlainFile::NotPlain},
        {"a socket", read, PlainFile::NotPlain},
        {"a device node", read, PlainFile::NotPlain},
        {"a link to /dev/zero", read, PlainFile::NotPlain},
        {"a folder", read, EISDIR},
        {"missing", read, ENOENT},
        {"broken-link", read, ENOENT},
        {"loop1", read, FileError::LinkLoop},
        {"plain.txt", append, 0},
        {"a FIFO", append, PlainFile::NotPlain},
        {"a device node", append, PlainFile::NotPlain},
        {"a folder", append, EISDIR},
        {"link-to-plain", append, ELOOP},
        {"broken-link", append, ELOOP},
        {"broken-link", makeFollowing, FileError::BrokenLink},
        {"new.txt", append, 0},
    };
    for (const auto& c : cases) {
        if (unmade.contains(c.name)) continue;
        SCOPED_TRACE(c.name);
        int error = -1;
        const int fd = PlainFile::open(root + "/" + c.name, c.how, &error);
        EXPECT_EQ(fd >= 0, c.error == 0);
        EXPECT_EQ(error, c.error) << FileError::text(error).toStdString();
        if (fd >= 0) {
            if (c.how.access == Access::Append) {
                EXPECT_EQ(::write(fd, "+", 1), 1);
            }
            ::close(fd);
        }
    }
    // What stands at a name, links followed, as a launch names it to the user.
    using Kind = PlainFile::Kind;
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {
        {"plain.txt", Kind::Plain}, {"link-to-plain", Kind::Plain},
        {"a FIFO", Kind::Fifo},     {"link-to-fifo", Kind::Fifo},
        {"a socket", Kind::Socket}, {"a device node", Kind::Device},
        {"a folder", Kind::Folder}, {"a link to /dev/zero", Kind::Device},
        {"missing", Kind::Nothing}, {"broken-link", Kind::Nothing},
    };
    for (const auto& c : kinds) {
        if (unmade.contains(c.name)) continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainFile::kindOf(root + "/" + c.name), c.kind);
    }
    EXPECT_EQ(TempMachine::readFile(root + "/plain.txt"), "plain+");
    EXPECT_EQ(TempMachine::readFile(root + "/new.txt"), "+");
    EXPECT_FALSE(QFileInfo::exists(root + "/far"));
    for (const Special kind : AllSpecials)
        if (!unmade.contains(nameOf(kind))) {
            EXPECT_EQ(typeAt(root + "/" + nameOf(kind)), typeOf(kind));
        }
}

// Each failure of the file layer has its own words; the walls' own errno
// values never show as the system's texts for them.
TEST(PlainFile, EveryFailureOfTheFileLayerIsSaidInItsOwnWords) {
    const struct {
        int error;
        const char* says;
    } cases[] = {
        {FileError::NotPlain, "it is not a plain file (a FIFO, a socket or a device), which is never opened"},
        {FileError::BrokenLink, "it is a link that leads to no file"},
        {FileError::LinkLoop, "it is a link in a chain of links that leads round in a loop"},
        {ELOOP, "it is a link, and no file is made or opened through a link there"},
        {EISDIR, "it is a folder"},
        {ENOSPC, "No space left on device"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileError::text(c.error), c.says);
}

// The platform's own readers refuse a FIFO in a file's place at once.
TEST(PlainFile, TheFileFunctionsRefuseAFifoWithoutWaiting) {
    TempMachine m;
    const QString fifo = m.atariFolder() + "/GAME.ATR";
    QDir().mkpath(m.atariFolder());
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(errorOf([] { FileSystem::FileCopy("D:\\Atari\\GAME.ATR", "D:\\Atari\\COPY.ATR"); }),
              ErrorNumber::PermissionDenied);
    EXPECT_FALSE(QFile::exists(m.atariFolder() + "/COPY.ATR"));
    EXPECT_EQ(errorOf([] { FileSystem::BinaryFileReader reader("D:\\Atari\\GAME.ATR"); }),
              ErrorNumber::PathFileAccessError);
}

}  // namespace
