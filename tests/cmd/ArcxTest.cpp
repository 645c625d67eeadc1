#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "cmd/arcx/ArcExtraction.h"
#include "cmd/arcx/ArcFormat.h"
#include "common/FileSizeLimit.h"
#include "common/NameSwapper.h"
#include "common/ProgramRun.h"
#include "common/RealArc.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/ShellTestFakes.h"
#include "platform/files/Descriptor.h"
#include "platform/files/PlainFile.h"

namespace {

using ArcFormat::StoredFile;

QStringList namesOf(const QList<ArcFormat::Entry>& entries) {
    QStringList names;
    for (const ArcFormat::Entry& entry : entries) names.append(entry.name);
    return names;
}

// The copy that arc is given of some entries of an archive; empty when it
// could not be written whole.
QByteArray withEntries(const QByteArray& archive, const QList<ArcFormat::Entry>& entries) {
    QTemporaryDir work;
    const QByteArray in = QFile::encodeName(TempMachine::writeFile(work.path() + "/in.arc", archive));
    const QByteArray out = QFile::encodeName(work.path() + "/out.arc");
    const Descriptor from(::open(in.constData(), O_RDONLY | O_CLOEXEC));
    const Descriptor to(::open(out.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    return ArcFormat::writeCopy(from, entries, to).ok() ? TempMachine::readFile(work.path() + "/out.arc")
                                                        : QByteArray();
}

QStringList entriesOf(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The same, FIFOs among them.
QStringList withSpecials(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A stand-in for arc at path: the shell lines of body, then the real arc.
QString arcStandIn(const QString& path, const QString& body) {
    TempMachine::writeFile(
        path,
        ("#!/bin/sh\n" + body + "exec '" + QStandardPaths::findExecutable("arc") + "' \"$@\"\n").toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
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
    EXPECT_EQ(listing.entries.value(1).size, 300);
    EXPECT_EQ(listing.entries.value(0).crc, ArcFormat::crc16("one"));
    EXPECT_EQ(withEntries(archive, listing.entries), archive);
    EXPECT_EQ(withEntries(archive, {listing.entries.value(1)}),
              ArcFormat::stored({{"TWO.BIN", QByteArray(300, 'x')}}));
    EXPECT_EQ(withEntries(archive.left(100), listing.entries), "") << "the archive ends inside TWO.BIN";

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
    // The log's lines for an archive in __NEW.
    static QStringList loggedFor(const QString& archive, const QStringList& problems) {
        QStringList lines;
        for (const QString& problem : problems)
            lines << "orvalle-arcx: D:\\Atari\\__NEW\\" + archive + ": " + problem;
        return lines;
    }
    // The message for an archive in __NEW of which not everything was unpacked.
    static QString messageFor(const QString& archive, const QString& folder, const QStringList& problems) {
        return "Orvalle\nNot everything was unpacked from D:\\Atari\\__NEW\\" + archive +
               " into D:\\Atari\\__NEW" + folder + ":\n" + problems.join('\n') + "\n\n";
    }
    // The messages the program showed, and none any more.
    QString shown() {
        const QString text = QString::fromUtf8(TempMachine::readFile(m.cmdMessages()));
        QFile::remove(m.cmdMessages());
        return text;
    }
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
    EXPECT_EQ(shown(), "");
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
    const QStringList problems{
        "NEWER.BIN: not unpacked: it is packed with method 10, which arc does not unpack",
        "../EVIL.TXT: not unpacked: its name leads outside the folder",
        "/ORVABS.TXT: not unpacked: its name leads outside the folder",
        "C:WIN.TXT: not unpacked: its name leads outside the folder",
        "BAD\\nDEL.TXT: not unpacked: its name holds a character other than printable ASCII",
        "game.xex: not unpacked: the archive holds that name twice; the first one is unpacked",
        "README.TXT: not unpacked: a different file of that name exists already and is kept",
        "DAMAGED.BIN: not unpacked: it is damaged: its bytes do not match the archive's check sum"};
    EXPECT_EQ(logged(), loggedFor("MIXED.ARC", problems));
    // And one message that says it all.
    EXPECT_EQ(shown(), messageFor("MIXED.ARC", "\\MIXED", problems));
}

// A long list is cut short in the message; the log has every line.
TEST_F(Arcx, AMessageShowsTheFirstProblemsAndCountsTheRest) {
    QList<StoredFile> files;
    for (int i = 0; i < 15; ++i) files.append(StoredFile{"../E" + QByteArray::number(i) + ".TXT", "evil"});
    files.append(StoredFile{"OK.TXT", "ok"});
    TempMachine::writeFile(fresh + "/MANY.ARC", ArcFormat::stored(files));
    EXPECT_EQ(run({"-r", "MANY.ARC"}), 1);
    EXPECT_EQ(TempMachine::readFile(fresh + "/OK.TXT"), "ok");
    EXPECT_EQ(logged().size(), 15);
    const QStringList message = shown().split('\n');
    ASSERT_EQ(message.size(), 1 + 1 + 12 + 1 + 2) << message.join('\n').toStdString();
    EXPECT_EQ(message.at(1),
              "Not everything was unpacked from D:\\Atari\\__NEW\\MANY.ARC into D:\\Atari\\__NEW:");
    EXPECT_EQ(message.at(2), "../E0.TXT: not unpacked: its name leads outside the folder");
    EXPECT_EQ(message.at(14), "... and 3 more, listed in orvalle-cmd.log");
}

// Said in the log and in a message that names the archive and the folder.
TEST_F(Arcx, AnArchiveItCannotUnpackLeavesNothingButItsReason) {
    TempMachine::writeFile(fresh + "/NOTARC.ARC", "PK\x03\x04 this is a zip");
    TempMachine::writeFile(fresh + "/GAMES.ARC", RealArc::archiveOf(RealArc::sampleFiles()));
    const struct {
        QStringList arguments;
        QString path;  // for the run; null: the test's own
        const char* archive;
        const char* folder;
        const char* why;
    } cases[] = {
        {{"-r", "NOTARC.ARC", "NOTARC"}, QString(), "NOTARC.ARC", "\\NOTARC", "not an ARC archive"},
        {{"-r", "MISSING.ARC"}, QString(), "MISSING.ARC", "", "no such archive"},
        {{"-r", "GAMES.ARC", "GAMES"},
         "/nonexistent",
         "GAMES.ARC",
         "\\GAMES",
         "not unpacked: the ARC program arc is not installed (Debian package arc)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(log);
        EXPECT_EQ(run(c.arguments, c.path), 1);
        const QString archive = QStringLiteral("D:\\Atari\\__NEW\\") + c.archive;
        EXPECT_EQ(logged(), QStringList{"orvalle-arcx: " + archive + ": " + c.why});
        EXPECT_EQ(shown(), "Orvalle\nNothing was unpacked from " + archive + " into D:\\Atari\\__NEW" +
                               c.folder + ":\n" + c.why + "\n\n");
    }
    EXPECT_EQ(entriesOf(fresh), QStringList({"GAMES", "GAMES.ARC", "NOTARC", "NOTARC.ARC"}));
    EXPECT_EQ(entriesOf(fresh + "/GAMES"), QStringList());
}

// arc refuses arguments of 85 characters or more, and a name beginning with
// "-" is no option once -r has come.
TEST_F(Arcx, UnpacksInAFolderOfAnyLengthWhateverItsNamesBeginWith) {
    const QString folder = RealArc::longFolder(fresh);
    ASSERT_GT(folder.size(), 150);
    const QByteArray archive = RealArc::archiveOf(RealArc::sampleFiles());
    const struct {
        QStringList arguments;  // after -r
        const char* into;       // below the long folder
    } cases[] = {
        {{"-Demo.arc"}, ""},
        {{"--help.arc", "--help"}, "/--help"},
        {{"-A B.arc", "-A B"}, "/-A B"},
        {{"-r", "-r folder"}, "/-r folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        TempMachine::writeFile(folder + "/" + c.arguments.first(), archive);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        EXPECT_EQ(
            ProgramRun::exitCodeOf(ORVALLE_ARCX_EXE, QStringList{"-r"} + c.arguments, folder, environment),
            0);
        for (const auto& [name, bytes] : RealArc::sampleFiles())
            EXPECT_EQ(TempMachine::readFile(folder + c.into + "/" + name), bytes) << name.toStdString();
        EXPECT_EQ(entriesOf(folder + c.into).filter(".orvalle-arcx"), QStringList());
    }
    EXPECT_EQ(logged(), QStringList());
    EXPECT_EQ(shown(), "");
}

// A name in the folder held by a link, broken or not, is taken: nothing is
// written where the link leads, and a link to the same bytes is no copy.
TEST_F(Arcx, ALinkInTheFolderIsATakenNameAndNeverFollowed) {
    const QString outside = m.driveD() + "/outside";
    QDir().mkpath(outside);
    TempMachine::writeFile(outside + "/SAME.TXT", "same");
    ASSERT_TRUE(QFile::link("../../outside/EVIL.TXT", fresh + "/GAME.TXT"));
    ASSERT_TRUE(QFile::link(outside + "/SAME.TXT", fresh + "/same.txt"));
    TempMachine::writeFile(fresh + "/LINKED.ARC",
                           ArcFormat::stored({{"GAME.TXT", "game"}, {"SAME.TXT", "same"}, {"OK.TXT", "ok"}}));

    EXPECT_EQ(run({"-r", "LINKED.ARC"}), 1);

    EXPECT_EQ(entriesOf(outside), QStringList{"SAME.TXT"});
    EXPECT_EQ(QFileInfo(fresh + "/GAME.TXT").symLinkTarget(), outside + "/EVIL.TXT");
    EXPECT_EQ(TempMachine::readFile(fresh + "/OK.TXT"), "ok");
    EXPECT_EQ(
        logged(),
        loggedFor("LINKED.ARC",
                  {"GAME.TXT: not unpacked: a different file of that name exists already and is kept",
                   "SAME.TXT: not unpacked: a different file of that name exists already and is kept"}));
}

// Room for the copy of an entry but not for what it unpacks to, or not even
// for the copy: the drive is full, which is no damage.
TEST_F(Arcx, AFullDriveIsCalledAFullDrive) {
    QByteArray game;
    for (int i = 0; i < 12000; ++i) game.append(char((i * 7919 + i / 13) & 0xFF));
    // Zeros cut short keep their check sum.
    const RealArc::Files files{{"BIG.TXT", QByteArray("A line of a long text.\r\n").repeated(1000)},
                               {"GAME.XEX", game},
                               {"SMALL.TXT", "small"},
                               {"ZEROS.BIN", QByteArray(20000, '\0')}};
    const QByteArray archive = RealArc::archiveOf(files);
    ASSERT_LT(ArcFormat::read(archive).entries.value(0).packedSize, 2000) << "the text is packed";
    TempMachine::writeFile(fresh + "/FULL.ARC", archive);
    {
        FileSizeLimit full(8192);
        EXPECT_EQ(run({"-r", "FULL.ARC", "FULL"}), 1);
    }
    EXPECT_EQ(entriesOf(fresh + "/FULL"), QStringList{"SMALL.TXT"});
    const QStringList problems{"BIG.TXT: not unpacked: cannot be written, the drive is full",
                               "GAME.XEX: not unpacked: cannot be written, the drive is full",
                               "ZEROS.BIN: not unpacked: cannot be written, the drive is full"};
    EXPECT_EQ(logged(), loggedFor("FULL.ARC", problems));
    EXPECT_EQ(shown(), messageFor("FULL.ARC", "\\FULL", problems));
}

// The bounds hold on what arc really writes, whatever the headers claim.
// Headers whose sizes come to more than the bounds leave are refused before
// anything is written: arc, here a program that does not exist, is never
// started. Each file arc writes may grow only to the largest size the
// headers give, so an entry that holds more than its header says (here
// claiming 1 byte) is left out as damaged and writes no more than that. When
// what was really written leaves no room for the next entry, unpacking stops
// and what this run had unpacked is removed again. Within the bounds the
// real archive unpacks whole.
TEST(ArcxBounds, AnArchivePastItsBoundsIsStoppedAndLeavesNothingBehind) {
    TempMachine m;
    const QString folder = m.root() + "/flood";
    const QByteArray mib(1 << 20, '\0');
    const QByteArray real =
        RealArc::archiveOf({{"A.TXT", "small"}, {"B.BIN", mib}, {"C.BIN", mib}, {"D.BIN", mib}});
    ASSERT_LT(real.size(), 4000);
    // The real archive with headers that give these sizes instead.
    const auto claiming = [&real](const QList<quint32>& sizes) {
        QByteArray archive = real;
        const QList<ArcFormat::Entry> entries = ArcFormat::read(real).entries;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QByteArray size(4, '\0');
            for (int b = 0; b < 4; ++b) size[b] = char((sizes.at(i) >> (8 * b)) & 0xFF);
            archive.replace(entries.at(i).offset + 25, 4, size);
        }
        return archive;
    };
    const qint64 mibs = 1 << 20, plenty = qint64(1) << 40;
    const QString arc = QStandardPaths::findExecutable("arc"), noArc = m.root() + "/no-such-arc";
    const QString longer = ": not unpacked: it is damaged: it unpacks to more bytes than its header gives";
    const QString removed = "unpacking stopped: %1; what was unpacked from it has been removed";
    const QStringList everything{"A.TXT", "B.BIN", "C.BIN", "D.BIN", "FLOOD.ARC", "mine.txt"};
    const struct {
        const char* what;
        QByteArray archive;
        UnpackLimits limits;
        QString arcProgram;
        QStringList problems;
        QStringList folder;  // what it holds afterwards
    } cases[] = {
        {"past the size bound by the headers",
         real,
         {mibs, 200, 0},
         noArc,
         {removed.arg("its entries come to more than 1 MiB, over 200 times the size of the archive")},
         {"FLOOD.ARC", "mine.txt"}},
        {"past the free space by the headers",
         real,
         {plenty, 200, plenty},
         noArc,
         {removed.arg("less than 1024 GiB would be left free on the drive")},
         {"FLOOD.ARC", "mine.txt"}},
        {"each entry holds more than its header says",
         claiming({1, 1, 1, 1}),
         {mibs, 200, 0},
         arc,
         {"A.TXT" + longer, "B.BIN" + longer, "C.BIN" + longer, "D.BIN" + longer},
         {"FLOOD.ARC", "mine.txt"}},
        {"some hold more, but no more than the largest header",
         claiming({5, 1 << 20, 1, 1}),
         {mibs + 1000, 200, 0},
         arc,
         {"C.BIN" + longer, "D.BIN" + longer},
         {"A.TXT", "B.BIN", "FLOOD.ARC", "mine.txt"}},
        // A and B in one run, B cut at A's 5 bytes: 10 bytes written leave
        // less than C's 1 MiB, and A goes again.
        {"what was written leaves no room for the next entry",
         claiming({5, 1, 1 << 20, 1}),
         {mibs + 9, 200, 0},
         arc,
         {removed.arg("its entries come to more than 1048585 bytes, over 200 times the size of the archive")},
         {"FLOOD.ARC", "mine.txt"}},
        {"less than the total bound", real, {4 * mibs, 200, 0}, arc, {}, everything},
        {"less than the archive's size times the bound", real, {mibs, 100000, 0}, arc, {}, everything},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        TempMachine::writeFile(folder + "/mine.txt", "the user's");
        TempMachine::writeFile(folder + "/FLOOD.ARC", c.archive);
        const ArcExtraction::Outcome outcome =
            ArcExtraction::unpack(folder + "/FLOOD.ARC", folder, c.arcProgram, c.limits);
        EXPECT_EQ(outcome.problems, c.problems);
        EXPECT_EQ(entriesOf(folder), c.folder);
        for (const QString& name : c.folder.filter(".BIN"))
            EXPECT_EQ(TempMachine::readFile(folder + "/" + name), mib) << name.toStdString();
        EXPECT_EQ(TempMachine::readFile(folder + "/mine.txt"), "the user's");
    }
}

// Another moves the work folder away while arc runs and puts a link to a
// folder of the user's at its name (here arc itself does, in the first of
// two runs: the sizes the headers give make two). arc starts again in the
// work folder itself, the files go into the folder, and the work folder is
// emptied where it went: nothing the link leads to is touched.
TEST(ArcxSwap, AWorkFolderMovedAwayWithALinkAtItsNameLeadsNothingElsewhere) {
    TempMachine m;
    const QString folder = m.root() + "/T", other = m.root() + "/other", away = m.root() + "/away";
    const QString runs = m.root() + "/arc-runs";
    const QByteArray mib(1 << 20, '\0');
    TempMachine::writeFile(folder + "/GAME.ARC", RealArc::archiveOf({{"A.TXT", "small"}, {"B.BIN", mib}}));
    const QStringList kept{"keep.txt", "sub/x.txt", "A.TXT", "out/B.BIN"};
    for (const QString& name : kept) TempMachine::writeFile(other + "/" + name, "the user's");
    const QString arc = arcStandIn(m.root() + "/bin/arc", "echo run >> '" + runs + "'\n" +
                                                              "work=$(cd .. && pwd -P)\n"
                                                              "[ -e '" +
                                                              away + "' ] || { mv \"$work\" '" + away +
                                                              "' && ln -s '" + other + "' \"$work\"; }\n");

    const ArcExtraction::Outcome outcome =
        ArcExtraction::unpack(folder + "/GAME.ARC", folder, arc, {(1 << 20) + 1000, 200, 0});
    EXPECT_EQ(TempMachine::readFile(runs), "run\nrun\n");
    EXPECT_EQ(outcome.problems, QStringList());
    EXPECT_EQ(TempMachine::readFile(folder + "/A.TXT"), "small");
    EXPECT_EQ(TempMachine::readFile(folder + "/B.BIN"), mib);
    for (const QString& name : kept)
        EXPECT_EQ(TempMachine::readFile(other + "/" + name), "the user's") << name.toStdString();
    EXPECT_EQ(withSpecials(other), QStringList({"A.TXT", "keep.txt", "out", "sub"}));
    EXPECT_EQ(withSpecials(away), QStringList());
}

// Another keeps exchanging the work folder's name with a link to a folder
// of the user's (as a second user may, in a folder both write to) from the
// moment arc runs until the end: nothing there is removed or changed, and
// the folder gets the archive's own bytes. arc waits on a FIFO until the
// exchanges have begun.
TEST_F(Arcx, AWorkFolderSwappedWithALinkAllAlongTouchesNothingOutside) {
    const QString other = m.root() + "/other", workFile = m.root() + "/work", go = m.root() + "/go";
    TempMachine::writeFile(fresh + "/GAMES.ARC", RealArc::archiveOf(RealArc::sampleFiles()));
    const QStringList kept{"keep.txt", "sub/x.txt", "GAME.XEX", "out/GAME.XEX", "out/README.TXT"};
    for (const QString& name : kept) TempMachine::writeFile(other + "/" + name, "the user's");
    ASSERT_EQ(::mkfifo(QFile::encodeName(go).constData(), 0600), 0);
    arcStandIn(m.root() + "/bin/arc", "(cd .. && pwd -P) > '" + workFile + ".tmp' && mv '" + workFile +
                                          ".tmp' '" + workFile + "'\n" + "read go < '" + go + "'\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", m.root() + "/bin:" + qEnvironmentVariable("PATH"));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString into = QStringLiteral("R%1").arg(round);
        QFile::remove(workFile);
        QProcess arcx;
        arcx.setProcessEnvironment(environment);
        arcx.setWorkingDirectory(fresh);
        arcx.start(ORVALLE_ARCX_EXE, {"-r", "GAMES.ARC", into});
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(workFile) || arcx.state() == QProcess::NotRunning; },
                              60000));
        ASSERT_TRUE(QFile::exists(workFile)) << arcx.readAllStandardError().toStdString();
        const QString link = fresh + "/" + into + "/.elsewhere";
        ASSERT_TRUE(QFile::link(other, link));
        {
            NameSwapper swapper(QString::fromUtf8(TempMachine::readFile(workFile).trimmed()), link);
            if (!swapper.supported()) GTEST_SKIP() << "the file system cannot exchange two names";
            int fd = -1;
            ASSERT_TRUE(waitUntil(
                [&] { return (fd = ::open(QFile::encodeName(go).constData(), O_WRONLY | O_NONBLOCK)) >= 0; },
                60000));
            EXPECT_EQ(::write(fd, "go\n", 3), 3);
            ::close(fd);
            ASSERT_TRUE(arcx.waitForFinished(60000));
        }
        EXPECT_EQ(arcx.exitCode(), 0) << arcx.readAllStandardError().toStdString();
        for (const auto& [name, bytes] : RealArc::sampleFiles())
            EXPECT_EQ(TempMachine::readFile(fresh + "/" + into + "/" + name), bytes) << name.toStdString();
        for (const QString& name : kept)
            EXPECT_EQ(TempMachine::readFile(other + "/" + name), "the user's") << name.toStdString();
        EXPECT_EQ(withSpecials(other), QStringList({"GAME.XEX", "keep.txt", "out", "sub"}));
    }
}

// Two windows unpacking one archive into one folder: the files the other
// run put there while this one's arc ran hold the same bytes, and count as
// unpacked. Here this run's arc, once done, runs the other to its end.
TEST_F(Arcx, TheSameBytesPutThereByAnotherRunCountAsUnpacked) {
    TempMachine::writeFile(fresh + "/GAMES.ARC", RealArc::archiveOf(RealArc::sampleFiles()));
    const QString other = m.root() + "/other-run";
    arcStandIn(m.root() + "/bin/arc",
               "[ -n \"$OTHER_RUN\" ] || {\n"
               "  '" +
                   QStandardPaths::findExecutable("arc") +
                   "' \"$@\" || exit $?\n"
                   "  OTHER_RUN=1 '" ORVALLE_ARCX_EXE "' -r '" +
                   fresh + "/GAMES.ARC' '" + fresh +
                   "/GAMES' > /dev/null 2>&1\n"
                   "  echo $? > '" +
                   other +
                   "'\n"
                   "  exit 0\n"
                   "}\n");

    EXPECT_EQ(run({"-r", "GAMES.ARC", "GAMES"}, m.root() + "/bin:" + qEnvironmentVariable("PATH")), 0);
    EXPECT_EQ(TempMachine::readFile(other), "0\n");
    EXPECT_EQ(entriesOf(fresh + "/GAMES"), QStringList({"GAME.XEX", "README.TXT"}));
    for (const auto& [name, bytes] : RealArc::sampleFiles())
        EXPECT_EQ(TempMachine::readFile(fresh + "/GAMES/" + name), bytes) << name.toStdString();
    EXPECT_EQ(logged(), QStringList());
    EXPECT_EQ(shown(), "");
}

// arc ended by a signal (from outside: the user, the system) while it
// unpacked an entry, or before it began: that entry is said to be cut
// short, not damaged, and the entries after it are unpacked by a new run.
TEST_F(Arcx, AnEntryArcWasOnWhenItWasEndedIsSaidToBeCutShort) {
    const struct {
        const char* what;
        const char* firstRun;
    } cases[] = {
        {"while it wrote GAME.XEX", "printf 'part of it' > GAME.XEX; kill -9 $$"},
        {"before it wrote anything", "kill -9 $$"},
    };
    TempMachine::writeFile(fresh + "/GAMES.ARC", RealArc::archiveOf(RealArc::sampleFiles()));
    const QString ended = m.root() + "/ended";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ended);
        QFile::remove(log);
        arcStandIn(m.root() + "/bin/arc",
                   "[ -e '" + ended + "' ] || { : > '" + ended + "'; " + c.firstRun + "; }\n");
        const QString into = c.what;
        EXPECT_EQ(run({"-r", "GAMES.ARC", into}, m.root() + "/bin:" + qEnvironmentVariable("PATH")), 1);
        EXPECT_EQ(entriesOf(fresh + "/" + into), QStringList{"README.TXT"});
        const QStringList problems{
            "GAME.XEX: not unpacked: arc was ended (signal 9) before it finished unpacking it"};
        EXPECT_EQ(logged(), loggedFor("GAMES.ARC", problems));
        EXPECT_EQ(shown(), messageFor("GAMES.ARC", "\\" + into, problems));
    }
}

