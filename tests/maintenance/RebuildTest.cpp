/*
 * Runs RebuildSelected against a RecordingGrid, which logs every colour change and yield. The
 * scanners either log and add one row, or are the standard ones walking real folders in a
 * TempMachine. The tests seed Programs and Cartridges rows, tick grid rows and run the rebuild.
 * They then compare the log, the surviving rows and the returned failures, which come in step
 * order: the cartridge row, the ticked program rows, then Everything. Failures are also checked as
 * text through RebuildFailureMessage. Two tests take RebuildLock directly on a lock name that is a
 * link or no plain file, and one points DatabasePath at a missing catalogue.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "common/SpecialFile.h"
#include "common/TempMachine.h"
#include "common/WithoutFilePrivileges.h"
#include "maintenance/Rebuild.h"
#include "maintenance/RebuildLock.h"
#include "maintenance/RebuildTestRows.h"
#include "platform/RuntimeError.h"
#include "store/Catalogue.h"

namespace {

// A grid of 25 rows that logs what the rebuild does to it. The delivered
// tab names and folders "D:\<name>\" unless a test changes them.
struct RecordingGrid : RebuildGrid {
    // Grid rows 0 to 24. The colour passes cover rows 0 to 23 only, and row 24 is the row the
    // cartridge step reports under, as the expected logs and failures show.
    static constexpr int Rows = 25;
    bool ticked[Rows] = {};
    QString names[Rows];
    QString sources[Rows];
    bool everything = false;
    QStringList* log = nullptr;
    std::function<void(int)> onYield;  // told how many yields came before
    int yields = 0;

    explicit RecordingGrid(QStringList& l) : log(&l) {
        for (const TabRecord& t : Catalogue().tabs()) {
            names[t.tabCode - 1] = t.tabName.toString();
            sources[t.tabCode - 1] = "D:\\" + t.tabName.toString() + "\\";
        }
    }

    // The rebuild reads ticks, names, folders and the Everything flag through these overrides, so
    // a test that changes the arrays between yields is seen at once.
    int rowCount() const override { return Rows; }
    bool isTicked(int row) const override { return ticked[row]; }
    QString tabName(int row) const override { return names[row]; }
    QString tabSource(int row) const override { return sources[row]; }
    bool rebuildEverything() const override { return everything; }
    // Turns each RowColour value into a word for the log. An unknown value logs ?, so an
    // unexpected colour shows up as a log mismatch.
    void setRowColour(int row, quint32 colour) override {
        const char* c = colour == RowColour::Ticked             ? "green"
                        : colour == RowColour::NotTicked        ? "grey"
                        : colour == RowColour::Scanning         ? "red"
                        : colour == RowColour::WindowBackground ? "window"
                                                                : "?";
        *log << QString("colour %1 %2").arg(row).arg(c);
    }
    // Logs first, then calls onYield with the number of earlier yields, so the first yield reports
    // 0.
    void yield() override {
        *log << "yield";
        if (onYield) onYield(yields);
        ++yields;
    }
};

// Scanners that log their call and add one row named after the folder.
RebuildScanners loggingScanners(QStringList& log) {
    RebuildScanners s;
    // Each programs call adds one row named after its folder, so rows() shows which steps were
    // renewed. The empty list returned means no folder was passed over.
    s.programs = [&log](Catalogue& rs, int tab, const QString& category, const QString& path) {
        log << QString("programs %1 %2 %3").arg(tab).arg(category, path);
        NewProgram row;
        row.tabNumber = tab;
        row.category = category;
        row.name = "new in " + path;
        row.fileName1 = path + "NEW.ATR";
        rs.addProgram(row);
        return QStringList();
    };
    // Adds a cartridge NEW in the scanned folder. A step that was undone leaves OLD in its place
    // instead.
    s.cartridges = [&log](Catalogue& rs, int tab, const QString& category, const QString& path) {
        log << QString("cartridges %1 %2 %3").arg(tab).arg(category, path);
        rs.addCartridge("NEW", path + "NEW.ROM");
        return QStringList();
    };
    return s;
}

struct RebuildTest : ::testing::Test {
    TempMachine machine;
    QStringList log;

    RebuildTest() {
        machine.installCatalogue();
        // The default Catalogue() opens this path. The grid, the helpers and the rebuild all go
        // through it, as the missing-catalogue test below relies on.
        DatabasePath = "D:\\Atari\\Atari.mdb";
    }

    // "tab:category:name" of every Programs row, in the order added.
    static QStringList rows() {
        QStringList out;
        Catalogue db;
        // ProgramCode order is insertion order, so rows a rebuild kept come before the rows it
        // renewed.
        sqlite::Statement st(db.connection(),
                             "SELECT TabNumber, Category, Name FROM Programs ORDER BY ProgramCode");
        while (st.step())
            out << QString("%1:%2:%3")
                       .arg(st.value(0).toInt())
                       .arg(st.value(1).toString(), st.value(2).toString());
        return out;
    }

    static QStringList cartridges() {
        QStringList out;
        for (const CartridgeRecord& c : Catalogue().cartridges())
            out << c.cartName + "=" + c.cartPath.toString();
        return out;
    }

    // One colour pass as logged: rows 0 to 23 in order, all in one colour. Row 24 never takes
    // part.
    static QStringList pass(const char* colour) {
        QStringList out;
        for (int i = 0; i < 24; ++i) out << QString("colour %1 %2").arg(i).arg(colour);
        return out;
    }
};

TEST_F(RebuildTest, RenewsTheTickedRowsInOrderWithColoursAndYields) {
    addScannedRow(1, "Demos", "Old demo");
    addScannedRow(1, "Favourites", "Favourite demo");  // moved to Favourites, still scanned for row 1
    addScannedRow(2, "Utilities", "Kept utility");
    addScannedRow(99, "Everything", "Old everything");
    Catalogue().addCartridge("OLD", "D:\\Atari\\Resident\\OLD.ROM");

    // Rows 1 and 3 run as program steps and row 24 as the cartridge step. The name typed into row
    // 3 is used although it was never saved.
    RecordingGrid grid(log);
    grid.ticked[1] = grid.ticked[3] = grid.ticked[24] = true;
    grid.names[3] = "Renamed, not saved";
    // Turning everything on adds the step for tab 99 after the last colour pass.
    grid.everything = true;
    const auto failures = RebuildSelected(grid, "D:\\Atari", loggingScanners(log));
    EXPECT_TRUE(failures.isEmpty());

    // The cartridge step runs before any colour is set, with row 24's name as category and its
    // folder as path.
    QStringList expected{"cartridges 24 Resident Cartridges D:\\Resident Cartridges\\"};
    // First pass: green for ticked rows, grey for the rest, then one yield.
    for (int i = 0; i < 24; ++i)
        expected << QString("colour %1 %2").arg(i).arg(i == 1 || i == 3 ? "green" : "grey");
    expected << "yield";
    // Each ticked row turns red and yields before its scan, then goes back to the window colour
    // and yields after it.
    expected << "colour 1 red"
             << "yield"
             << "programs 1 Demos D:\\Demos\\"
             << "colour 1 window"
             << "yield";
    expected << "colour 3 red"
             << "yield"
             << "programs 3 Renamed, not saved D:\\Applications\\"
             << "colour 3 window"
             << "yield";
    // A last pass resets every row to the window colour. The Everything scan follows it with no
    // colour of its own.
    expected << pass("window") << "yield";
    expected << "programs 99 Everything D:\\Atari\\";
    EXPECT_EQ(log, expected);

    // Both tab 1 rows went, whatever their category. Tab 2 was not ticked and stays first. Renewed
    // rows follow in scan order, with the grid's name as their category.
    EXPECT_EQ(rows(), QStringList({"2:Utilities:Kept utility", "1:Demos:new in D:\\Demos\\",
                                   "3:Renamed, not saved:new in D:\\Applications\\",
                                   "99:Everything:new in D:\\Atari\\"}));
    // OLD is gone, replaced by what the cartridge scan added.
    EXPECT_EQ(cartridges(), QStringList({"NEW=D:\\Resident Cartridges\\NEW.ROM"}));
}

TEST_F(RebuildTest, NothingTickedOnlyColoursAndYields) {
    addScannedRow(0, "Games", "Game");
    Catalogue().addCartridge("OLD", "D:\\Atari\\Resident\\OLD.ROM");
    RecordingGrid grid(log);
    EXPECT_TRUE(RebuildSelected(grid, "D:\\Atari\\", loggingScanners(log)).isEmpty());
    // With nothing ticked and everything off, only the two passes and their yields happen: no scan
    // runs and no row or cartridge changes.
    EXPECT_EQ(log, pass("grey") + QStringList{"yield"} + pass("window") + QStringList{"yield"});
    EXPECT_EQ(rows(), QStringList({"0:Games:Game"}));
    EXPECT_EQ(cartridges().size(), 1);
}

TEST_F(RebuildTest, ReadsTicksNamesAndFoldersAsTheGridShowsThemAfterEachYield) {
    RecordingGrid grid(log);
    grid.ticked[2] = grid.ticked[5] = true;
    // Yield 0 comes right after the first pass. Unticking row 5, ticking row 7 and retyping row 2
    // there must all be seen by the steps that follow.
    grid.onYield = [&grid](int before) {
        if (before == 0) {  // after the first colour pass
            grid.ticked[5] = false;
            grid.ticked[7] = true;
            grid.names[2] = "Typed meanwhile";
            grid.sources[2] = "D:\\Elsewhere\\";
        }
        // Yields 1 and 2 bracket row 2's scan. Everything turned on at yield 2 is read only at the
        // end, after the last pass.
        if (before == 2)  // after row 2 was scanned
            grid.everything = true;
    };
    RebuildSelected(grid, "D:\\Atari\\", loggingScanners(log));
    // Row 2 uses the retyped name and folder. Row 7 takes its catalogue name and folder. The
    // Everything step runs although it was off when the rebuild began.
    EXPECT_EQ(log.filter("programs"),
              QStringList({"programs 2 Typed meanwhile D:\\Elsewhere\\",
                           "programs 7 Languages D:\\Languages\\", "programs 99 Everything D:\\Atari\\"}));
    // Row 5 was painted green before it was unticked, but it is never painted red or scanned.
    EXPECT_EQ(log.filter("colour 5 "), QStringList({"colour 5 green", "colour 5 window"}));
}

TEST_F(RebuildTest, TheAtariFolderGetsOneBackslash) {
    const struct {
        const char* folder;
        const char* scanned;
    } cases[] = {{"D:\\Atari", "D:\\Atari\\"}, {"D:\\Atari\\", "D:\\Atari\\"}, {"", ""}, {"  ", "  "}};
    for (const auto& c : cases) {
        log.clear();
        RecordingGrid grid(log);
        grid.everything = true;
        RebuildSelected(grid, c.folder, loggingScanners(log));
        EXPECT_EQ(log.filter("programs"), QStringList{QString("programs 99 Everything ") + c.scanned})
            << c.folder;
    }
}

TEST_F(RebuildTest, AFailedStepKeepsItsRowsAndTheRestStillRuns) {
    addScannedRow(3, "Applications", "Old application");
    addScannedRow(5, "Music", "Old music");
    Catalogue().addCartridge("OLD", "D:\\Atari\\Resident\\OLD.ROM");
    RebuildScanners scanners = loggingScanners(log);
    const auto programs = scanners.programs;
    // Wraps the logging scanner. Tab 3 throws after its row is already added, and tab 5 succeeds
    // but reports one folder it passed over.
    scanners.programs = [programs](Catalogue& rs, int tab, const QString& category, const QString& path) {
        programs(rs, tab, category, path);
        if (tab == 3) throw RuntimeError(76, "Path not found");
        // A folder the scan passed over: the step's rows are renewed without it.
        return tab == 5 ? QStringList{path + "Linked\\: not entered"} : QStringList();
    };
    // An exception that is no RuntimeError is still caught, and its message becomes the failure
    // text.
    scanners.cartridges = [](Catalogue&, int, const QString&, const QString&) -> QStringList {
        throw std::runtime_error("listing failed");
    };

    RecordingGrid grid(log);
    grid.ticked[3] = grid.ticked[5] = grid.ticked[24] = true;
    // Row 5 has no name: its renewed row gets an empty category, and its failure line says (no
    // name).
    grid.names[5] = "";
    grid.everything = true;
    const auto failures = RebuildSelected(grid, "D:\\Atari\\", scanners);

    // The order follows the steps: cartridges, row 3, then row 5. The Everything step does not
    // fail.
    ASSERT_EQ(failures.size(), 3);
    EXPECT_EQ(failures[0].row, 24);
    EXPECT_EQ(failures[0].category, "Resident Cartridges");
    EXPECT_EQ(failures[0].error, "listing failed");
    EXPECT_EQ(failures[1].row, 3);
    EXPECT_EQ(failures[1].category, "Applications");
    EXPECT_EQ(failures[1].error, "Path not found");
    // A passed-over folder is reported although its step committed, so rowsKept is false for it.
    EXPECT_EQ(failures[2].row, 5);
    EXPECT_EQ(failures[2].error, "D:\\Music\\Linked\\: not entered");
    EXPECT_FALSE(failures[2].rowsKept);
    // A failed step is undone whole, rows written before its failure too;
    // the later steps ran.
    EXPECT_EQ(rows(), QStringList({"3:Applications:Old application", "5::new in D:\\Music\\",
                                   "99:Everything:new in D:\\Atari\\"}));
    EXPECT_EQ(cartridges(), QStringList({"OLD=D:\\Atari\\Resident\\OLD.ROM"}));
    // The row whose step threw still gets its window colour back.
    EXPECT_EQ(log.filter("colour 3 ").last(), "colour 3 window");

    // Kept steps are quoted by category, followed by a note that their entries are kept. A
    // committed step with a passed-over folder comes last, as a Row line with (no name) for an
    // empty category.
    const QString message = RebuildFailureMessage(failures);
    EXPECT_TRUE(
        message.contains("\"Resident Cartridges\": listing failed (its entries are kept as they were)"));
    EXPECT_TRUE(message.contains("\"Applications\": Path not found (its entries are kept as they were)"));
    EXPECT_TRUE(message.endsWith("\nRow 5 (no name): D:\\Music\\Linked\\: not entered"));
    // A single failure built from row 5, an empty name and x gives its Row line exactly once.
    EXPECT_EQ(RebuildFailureMessage({{5, "", "x"}}).count("Row 5 (no name): x"), 1);
}

// A folder box with a typo, or naming a file, is found out before any row is
// deleted: the rows keep their saved settings, the failure is said, and the
// other steps go on. An empty box and a staging folder still empty their rows.
TEST_F(RebuildTest, AFolderThatCannotBeListedKeepsItsRows) {
    TempMachine::writeFile(machine.atariFolder() + "/Games/JUMPMAN.ATR", "jumpman");
    TempMachine::writeFile(machine.atariFolder() + "/__NEW/NEWGAME.ATR", "new");
    for (int tab : {0, 1, 2, 3, 4, 99}) addScannedRow(tab, "Old", QString("Old %1").arg(tab));
    Catalogue().addCartridge("OLD", "D:\\Atari\\Resident\\OLD.ROM");

    RecordingGrid grid(log);
    grid.sources[0] = "D:\\Atari\\Gmaes\\";             // no such folder
    grid.sources[1] = "D:\\Atari\\Games\\JUMPMAN.ATR";  // a file
    grid.sources[2] = "";                               // an empty box: emptied
    grid.sources[3] = "D:\\Atari\\__NEW\\";             // a staging folder: emptied too
    grid.sources[4] = "D:\\Atari\\Games";               // still renewed
    grid.sources[24] = "Q:\\Resident\\";                // a drive nobody mapped
    for (int row : {0, 1, 2, 3, 4, 24}) grid.ticked[row] = true;
    grid.everything = true;
    // D:\NoAtari does not exist, so the Everything step fails too. The standard scanners find each
    // bad folder before deleting anything.
    const auto failures = RebuildSelected(grid, "D:\\NoAtari", RebuildScanners::standard());

    // Four failures: rows 24, 0, 1 and 99. Rows 2 and 3 are emptied without a failure, and row 4
    // is renewed.
    ASSERT_EQ(failures.size(), 4);
    const struct {
        int row;
        const char* error;
    } expected[] = {
        {24, "Path not found: Q:\\Resident\\"},
        {0, "Path not found: D:\\Atari\\Gmaes\\"},
        {1, "Path not found: D:\\Atari\\Games\\JUMPMAN.ATR\\"},
        {99, "Path not found: D:\\NoAtari\\"},
    };
    // The path in each error has one trailing backslash, even when the box named a file.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(failures[i].row, expected[i].row);
        EXPECT_EQ(failures[i].error, expected[i].error);
        EXPECT_TRUE(failures[i].rowsKept);
    }
    // Tabs 2 and 3 lost their rows. Tab 4 now holds JUMPMAN under row 4's catalogue name, and its
    // old row is gone.
    EXPECT_EQ(rows(), QStringList({"0:Old:Old 0", "1:Old:Old 1", "99:Old:Old 99", "4:Education:JUMPMAN"}));
    EXPECT_EQ(cartridges(), QStringList({"OLD=D:\\Atari\\Resident\\OLD.ROM"}));
    EXPECT_TRUE(RebuildFailureMessage(failures).contains(
        "\"Games\": Path not found: D:\\Atari\\Gmaes\\ (its entries are kept as they were)"));
}

TEST_F(RebuildTest, AFolderThatCannotBeReadKeepsItsRows) {
    const QString locked = machine.atariFolder() + "/Locked";
    TempMachine::writeFile(locked + "/SECRET.ATR", "secret");
    TempMachine::writeFile(machine.atariFolder() + "/Games/JUMPMAN.ATR", "jumpman");
    // Removes every permission from Locked, so listing it fails once file privileges are dropped.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    addScannedRow(0, "Games", "Old game");
    addScannedRow(1, "Demos", "Old demo");

    RecordingGrid grid(log);
    grid.sources[0] = "D:\\Atari\\Locked\\";
    grid.sources[1] = "D:\\Atari\\Games\\";
    grid.ticked[0] = grid.ticked[1] = true;
    QList<RebuildFailure> failures;
    // Returns whether the body ran. Without dropping privileges, a super-user could list the
    // folder anyway.
    const bool ran = runWithoutFilePrivileges(
        [&] { failures = RebuildSelected(grid, "D:\\Atari\\", RebuildScanners::standard()); });
    // Permissions come back before any check, so the folder is usable again whatever the checks
    // find.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(ran);

    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].row, 0);
    // The error ends with the folder as typed, backslash included.
    EXPECT_TRUE(failures[0].error.endsWith(": D:\\Atari\\Locked\\")) << failures[0].error.toStdString();
    EXPECT_TRUE(failures[0].rowsKept);
    // Row 0 is kept. Row 1 is renewed from Games under the name Demos that the grid shows.
    EXPECT_EQ(rows(), QStringList({"0:Games:Old game", "1:Demos:JUMPMAN"}));
}

// A subfolder deep in the tree that cannot be listed undoes its whole step:
// the rows of readable folders beside it and the settings saved in all of
// them stay, also for 'Everything' and the cartridges.
TEST_F(RebuildTest, ASubfolderThatCannotBeReadKeepsEveryRowOfItsStep) {
    const QString games = machine.atariFolder() + "/Games";
    TempMachine::writeFile(games + "/A.ATR", "a");
    TempMachine::writeFile(games + "/Sub1/B.ATR", "b");
    TempMachine::writeFile(games + "/Sub2/C.ATR", "c");
    TempMachine::writeFile(machine.atariFolder() + "/Resident/ONE.ROM", "one");
    TempMachine::writeFile(machine.atariFolder() + "/Resident/Sub1/TWO.ROM", "two");
    // Each file is catalogued twice, under tab 0 and under Everything, so both of those steps have
    // rows to keep.
    for (const char* name : {"A", "Sub1\\B", "Sub2\\C"}) {
        NewProgram row;
        row.category = "Games";
        row.name = name;
        row.fileName1 = QString("D:\\Atari\\Games\\%1.ATR").arg(name);
        row.machineType = 2;
        for (const int tab : {0, 99}) {
            row.tabNumber = tab;
            Catalogue().addProgram(row);
        }
    }
    {
        Catalogue db;
        // Hand-saved values on every row. The whole-table comparison below proves the failed steps
        // did not delete and re-add these rows.
        db.connection().exec("UPDATE Programs SET Memory = 128, Description = 'saved by hand'");
    }
    Catalogue().addCartridge("OLD", "D:\\Atari\\Resident\\OLD.ROM");
    // Every column of every row joined, so any change of a value or a ProgramCode shows.
    const auto table = [] {
        QStringList out;
        Catalogue db;
        sqlite::Statement st(db.connection(), "SELECT * FROM Programs ORDER BY ProgramCode");
        while (st.step()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i) values << st.value(i).toString();
            out << values.join('|');
        }
        return out;
    };
    const QStringList before = table();

    RecordingGrid grid(log);
    grid.sources[0] = "D:\\Atari\\Games\\";
    grid.sources[24] = "D:\\Atari\\Resident\\";
    grid.ticked[0] = grid.ticked[24] = true;
    grid.everything = true;
    QList<RebuildFailure> failures;
    for (const QString& locked : {games + "/Sub1", machine.atariFolder() + "/Resident/Sub1"})
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const bool ran = runWithoutFilePrivileges(
        [&] { failures = RebuildSelected(grid, "D:\\Atari\\", RebuildScanners::standard()); });
    for (const QString& locked : {games + "/Sub1", machine.atariFolder() + "/Resident/Sub1"})
        QFile::setPermissions(locked,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(ran);

    // All three steps fail on a locked subfolder alone, although their top folders can be read.
    ASSERT_EQ(failures.size(), 3);
    EXPECT_EQ(failures[0].row, 24);
    EXPECT_EQ(failures[1].row, 0);
    EXPECT_EQ(failures[2].row, EverythingTabNumber);
    for (const RebuildFailure& f : failures) EXPECT_TRUE(f.rowsKept) << f.error.toStdString();
    EXPECT_EQ(table(), before);
    EXPECT_EQ(cartridges(), QStringList({"OLD=D:\\Atari\\Resident\\OLD.ROM"}));
    const QString message = RebuildFailureMessage(failures);
    EXPECT_TRUE(message.contains("\"Games\": ")) << message.toStdString();
    EXPECT_TRUE(message.contains("Sub1\\ (its entries are kept as they were)")) << message.toStdString();
    // No step committed part of its rows, so the message has no note about rows added before a
    // failure.
    EXPECT_FALSE(message.contains("added before a failure")) << message.toStdString();
}

// The lock beside the catalogue is never taken through a link: a link
// there, leading nowhere, is refused and makes nothing at its far end.
TEST_F(RebuildTest, ALinkAtTheLockFileIsRefusedAndNothingIsMadeThroughIt) {
    const QString farEnd = machine.root() + "/made-through-link.txt";
    const QString lockHost = machine.atariFolder() + "/Atari.ldb";
    // A dangling link at the lock's name, pointing at a file that does not exist.
    ASSERT_TRUE(QFile::link(farEnd, lockHost));
    QString refusal;
    EXPECT_EQ(RebuildLock::take(DatabasePath, &refusal), nullptr);
    EXPECT_TRUE(refusal.contains("D:\\Atari\\Atari.ldb")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("it is a link")) << refusal.toStdString();
    // Nothing was created at the far end, and the link itself is left in place.
    EXPECT_FALSE(QFile::exists(farEnd));
    EXPECT_TRUE(QFileInfo(lockHost).isSymLink());
    QFile::remove(lockHost);
    // With the link removed, the same call succeeds, so the refusal came from the link alone.
    EXPECT_NE(RebuildLock::take(DatabasePath, &refusal), nullptr) << refusal.toStdString();
}

// Nor is it taken on anything else that is no plain file: a FIFO, a socket,
// a device or a folder at its name is refused, named, and never removed.
TEST_F(RebuildTest, WhatIsNoPlainFileAtTheLockFileIsRefusedAndKept) {
    const QString lockHost = machine.atariFolder() + "/Atari.ldb";
    for (const Special kind : AllSpecials) {
        SCOPED_TRACE(nameOf(kind));
        if (!makeSpecial(kind, lockHost)) continue;  // a device node needs the super-user
        QString refusal;
        EXPECT_EQ(RebuildLock::take(DatabasePath, &refusal), nullptr);
        EXPECT_TRUE(refusal.contains("the lock file D:\\Atari\\Atari.ldb")) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(kind == Special::Folder ? "(it is a folder)" : "(it is "))
            << refusal.toStdString();
        // The thing at the lock's name is still of the kind that was made, so the refusal did not
        // replace it.
        EXPECT_EQ(typeAt(lockHost), typeOf(kind));
        // A folder cannot be removed as a file, hence rmdir as the fallback.
        if (!QFile::remove(lockHost)) QDir().rmdir(lockHost);
    }
}

TEST_F(RebuildTest, ACatalogueThatCannotBeOpenedChangesNothing) {
    RecordingGrid grid(log);
    grid.ticked[0] = grid.ticked[24] = true;
    grid.everything = true;
    // Set after the grid is built, because the grid's constructor reads the tabs through
    // DatabasePath.
    DatabasePath = "D:\\Atari\\Missing.mdb";
    const auto failures = RebuildSelected(grid, "D:\\Atari\\", loggingScanners(log));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].row, RebuildFailure::CatalogueRow);
    // Nothing is coloured, yielded or scanned when the catalogue cannot be opened.
    EXPECT_TRUE(log.isEmpty()) << log.join(" | ").toStdString();
    EXPECT_TRUE(RebuildFailureMessage(failures).contains(failures[0].error));
    // The failed open did not create the missing file.
    EXPECT_FALSE(QFile::exists(machine.atariFolder() + "/Missing.mdb"));
}

}  // namespace
