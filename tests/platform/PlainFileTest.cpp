#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstring>

#include "common/ErrorOf.h"
#include "common/TempMachine.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemStreams.h"
#include "platform/PlainFile.h"

namespace {

// A socket bound at path, as a program of the user's might leave one.
struct BoundSocket {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    explicit BoundSocket(const QString& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~BoundSocket() { ::close(fd); }
};

// Only a plain file is kept open to be read; a FIFO (whose open would wait
// for a writer), a socket or a device is refused at once, never read.
TEST(PlainFile, OnlyAPlainFileIsOpenedAndNothingElseBlocks) {
    TempMachine m;
    const QString root = m.root();
    TempMachine::writeFile(root + "/plain.txt", "plain");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/fifo").constData(), 0644), 0);
    const BoundSocket socket(root + "/socket");
    QDir().mkpath(root + "/folder");
    QFile::link(root + "/plain.txt", root + "/link-to-plain");
    QFile::link(root + "/fifo", root + "/link-to-fifo");
    QFile::link(root + "/missing", root + "/link-to-nothing");
    using Kind = PlainFile::Kind;
    const struct {
        QString path;
        PlainFile::Links links;
        int error;
        Kind kind;  // what stands there, links followed
    } cases[] = {
        {root + "/plain.txt", PlainFile::Links::Follow, 0, Kind::Plain},
        {root + "/link-to-plain", PlainFile::Links::Follow, 0, Kind::Plain},
        {root + "/link-to-plain", PlainFile::Links::Refuse, ELOOP, Kind::Plain},
        {root + "/fifo", PlainFile::Links::Follow, PlainFile::NotPlain, Kind::Fifo},
        {root + "/link-to-fifo", PlainFile::Links::Follow, PlainFile::NotPlain, Kind::Fifo},
        {root + "/socket", PlainFile::Links::Follow, PlainFile::NotPlain, Kind::Socket},
        {"/dev/zero", PlainFile::Links::Follow, PlainFile::NotPlain, Kind::Device},
        {root + "/folder", PlainFile::Links::Follow, EISDIR, Kind::Folder},
        {root + "/missing", PlainFile::Links::Follow, ENOENT, Kind::Nothing},
        {root + "/link-to-nothing", PlainFile::Links::Follow, ENOENT, Kind::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(PlainFile::kindOf(c.path), c.kind);
        int error = -1;
        QFile file;
        EXPECT_EQ(PlainFile::open(file, c.path, &error, c.links), c.error == 0);
        EXPECT_EQ(error, c.error) << PlainFile::errorText(error).toStdString();
        if (c.error == 0) {
            EXPECT_EQ(file.readAll(), "plain");
        }
    }
    EXPECT_TRUE(PlainFile::errorText(PlainFile::NotPlain).contains("not a plain file"));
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
