// Another process swaps a folder of a walked tree for a link to somewhere
// else while a walk runs. The walks hold each folder they enter: nothing
// behind the link is read, renamed, unpacked or deleted, and a folder that
// had become a link by the time it was to be entered is named.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "common/NameSwapper.h"
#include "common/TempMachine.h"
#include "maintenance/FileTools.h"
#include "maintenance/FileToolsMachine.h"
#include "maintenance/FindNewFiles.h"
#include "maintenance/FolderWalk.h"
#include "maintenance/ZipExtractor.h"
#include "maintenance/ZipTestArchive.h"
#include "platform/files/HeldFolder.h"
#include "store/Catalogue.h"
#include "store/SharedState.h"

using namespace AtariModules;
using ZipTest::readAll;
using ZipTest::treeOf;

namespace {

// D:\Atari\__NEW\a\ and D:\Atari\__NEW\b\, each with a file of every kind
// the walks handle, and Outside\ with files of b's names and other bytes.
// swapB() moves b aside (to b.real beside __NEW) and puts a link to Outside
// at its name.
class HeldWalks : public FileToolsMachine {
protected:
    QString outside = machine.root() + "/Outside";

    HeldWalks() {
        const QString extractor =
            TempMachine::writeFile(machine.root() + "/bin/arcx", "#!/bin/sh\nmkdir -p \"$3\"\n");
        QFile::setPermissions(extractor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine.appendIni("[Programs]\narcx=" + extractor + "\n");
        machine.installCatalogue();
        DatabasePath = "D:\\Atari\\Atari.mdb";
        QDir().mkpath(machine.atariFolder() + "/_Unique");
        fill(fresh + "/a", "t", "a's");
        fill(fresh + "/b", "g", "b's");
        fill(outside, "g", "outside's");
    }

    static void fill(const QString& folder, const QString& stem, const QByteArray& bytes) {
        TempMachine::writeFile(folder + "/" + stem + " (1).atr", bytes);
        TempMachine::writeFile(folder + "/" + stem + ".arc", bytes);
        ZipTest::write(folder + "/" + stem + ".zip", {ZipTest::file("IN.ATR", bytes)});
    }

    // "path=bytes" of every file below a host folder.
    static QStringList contents(const QString& folder) {
        QStringList out;
        for (const QString& path : treeOf(folder)) out << path + "=" + readAll(folder + "/" + path).toHex();
        return out;
    }

    void swapB() {
        ASSERT_TRUE(QDir().rename(fresh + "/b", machine.atariFolder() + "/b.real"));
        ASSERT_TRUE(QFile::link(outside, fresh + "/b"));
    }
    // Runs work with swapB() queued for its first yield to the window.
    void withSwapAtFirstYield(const std::function<void()>& work) {
        QMetaObject::invokeMethod(
            qApp, [this] { swapB(); }, Qt::QueuedConnection);
        work();
    }
};

constexpr char Named[] =
    "D:\\Atari\\__NEW\\b\\: not entered: a link stands at its name now, put there after it was listed";

TEST_F(HeldWalks, AFolderSwappedForALinkAfterItWasListedIsNamedAndNothingBehindItIsTouched) {
    const QStringList before = contents(outside);
    const QStringList bBefore = contents(fresh + "/b");
    const struct {
        const char* tool;
        std::function<QStringList()> run;
    } tools[] = {
        {"UnZip/Arc",
         [] {
             ZipExtractor zip;
             return UnpackArchives("D:\\Atari\\__NEW\\", "*.*", zip);
         }},
        {"unArc & MkDir", [] { return UnArcFolder("D:\\Atari\\__NEW\\", "*.arc"); }},
        {"Rename", [] { return StripParentheses("D:\\Atari\\__NEW\\", "*.*"); }},
        {"Analyze fileset for new items",
         [] {
             FindNewFilesReport report;
             Catalogue db;
             for (const QString& pattern : FindNewFilesPatterns)
                 CopyNewFiles(db, "D:\\Atari\\_Unique\\", "D:\\Atari\\__NEW\\", pattern, &report);
             return report.passedOver;
         }},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        QStringList left;
        withSwapAtFirstYield([&] { left = t.run(); });

        EXPECT_TRUE(left.contains(Named)) << left.join("\n").toStdString();
        EXPECT_EQ(contents(outside), before);
        EXPECT_EQ(contents(machine.atariFolder() + "/b.real"), bBefore);
        for (const QString& copy : treeOf(machine.atariFolder() + "/_Unique"))
            EXPECT_NE(readAll(machine.atariFolder() + "/_Unique/" + copy), "outside's") << copy.toStdString();

        QFile::remove(fresh + "/b");
        QDir().rename(machine.atariFolder() + "/b.real", fresh + "/b");
    }
}

// The rebuild's and the duplicate finder's walk: the files below the link
// are not handed on, and the folder is named in what the walk reports.
TEST_F(HeldWalks, TheCatalogueWalkNamesAFolderSwappedBeforeItWasEntered) {
    QStringList handed;
    FolderWalk walk("*.atr", "", [&](const QString& sPath, const auto& folder, const QString& name) {
        if (handed.isEmpty()) swapB();
        QByteArray bytes(64, '\0');
        const int fd = ::openat(folder->fd(), QFile::encodeName(name).constData(), O_RDONLY);
        bytes.truncate(fd < 0 ? 0 : ::read(fd, bytes.data(), bytes.size()));
        if (fd >= 0) ::close(fd);
        handed << sPath + name + "=" + bytes;
    });
    walk.run("D:\\Atari\\__NEW");

    EXPECT_EQ(handed, QStringList{"D:\\Atari\\__NEW\\a\\t (1).atr=a's"});
    EXPECT_EQ(walk.passedOver(), QStringList{Named});
}

// The run: a second process exchanges __NEW\sub (200 zips) with a
// link to another folder of 200 zips of the same names, again and again,
// while "UnZip/Arc" runs. Whatever the moment of each exchange, the other
// folder keeps every zip and gets nothing; the real sub is either unpacked
// whole or left as it was and named.
TEST_F(HeldWalks, UnZipArcUnderAContinuousSwapTouchesNothingBehindTheLink) {
    constexpr int Zips = 200;
    const QString sub = fresh + "/sub";
    const QString other = machine.root() + "/Other";
    for (int i = 0; i < Zips; ++i) {
        const QString name = QString("/z%1.zip").arg(i);
        ZipTest::write(sub + name, {ZipTest::file(QString("F%1.ATR").arg(i).toUtf8().constData(), "ours")});
        ZipTest::write(other + name,
                       {ZipTest::file(QString("F%1.ATR").arg(i).toUtf8().constData(), "not ours")});
    }
    const QString link = machine.root() + "/link";
    ASSERT_TRUE(QFile::link(other, link));
    const QStringList otherBefore = contents(other);

    QStringList left;
    {
        NameSwapper swapper(sub, link);
        if (!swapper.supported()) GTEST_SKIP() << "the file system cannot exchange two names";
        ZipExtractor zip;
        left = UnpackArchives("D:\\Atari\\__NEW\\", "*.zip", zip);
        EXPECT_GT(swapper.swaps(), 0);
    }
    EXPECT_EQ(contents(other), otherBefore);
    const QString realSub = QFileInfo(sub).isSymLink() ? link : sub;
    const QStringList unpacked = treeOf(realSub);
    ASSERT_EQ(unpacked.size(), Zips);
    const qsizetype zipsLeft = unpacked.filter(".zip").size();
    if (zipsLeft == 0) {
        EXPECT_EQ(left, QStringList());
    } else {
        // Passed over: silently when the link stood there at the listing.
        EXPECT_EQ(zipsLeft, Zips);
        EXPECT_TRUE(left.isEmpty() || left == QStringList{QString(Named).replace("\\b\\", "\\sub\\")})
            << left.join("\n").toStdString();
    }
}

}  // namespace