// One run of arc unpacks an archive of many entries (a run per entry took
// 10 ms each and more).
TEST_F(Arcx, OneRunOfArcUnpacksAnArchiveOfManyEntries) {
    RealArc::Files files;
    for (int i = 0; i < 60; ++i)
        files.append(
            {QStringLiteral("FILE%1.TXT").arg(i, 2, 10, QLatin1Char('0')),
             QByteArray("Line of file ").append(QByteArray::number(i)).append("\r\n").repeated(i + 1)});
    TempMachine::writeFile(fresh + "/MANY.ARC", RealArc::archiveOf(files));
    const QString runs = m.root() + "/arc-runs";
    arcStandIn(m.root() + "/bin/arc", "echo run >> '" + runs + "'\n");

    EXPECT_EQ(run({"-r", "MANY.ARC", "MANY"}, m.root() + "/bin:" + qEnvironmentVariable("PATH")), 0);
    EXPECT_EQ(TempMachine::readFile(runs), "run\n");
    EXPECT_EQ(entriesOf(fresh + "/MANY").size(), 60);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(TempMachine::readFile(fresh + "/MANY/" + name), bytes) << name.toStdString();
    EXPECT_EQ(logged(), QStringList());
}

// A name may be held by a FIFO, which would wait for a writer if it were
// opened: an entry of that name is left out saying why, and the run ends
// at once. An archive that is a FIFO is refused by its name the same way.
TEST_F(Arcx, AFifoIsNeverOpenedNeitherInTheFolderNorAsTheArchive) {
    TempMachine::writeFile(fresh + "/GAMES.ARC", RealArc::archiveOf(RealArc::sampleFiles()));
    ASSERT_TRUE(QDir().mkpath(fresh + "/GAMES"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fresh + "/GAMES/game.xex").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fresh + "/PIPE.ARC").constData(), 0600), 0);

    EXPECT_EQ(run({"-r", "GAMES.ARC", "GAMES"}), 1) << "-1: it waited on the FIFO";
    EXPECT_EQ(withSpecials(fresh + "/GAMES"), QStringList({"README.TXT", "game.xex"}));
    EXPECT_TRUE(PlainFile::isSpecial(fresh + "/GAMES/game.xex"));
    EXPECT_EQ(TempMachine::readFile(fresh + "/GAMES/README.TXT"), RealArc::sampleFiles().value(1).second);
    const QStringList problems{
        "GAME.XEX: not unpacked: the name is held by something that is not a plain file (a FIFO, a socket "
        "or a device), which is never opened"};
    EXPECT_EQ(logged(), loggedFor("GAMES.ARC", problems));
    EXPECT_EQ(shown(), messageFor("GAMES.ARC", "\\GAMES", problems));

    QFile::remove(log);
    EXPECT_EQ(run({"-r", "PIPE.ARC", "PIPE"}), 1) << "-1: it waited on the FIFO";
    const QString why =
        "cannot be read: it is not a plain file (a FIFO, a socket or a device), which is never opened";
    EXPECT_EQ(logged(), loggedFor("PIPE.ARC", {why}));
    EXPECT_EQ(shown(),
              "Orvalle\nNothing was unpacked from D:\\Atari\\__NEW\\PIPE.ARC into D:\\Atari\\__NEW\\PIPE:\n" +
                  why + "\n\n");
    EXPECT_EQ(withSpecials(fresh), QStringList({"GAMES", "GAMES.ARC", "PIPE.ARC"})) << "no folder made";
}

