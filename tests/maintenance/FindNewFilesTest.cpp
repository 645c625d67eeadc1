#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/FileSizeLimit.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "maintenance/FileTools.h"
#include "maintenance/FindNewFiles.h"
#include "maintenance/cCRC32.h"
#include "maintenance/frmUtility.h"
#include "platform/processes/ReadSignal.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

using namespace AtariModules;

// Readable texts in failure messages (found by argument lookup).
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The delivered catalogue in D:\Atari (the working directory), the real
// command interpreter for the renames and copies, a scripted user interface.
// Every rename and copy costs RunDos's second, so the trees stay small.
class FindNewFiles : public ::testing::Test {
protected:
    FindNewFiles() : oldCmd_(qgetenv("ORVALLE_CMD")), hadCmd_(qEnvironmentVariableIsSet("ORVALLE_CMD")) {
        qputenv("ORVALLE_CMD", QByteArray(ORVALLE_CMD_EXE));
        machine.installCatalogue();
        machine.enterAtariFolder();
        DatabasePath = "D:\\Atari\\Atari.mdb";
    }
    ~FindNewFiles() override {
        if (hadCmd_)
            qputenv("ORVALLE_CMD", oldCmd_);
        else
            qunsetenv("ORVALLE_CMD");
    }

    QString host(const QString& relative) const { return machine.atariFolder() + "/" + relative; }
    QString write(const QString& relative, const QByteArray& bytes) {
        return TempMachine::writeFile(host(relative), bytes);
    }

    // An 'Everything' row for a file of these bytes, under some other name.
    static void catalogue(const QByteArray& bytes) {
        NewProgram row;
        row.tabNumber = 99;
        row.category = "Everything";
        row.crc = QString::number(cCRC32().GetByteArrayCrc32(bytes));
        row.name = "Somewhere";
        row.fileName1 = "D:\\Atari\\Games\\Somewhere.atr";
        Catalogue().addProgram(row);
    }

    // "path=bytes" of every file below a host folder, hidden ones too, by path.
    QStringList tree(const QString& relative) const {
        QStringList out;
        const QString root = host(relative);
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            const QByteArray bytes =
                file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
            out << QDir(root).relativeFilePath(path) + "=" + QString::fromLatin1(bytes);
        }
        out.sort();
        return out;
    }

    QStringList prompts() const {
        QStringList out;
        for (const auto& shown : ui.shown) out << shown.prompt;
        return out;
    }

    TempMachine machine;
    Ui::ScriptedBackend ui;

private:
    QByteArray oldCmd_;
    bool hadCmd_;
};

