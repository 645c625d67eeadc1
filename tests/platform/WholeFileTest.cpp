#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "common/FileSizeLimit.h"
#include "common/TempMachine.h"
#include "platform/WholeFile.h"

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

}  // namespace
