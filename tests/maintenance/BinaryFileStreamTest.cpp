#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <vector>

#include "common/TempMachine.h"
#include "common/WithoutFilePrivileges.h"
#include "maintenance/cBinaryFileStream.h"
#include "platform/RuntimeError.h"

namespace {

QByteArray pattern(int size, int salt = 0) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + salt) & 0xFF);
    return bytes;
}

// Another program on the same file: can it take the writer's (exclusive) or
// a reader's (shared) lock right now?
bool canLock(const QString& hostPath, int kind) {
    const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::flock(fd, kind | LOCK_NB) == 0;
    ::close(fd);
    return ok;
}

auto raises(int number) {
    return testing::Throws<RuntimeError>(testing::Property(&RuntimeError::number, number));
}

class BinaryFileStream : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        return TempMachine::writeFile(m.atariFolder() + "/" + name, bytes);
    }
    TempMachine m;
    cBinaryFileStream stream;
    QByteArray buffer;
};

}  // namespace

TEST_F(BinaryFileStream, ChunksThenFinalPieceThenZeroWhichCloses) {
    struct Case {
        int size;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {0, {0}},
        {8196, {8196, 0}},  // a whole piece still takes the final-chunk path
        {8197, {8196, 1, 0}},
        {20000, {8196, 8196, 3608, 0}},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = pattern(c.size, c.size);
        const QString host = write("Games/Chunky (1984), Demo.ATR", bytes);
        stream.file("D:\\atari\\games\\chunky (1984), demo.atr");
        EXPECT_EQ(stream.Length(), c.size);
        QByteArray delivered;
        std::vector<int> counts;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_FALSE(canLock(host, LOCK_EX)) << "writers are kept out while it is open";
            EXPECT_TRUE(canLock(host, LOCK_SH)) << "readers are not";
            buffer = QByteArray(8196, '\0');
            const int n = stream.Read(buffer, 8196, i == 0);
            counts.push_back(n);
            delivered += buffer.left(n);
        }
        EXPECT_EQ(counts, c.counts) << c.size;
        EXPECT_EQ(delivered, bytes);
        EXPECT_TRUE(canLock(host, LOCK_EX)) << "closed after the count of 0";
        EXPECT_EQ(stream.Length(), c.size);
        EXPECT_EQ(stream.file(), "D:\\atari\\games\\chunky (1984), demo.atr");
    }
}

TEST_F(BinaryFileStream, FinalPieceLeavesTheRestOfTheBufferAlone) {
    write("short.bin", "0123456789");
    stream.file("D:\\Atari\\short.bin");
    buffer = QByteArray(16, 'x');
    EXPECT_EQ(stream.Read(buffer, 16, true), 10);
    EXPECT_EQ(buffer, QByteArray("0123456789xxxxxx"));
    // A buffer shorter than the size asked for grows to it.
    write("long.bin", pattern(100));
    stream.file("D:\\Atari\\long.bin");
    QByteArray small;
    EXPECT_EQ(stream.Read(small, 40, true), 40);
    EXPECT_EQ(small, pattern(100).left(40));
}

TEST_F(BinaryFileStream, CountCarriesOverToTheNextFileUntilRestarted) {
    const QString first = write("a.atr", pattern(100, 1));
    const QByteArray second = pattern(300, 2);
    write("b.atr", second);
    stream.file("D:\\Atari\\a.atr");
    EXPECT_EQ(stream.Read(buffer, 8196, true), 100);
    EXPECT_FALSE(canLock(first, LOCK_EX));
    stream.file("D:\\Atari\\b.atr");
    EXPECT_TRUE(canLock(first, LOCK_EX)) << "assigning another file closes the open one";

    // 100 already counted: 100 + 50 < 300 reads a whole piece from b's start...
    EXPECT_EQ(stream.Read(buffer, 50, false), 50);
    EXPECT_EQ(buffer.left(50), second.left(50));
    // ...and the final piece is 300 - 150 bytes, from where the file stopped.
    EXPECT_EQ(stream.Read(buffer, 8196, false), 150);
    EXPECT_EQ(buffer.left(150), second.mid(50, 150));
    EXPECT_EQ(stream.Read(buffer, 8196, false), 0);

    // A restart counts from 0 again but does not rewind the file.
    stream.file("D:\\Atari\\b.atr");
    EXPECT_EQ(stream.Read(buffer, 10, true), 10);
    EXPECT_EQ(stream.Read(buffer, 10, true), 10);
    EXPECT_EQ(buffer.left(10), second.mid(10, 10));
}

