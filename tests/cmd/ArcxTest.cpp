#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "cmd/arcx/ArcFormat.h"
#include "common/ProgramRun.h"
#include "common/RealArc.h"
#include "common/TempMachine.h"
#include "platform/ShellTestFakes.h"

namespace {

using ArcFormat::StoredFile;

QStringList namesOf(const QList<ArcFormat::Entry>& entries) {
    QStringList names;
    for (const ArcFormat::Entry& entry : entries) names.append(entry.name);
    return names;
}

QStringList entriesOf(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

TEST(ArcFormat, StoredArchivesListAgainAndDamageIsNamed) {
    EXPECT_EQ(ArcFormat::crc16("123456789"), 0xBB3D);

    const QByteArray archive = ArcFormat::stored({{"ONE.TXT", "one"}, {"TWO.BIN", QByteArray(300, 'x')}});
    EXPECT_EQ(archive, ArcFormat::stored({{"ONE.TXT", "one"}, {"TWO.BIN", QByteArray(300, 'x')}}));
    const ArcFormat::Listing listing = ArcFormat::read(archive);
    EXPECT_EQ(listing.damage, "");
    EXPECT_EQ(namesOf(listing.entries), QStringList({"ONE.TXT", "TWO.BIN"}));
    EXPECT_EQ(listing.entries.value(1).method, 2);
    EXPECT_EQ(listing.entries.value(1).packedSize, 300);
    EXPECT_EQ(listing.entries.value(0).crc, ArcFormat::crc16("one"));
    EXPECT_EQ(ArcFormat::withEntries(archive, listing.entries), archive);
    EXPECT_EQ(ArcFormat::withEntries(archive, {listing.entries.value(1)}),
              ArcFormat::stored({{"TWO.BIN", QByteArray(300, 'x')}}));

    const struct {
        QByteArray bytes;
        const char* damage;
        int entries;
    } cases[] = {
        {"", "not an ARC archive", 0},
        {"PK\x03\x04 a zip", "not an ARC archive", 0},
        {archive.chopped(2), "damaged: it ends without its end mark", 2},
        {archive.chopped(1), "damaged: it ends without its end mark", 2},
        {archive.left(32 + 29 + 100), "damaged: it ends inside TWO.BIN", 1},
        {archive.left(archive.size() - 2 - 300 - 10), "damaged: it ends inside a header", 1},
    };
    for (const auto& c : cases) {
        const ArcFormat::Listing damaged = ArcFormat::read(c.bytes);
        EXPECT_EQ(damaged.damage, c.damage) << c.bytes.size();
        EXPECT_EQ(damaged.entries.size(), c.entries) << c.bytes.size();
    }
}

TEST(ArcFormat, OnlyPlainNamesInsideTheFolderMayBeUnpacked) {
    const struct {
        QByteArray name;
        const char* problem;
    } cases[] = {
        {"GAME.XEX", ""},
        {"My Game.ATR", ""},
        {"...X", ""},
        {"../EVIL.TXT", "its name leads outside the folder"},
        {"/ABS.TXT", "its name leads outside the folder"},
        {"A\\B.TXT", "its name leads outside the folder"},
        {"C:X.TXT", "its name leads outside the folder"},
        {"..", "its name leads outside the folder"},
        {".", "its name leads outside the folder"},
        {"", "it has no name"},
        {"BAD\nDEL.TXT", "its name holds a character other than printable ASCII"},
        {"CAF\xC9.TXT", "its name holds a character other than printable ASCII"},
        {"WHAT?.TXT", "its name is no Windows file name"},
        {"A\"B", "its name is no Windows file name"},
        {"THIRTEENCHARS", "its name is not ended"},
    };
    for (const auto& c : cases) {
        ArcFormat::Entry entry;
        entry.rawName = c.name;
        entry.name = QString::fromLatin1(c.name);
        EXPECT_EQ(ArcFormat::nameProblem(entry), c.problem) << c.name.constData();
    }
    for (int method : {1, 2, 8, 9}) EXPECT_TRUE(ArcFormat::knownMethod(method)) << method;
    for (int method : {0, 10, 11, 20, 30}) EXPECT_FALSE(ArcFormat::knownMethod(method)) << method;
}

// What we write, the system's arc reads: the demo's archive is a real one.
TEST(ArcFormat, TheSystemsArcUnpacksOurStoredArchivesAndWeListItsOwn) {
    QTemporaryDir work;
    const QByteArray bin("\x00\x01\xFF\x1A binary", 12);
    TempMachine::writeFile(work.path() + "/ours.arc",
                           ArcFormat::stored({{"A.TXT", "text\r\n"}, {"B.BIN", bin}}));
    QProcess arc;
    arc.setWorkingDirectory(work.path());
    arc.start(QStandardPaths::findExecutable("arc"), {"x", "ours.arc"});
    ASSERT_TRUE(arc.waitForFinished(30000));
    EXPECT_EQ(arc.exitCode(), 0) << arc.readAll().toStdString();
    EXPECT_EQ(TempMachine::readFile(work.path() + "/A.TXT"), "text\r\n");
    EXPECT_EQ(TempMachine::readFile(work.path() + "/B.BIN"), bin);

    const ArcFormat::Listing theirs = ArcFormat::read(RealArc::archiveOf(RealArc::sampleFiles()));
    EXPECT_EQ(theirs.damage, "");
    EXPECT_EQ(namesOf(theirs.entries), QStringList({"GAME.XEX", "README.TXT"}));
    EXPECT_GT(theirs.entries.value(1).method, 2) << "the text is packed";
    EXPECT_EQ(theirs.entries.value(1).crc, ArcFormat::crc16(RealArc::sampleFiles().value(1).second));
}

// orvalle-arcx as the batch files run it, in a machine of its own.
class Arcx : public ::testing::Test {
protected:
    TempMachine m;
    QString fresh = m.atariFolder() + "/__NEW";
    QString log = m.configDir() + "/orvalle-cmd.log";

    Arcx() { QDir().mkpath(fresh); }

    // Runs in __NEW; path, when not null, is the run's PATH.
    int run(const QStringList& arguments, const QString& path = QString()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!path.isNull()) environment.insert("PATH", path);
        return ProgramRun::exitCodeOf(ORVALLE_ARCX_EXE, arguments, fresh, environment);
    }
    QStringList logged() const { return ProgramRun::cmdLog(m.configDir()); }
};

TEST_F(Arcx, UnpacksARealArchiveIntoItsFolderFoundWithoutRegardToCase) {
    TempMachine::writeFile(fresh + "/GAMES.ARC", RealArc::archiveOf(RealArc::sampleFiles()));
    EXPECT_EQ(run({"-r", "games.arc", "GAMES"}), 0);
    for (const auto& [name, bytes] : RealArc::sampleFiles())
        EXPECT_EQ(TempMachine::readFile(fresh + "/GAMES/" + name), bytes) << name.toStdString();
    EXPECT_EQ(entriesOf(fresh + "/GAMES"), QStringList({"GAME.XEX", "README.TXT"}));

    // In place, by its Windows path; the same files again count as unpacked.
    EXPECT_EQ(run({"-r", "D:\\Atari\\__New\\games.arc"}), 0);
    EXPECT_EQ(entriesOf(fresh), QStringList({"GAME.XEX", "GAMES", "GAMES.ARC", "README.TXT"}));
    EXPECT_EQ(run({"-r", "GAMES.ARC", "D:\\Atari\\__NEW\\games"}), 0);
    EXPECT_EQ(logged(), QStringList());
}

// Nothing outside the folder, nothing of the user's replaced, nothing
// damaged passed for whole; each entry left out has its line.
TEST_F(Arcx, LeavesOutWhatCouldHarmAndSaysSo) {
    const QByteArray real = RealArc::archiveOf(RealArc::sampleFiles());
    QByteArray damaged = ArcFormat::stored({{"DAMAGED.BIN", "these bytes"}});
    damaged[29] = 'T';
    QByteArray method10 = ArcFormat::stored({{"NEWER.BIN", "x"}});
    method10[1] = char(10);
    const QByteArray archive = real.chopped(2) + damaged.chopped(2) + method10.chopped(2) +
                               ArcFormat::stored({{"../EVIL.TXT", "evil"},
                                                  {"/ORVABS.TXT", "abs"},
                                                  {"C:WIN.TXT", "drive"},
                                                  {"BAD\nDEL.TXT", "line"},
                                                  {"game.xex", "second"},
                                                  {"SAME.TXT", "same"},
                                                  {"OK.TXT", "ok"}});
    TempMachine::writeFile(fresh + "/MIXED.ARC", archive);
    TempMachine::writeFile(fresh + "/MIXED/readme.txt", "the user's own");
    TempMachine::writeFile(fresh + "/MIXED/SAME.TXT", "same");

    EXPECT_EQ(run({"-r", "MIXED.ARC", "MIXED"}), 1);

    EXPECT_EQ(entriesOf(fresh + "/MIXED"), QStringList({"GAME.XEX", "OK.TXT", "SAME.TXT", "readme.txt"}));
    EXPECT_EQ(TempMachine::readFile(fresh + "/MIXED/GAME.XEX"), RealArc::sampleFiles().value(0).second);
    EXPECT_EQ(TempMachine::readFile(fresh + "/MIXED/readme.txt"), "the user's own");
    EXPECT_FALSE(QFileInfo::exists(fresh + "/EVIL.TXT"));
    EXPECT_FALSE(QFileInfo::exists("/ORVABS.TXT"));
    EXPECT_EQ(entriesOf(fresh), QStringList({"MIXED", "MIXED.ARC"}));
    const QString at = "orvalle-arcx: D:\\Atari\\__NEW\\MIXED.ARC: ";
    EXPECT_EQ(
        logged(),
        QStringList(
            {at + "NEWER.BIN: not unpacked: it is packed with method 10, which arc does not unpack",
             at + "../EVIL.TXT: not unpacked: its name leads outside the folder",
             at + "/ORVABS.TXT: not unpacked: its name leads outside the folder",
             at + "C:WIN.TXT: not unpacked: its name leads outside the folder",
             at + "BAD?DEL.TXT: not unpacked: its name holds a character other than printable ASCII",
             at + "game.xex: not unpacked: the archive holds that name twice; the first one is unpacked",
             at + "README.TXT: not unpacked: a different file of that name exists already and is kept",
             at + "DAMAGED.BIN: not unpacked: it is damaged: its bytes do not match the archive's "
                  "check sum"}));
}

TEST_F(Arcx, AnArchiveItCannotUnpackLeavesNothingButALogLine) {
    TempMachine::writeFile(fresh + "/NOTARC.ARC", "PK\x03\x04 this is a zip");
    TempMachine::writeFile(fresh + "/GAMES.ARC", RealArc::archiveOf(RealArc::sampleFiles()));
    const QString at = "orvalle-arcx: D:\\Atari\\__NEW\\";
    const struct {
        QStringList arguments;
        QString path;  // for the run; null: the test's own
        QString line;
    } cases[] = {
        {{"-r", "NOTARC.ARC", "NOTARC"}, QString(), at + "NOTARC.ARC: not an ARC archive"},
        {{"-r", "MISSING.ARC"}, QString(), at + "MISSING.ARC: no such archive"},
        {{"-r", "GAMES.ARC", "GAMES"},
         "/nonexistent",
         at + "GAMES.ARC: not unpacked: the ARC program arc is not installed (Debian package arc)"},
    };
    for (const auto& c : cases) {
        QFile::remove(log);
        EXPECT_EQ(run(c.arguments, c.path), 1) << c.line.toStdString();
        EXPECT_EQ(logged(), QStringList{c.line});
    }
    EXPECT_EQ(entriesOf(fresh), QStringList({"GAMES", "GAMES.ARC", "NOTARC", "NOTARC.ARC"}));
    EXPECT_EQ(entriesOf(fresh + "/GAMES"), QStringList());
}

}  // namespace
