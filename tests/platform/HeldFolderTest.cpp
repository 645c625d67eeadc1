/*
 * Tests HeldFolder, which opens a host folder and reaches the names under it without following
 * links. The fixture fills out/ with a real subfolder, a file and three links into outside/. Each
 * test checks that sub, make and empty act only on entries inside out/, and that they give errno
 * values for what they refuse. A FIFO made by WatchedFifo must end not waited on, and outsideNames
 * must still show keep.atr alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "common/TempMachine.h"
#include "common/WatchedFifo.h"
#include "platform/files/HeldFolder.h"

namespace {

// out/ holds a folder, a file, links to a folder outside, to nowhere and to
// a file outside, and a FIFO; outside/ holds what must never be touched.
struct HeldFolderTest : ::testing::Test {
    TempMachine m;
    // out and outside sit side by side under the machine's root, so every link target lies outside
    // the held folder.
    QString out = m.root() + "/out", outside = m.root() + "/outside";
    HeldFolderTest() {
        TempMachine::writeFile(outside + "/keep.atr", "the user's");
        TempMachine::writeFile(out + "/real/inside.atr", "inside");
        TempMachine::writeFile(out + "/file.atr", "file");
        // "broken" leads to a name that does not exist, and "file link" to the user's file.
        QFile::link(outside, out + "/folder link");
        QFile::link(outside + "/nowhere", out + "/broken");
        QFile::link(outside + "/keep.atr", out + "/file link");
    }
    QStringList outsideNames() const {
        return QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

TEST_F(HeldFolderTest, NoFolderIsEnteredOrMadeThroughALink) {
    const WatchedFifo fifo(out + "/fifo");
    ASSERT_TRUE(fifo.made());
    const HeldFolder folder = HeldFolder::open(out);
    ASSERT_TRUE(folder.isOpen());
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"real", 0},           {"folder link", ELOOP}, {"broken", ELOOP},   {"file link", ELOOP},
        {"file.atr", ENOTDIR}, {"fifo", ENOTDIR},      {"missing", ENOENT},
    };
    // sub reports through its error pointer: 0 for the real folder, ELOOP for any link whatever it
    // leads to, ENOTDIR for a file or FIFO, ENOENT for a missing name; only 0 gives an open
    // folder.
    for (const auto& c : cases) {
        int error = -1;
        const HeldFolder sub = folder.sub(c.name, &error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(sub.isOpen(), c.error == 0) << c.name;
    }
    // pathOf joins the subfolder's host path and a name.
    EXPECT_EQ(folder.sub("real").pathOf("inside.atr"), out + "/real/inside.atr");
    // make refuses every name that exists, a folder link and a broken link included, with EEXIST
    // instead of creating through it.
    for (const char* taken : {"folder link", "broken", "file.atr"}) {
        int error = 0;
        EXPECT_FALSE(folder.make(taken, &error).isOpen()) << taken;
        EXPECT_EQ(error, EEXIST) << taken;
    }
    // A name starting with "-" is made as an ordinary folder.
    const HeldFolder made = folder.make("-New Folder");
    ASSERT_TRUE(made.isOpen());
    EXPECT_TRUE(QFileInfo(out + "/-New Folder").isDir());
    EXPECT_FALSE(fifo.waitedOn());
    EXPECT_EQ(outsideNames(), QStringList({"keep.atr"}));
}

// Emptying removes links themselves, never what they lead to, and goes
// through every level of folders and many names.
TEST_F(HeldFolderTest, EmptyingRemovesEverythingInsideAndNothingALinkLeadsTo) {
    // Four nested levels, with one name holding a space and one starting with "-", hold a thousand
    // files and a link back out.
    const QString deep = out + "/real/a b/-c/d";
    for (int i = 0; i < 1000; ++i) TempMachine::writeFile(deep + QString("/file %1.atr").arg(i), "x");
    QFile::link(outside, deep + "/back out");
    ::chmod(QFile::encodeName(out + "/real/inside.atr").constData(), 0444);
    const WatchedFifo fifo(out + "/real/a b/fifo");
    {
        const HeldFolder folder = HeldFolder::open(out);
        // empty gives 0 when everything went; names then lists what is left, which must be
        // nothing.
        EXPECT_EQ(folder.empty(), 0);
        QList<QByteArray> left = folder.names();
        EXPECT_TRUE(left.isEmpty()) << left.size();
    }
    EXPECT_FALSE(fifo.waitedOn());
    EXPECT_EQ(TempMachine::readFile(outside + "/keep.atr"), "the user's");
    EXPECT_EQ(outsideNames(), QStringList({"keep.atr"}));
    // The held folder itself remains; only its contents went.
    EXPECT_TRUE(QDir(out).exists());
}

}  // namespace