TEST_F(BinaryFileStream, OpenErrorsCarryThePlatformNumbers) {
    write("x.atr", "x");
    QDir().mkpath(m.atariFolder() + "/Folder");
    const QString huge = m.atariFolder() + "/huge.atr";
    QFile(huge).open(QIODevice::WriteOnly);
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), 0x80000000LL), 0);  // sparse, 2 GB
    const QString locked = write("locked.atr", "locked");
    const int holder = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // A named pipe with no writer: opening it must not wait for one.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m.atariFolder() + "/pipe.atr").constData(), 0600), 0);

    struct Case {
        const char* path;
        int number;
    };
    const Case cases[] = {
        {"D:\\Atari\\missing.atr", ErrorNumber::FileNotFound},
        {"D:\\Atari\\NoSuchFolder\\x.atr", ErrorNumber::PathNotFound},
        {"Q:\\x.atr", ErrorNumber::PathNotFound},
        {"D:\\Atari\\Folder", ErrorNumber::PathFileAccessError},
        {"D:\\Atari\\pipe.atr", ErrorNumber::PathFileAccessError},
        {"D:\\Atari\\locked.atr", ErrorNumber::PermissionDenied},
        {"D:\\Atari\\huge.atr", ErrorNumber::Overflow},
    };
    for (const Case& c : cases) {
        stream.file("D:\\Atari\\x.atr");
        EXPECT_THAT([&] { stream.file(c.path); }, raises(c.number)) << c.path;
        // The path is taken, the length is the earlier file's, and nothing is open.
        EXPECT_EQ(stream.file(), c.path);
        EXPECT_EQ(stream.Length(), 1);
        EXPECT_THAT([&] { stream.Read(buffer, 8196, true); }, raises(52)) << c.path;
    }
    ::close(holder);
    // Root reads anything: the open runs without its privileges.
    const QString closed = write("closed.atr", "x");
    QFile(closed).setPermissions(QFileDevice::Permissions());
    ASSERT_TRUE(runWithoutFilePrivileges([&] {
        EXPECT_THAT([&] { stream.file("D:\\Atari\\closed.atr"); }, raises(ErrorNumber::PathFileAccessError));
    }));
}

TEST_F(BinaryFileStream, ReadErrors) {
    const QString host = write("ten.bin", pattern(10));
    stream.file("D:\\Atari\\ten.bin");
    EXPECT_EQ(stream.Read(buffer, 1, true), 1);
    EXPECT_THAT([&] { stream.Read(buffer, 0x7FFFFFFF, false); }, raises(ErrorNumber::Overflow));
    EXPECT_THAT([&] { stream.Read(buffer, -1, false); }, raises(ErrorNumber::InvalidProcedureCall));
    // A file cut short while it is read gives an error, not stale bytes.
    ASSERT_EQ(::truncate(QFile::encodeName(host).constData(), 4), 0);
    EXPECT_THAT([&] { stream.Read(buffer, 8196, false); }, raises(62));
    // Disposed with bytes left: nothing to read from.
    stream.file("D:\\Atari\\ten.bin");
    stream.Dispose();
    stream.Dispose();
    EXPECT_THAT([&] { stream.Read(buffer, 2, true); }, raises(52));
    EXPECT_TRUE(canLock(host, LOCK_EX));
}
