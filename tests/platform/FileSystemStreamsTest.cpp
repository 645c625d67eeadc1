/*
 * Tests the drive-letter file streams against a temporary machine whose drives C and D lead to
 * host folders. The text writer must end every line in CRLF, write "é" as its two UTF-8 bytes, and
 * replace the target only when it is closed or leaves its scope normally; leaving by an exception
 * must leave no file. Opening a bad path, a read-only target, a missing file or a folder gives the
 * error numbers caught by errorOf. The binary reader reads in chunks, with a short last read and
 * an error once closed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <stdexcept>

#include "common/ErrorOf.h"
#include "common/TempMachine.h"
#include "platform/RuntimeError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FileSystemStreams.h"

namespace fs = FileSystem;

namespace {

// Reads a host file whole so the bytes can be compared; nothing checks that the open worked.
QByteArray contents(const QString& host) {
    QFile f(host);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(FileSystemStreams, TextLinesEndInCrLfAndReplaceTheFile) {
    TempMachine m;
    TempMachine::writeFile(m.driveC() + "/run.bat", "old contents that are longer\r\n");
    {
        fs::TextFileWriter out("C:\\RUN.BAT");
        out.printLine("cd \"\\Atari\\Jeux é\"");
        out.printLine();
        // printLine adds CRLF even to text that already ends in one, which is why the file ends in
        // two line breaks.
        out.printLine("exit\r\n");
        // Nothing shows under the name until the file is complete.
        EXPECT_EQ(contents(m.driveC() + "/run.bat"), "old contents that are longer\r\n");
        out.close();
    }
    EXPECT_EQ(contents(m.driveC() + "/run.bat"), "cd \"\\Atari\\Jeux \xc3\xa9\"\r\n\r\nexit\r\n\r\n");
    {
        fs::TextFileWriter out("C:\\new.bat");
        out.printLine("x");
    }  // completed without close() as well
    EXPECT_EQ(contents(m.driveC() + "/new.bat"), "x\r\n");
    // With Hidden included the listing still shows only the two scripts, so no other entry is left
    // in C's folder after either write.
    EXPECT_EQ(fs::Dir("C:\\*.*", fs::Hidden), QStringList({"new.bat", "run.bat"}));
}

TEST(FileSystemStreams, AFailedWriteLeavesNothingHalfWritten) {
    TempMachine m;
    try {
        fs::TextFileWriter out("C:\\half.bat");
        out.printLine("first");
        // Leaving the scope by an exception, unlike the ordinary scope exit above, must not
        // complete the file.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(fs::Dir("C:\\*.*", fs::Hidden).isEmpty());

    // Opening fails in the constructor, so constructing the temporary alone raises each error.
    EXPECT_EQ(errorOf([] { fs::TextFileWriter("C:\\No\\x.bat"); }), ErrorNumber::PathNotFound);
    EXPECT_EQ(errorOf([] { fs::TextFileWriter("C:\\a|b.bat"); }), 52);
    TempMachine::writeFile(m.driveC() + "/ro.bat", "keep");
    ::chmod(QFile::encodeName(m.driveC() + "/ro.bat").constData(), 0444);
    // Mode 0444 removes write permission; the replace is refused and the old contents stay.
    EXPECT_EQ(errorOf([] { fs::TextFileWriter("C:\\ro.bat"); }), ErrorNumber::PathFileAccessError);
    EXPECT_EQ(contents(m.driveC() + "/ro.bat"), "keep");
}

TEST(FileSystemStreams, BinaryReadsInChunks) {
    TempMachine m;
    TempMachine::writeFile(m.atariFolder() + "/digits.bin", "123456789");
    fs::BinaryFileReader in("D:\\Atari\\DIGITS.BIN");
    EXPECT_EQ(in.length(), 9);
    char buffer[4];
    EXPECT_EQ(in.read(buffer, 4), 4);
    EXPECT_EQ(QByteArray(buffer, 4), "1234");
    EXPECT_EQ(in.read(buffer, 4), 4);
    // Only one byte is left after eight, so the third read returns 1 and only buffer[0] is new;
    // the fourth returns 0 at end of file.
    EXPECT_EQ(in.read(buffer, 4), 1);
    EXPECT_EQ(buffer[0], '9');
    EXPECT_EQ(in.read(buffer, 4), 0);
    in.close();
    EXPECT_FALSE(in.isOpen());
    // After close a read raises an error instead of returning 0.
    EXPECT_EQ(errorOf([&] { in.read(buffer, 4); }), ErrorNumber::PathFileAccessError);

    EXPECT_EQ(errorOf([] { fs::BinaryFileReader("D:\\Atari\\none.bin"); }), ErrorNumber::FileNotFound);
    // A folder opened as a file gives the access error, not file-not-found.
    EXPECT_EQ(errorOf([] { fs::BinaryFileReader("D:\\Atari"); }), ErrorNumber::PathFileAccessError);
}

}  // namespace
