// The first start's folder question answered the ways a Linux user answers
// it, through the real window start-up with a scripted user interface.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "browser/frmMain.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

const QString FolderPrompt = "Please enter the drive letter and path of where your Atari files are located";

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// A fresh machine whose catalogue holds one entry and one cartridge on drive
// Q:, and no Config row: the next start is the first.
struct FirstStartMachine {
    TempMachine machine;
    qint64 jumpman = 0;

    FirstStartMachine() {
        machine.installCatalogue();
        machine.enterAtariFolder();
        // E: is a drive of the map too; G: is not.
        machine.appendIni("[Drives]\nE:=" + machine.root() + "/drive_e");
        Catalogue db("D:\\Atari\\Atari.mdb");
        NewProgram row;
        row.category = "Games";
        row.name = "Jumpman";
        row.fileName1 = "Q:\\Atari\\Games\\JUMPMAN.ATR";
        jumpman = db.addProgram(row);
        db.addCartridge("Basic", "Q:\\Atari\\Resident\\BASIC.ROM");
    }

    QString fileName1() const {
        Catalogue db("D:\\Atari\\Atari.mdb");
        return db.programByCode(jumpman)->fileName1.toString();
    }
    QString cartPath() const {
        Catalogue db("D:\\Atari\\Atari.mdb");
        return db.cartridges().value(0).cartPath.toString();
    }
    std::optional<QString> storedFolder() const {
        Catalogue db("D:\\Atari\\Atari.mdb");
        const auto config = db.config();
        if (!config) return std::nullopt;
        return config->atariDir.toString();
    }
};

QString homeInPasswd() {
    const passwd* me = getpwuid(getuid());
    return me && me->pw_dir ? QFile::decodeName(me->pw_dir) : QString();
}

QString userName() {
    const passwd* me = getpwuid(getuid());
    return me && me->pw_name ? QFile::decodeName(me->pw_name) : QString();
}

// A host folder as the Z: drive (the whole file system) shows it.
QString onDriveZ(const QString& host) { return "Z:" + QString(host).replace('/', '\\'); }

