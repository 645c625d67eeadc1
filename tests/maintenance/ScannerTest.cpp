/*
 * Tests the AtariModules scanners against real files under D:\Atari\Scan in a TempMachine. The
 * rule tests call ProgramRow and CartridgeName directly. The fixture tests run ScanPrograms or
 * ScanCartridges and read the rows back through a separate Catalogue, so only committed rows
 * count. Expected CRCs come from crcText, which runs Crc32 over the same bytes that were written.
 * Locked files, unreadable folders, a refusing trigger and a caller's transaction check what a
 * scan keeps when it cannot read or write.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <string>

#include "common/TempMachine.h"
#include "common/WithoutFilePrivileges.h"
#include "maintenance/AtariScanners.h"
#include "maintenance/Crc32.h"
#include "platform/RuntimeError.h"
#include "store/Catalogue.h"

using namespace AtariModules;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Every Catalogue in these tests opens the installed catalogue by this name.
const QString kDatabase = QStringLiteral("D:\\Atari\\Atari.mdb");

// One Programs row as compared here. The defaulted == and PrintTo let ElementsAre compare rows and
// print them on a mismatch.
struct Row {
    QString fileName1;
    QString name;
    int type = 0;
    QString crc;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.fileName1.toStdString() << ", " << r.name.toStdString() << ", " << r.type << ", "
        << r.crc.toStdString() << "}";
}

// The catalogue's CRC text: CRC-32 from the all-ones start, complemented, printed as a signed
// 32-bit decimal. For the bytes 123456789 that is 0xCBF43926, printed as -873187034.
QString crcText(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return QString::number(qint32(~Crc32::updateSlicing(0xFFFFFFFFu, data, std::size_t(bytes.size()))));
}

// Deterministic bytes that vary with position and salt, so files of equal size still differ in
// content.
QByteArray filler(int size, int salt) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 31 + salt * 7 + (i >> 9)) & 0xFF);
    return bytes;
}

class Scanner : public ::testing::Test {
protected:
    void SetUp() override { m.installCatalogue(); }

    // A file below D:\Atari\Scan.
    QString write(const QString& relative, const QByteArray& bytes = "x") {
        return TempMachine::writeFile(m.atariFolder() + "/Scan/" + relative, bytes);
    }
    QString scanHost() const { return m.atariFolder() + "/Scan"; }

    // Scans with the fixture's defaults, tab 3 and category Games, and expects the empty returned
    // text.
    void scanPrograms(const QString& sPath, qint16 tab = 3, const QString& sSpec = "*.*",
                      const QString& sFilter = "") {
        Catalogue db(kDatabase);
        EXPECT_EQ(ScanPrograms(db, tab, "Games", sPath, sSpec, sFilter, 0), QString());
    }

    // Read through a connection of its own: only committed rows are seen.
    QList<Row> programs(int tab = 3) {
        Catalogue db(kDatabase);
        sqlite::Statement st(
            db.connection(),
            "SELECT FileName1, Name, Type, CRC FROM Programs WHERE TabNumber = ? ORDER BY ProgramCode");
        st.bindAll(tab);
        QList<Row> rows;
        while (st.step())
            rows.append({st.value(0).toString(), st.value(1).toString(), int(st.value(2).toLongLong()),
                         st.value(3).toString()});
        return rows;
    }
    QStringList fileNames(int tab = 3) {
        QStringList names;
        for (const Row& r : programs(tab)) names << r.fileName1;
        return names;
    }

    TempMachine m;
};

}  // namespace

TEST(ProgramRowRule, TypeNameAndBasicFromTheFileName) {
    struct Case {
        const char* file;
        int type;
        const char* name;
        bool basic;
    };
    // The type goes by extension, ignoring case: disk images 1, executables, tapes, listings and
    // ROMs 0, .msa and .st 3, the console extensions 4 to 8, and anything else -1. The name loses
    // its last four characters only when they are a dot and three more, so Turbo.st, .st and w.a
    // stay whole. Bastion and a bare bas do not set basic.
    const Case cases[] = {
        {"GAME.ATR", 1, "GAME", false},
        {"x.xex", 0, "x", false},
        {"c.Bin", 0, "c", false},
        {"t.cas", 0, "t", false},
        {"l.lst", 0, "l", false},
        {"r.ROM", 0, "r", false},
        {"d.dcm", 1, "d", false},
        {"f.xfd", 1, "f", false},
        {"z.xfz", 1, "z", false},
        {"a.atz", 1, "a", false},
        {"p.pro", 1, "p", false},
        {"Demo.MSA", 3, "Demo", false},
        {"Turbo.st", 3, "Turbo.st", false},
        {"SIDE.ST", 3, "SIDE.ST", false},
        {"v.a26", 4, "v", false},
        {"v.A52", 5, "v", false},
        {"v.a78", 6, "v", false},
        {"v.jag", 7, "v", false},
        {"v.lnx", 8, "v", false},
        {"notes.txt", -1, "notes", false},
        {"w.a", -1, "w.a", false},
        {"lnx", -1, "lnx", false},
        {"abc", -1, "abc", false},
        {".st", 3, ".st", false},
        {"Basic Tutor.atr", 1, "Basic Tutor", true},
        {"my bas.atr", 1, "my bas", true},
        {"turbo-BAS.xex", 0, "turbo-BAS", true},
        {"MS BASIC.rom", 0, "MS BASIC", true},
        {"Bastion.atr", 1, "Bastion", false},
        {"bas.bas", 0, "bas", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The folder holds a comma and the CRC comes in as a number. The folder comes back
        // unchanged, and the CRC as text.
        const NewProgram row = ProgramRow(7, "Games", "D:\\Atari\\A, B\\", c.file, -873187034);
        EXPECT_EQ(row.type, c.type);
        EXPECT_EQ(row.name, QString(c.name));
        EXPECT_EQ(row.basic, c.basic);
        EXPECT_EQ(row.fileName1, "D:\\Atari\\A, B\\" + QString(c.file));  // commas kept
        EXPECT_EQ(row.crc, "-873187034");
        EXPECT_EQ(row.tabNumber, 7);
        EXPECT_EQ(row.category, "Games");
        // Unused file slots hold a single space, not an empty string.
        EXPECT_EQ(row.fileName2, " ");
        EXPECT_EQ(row.fileName3, " ");
        EXPECT_EQ(row.fileName4, " ");
        EXPECT_EQ(row.rating, 0);
        EXPECT_EQ(row.machineType, 1);
    }
}

TEST(CartridgeNameRule, LastFourCharactersGoShortNamesStay) {
    EXPECT_EQ(CartridgeName("Star Raiders.rom"), "Star Raiders");
    EXPECT_EQ(CartridgeName("ab.bin"), "ab");
    // x.ro is exactly four characters and so becomes empty. bin is shorter and stays whole.
    EXPECT_EQ(CartridgeName("x.ro"), "");
    EXPECT_EQ(CartridgeName("bin"), "bin");
}

TEST_F(Scanner, WalksFilesFirstThenFoldersAndLeavesOutWhatItShould) {
    write("b.atr", "123456789");
    write("a,b.xex");
    write("lnx");
    write("notes.txt");
    write("w.a");
    write("empty.atr", "");
    // Left out below: the catalogue and its lock file in any case, .exe and .com files, and hidden
    // files.
    write("atari.mdb");
    write("ATARI.LDB");
    write("game.exe");
    write("tool.com");
    write(".hidden.atr");
    write("Sub/c.atr");
    write("Sub/Deeper/d.atr");
    // Not entered: a folder with a double underscore and a folder with a leading dot.
    write("A__B/e.atr");
    write(".folder/f.atr");
    write("ReadOnly/g.atr");
    write("Hacks, Fixes/h.atr");
    // Read-only folder: attribute 17, entered all the same.
    QFile::setPermissions(scanHost() + "/ReadOnly", QFile::ReadOwner | QFile::ExeOwner);
    // A link back up the tree is not walked again.
    ASSERT_EQ(::symlink("..", QFile::encodeName(scanHost() + "/Sub/Up").constData()), 0);

    scanPrograms("D:\\Atari\\Scan\\");
    // Write permission comes back right after the scan, before any check can end the test.
    QFile::setPermissions(scanHost() + "/ReadOnly", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A folder's files come first in name order, then its subfolders, each walked fully; Sub\Up is
    // not followed. The file empty.atr gets CRC 0, and b.atr the check value of 123456789. Every
    // file written with the default x gets -1931733373.
    EXPECT_THAT(programs(), ElementsAre(Row{"D:\\Atari\\Scan\\a,b.xex", "a,b", 0, "-1931733373"},
                                        Row{"D:\\Atari\\Scan\\b.atr", "b", 1, "-873187034"},
                                        Row{"D:\\Atari\\Scan\\empty.atr", "empty", 1, "0"},
                                        Row{"D:\\Atari\\Scan\\lnx", "lnx", -1, "-1931733373"},
                                        Row{"D:\\Atari\\Scan\\notes.txt", "notes", -1, "-1931733373"},
                                        Row{"D:\\Atari\\Scan\\w.a", "w.a", -1, "-1931733373"},
                                        Row{"D:\\Atari\\Scan\\Hacks, Fixes\\h.atr", "h", 1, "-1931733373"},
                                        Row{"D:\\Atari\\Scan\\ReadOnly\\g.atr", "g", 1, "-1931733373"},
                                        Row{"D:\\Atari\\Scan\\Sub\\c.atr", "c", 1, "-1931733373"},
                                        Row{"D:\\Atari\\Scan\\Sub\\Deeper\\d.atr", "d", 1, "-1931733373"}));

    // The fixed starting values and the table's defaults.
    Catalogue db(kDatabase);
    sqlite::Statement st(
        db.connection(),
        "SELECT Category, FileName2, FileName3, FileName4, Rating, MachineType, Basic, Video, "
        "Memory, Artifact, Stretch, Description FROM Programs WHERE TabNumber = 3 LIMIT 1");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toString(), "Games");
    for (int i : {1, 2, 3}) EXPECT_EQ(st.value(i).toString(), " ");
    EXPECT_EQ(st.value(4).toInt(), 0);
    EXPECT_EQ(st.value(5).toInt(), 1);
    EXPECT_EQ(st.value(6).toInt(), 0);
    EXPECT_EQ(st.value(7).toInt(), 262);
    EXPECT_EQ(st.value(8).toInt(), 48);
    EXPECT_TRUE(st.value(11).isNull());
}

TEST_F(Scanner, PatternFilterAndAFolderTextWithoutItsBackslash) {
    write("Game1.atr");
    write("game2.atr");
    write("Game3.xex");
    write("Sub/Game4.atr");

    // The spec applies in subfolders too, and Game3.xex fails it. game2.atr fails the
    // case-sensitive filter. The folder text lacks its backslash and still works.
    scanPrograms("D:\\Atari\\Scan", 3, "*.atr", "Game");  // the filter compares case
    EXPECT_THAT(fileNames(), ElementsAre("D:\\Atari\\Scan\\Game1.atr", "D:\\Atari\\Scan\\Sub\\Game4.atr"));
}

TEST_F(Scanner, AFileThatCannotBeReadIsCataloguedWithCrcZero) {
    // Another program holds the writer's lock: the reader is kept out (root too).
    const QString locked = write("locked.atr", "123456789");
    // An exclusive flock on a read-write descriptor, held until after the scan.
    const int fd = ::open(QFile::encodeName(locked).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    scanPrograms("D:\\Atari\\Scan\\");
    ::close(fd);
    // The file is still catalogued, with its name and type from the file name and CRC 0.
    EXPECT_THAT(programs(), ElementsAre(Row{"D:\\Atari\\Scan\\locked.atr", "locked", 1, "0"}));
}

TEST_F(Scanner, LeftOutStartingFoldersAddNothing) {
    write("__new/a.atr");
    // An empty or blank path, a __new folder and a missing folder whose name holds __ all return
    // empty text and add nothing, for both scanners. The missing one raises nothing, unlike the
    // plain missing folders below.
    for (const char* path : {"", "   ", "D:\\Atari\\Scan\\__new\\", "D:\\Atari\\__Missing__\\"}) {
        SCOPED_TRACE(path);
        scanPrograms(path);
        Catalogue db(kDatabase);
        EXPECT_EQ(ScanCartridges(db, 24, "Carts", path, "*.*", "", 0), QString());
    }
    EXPECT_THAT(programs(), IsEmpty());
    EXPECT_TRUE(Catalogue(kDatabase).cartridges().isEmpty());
}

TEST_F(Scanner, AMissingFolderRaisesWithItsName) {
    for (const char* path : {"D:\\Atari\\Missing\\", "Q:\\Games\\"}) {
        SCOPED_TRACE(path);
        Catalogue db(kDatabase);
        try {
            ScanPrograms(db, 3, "Games", path, "*.*", "", 0);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::PathNotFound);
            // The description is Path not found: followed by the path exactly as given, backslash
            // included.
            EXPECT_EQ(e.description(), "Path not found: " + QString(path));
        }
    }
}

TEST_F(Scanner, RowsAddedBeforeAFailureStay) {
    // More rows than one commit holds, then one the database refuses.
    for (int i = 0; i < 600; ++i) write(QString("f%1.atr").arg(i, 3, 10, QChar('0')));
    write("zz.atr");
    write("Sub/later.atr");
    {
        Catalogue db(kDatabase);
        // The trigger aborts only the insert of the row named zz.
        db.connection().exec(
            "CREATE TRIGGER Refuse BEFORE INSERT ON Programs WHEN NEW.Name = 'zz' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        EXPECT_THROW(ScanPrograms(db, 3, "Games", "D:\\Atari\\Scan\\", "*.*", "", 0), RuntimeError);
    }
    const QStringList names = fileNames();
    // All 600 earlier rows were committed before the refused insert. Sub\later.atr comes after zz
    // in the walk and is never added.
    ASSERT_EQ(names.size(), 600);
    EXPECT_EQ(names.last(), "D:\\Atari\\Scan\\f599.atr");
}

TEST_F(Scanner, RowsJoinATransactionTheCallerHolds) {
    write("a.atr");
    {
        Catalogue db(kDatabase);
        auto transaction = db.transaction();
        // The scan writes inside the caller's open transaction, and leaving the block rolls that
        // transaction back.
        ScanPrograms(db, 3, "Games", "D:\\Atari\\Scan\\", "*.*", "", 0);
    }  // rolled back
    EXPECT_THAT(programs(), IsEmpty());
}

TEST_F(Scanner, CartridgesFromRomAndBinFilesWithCommasKept) {
    write("Star Raiders.rom");
    write("ATARI.MDB");
    write("Y.BIN");
    write("z.atr");
    write("in");
    write("Hacks, Fixes/c,d.rom");
    write("__old/q.rom");
    write(".folder/r.rom");

    Catalogue db(kDatabase);
    ScanCartridges(db, 24, "Carts", "D:\\Atari\\Scan\\", "*.*", "", 0);
    QStringList rows;
    for (const CartridgeRecord& c : db.cartridges()) rows << c.cartName + "|" + c.cartPath.toString();
    // z.atr and the catalogue are left out. in, which has no extension, is taken whole. The other
    // names drop their last four characters and keep their commas. __old and .folder are skipped.
    // The order ignores case, so in comes before Star Raiders.
    EXPECT_THAT(rows, ElementsAre("in|D:\\Atari\\Scan\\in", "Star Raiders|D:\\Atari\\Scan\\Star Raiders.rom",
                                  "Y|D:\\Atari\\Scan\\Y.BIN", "c,d|D:\\Atari\\Scan\\Hacks, Fixes\\c,d.rom"));
}

TEST_F(Scanner, RowsFollowTheWalkWhicheverFileIsReadFirst) {
    // A large file first, then many small ones of varied sizes over two
    // folders: the reads end in another order than they began, and more files
    // than one commit holds.
    QList<Row> expected;
    QStringList hosts;
    auto add = [&](const QString& relative, const QString& name, const QByteArray& bytes) {
        hosts.append(write(relative, bytes));
        const QString windows = "D:\\Atari\\Scan\\" + QString(relative).replace('/', '\\');
        expected.append({windows, name, 1, crcText(bytes)});
    };
    // 6 << 20 is 6291456 bytes, read first.
    add("a large.atr", "a large", filler(6 << 20, 1));
    for (int i = 0; i < 450; ++i) {
        const QString name = QString("f%1").arg(i, 3, 10, QChar('0'));
        // Sizes are i * 7919 mod 70000, so neighbours differ widely; i = 0 gives an empty file.
        add(name + ".atr", name, filler((i * 7919) % 70000, i));
    }
    for (int i = 0; i < 300; ++i) {
        const QString name = QString("s%1").arg(i, 3, 10, QChar('0'));
        // Sub sizes are i * 4099 mod 30000 plus 1, never empty.
        add("Sub/" + name + ".atr", name, filler((i * 4099) % 30000 + 1, i));
    }
    // Files another program holds locked, in the middle of each folder.
    std::vector<int> holders;
    // hosts[0] is the large file, so index 200 is f199 and index 600 is s149 in Sub. Both are
    // expected with CRC 0.
    for (int at : {200, 600}) {
        holders.push_back(::open(QFile::encodeName(hosts[at]).constData(), O_RDWR));
        ASSERT_EQ(::flock(holders.back(), LOCK_EX | LOCK_NB), 0);
        expected[at].crc = "0";
    }

    scanPrograms("D:\\Atari\\Scan\\");
    for (int fd : holders) ::close(fd);
    // Rows come in walk order, however long each read took.
    EXPECT_EQ(programs(), expected);
}

TEST_F(Scanner, AFolderThatCannotBeListedKeepsEveryRowFoundBeforeIt) {
    // More files than are read ahead of their rows, then a folder whose
    // subfolder cannot be opened (no permission); a folder after it is
    // never reached.
    for (int i = 0; i < 700; ++i) write(QString("f%1.atr").arg(i, 3, 10, QChar('0')), filler(i * 13, i));
    // Zed sorts after Deep, so the walk fails inside Deep before reaching it.
    write("Zed/z.atr");
    write("Deep/inner.atr");
    write("Deep/Locked/hidden.atr");
    QFile::setPermissions(scanHost() + "/Deep/Locked", {});

    bool raised = false;
    // Without privileges the emptied permissions hold. raised records whether the error names the
    // locked subfolder with its backslash.
    ASSERT_TRUE(runWithoutFilePrivileges([&] {
        Catalogue db(kDatabase);
        try {
            ScanPrograms(db, 3, "Games", "D:\\Atari\\Scan\\", "*.*", "", 0);
        } catch (const RuntimeError& e) {
            raised = e.description().endsWith("D:\\Atari\\Scan\\Deep\\Locked\\");
        }
    }));
    QFile::setPermissions(scanHost() + "/Deep/Locked",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(raised);
    const QList<Row> rows = programs();
    // The 700 root files plus Deep\inner.atr: everything found before the failure stays, including
    // rows whose files were read ahead.
    ASSERT_EQ(rows.size(), 701);
    EXPECT_EQ(rows[699].fileName1, "D:\\Atari\\Scan\\f699.atr");
    // The last root row carries the real CRC of its bytes.
    EXPECT_EQ(rows[699].crc, crcText(filler(699 * 13, 699)));
    EXPECT_EQ(rows[700].fileName1, "D:\\Atari\\Scan\\Deep\\inner.atr");
}
