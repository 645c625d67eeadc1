/*
 * Tests the start-up check of the catalogue. CatalogueCheck::prepareForStartUp gets the program's
 * own path, which reaches the file TempMachine installed. Each refusal is caught as a RuntimeError
 * whose number and description are compared. Cases change the permissions of the file or its
 * folder, damage its schema or hold a lock through a plain SQLite connection. Each refusal must
 * leave the file's bytes as they were and create no journal. A start that succeeds must switch the
 * journal mode to WAL and make any missing index again.
 */
#include "common/WithoutFilePrivileges.h"
#include "common/TempMachine.h"
#include "platform/RuntimeError.h"
#include "store/Catalogue.h"
#include "store/CatalogueCheck.h"
#include "store/CatalogueSchema.h"

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The path as the program names it; every expected message quotes it in this form.
const QString CataloguePath = QStringLiteral("D:\\Atari\\Atari.mdb");

struct Refusal {
    int number = 0;
    QString message;
};

// Returns the number and description of a thrown RuntimeError. A call that returns normally yields
// number 0 and an empty message, so an expected refusal then fails on its number. Other exceptions
// pass through.
Refusal refusalOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const RuntimeError& e) {
        return {e.number(), e.description()};
    }
    return {};
}

// A connection of another program: SQLite without this program's collation.
struct OtherProgram {
    sqlite3* db = nullptr;
    explicit OtherProgram(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~OtherProgram() { sqlite3_close(db); }
    // Returns the SQLite result code; with no callback, any rows are discarded, so only success or
    // failure is tested.
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

struct CatalogueCheckTest : ::testing::Test {
    TempMachine machine;
    QString file = machine.installCatalogue();

    QString journalMode() {
        sqlite::Connection db(file);
        sqlite::Statement st(db, "PRAGMA journal_mode");
        st.step();
        return st.value(0).toString();
    }
};

// Each state of the file or its folder: what the start says, and that the
// file stays exactly as it was.
TEST_F(CatalogueCheckTest, AFileTheProgramCannotUseIsNamedAndLeftAlone) {
    const struct Case {
        const char* state;
        std::function<void(const QString& file, const QString& folder)> make;
        int number;
        const char* says;
        // Set for the permission cases, which run without the super-user's file privileges because
        // the super-user would get past the mode bits. The schema cases need no privileges
        // dropped.
        bool needsFileModes;
    } cases[] = {
        {"read-only file",
         [](const QString& f, const QString&) { QFile::setPermissions(f, QFile::ReadOwner); },
         CatalogueCheck::ReadOnlyError, "D:\\Atari\\Atari.mdb is read-only", true},
        {"unreadable file", [](const QString& f, const QString&) { QFile::setPermissions(f, {}); },
         CatalogueCheck::CannotReadError, "D:\\Atari\\Atari.mdb cannot be read (permission denied)", true},
        {"read-only folder",
         [](const QString&, const QString& d) {
             // The folder can still be listed and entered, so the file is found and read, but
             // nothing can be created or renamed beside it.
             QFile::setPermissions(d, QFile::ReadOwner | QFile::ExeOwner);
         },
         CatalogueCheck::ReadOnlyError, "its folder D:\\Atari is read-only", true},
        {"column missing",
         [](const QString& f, const QString&) {
             // Drops one column the check requires; the message names both the table and the
             // column.
             sqlite::Connection(f).exec("ALTER TABLE Programs DROP COLUMN Rating");
         },
         Catalogue::NotACatalogueError, "not an Orvalle catalogue (column Programs.Rating is missing)",
         false},
        {"table missing",
         [](const QString& f, const QString&) { sqlite::Connection(f).exec("DROP TABLE Config"); },
         Catalogue::NotACatalogueError, "not an Orvalle catalogue (table Config is missing)", false},
        {"not a database",
         [](const QString& f, const QString&) {
             QFile::remove(f);
             // Replaces the file with bytes that carry no SQLite header, so it is refused as a
             // whole file rather than for a missing table.
             TempMachine::writeFile(f, QByteArray(4096, 'J'));
         },
         Catalogue::NotACatalogueError, "D:\\Atari\\Atari.mdb is not an Orvalle catalogue", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each case gets a fresh machine, so a change made for one case cannot reach the next.
        TempMachine local;
        const QString f = local.installCatalogue();
        const QString folder = local.atariFolder();
        c.make(f, folder);
        // Read after the damage is made, so the comparison below covers only what the check itself
        // writes.
        const QByteArray before = TempMachine::readFile(f);
        Refusal refusal;
        const auto check = [&] {
            refusal = refusalOf([] { CatalogueCheck::prepareForStartUp(CataloguePath); });
        };
        if (c.needsFileModes) {
            if (!runWithoutFilePrivileges(check)) {
                ADD_FAILURE() << "cannot give up root's file privileges";
                // The case counts as failed and the remaining cases still run.
                continue;
            }
        } else {
            check();
        }
        // Write bits come back before the file is read for comparison and before the local machine
        // is removed at the end of the loop body.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(refusal.number, c.number);
        // Only a part is matched here; the full wording of the read-only messages is checked by
        // the super-user test.
        EXPECT_TRUE(refusal.message.contains(QString::fromUtf8(c.says))) << refusal.message.toStdString();
        EXPECT_EQ(TempMachine::readFile(f), before);
        // Neither journal beside the file may appear, showing the refused check never began to
        // write.
        EXPECT_FALSE(QFile::exists(f + "-wal"));
        EXPECT_FALSE(QFile::exists(f + "-journal"));
    }
}

// A catalogue, or its folder, without write bits is read-only for the
// super-user too, as every file is to this program: it is refused as for
// any user, not opened and written.
TEST_F(CatalogueCheckTest, ACatalogueWithoutWriteBitsIsReadOnlyForTheSuperUserToo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the super-user";
    const QString folder = machine.atariFolder();
    const struct {
        const char* state;
        QString path;
        // mode is applied for the check; writable is put back at once, so the next case starts
        // from a writable file and folder.
        QFile::Permissions mode, writable;
        const char* says;
    } cases[] = {
        {"mode 444", file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther,
         QFile::ReadOwner | QFile::WriteOwner,
         "D:\\Atari\\Atari.mdb is read-only: the catalogue must be writable."},
        {"folder of mode 555", folder,
         QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
             QFile::ExeOther,
         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner,
         "D:\\Atari\\Atari.mdb cannot be changed: its folder D:\\Atari is read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const QByteArray before = TempMachine::readFile(file);
        QFile::setPermissions(c.path, c.mode);
        const Refusal refusal = refusalOf([] { CatalogueCheck::prepareForStartUp(CataloguePath); });
        QFile::setPermissions(c.path, c.writable);
        EXPECT_EQ(refusal.number, CatalogueCheck::ReadOnlyError);
        EXPECT_EQ(refusal.message, c.says);
        EXPECT_EQ(TempMachine::readFile(file), before);
        EXPECT_FALSE(QFile::exists(file + "-wal"));
    }
    // With both modes restored the start succeeds, so the refusals came from the modes alone.
    EXPECT_NO_THROW(CatalogueCheck::prepareForStartUp(CataloguePath));
}

TEST_F(CatalogueCheckTest, AFolderThatCannotBeEnteredIsNamed) {
    // An empty result means the folder can be reached.
    EXPECT_TRUE(CatalogueCheck::unreachableFolder(CataloguePath).isEmpty());
    // Without the execute bit the folder cannot be entered, so the file inside cannot be opened
    // even though the folder itself is readable.
    QFile::setPermissions(machine.atariFolder(), QFile::ReadOwner | QFile::WriteOwner);
    QString why;
    const bool ran =
        runWithoutFilePrivileges([&] { why = CatalogueCheck::unreachableFolder(CataloguePath); });
    // Restored before the assertion, so a failure cannot leave the folder unenterable when the
    // machine is removed.
    QFile::setPermissions(machine.atariFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(ran);
    EXPECT_EQ(
        why,
        "D:\\Atari\\Atari.mdb cannot be read: its folder D:\\Atari cannot be opened (permission denied).");
}

// Another program writing: in either journal mode the start gives up after a
// short wait and has changed nothing.
TEST_F(CatalogueCheckTest, ACatalogueAnotherProgramWritesIsInUse) {
    for (const char* mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        OtherProgram other(file);
        other.exec(QByteArray("PRAGMA journal_mode = ").append(mode).constData());
        // In DELETE mode BEGIN EXCLUSIVE also keeps readers out. In WAL mode readers are never
        // blocked, so the other program holds the write lock of BEGIN IMMEDIATE instead. Either
        // way the check cannot write and must answer InUseError.
        ASSERT_EQ(other.exec(QByteArray(mode) == "WAL" ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE"), SQLITE_OK);
        const QByteArray before = TempMachine::readFile(file);
        const Refusal refusal = refusalOf([] { CatalogueCheck::prepareForStartUp(CataloguePath); });
        EXPECT_EQ(refusal.number, CatalogueCheck::InUseError);
        EXPECT_EQ(refusal.message, "D:\\Atari\\Atari.mdb is in use by another program.");
        EXPECT_EQ(TempMachine::readFile(file), before);
        // Releases the lock before this connection closes at the end of the iteration, so the WAL
        // pass starts unlocked.
        other.exec("ROLLBACK");
    }
}

TEST_F(CatalogueCheckTest, TheStartTakesTheCatalogueIntoWalWithItsIndexes) {
    // The delivered catalogue: nothing to add but the journal mode.
    EXPECT_EQ(journalMode(), "delete");
    // The mode change is kept in the file, so the fresh connection opened by journalMode sees it.
    CatalogueCheck::prepareForStartUp(CataloguePath);
    EXPECT_EQ(journalMode(), "wal");
    sqlite::Connection db(file);
    EXPECT_TRUE(CatalogueSchema::missingIndexes(db).isEmpty());
}

// A catalogue made before the indexes, or one whose indexes another SQLite
// program dropped to be able to change Programs without the collation.
TEST_F(CatalogueCheckTest, ACatalogueWithoutTheIndexesGetsThemAtTheStart) {
    {
        // Scoped so the other program's connection is closed before the start runs.
        OtherProgram other(file);
        // Without the collation the other program reads, but cannot change Programs.
        EXPECT_EQ(other.exec("SELECT count(*) FROM Programs WHERE Category = 'Games' ORDER BY Name"),
                  SQLITE_OK);
        EXPECT_NE(
            other.exec("INSERT INTO Programs (Name, Category, FileName1) VALUES ('x', 'Games', 'x.atr')"),
            SQLITE_OK);
        ASSERT_EQ(other.exec("DROP INDEX ProgramsList; DROP INDEX ProgramsByCategory"), SQLITE_OK);
        // Adds an index of a name the program does not use, and rows whose categories differ in
        // case, one of them with a non-ASCII name. None of them is written with the program's
        // collation, so the start has to build its indexes over rows it never ordered.
        ASSERT_EQ(
            other.exec(
                "CREATE INDEX ProgramsByCategoryName ON Programs (Category, Name COLLATE NOCASE);"
                "INSERT INTO Programs (Name, Category, FileName1) VALUES "
                "('zulu', 'Games', 'z.atr'), ('Éclair', 'GAMES', 'e.atr'), ('apple', 'games', 'a.atr')"),
            SQLITE_OK);
    }
    CatalogueCheck::prepareForStartUp(CataloguePath);
    Catalogue db(CataloguePath);
    EXPECT_TRUE(CatalogueSchema::missingIndexes(db.connection()).isEmpty());
    // All three differently cased categories are listed under "Games". "Éclair" sorts beside the
    // e's, between "apple" and "zulu"; by bytes, or by SQLite's NOCASE, its first byte would put
    // it after "zulu".
    const ListedPrograms listed = db.listedPrograms("Games");
    QStringList names;
    for (qsizetype i = 0; i < listed.rows.size(); ++i) names << listed.name(i).toString();
    EXPECT_EQ(names, QStringList({"apple", "Éclair", "zulu"}));
    // An index of the same name made otherwise is made anew.
    db.connection().exec("DROP INDEX ProgramsList; CREATE INDEX ProgramsList ON Programs (Name)");
    CatalogueCheck::prepareForStartUp(CataloguePath);
    EXPECT_TRUE(CatalogueSchema::missingIndexes(db.connection()).isEmpty());
}

}  // namespace