// Under a file-size limit (ulimit -f) a write past it fails as one to a full
// drive does, instead of killing the program with SIGXFSZ: an entry it
// cannot write is said to be so, the rest unpacks though the whole archive
// is larger than the limit, and nothing half-written nor the work folder
// stays. arc keeps the signal's default: its own limit stops it.
TEST_F(Arcx, AFileSizeLimitIsAFullDriveAndEndsNothingSilently) {
    const auto noise = [](int size, int seed) {
        QByteArray bytes;
        quint32 x = quint32(seed);
        for (int i = 0; i < size; ++i) bytes.append(char((x = x * 1103515245u + 12345u) >> 24));
        return bytes;
    };
    const RealArc::Files files{{"BIG.BIN", noise(12000, 1)}, {"P1.BIN", noise(3000, 2)},
                               {"P2.BIN", noise(3000, 3)},   {"P3.BIN", noise(3000, 4)},
                               {"P4.BIN", noise(3000, 5)},   {"SMALL.TXT", "small"}};
    const QByteArray archive = RealArc::archiveOf(files);
    ASSERT_GT(archive.size(), 24000) << "stored: noise does not pack";
    TempMachine::writeFile(fresh + "/LIMITED.ARC", archive);

    QProcess arcx;
    arcx.setWorkingDirectory(fresh);
    // As prlimit --fsize=8192 would start it, with SIGXFSZ's default.
    arcx.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 8192;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
    });
    arcx.start(ORVALLE_ARCX_EXE, {"-r", "LIMITED.ARC", "LIMITED"});
    ASSERT_TRUE(arcx.waitForFinished(60000)) << "orvalle-arcx did not end within a minute";
    EXPECT_EQ(arcx.exitStatus(), QProcess::NormalExit) << "ended by signal " << arcx.exitCode();
    EXPECT_EQ(arcx.exitCode(), 1);

    EXPECT_EQ(entriesOf(fresh + "/LIMITED"),
              QStringList({"P1.BIN", "P2.BIN", "P3.BIN", "P4.BIN", "SMALL.TXT"}));
    for (const auto& [name, bytes] : files.mid(1))
        EXPECT_EQ(TempMachine::readFile(fresh + "/LIMITED/" + name), bytes) << name.toStdString();
    const QStringList problems{"BIG.BIN: not unpacked: cannot be written, the drive is full"};
    EXPECT_EQ(logged(), loggedFor("LIMITED.ARC", problems));
    EXPECT_EQ(shown(), messageFor("LIMITED.ARC", "\\LIMITED", problems));
}

}  // namespace