TEST(FirstStart, HostPathsAreStoredInTheirDriveLetterForm) {
    // %D is the test's D: drive, %H the home folder (set to %D for the case).
    const struct {
        const char* answer;
        const char* stored;
        const char* ini;  // extra [Drives] lines
    } cases[] = {
        {"D:\\Atari", "D:\\Atari\\", ""},
        {"E:\\Games\\", "E:\\Games\\", ""},
        {"%D/Atari", "D:\\Atari\\", ""},
        {"%D/Atari/", "D:\\Atari\\", ""},
        {"~/Atari", "D:\\Atari\\", ""},
        {"~", "D:\\", ""},
        {"E:", "E:\\", ""},
        {" \t %D/Games/Atari  ", "D:\\Games\\Atari\\", ""},
        {"%D/Atari/./Games/../Demos", "D:\\Atari\\Demos\\", ""},
        // The drive with the longest matching folder wins.
        {"%D/Atari/Games", "G:\\", "G:=%D/Atari/Games"},
        {"%D/Atari/Games/Action", "G:\\Action\\", "G:=%D/Atari/Games"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        FirstStartMachine m;
        const QString driveD = m.machine.driveD();
        const ScopedEnv home("HOME", driveD);
        if (*c.ini) m.machine.appendIni("[Drives]\n" + QString(c.ini).replace("%D", driveD));
        Ui::ScriptedBackend ui;
        ui.queueMsgBoxAnswer(Ui::Yes);
        ui.queueInput(QString(c.answer).replace("%D", driveD));
        frmMain w;
        w.Form_Load();

        ASSERT_EQ(ui.shown.size(), 2);
        EXPECT_EQ(ui.shown[1].kind, "input");
        EXPECT_EQ(ui.shown[1].prompt, FolderPrompt);
        EXPECT_EQ(m.storedFolder(), QString(c.stored));
        EXPECT_EQ(AtariFolder, QString(c.stored));
        const QChar drive = QString(c.stored).at(0);
        EXPECT_EQ(m.fileName1(), drive + QString(":\\Atari\\Games\\JUMPMAN.ATR"));
        EXPECT_EQ(m.cartPath(), drive + QString(":\\Atari\\Resident\\BASIC.ROM"));
    }
}

TEST(FirstStart, AHomeFolderOfAnotherUserIsThatUsersFolder) {
    const QString home = homeInPasswd();
    const QString user = userName();
    if (home.isEmpty() || user.isEmpty() || !home.startsWith('/'))
        GTEST_SKIP() << "this user has no home folder in the user database";
    FirstStartMachine m;
    Ui::ScriptedBackend ui;
    ui.queueMsgBoxAnswer(Ui::No);
    ui.queueInput("~" + user + "/Atari");
    frmMain w;
    w.Form_Load();
    // The test's drive map leaves that folder to Z:, the whole file system.
    EXPECT_EQ(m.storedFolder(), onDriveZ(QDir::cleanPath(home + "/Atari")) + "\\");
    EXPECT_EQ(m.fileName1(), "Z:\\Atari\\Games\\JUMPMAN.ATR");
}

// An answer that is neither a drive-letter folder nor a host path that can
// be given a drive letter is refused with a message and the question comes
// again; nothing is stored or moved for it.
TEST(FirstStart, ARefusedAnswerAsksAgainAndStoresNothing) {
    const QString notADriveFolder = " is not a folder with a drive letter. Give the drive letter, a colon";
    const struct {
        QString answer;
        QString says;
    } cases[] = {
        {"/srv/games/Atari", "/srv/games/Atari is on none of the drives of the drive map ([Drives] in "},
        {"%D/At:ari", "the name \"At:ari\" holds a character"},
        {"%D/Two\nLines", "the name \"Two\\nLines\" holds a character"},
        {"~no-such-user-of-orvalle/Atari", "there is no user no-such-user-of-orvalle."},
        // Its first character would become every path's drive letter.
        {"Atari", "Atari" + notADriveFolder},
        {"./Atari", "./Atari" + notADriveFolder},
        {"Games\\Atari", "Games\\Atari" + notADriveFolder},
        {"\\Atari", "\\Atari" + notADriveFolder},
        {"1:\\Atari", "1:\\Atari" + notADriveFolder},
        {".:\\Atari", ".:\\Atari" + notADriveFolder},
        {"D:Atari", "D:Atari" + notADriveFolder},
        // Letters that upper-case to I and S, but are no drive letters.
        {QString::fromUtf8("\xc4\xb1:\\Atari"), QString::fromUtf8("\xc4\xb1:\\Atari") + notADriveFolder},
        {QString::fromUtf8("\xc5\xbf:\\Atari"), QString::fromUtf8("\xc5\xbf:\\Atari") + notADriveFolder},
        {"Two\nLines", "Two\\nLines" + notADriveFolder},
        // Values that would break the batch lines of every launch.
        {"D:\\At\"ari",
         "The folder holds a double quote (\"), which no file or folder name can hold:\n"
         "D:\\At\"ari\n\nGive the folder without it"},
        {"D:\\Two\nLines",
         "The folder holds a line break (shown as \\n or \\r), which no file or folder "
         "name can hold:\nD:\\Two\\nLines\n"},
        // Every path would move to a drive that leads nowhere.
        {"G:\\Atari", "G:\\Atari\\ is on the drive G:, which is not in the drive map ([Drives] in "},
        {"g:\\Atari", "g:\\Atari\\ is on the drive G:, which is not in the drive map ([Drives] in "},
        // Nothing under such a folder is ever catalogued.
        {"E:\\Emu__Files\\Atari\\",
         "E:\\Emu__Files\\Atari\\ holds \"__\": nothing in a folder whose path holds \"__\" is ever "
         "catalogued, so a rebuild would leave no entry."},
        {"%D/Emu__Files/Atari", "D:\\Emu__Files\\Atari\\ holds \"__\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        for (const bool answeredAfterwards : {true, false}) {
            SCOPED_TRACE(answeredAfterwards ? "then a good answer" : "then Cancel");
            FirstStartMachine m;
            // Z: covers only a folder of the test's own: the rest of the file
            // system has no drive letter.
            m.machine.appendIni("[Drives]\nZ:=" + m.machine.root() + "/drive_z");
            const QString answer = QString(c.answer).replace("%D", m.machine.driveD());
            Ui::ScriptedBackend ui;
            ui.queueMsgBoxAnswer(Ui::Yes);
            ui.queueInput("  " + answer + " ");
            if (answeredAfterwards)
                ui.queueInput("E:\\Games");
            else
                ui.queueInputCancel();
            frmMain w;
            if (answeredAfterwards)
                w.Form_Load();
            else
                EXPECT_THROW(w.Form_Load(), Ui::ProgramEnded);

            ASSERT_EQ(ui.shown.size(), answeredAfterwards ? 4 : 5);
            EXPECT_EQ(ui.shown[1].prompt, FolderPrompt);
            EXPECT_EQ(ui.shown[2].kind, "msgbox");
            EXPECT_EQ(ui.shown[2].title, "Orvalle");
            EXPECT_TRUE(ui.shown[2].prompt.contains(c.says)) << ui.shown[2].prompt.toStdString();
            // Asked again as before: an input box with the same prompt.
            EXPECT_EQ(ui.shown[3].kind, "input");
            EXPECT_EQ(ui.shown[3].prompt, FolderPrompt);
            EXPECT_EQ(ui.shown[3].title, "Orvalle");
            if (answeredAfterwards) {
                EXPECT_EQ(m.storedFolder(), QString("E:\\Games\\"));
                EXPECT_EQ(m.fileName1(), "E:\\Atari\\Games\\JUMPMAN.ATR");
            } else {
                EXPECT_EQ(ui.shown[4].prompt, "Fatal Error! - You must supply a location!");
                EXPECT_EQ(m.storedFolder(), std::nullopt);
                EXPECT_EQ(m.fileName1(), "Q:\\Atari\\Games\\JUMPMAN.ATR");
                EXPECT_EQ(m.cartPath(), "Q:\\Atari\\Resident\\BASIC.ROM");
            }
        }
    }
}

// The first start moves each entry whole: FileName2 to FileName4 go to the
// drive of the answer with FileName1; a blank one stays blank.
TEST(FirstStart, AnEntrysOtherDisksMoveWithItsFirst) {
    FirstStartMachine m;
    qint64 code = 0;
    {
        Catalogue db("D:\\Atari\\Atari.mdb");
        NewProgram row;
        row.category = "Games";
        row.name = "Jump";
        row.fileName1 = "D:\\Atari\\Games\\JUMP.ATR";
        row.fileName2 = "D:\\Atari\\Games\\DISK2.ATR";
        row.fileName3 = " ";
        row.fileName4 = "";
        code = db.addProgram(row);
    }
    Ui::ScriptedBackend ui;
    ui.queueMsgBoxAnswer(Ui::Yes);
    ui.queueInput("E:\\Atari");
    frmMain w;
    w.Form_Load();
    Catalogue db("D:\\Atari\\Atari.mdb");
    const ProgramRecord row = *db.programByCode(code);
    EXPECT_EQ(row.fileName1.toString(), "E:\\Atari\\Games\\JUMP.ATR");
    EXPECT_EQ(row.fileName2.toString(), "E:\\Atari\\Games\\DISK2.ATR");
    EXPECT_EQ(row.fileName3.toString(), " ");
    EXPECT_EQ(row.fileName4.toString(), "");
    EXPECT_EQ(m.fileName1(), "E:\\Atari\\Games\\JUMPMAN.ATR");
}

}  // namespace
