/*
 * Tests of the main window's start-up and list handling, driven through frmMain over a temporary
 * machine whose delivered catalogue sits in D:\Atari, the working directory. Each test calls
 * Form_Load first: without a Config row it asks the first-start questions and stores the answers,
 * and with one (added by configure) it fills the tabs and the program list at once. Whatever the
 * window shows is recorded by a scripted backend and read from its shown list. Anything that ends
 * the program comes back as a thrown Ui::ProgramEnded, so each test can still check the state
 * afterwards.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdio>

#include "browser/frmMain.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// Collects what the code under test writes to stderr.
class StderrCapture {
public:
    // Flushing first sends text already buffered by stdio to the real stream. The original
    // descriptor is then saved before descriptor 2 is pointed at the temporary file.
    explicit StderrCapture(QByteArray& into) : into_(into), file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() {
        // Flushing again before restoring moves text still buffered by stdio into the file;
        // without it, that text would reach the terminal after the restore.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::rewind(file_);
        char buffer[4096];
        // Reads in 4096-byte chunks until fread returns 0, appending everything written while the
        // capture was in place.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            into_.append(buffer, qsizetype(n));
        std::fclose(file_);
    }

private:
    // A reference: the caller's array must outlive the capture, since it is filled only in the
    // destructor.
    QByteArray& into_;
    std::FILE* file_;
    int saved_ = -1;
};

// A machine with the delivered catalogue in D:\Atari, which is the working
// directory, and a scripted user interface.
struct MainWindowTest : ::testing::Test {
    TempMachine machine;
    Ui::ScriptedBackend ui;

    MainWindowTest() {
        machine.installCatalogue();
        machine.enterAtariFolder();
    }

    // A Config row makes the next Form_Load a later start, with no questions. The defaults give
    // the version XP and the folder D:\Atari\.
    void configure(const QString& version = "XP", const QString& dir = "D:\\Atari\\") {
        Catalogue db("D:\\Atari\\Atari.mdb");
        db.addConfig(version, dir);
    }

    // Returns the code the catalogue gives the new row, so a test can read that row back later;
    // tab sets its tab number.
    qint64 add(const QString& category, const QString& name, const QString& file, int tab = 0) {
        Catalogue db("D:\\Atari\\Atari.mdb");
        NewProgram row;
        row.category = category;
        row.name = name;
        row.fileName1 = file;
        row.tabNumber = tab;
        return db.addProgram(row);
    }

    // The list lines in their shown order, so comparisons also check the sort.
    static QStringList lines(const frmMain& w) {
        QStringList out;
        for (int i = 0; i < w.prgList->listCount(); ++i) out << w.prgList->list(i);
        return out;
    }

    // All prompts joined with " | ", only for the message of a failing check.
    static QString promptsShown(const Ui::ScriptedBackend& ui) {
        QStringList out;
        for (const auto& s : ui.shown) out << s.prompt;
        return out.join(" | ");
    }
};

TEST_F(MainWindowTest, MissingCatalogueEndsWithItsMessage) {
    QFile::remove(machine.atariFolder() + "/Atari.mdb");
    frmMain w;
    QByteArray stderrText;
    {
        StderrCapture capture(stderrText);
        // The throw happens inside the capture's scope, so stderr is restored before the checks
        // run.
        EXPECT_THROW(w.Form_Load(), Ui::ProgramEnded);
    }
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt,
              "Error! - Cannot locate Atari.mdb - please check the properties of this shortcut");
    EXPECT_EQ(ui.shown[0].title, "Orvalle");
    // The folder where it was looked for, for whoever started it from a terminal.
    EXPECT_TRUE(stderrText.contains(QFile::encodeName(machine.atariFolder()))) << stderrText.constData();
    // Both the host folder and its drive-letter form must appear in the text.
    EXPECT_TRUE(stderrText.contains("D:\\Atari")) << stderrText.constData();
}

// A file the program cannot use ends it at the start with one message naming
// the file and what is wrong, and nothing is written to it.
TEST_F(MainWindowTest, StartEndsOnACatalogueItCannotUseAndLeavesItAlone) {
    const QString path = machine.atariFolder() + "/Atari.mdb";
    const struct {
        const char* state;
        const char* says;
    } cases[] = {
        {"column missing",
         "D:\\Atari\\Atari.mdb is not an Orvalle catalogue (column Programs.Video is missing)"},
        {"in use", "D:\\Atari\\Atari.mdb is in use by another program."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Reinstalled for each case, so each case starts from an unaltered file.
        machine.installCatalogue();
        sqlite3* other = nullptr;
        if (QByteArray(c.state) == "column missing") {
            sqlite::Connection(path).exec("ALTER TABLE Programs DROP COLUMN Video");
        } else {
            sqlite3_open(path.toUtf8().constData(), &other);
            // The other connection holds an exclusive transaction while Form_Load runs, so the
            // catalogue cannot be opened for use.
            sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        }
        // The bytes before and after are compared, and the absence of a -wal file shows that no
        // write-ahead log was started.
        const QByteArray before = TempMachine::readFile(path);
        Ui::ScriptedBackend local;
        frmMain w;
        EXPECT_THROW(w.Form_Load(), Ui::ProgramEnded);
        ASSERT_EQ(local.shown.size(), 1);
        EXPECT_EQ(local.shown[0].prompt, QString::fromUtf8(c.says));
        EXPECT_EQ(local.shown[0].title, "Orvalle");
        EXPECT_EQ(TempMachine::readFile(path), before);
        EXPECT_FALSE(QFile::exists(path + "-wal"));
        // For the column-missing case other stays null, and closing a null handle is a no-op in
        // SQLite.
        sqlite3_close(other);
    }
}

TEST_F(MainWindowTest, FileThatIsNotACatalogueIsNamedAndLeftAlone) {
    const QString path = machine.atariFolder() + "/Atari.mdb";
    QFile::remove(path);
    // 25 bytes of text with no SQLite header, so the file cannot be opened as a catalogue at all.
    TempMachine::writeFile(path, QByteArray("Standard Jet DB, not ours", 25));
    frmMain w;
    EXPECT_THROW(w.Form_Load(), Ui::ProgramEnded);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].prompt.contains("D:\\Atari\\Atari.mdb")) << ui.shown[0].prompt.toStdString();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("Standard Jet DB, not ours", 25));
    EXPECT_FALSE(QFile::exists(path + "-wal"));
}

TEST_F(MainWindowTest, FirstStartAsksStoresAndMovesTheDrive) {
    const qint64 jumpman = add("Games", "Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR");
    {
        Catalogue db("D:\\Atari\\Atari.mdb");
        db.addCartridge("Basic", "D:\\Atari\\Resident\\BASIC.ROM");
    }
    machine.appendIni("[Drives]\nE:=" + machine.root() + "/drive_e");
    // Answering No to the Windows XP question gives the version "98".
    ui.queueMsgBoxAnswer(Ui::No);
    // The surrounding spaces are trimmed and a backslash is added: "  E:\Games  " is stored as
    // "E:\Games\".
    ui.queueInput("  E:\\Games  ");
    frmMain w;
    w.Form_Load();
    ASSERT_GE(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].prompt, "Are you running Windows XP?");
    // The low four bits hold the button set; masking leaves out any other flags the call may
    // carry.
    EXPECT_EQ(ui.shown[0].buttons & 0x0f, Ui::YesNo);
    EXPECT_EQ(ui.shown[1].prompt,
              "Please enter the drive letter and path of where your Atari files are located");
    EXPECT_EQ(w.WinVersion, "98");
    EXPECT_EQ(AtariFolder, "E:\\Games\\");

    Catalogue db("D:\\Atari\\Atari.mdb");
    const auto config = db.config();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->windowsVersion.toString(), "98");
    EXPECT_EQ(config->atariDir.toString(), "E:\\Games\\");
    const auto carts = db.cartridges();
    ASSERT_EQ(carts.size(), 1);
    // Only the drive letter changes: D:\Atari\Resident\BASIC.ROM becomes
    // E:\Atari\Resident\BASIC.ROM.
    EXPECT_EQ(carts[0].cartPath.toString(), "E:\\Atari\\Resident\\BASIC.ROM");
    EXPECT_EQ(db.programByCode(jumpman)->fileName1.toString(), "E:\\Atari\\Games\\JUMPMAN.ATR");
}

TEST_F(MainWindowTest, FirstStartRefusesAnEmptyOrBlankAnswer) {
    // A null string and a blank one are both refused as no answer.
    for (const QString& answer : {QString(), QString("   ")}) {
        Ui::ScriptedBackend local;
        local.queueMsgBoxAnswer(Ui::Yes);
        local.queueInput(answer);
        frmMain w;
        EXPECT_THROW(w.Form_Load(), Ui::ProgramEnded);
        EXPECT_EQ(local.shown.last().prompt, "Fatal Error! - You must supply a location!");
        Catalogue db("D:\\Atari\\Atari.mdb");
        EXPECT_FALSE(db.config().has_value());
    }
}

TEST_F(MainWindowTest, ApostrophesInTheFirstAnswerAreStoredAsTyped) {
    ui.queueMsgBoxAnswer(Ui::Yes);
    ui.queueInput("D:\\Bob's Atari");
    frmMain w;
    w.Form_Load();
    Catalogue db("D:\\Atari\\Atari.mdb");
    EXPECT_EQ(db.config()->atariDir.toString(), "D:\\Bob's Atari\\");
}

TEST_F(MainWindowTest, LaterStartShowsTabsTotalAndFirstCategory) {
    // Padded values are trimmed when read: " XP " gives "XP".
    configure(" XP ", " D:\\Atari\\ ");
    add("Games", "Zaxxon", "D:\\Atari\\Games\\ZAXXON.ATR");
    add("Games", "archon", "D:\\Atari\\Games\\archon.xex");
    add("Games", "Readme", "D:\\Atari\\Games\\README.ZIP");
    // Rows with tab number 99 belong to the Everything tab, at index 23.
    add("Everything", "Zaxxon", "D:\\Atari\\Games\\ZAXXON.ATR", 99);
    add("Everything", "Readme", "D:\\Atari\\Games\\README.ZIP", 99);
    frmMain w;
    w.Form_Load();
    EXPECT_TRUE(ui.shown.isEmpty()) << promptsShown(ui).toStdString();
    EXPECT_EQ(w.WinVersion, "XP");
    EXPECT_EQ(AtariFolder, "D:\\Atari\\");
    EXPECT_EQ(w.CategoryTabs->caption(0), "Games");
    EXPECT_EQ(w.CategoryTabs->caption(23), "Everything");
    EXPECT_EQ(w.CategoryTabs->caption(22), "Favourites");
    EXPECT_EQ(w.CategoryTabs->currentTab(), 0);
    // "Total:" counts the category rows before the extension test.
    EXPECT_EQ(w.lblLabel[2]->text(), "Total: 2");
    // README.ZIP is left out, and the sort ignores case, so "archon" comes before "Zaxxon".
    EXPECT_EQ(lines(w), QStringList({"archon", "Zaxxon"}));
    EXPECT_EQ(w.lblLabel[1]->text(), "Files: 2");
    EXPECT_EQ(w.prgList->listIndex(), 0);
    EXPECT_EQ(w.cmbResCart->count(), 1);
    EXPECT_EQ(w.cmbResCart->itemText(0), "No Cartridge");
    EXPECT_EQ(w.geometry().top(), 0);
}

// Categories and names compare without regard to case for every letter.
TEST_F(MainWindowTest, CategoriesAndNamesIgnoreCaseForEveryLetter) {
    configure();
    const struct {
        const char* category;
        const char* name;
    } rows[] = {{"Games", "zulu"},  {"games", "Éclair"},    {"GAMES", "Ärger"},     {"Games", "Apple"},
                {"Gämes", "other"}, {"everything", "zulu"}, {"EVERYTHING", "Apple"}};
    for (const auto& r : rows)
        add(QString::fromUtf8(r.category), QString::fromUtf8(r.name), QString::fromUtf8(r.name) + ".atr");
    frmMain w;
    w.Form_Load();
    EXPECT_EQ(lines(w), QStringList({"Apple", "Ärger", "Éclair", "zulu"}));
    EXPECT_EQ(w.lblLabel[1]->text(), "Files: 4");
    EXPECT_EQ(w.lblLabel[2]->text(), "Total: 2");
    // Typing ä matches Ärger, so the filter ignores case beyond ASCII as well.
    w.prgList_KeyPress(QChar(u'ä').unicode());
    EXPECT_EQ(lines(w), QStringList({"Ärger"}));
}

TEST_F(MainWindowTest, ExtensionTestIsASubstringTest) {
    configure();
    const struct {
        const char* file;
        bool listed;
    } cases[] = {
        {"D:\\Atari\\Games\\X.ATR", true},
        {"D:\\Atari\\Games\\Y.atr", true},
        {"D:\\Atari\\Games\\Z.ZIP", false},
        {"D:\\Atari\\Games\\W.A", true},
        {"D:\\Atari\\Games\\V.", true},
        {"NODOT", false},
        {"st", true},
        {"D:\\Atari\\Games\\U.St", true},
        {"D:\\Atari\\Games\\T.exe", false},
    };
    // Each entry is named after the last part of its path. The expectations show that a file is
    // listed when the text appears anywhere in its name, not only at the end: W.A, V. and st are
    // listed, while Z.ZIP, T.exe and NODOT are not.
    for (const auto& c : cases) add("Games", QString::fromLatin1(c.file).section('\\', -1), c.file);
    frmMain w;
    w.Form_Load();
    for (const auto& c : cases)
        EXPECT_EQ(lines(w).contains(QString::fromLatin1(c.file).section('\\', -1)), c.listed) << c.file;
}

TEST_F(MainWindowTest, TypingIntoTheListFiltersByContainment) {
    configure();
    for (const char* name : {"Jumpman", "Major Jump", "Pac-Man", "O'Riley's Mine", "100% Boulder"})
        add("Games", name, QString("D:\\Atari\\Games\\%1.atr").arg(name));
    frmMain w;
    w.Form_Load();
    // A key typed into the list goes into the search box and SearchText, and the list is filtered
    // at once.
    w.prgList_KeyPress('j');
    EXPECT_EQ(w.txtSearch->text(), "j");
    EXPECT_EQ(w.SearchText, "j");
    EXPECT_EQ(lines(w), QStringList({"Jumpman", "Major Jump"}));
    EXPECT_EQ(w.lblLabel[1]->text(), "Files: 2");

    // Pattern characters and apostrophes are plain text.
    w.txtSearch->setText("'");
    EXPECT_EQ(lines(w), QStringList({"O'Riley's Mine"}));
    w.txtSearch->setText("%");
    EXPECT_EQ(lines(w), QStringList({"100% Boulder"}));
    // "*" matches nothing, so it is no wildcard.
    w.txtSearch->setText("*");
    EXPECT_TRUE(lines(w).isEmpty());

    // Backspace goes into the filter as a character of its own.
    w.txtSearch->setText("");
    EXPECT_EQ(lines(w).size(), 5);
    // Key code 8 becomes a character in the search text, and no name holds it.
    w.prgList_KeyPress(8);
    EXPECT_EQ(w.txtSearch->text(), QString(QChar(8)));
    EXPECT_TRUE(lines(w).isEmpty());
    EXPECT_EQ(w.lblLabel[1]->text(), "Files: 0");
}

TEST_F(MainWindowTest, FilterStaysAcrossTabsAndEmptyCaptionChangesNothing) {
    configure();
    add("Games", "Jumpman", "D:\\Atari\\Games\\a.atr");
    add("Demos", "Jump Demo", "D:\\Atari\\Demos\\b.xex");
    add("Demos", "Other", "D:\\Atari\\Demos\\c.xex");
    {
        Catalogue db("D:\\Atari\\Atari.mdb");
        db.updateTab(3, QString(), "D:\\Atari\\Utilities\\");
    }
    frmMain w;
    w.Form_Load();
    w.txtSearch->setText("jump");
    // Tab 1 shows Demos, still filtered by "jump".
    w.CategoryTabs_TabActivate(1);
    EXPECT_EQ(lines(w), QStringList({"Jump Demo"}));
    // Tab 2 has an empty caption: CurrentTab moves, the list stays.
    w.CategoryTabs_TabActivate(2);
    EXPECT_EQ(w.CurrentTab, 2);
    EXPECT_EQ(lines(w), QStringList({"Jump Demo"}));
}

TEST_F(MainWindowTest, ApostropheInACaptionListsItsRows) {
    configure();
    {
        Catalogue db("D:\\Atari\\Atari.mdb");
        db.updateTab(1, "Bob's Games", "D:\\Atari\\Games\\");
    }
    add("Bob's Games", "Jumpman", "D:\\Atari\\Games\\a.atr");
    frmMain w;
    w.Form_Load();
    EXPECT_EQ(lines(w), QStringList({"Jumpman"}));
}

TEST_F(MainWindowTest, ListStopsAt32767Lines) {
    configure();
    {
        Catalogue db("D:\\Atari\\Atari.mdb");
        // One transaction keeps 32770 inserts fast. The zero-padded numbers make the names sort in
        // the order they were added.
        auto tx = db.transaction();
        NewProgram row;
        row.category = "Games";
        for (int i = 0; i < 32770; ++i) {
            row.name = QString("Game %1").arg(i, 5, 10, QChar('0'));
            row.fileName1 = "D:\\Atari\\Games\\" + row.name + ".atr";
            db.addProgram(row);
        }
        tx->commit();
    }
    frmMain w;
    w.Form_Load();
    // The list holds at most 32767 lines, the largest signed 16-bit value; the three rows beyond
    // that are dropped.
    EXPECT_EQ(w.prgList->listCount(), 32767);
    EXPECT_EQ(w.lblLabel[1]->text(), "Files: 32767");
}

TEST_F(MainWindowTest, CloseAndEscEndTheProgram) {
    configure();
    frmMain w;
    w.Form_Load();
    EXPECT_THROW(w.cmdClose_Click(), Ui::ProgramEnded);
    EXPECT_THROW(w.Form_Unload(), Ui::ProgramEnded);
}

TEST_F(MainWindowTest, AFailingHandlerShowsAMessageAndTheWindowGoesOn) {
    configure();
    frmMain w;
    w.Form_Load();
    // Removing the catalogue after the load makes the next refill fail inside a handler.
    QFile::remove(machine.atariFolder() + "/Atari.mdb");
    w.txtSearch->setText("x");  // the refill cannot open the catalogue
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown.last().title, "Orvalle");
    // The failure is shown as a message and the program does not end.
    EXPECT_FALSE(ui.ended);
}

}  // namespace