TEST(FindNewFilesNames, TargetNamesAndCommandLines) {
    const struct {
        const char* name;
        const char* stripped;
        const char* target;
    } cases[] = {
        {"Jumpman (1983).atr", "Jumpman 1983.atr", "Jumpman (1983).atr"},
        {"a)(b().xex", "ab.xex", "a)(b().xex"},
        {"Game.exe", "Game.exe", "Game.xex"},
        {"GAME.EXE", "GAME.EXE", "GAME.xex"},
        {"x.exe.EXE.exe", "x.exe.EXE.exe", "x.xex.xex.xex"},
        {"Tool.com", "Tool.com", "Tool.xex"},
        {"TOOL.COM", "TOOL.COM", "TOOL.xex"},
        {"Mixed.Exe", "Mixed.Exe", "Mixed.Exe"},
        {"Mixed.cOm", "Mixed.cOm", "Mixed.cOm"},
        {"my.exe.atr", "my.exe.atr", "my.exe.atr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrippedName(c.name), c.stripped) << c.name;
        EXPECT_EQ(NewFileTargetName(c.name), c.target) << c.name;
    }
    EXPECT_EQ(RenameCommand("D:\\New\\", "a (1).atr", "a 1.atr"), "Ren \"D:\\New\\a (1).atr\" \"a 1.atr\"");
    EXPECT_EQ(CopyCommand("D:\\New\\", "g.exe", "D:\\U\\", "g.xex"),
              "copy \"D:\\New\\g.exe\" \"D:\\U\\g.xex\"");
    EXPECT_EQ(FindNewFilesPatterns,
              QStringList({"*.atr", "*.exe", "*.xex", "*.bas", "*.lst", "*.bin", "*.com", "*.dcm", "*.pro"}));
}

// Folder texts that would break the command lines or make the search pointless
// are refused before anything happens.
TEST_F(FindNewFiles, RefusesFolderTextsItCannotUse) {
    QDir().mkpath(host("__NEW/Sub"));
    QDir().mkpath(host("_Unique"));
    const QString source = "D:\\Atari\\__NEW\\";
    const QString dest = "D:\\Atari\\_Unique\\";
    const struct {
        QString source, dest;
        const char* expected;  // empty: accepted
    } cases[] = {
        {source, dest, ""},
        {"D:\\Atari\\__NEW", "d:\\atari\\_unique", ""},
        {source, "D:\\Atari\\__NEW\\Sub\\", ""},
        {"D:\\Atari\\__NEW\"\\", dest,
         "The folder D:\\Atari\\__NEW\"\\ of \"Source Dir:\" holds a double quote (\"), which no folder name "
         "can "
         "hold. Please correct it."},
        {source, "D:\\Atari\\x\" & del \"D:\\Atari\\",
         "The folder D:\\Atari\\x\" & del \"D:\\Atari\\ of \"Destination Dir:\" holds a double quote (\"), "
         "which "
         "no folder name can hold. Please correct it."},
        {"  ", dest, "Please enter a folder as \"Source Dir:\""},
        {source, "", "Please enter a folder as \"Destination Dir:\""},
        {"D:\\Atari\\__OLD\\", dest, "The folder D:\\Atari\\__OLD\\ of \"Source Dir:\" does not exist."},
        {source, "Q:\\Unique\\", "The folder Q:\\Unique\\ of \"Destination Dir:\" does not exist."},
        {source, "D:\\Atari\\__NEW\\Sub\\..\\",
         "\"Source Dir:\" and \"Destination Dir:\" are the same folder. Please choose another folder for the "
         "new "
         "files."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindNewFilesRefusal(c.source, c.dest), QString::fromUtf8(c.expected))
            << c.source.toStdString() << " / " << c.dest.toStdString();
}

// One search over a small tree whose destination lies inside it:
//
//   __NEW\Known.atr, Known (copy).atr       catalogued content
//   __NEW\Game.EXE, Tool.Com, a,b.bas       new
//   __NEW\Dup (1).atr (new), Dup 1.atr (catalogued): the new name is taken
//   __NEW\Empty (x).xex                     empty
//   __NEW\Note.xfd                          a type the search never considers
//   __NEW\Sub\Jumpman (1983).atr            new, in a subfolder
//   __NEW\Sub\Up -> ..                      a link back up
//   __NEW\ReadOnly\Deep.atr                 new, in a read-only folder
//   __NEW\.hidden\Hid.atr, Sub\.h.atr       hidden
//   __NEW\_Unique\Old (1).atr               the destination's earlier content
TEST_F(FindNewFiles, CopiesEachNewFileOnceAndCleansNamesInPlace) {
    write("__NEW/Known.atr", "known");
    write("__NEW/Known (copy).atr", "known");
    write("__NEW/Game.EXE", "game");
    write("__NEW/Tool.Com", "tool");
    write("__NEW/a,b.bas", "comma");
    write("__NEW/Dup (1).atr", "dup-new");
    write("__NEW/Dup 1.atr", "dup-known");
    write("__NEW/Empty (x).xex", "");
    write("__NEW/Note.xfd", "note");
    write("__NEW/Sub/Jumpman (1983).atr", "jumpman");
    write("__NEW/ReadOnly/Deep.atr", "deep");
    write("__NEW/.hidden/Hid.atr", "hid");
    write("__NEW/Sub/.h.atr", "h");
    write("__NEW/_Unique/Old (1).atr", "old");
    ASSERT_EQ(::symlink("..", QFile::encodeName(host("__NEW/Sub/Up")).constData()), 0);
    QFile::setPermissions(host("__NEW/ReadOnly"), QFile::ReadOwner | QFile::ExeOwner);
    catalogue("known");
    catalogue("dup-known");

    FindNewFilesReport report;
    {
        Catalogue db;
        for (const QString& pattern : FindNewFilesPatterns)
            CopyNewFiles(db, "D:\\Atari\\__NEW\\_Unique\\", "D:\\Atari\\__NEW\\", pattern, &report);
    }
    QFile::setPermissions(host("__NEW/ReadOnly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_TRUE(report.isEmpty()) << report.unreadable.join(", ").toStdString()
                                  << report.notCopied.join(", ").toStdString();
    EXPECT_EQ(FindNewFilesMessage(report), "Operation Complete!");
    EXPECT_EQ(tree("__NEW/_Unique"),
              QStringList({"Deep.atr=deep", "Dup (1).atr=dup-new", "Game.xex=game",
                           "Jumpman 1983.atr=jumpman", "Old (1).atr=old", "Tool.Com=tool", "a,b.bas=comma"}));
    QStringList source = tree("__NEW");
    source.removeIf([](const QString& path) { return path.startsWith("_Unique/"); });
    EXPECT_EQ(source, QStringList({".hidden/Hid.atr=hid", "Dup (1).atr=dup-new", "Dup 1.atr=dup-known",
                                   "Empty x.xex=", "Game.EXE=game", "Known copy.atr=known", "Known.atr=known",
                                   "Note.xfd=note", "ReadOnly/Deep.atr=deep", "Sub/.h.atr=h",
                                   "Sub/Jumpman 1983.atr=jumpman", "Tool.Com=tool", "a,b.bas=comma"}));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// A file that cannot be read and a copy that does not arrive are named at the
// end instead of "Operation Complete!"; the search goes on past them.
TEST_F(FindNewFiles, NamesWhatItCouldNotReadOrCopy) {
    const QString locked = write("__NEW/Locked.atr", "locked");
    write("__NEW/New.atr", "new");
    const int fd = ::open(QFile::encodeName(locked).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    FindNewFilesReport report;
    {
        Catalogue db;
        CopyNewFiles(db, "D:\\Atari\\_Missing\\", "D:\\Atari\\__NEW\\", "*.atr", &report);
        CopyNewFiles(db, "D:\\Atari\\_Missing\\", "D:\\Atari\\__GONE\\", "*.atr", &report);
        CopyNewFiles(db, "D:\\Atari\\_Missing\\", "D:\\Atari\\__GONE\\", "*.xex", &report);
    }
    ::close(fd);

    EXPECT_EQ(report.unreadable, QStringList({"D:\\Atari\\__NEW\\Locked.atr", "D:\\Atari\\__GONE\\"}));
    EXPECT_EQ(report.notCopied, QStringList({"D:\\Atari\\__NEW\\New.atr"}));
    EXPECT_EQ(FindNewFilesMessage(report),
              "The search is over, but not every file was handled.\n\nCould not be read:\n"
              "D:\\Atari\\__NEW\\Locked.atr\nD:\\Atari\\__GONE\\\n\nNew, but could not be copied:\n"
              "D:\\Atari\\__NEW\\New.atr");

    FindNewFilesReport many;
    for (int i = 0; i < 25; ++i) many.unreadable << QString("f%1").arg(i);
    EXPECT_TRUE(FindNewFilesMessage(many).endsWith("\nf19\n... and 5 more"));
}

// The button with the window's default folders: one search, its closing
// message, and a second click during the search's waits that starts nothing.
TEST_F(FindNewFiles, WindowSearchesItsFoldersOnce) {
    write("__NEW/New (1).xex", "new");
    write("__NEW/Known.atr", "known");
    QDir().mkpath(host("_Unique"));
    catalogue("known");
    frmUtility form;
    form.Form_Load();
    EXPECT_EQ(form.cmdFindNewFiles->text(), "Analyze fileset for new items");

    int clicksDuringSearch = 0;
    QTimer::singleShot(300, [&] {
        ++clicksDuringSearch;
        form.cmdFindNewFiles->click();
    });
    form.cmdFindNewFiles->click();

    EXPECT_EQ(clicksDuringSearch, 1);
    EXPECT_EQ(prompts(), QStringList({"Operation Complete!"}));
    EXPECT_EQ(ui.shown.at(0).buttons, Ui::OkOnly);
    EXPECT_EQ(tree("_Unique"), QStringList({"New 1.xex=new"}));
    EXPECT_EQ(tree("__NEW"), QStringList({"Known.atr=known", "New 1.xex=new"}));
}

// A destination drive without room for a copy (a file-size limit that the
// interpreter inherits): the copy leaves nothing, or the older file of that
// name, and the search names it at the end; what fits is copied.
TEST_F(FindNewFiles, WindowNamesTheCopiesThatDidNotArriveWhole) {
    const QByteArray big(20000, 'b');
    write("__NEW/Big.atr", big);
    write("__NEW/Old.atr", QByteArray(20000, 'o'));
    write("__NEW/Small.atr", "small");
    write("_Unique/Old.atr", "an older file of that name");
    frmUtility form;
    form.Form_Load();
    // An open connection keeps the catalogue's shared-memory file at its
    // size, so that reading the catalogue writes nothing.
    Catalogue open;
    {
        FileSizeLimit full(16384);
        form.cmdFindNewFiles->click();
    }
    EXPECT_EQ(prompts(), QStringList({"The search is over, but not every file was handled.\n\n"
                                      "New, but could not be copied:\nD:\\Atari\\__NEW\\Big.atr\n"
                                      "D:\\Atari\\__NEW\\Old.atr"}));
    EXPECT_EQ(tree("_Unique"), QStringList({"Old.atr=an older file of that name", "Small.atr=small"}));
}

// An interpreter that never reads its batch file: the search stops at the
// first file it would copy, says so and why, rewrites no batch file under
// it, and does not claim to be complete.
TEST_F(FindNewFiles, WindowStopsAtAFileWhoseCommandTheInterpreterDidNotRead) {
    write("__NEW/Alpha.atr", "alpha");
    write("__NEW/Beta.atr", "beta");
    QDir().mkpath(host("_Unique"));
    const QString mute =
        TempMachine::writeFile(machine.root() + "/bin/mute-cmd", "#!/bin/sh\nexec sleep 1000\n");
    QFile::setPermissions(mute, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ORVALLE_CMD", QFile::encodeName(mute));
    ReadSignal::setWaitMilliseconds(300);
    frmUtility form;
    form.Form_Load();
    form.cmdFindNewFiles->click();
    ReadSignal::setWaitMilliseconds(5000);

    ASSERT_EQ(prompts().size(), 1) << prompts().join("\n---\n").toStdString();
    EXPECT_TRUE(
        prompts().at(0).startsWith("Stopped at D:\\Atari\\__NEW\\Alpha.atr: nothing after it was "
                                   "done.\n\nC:\\rundos.bat was not run: its interpreter " +
                                   mute + " did not read it"))
        << prompts().at(0).toStdString();
    EXPECT_EQ(ui.shown.at(0).title, "Orvalle");
    EXPECT_TRUE(TempMachine::readFile(machine.driveC() + "/rundos.bat").contains("Alpha.atr"));
    EXPECT_EQ(tree("_Unique"), QStringList());
}

// An interpreter that refuses the rename, as it does in a read-only folder:
// the file is still searched and copied under its old name, and the closing
// message names it instead of "Operation Complete!".
TEST_F(FindNewFiles, WindowNamesAFileWhoseRenameWasRefused) {
    write("__NEW/New (1).atr", "new");
    QDir().mkpath(host("_Unique"));
    const QString refusing = TempMachine::writeFile(
        machine.root() + "/bin/refusing-cmd",
        QStringLiteral(
            "#!/bin/sh\n"
            "if grep -q '^Ren ' \"%1/rundos.bat\"; then printf R >/proc/self/fd/$ORVALLE_CMD_READ_FD; "
            "exit 0; fi\n"
            "exec \"%2\" \"$@\"\n")
            .arg(machine.driveC(), ORVALLE_CMD_EXE)
            .toUtf8());
    QFile::setPermissions(refusing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ORVALLE_CMD", QFile::encodeName(refusing));
    frmUtility form;
    form.Form_Load();
    form.cmdFindNewFiles->click();

    EXPECT_EQ(prompts(), QStringList({"The search is over, but not every file was handled.\n\n"
                                      "Parentheses not taken out of the name:\n"
                                      "D:\\Atari\\__NEW\\New (1).atr: not renamed: the command interpreter "
                                      "refused it (orvalle-cmd.log says why)"}));
    EXPECT_EQ(tree("_Unique"), QStringList({"New (1).atr=new"}));
    EXPECT_EQ(tree("__NEW"), QStringList({"New (1).atr=new"}));
}

TEST_F(FindNewFiles, WindowRefusesAQuoteBeforeTouchingAnything) {
    write("__NEW/New (1).xex", "new");
    QDir().mkpath(host("_Unique"));
    frmUtility form;
    form.txtDestDir->setText("D:\\Atari\\_Unique\" \"D:\\Atari\\Atari.mdb");
    form.cmdFindNewFiles->click();

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown.at(0).prompt.contains("double quote")) << ui.shown.at(0).prompt.toStdString();
    EXPECT_EQ(ui.shown.at(0).buttons, Ui::Exclamation);
    EXPECT_EQ(tree("__NEW"), QStringList({"New (1).xex=new"}));
    EXPECT_TRUE(tree("_Unique").isEmpty());
}

}  // namespace
