/*
 * Wraps one SQLite connection to the catalogue file and gives each table's reads and writes as
 * methods that bind every value. The constructor checks the schema before it sets write-ahead
 * logging, then records the file's device and inode. The destructor checkpoints what this
 * connection changed back into the main file. dataVersion() and stillAtItsPath() let a caller that
 * keeps the connection tell when to read again. Program rows are read by column name through
 * ProgramRecord, and addProgram keeps one prepared insert that it resets for each row.
 */
#include "store/Catalogue.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringDecoder>

#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "store/CatalogueExtensions.h"
#include "store/CatalogueSchema.h"

namespace {

// A NULL column reads as the empty text.
QString textOrEmpty(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Maps each column of a SELECT * row by its canonical name. Columns that ProgramRecord does not
// know are skipped, so extra columns in the file do no harm. ProgramCode goes into its own field,
// not through setField.
ProgramRecord readProgram(const sqlite::Statement& st) {
    ProgramRecord r;
    for (int i = 0; i < st.columnCount(); ++i) {
        const QString column = ProgramRecord::canonicalColumn(st.columnName(i));
        if (column.isEmpty()) continue;
        if (column == QStringLiteral("ProgramCode"))
            r.programCode = qint32(st.value(i).toLongLong());
        else
            r.setField(column, st.value(i));
    }
    return r;
}

}  // namespace

Catalogue::Catalogue(const QString& windowsPath) : db_(Drives::toHost(windowsPath)) {
    // Check what the file is before anything could write to it.
    QString missing;
    try {
        missing = CatalogueSchema::missingPart(db_);
    } catch (const RuntimeError& e) {
        // A file the engine cannot read as a database makes missingPart raise; that is reported as
        // NotACatalogueError with the engine's reason in parentheses.
        throw RuntimeError(
            NotACatalogueError,
            QStringLiteral("%1 is not an Orvalle catalogue (%2)").arg(windowsPath, e.description()));
    }
    if (!missing.isEmpty())
        throw RuntimeError(
            NotACatalogueError,
            QStringLiteral("%1 is not an Orvalle catalogue (%2 is missing)").arg(windowsPath, missing));
    // WAL lets other connections read while this one writes; with WAL, NORMAL syncs at
    // checkpoints, not at every commit.
    db_.exec("PRAGMA journal_mode = WAL");
    db_.exec("PRAGMA synchronous = NORMAL");
    // Recorded once; when stat fails it stays empty, which makes stillAtItsPath() false for the
    // life of this object.
    identity_ = fileIdentity(db_.path());
}

// The result is "device:inode", e.g. "2049:131074". A file renamed over the path has another
// inode, so the text changes even though the path does not. It is empty when stat fails.
QByteArray Catalogue::fileIdentity(const QString& hostPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(hostPath).constData(), &st) != 0) return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

// data_version changes when another connection commits to the file; commits made through this
// connection leave it as it was.
qint64 Catalogue::dataVersion() {
    sqlite::Statement st(db_, "PRAGMA data_version");
    st.step();
    return st.value(0).toLongLong();
}

bool Catalogue::stillAtItsPath() const {
    return !identity_.isEmpty() && fileIdentity(db_.path()) == identity_;
}

// Runs on every close, but checkpoints only when this connection changed something.
Catalogue::~Catalogue() {
    // The cached insert is released before the checkpoint, while the connection is still open.
    addProgram_.reset();
    // What this connection wrote goes into the catalogue's own file now, not
    // when the program's last connection closes (the list keeps one open), so
    // that Atari.mdb alone is whole between operations. Another connection
    // in the middle of writing puts it off to a later close.
    if (sqlite3_total_changes(db_.handle()) > 0) {
        // A zero busy timeout makes the checkpoint give up at once, instead of waiting on another
        // writer.
        db_.setBusyTimeout(0);
        // TRUNCATE copies the log into the main file and also cuts the log to zero bytes; its
        // result is not checked.
        sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
}

std::unique_ptr<sqlite::Transaction> Catalogue::transaction() {
    return std::make_unique<sqlite::Transaction>(db_);
}

std::optional<ConfigRecord> Catalogue::config() {
    sqlite::Statement st(db_, "SELECT WindowsVersion, AtariDir FROM Config LIMIT 1");
    if (!st.step()) return std::nullopt;
    // Only the first row is read; with no ORDER BY, the engine chooses which row that is.
    return ConfigRecord{st.value(0), st.value(1)};
}

void Catalogue::addConfig(const QString& windowsVersion, const QString& atariDir) {
    sqlite::Statement(db_, "INSERT INTO Config (WindowsVersion, AtariDir) VALUES (?, ?)")
        .bindAll(windowsVersion, atariDir)
        .run();
}

void Catalogue::moveToDrive(QChar letter) {
    const QString x(letter);
    // The letter is bound as ?1, and substr(x, 2) keeps everything after the first character:
    // letter 'E' turns "C:\Atari\a.atr" into "E:\Atari\a.atr".
    sqlite::Statement(db_, "UPDATE Programs SET FileName1 = ?1 || substr(FileName1, 2)").bindAll(x).run();
    // An entry's other disks move with its first; a blank slot stays blank.
    for (const char* statement :
         {"UPDATE Programs SET FileName2 = ?1 || substr(FileName2, 2) WHERE trim(FileName2) <> ''",
          "UPDATE Programs SET FileName3 = ?1 || substr(FileName3, 2) WHERE trim(FileName3) <> ''",
          "UPDATE Programs SET FileName4 = ?1 || substr(FileName4, 2) WHERE trim(FileName4) <> ''"})
        sqlite::Statement(db_, statement).bindAll(x).run();
    sqlite::Statement(db_, "UPDATE Cartridges SET CartPath = ?1 || substr(CartPath, 2)").bindAll(x).run();
    sqlite::Statement(db_, "UPDATE Config SET AtariDir = ?1 || substr(AtariDir, 2)").bindAll(x).run();
}

QList<TabRecord> Catalogue::tabs() {
    QList<TabRecord> out;
    sqlite::Statement st(db_, "SELECT TabCode, TabName, TabSource FROM Tabs ORDER BY TabCode");
    while (st.step()) out.append({int(st.value(0).toLongLong()), st.value(1), st.value(2)});
    return out;
}

void Catalogue::updateTab(int tabCode, const QString& name, const QString& source) {
    sqlite::Statement(db_, "UPDATE Tabs SET TabName = ?, TabSource = ? WHERE TabCode = ?")
        .bindAll(name, source, tabCode)
        .run();
}

QList<CartridgeRecord> Catalogue::cartridges() {
    QList<CartridgeRecord> out;
    sqlite::Statement st(db_, "SELECT CartCode, CartName, CartPath FROM Cartridges ORDER BY CartCode");
    while (st.step()) out.append({qint32(st.value(0).toLongLong()), textOrEmpty(st.value(1)), st.value(2)});
    return out;
}

std::optional<CartridgeRecord> Catalogue::cartridgeByCode(qint64 cartCode) {
    sqlite::Statement st(db_, "SELECT CartCode, CartName, CartPath FROM Cartridges WHERE CartCode = ?");
    st.bindAll(cartCode);
    if (!st.step()) return std::nullopt;
    return CartridgeRecord{qint32(st.value(0).toLongLong()), textOrEmpty(st.value(1)), st.value(2)};
}

void Catalogue::deleteCartridges() { db_.exec("DELETE FROM Cartridges"); }

void Catalogue::addCartridge(const QString& cartName, const QString& cartPath) {
    sqlite::Statement(db_, "INSERT INTO Cartridges (CartName, CartPath) VALUES (?, ?)")
        .bindAll(cartName, cartPath)
        .run();
}

// Uses the same collation as listedPrograms but not its extension test, so the count can be larger
// than the number of rows listedPrograms gives.
qint64 Catalogue::countCategory(const QString& category) {
    sqlite::Statement st(
        db_, "SELECT Count(ProgramCode) FROM Programs WHERE Category = ?1 COLLATE ORVALLE_NOCASE");
    st.bindAll(category);
    st.step();
    return st.value(0).toLongLong();
}

ListedPrograms Catalogue::listedPrograms(const QString& category) {
    // One walk through the list index.
    sqlite::Statement st(
        db_,
        "SELECT ProgramCode, Name, FileName1 FROM Programs WHERE Category = ?1 COLLATE ORVALLE_NOCASE "
        "ORDER BY Name COLLATE ORVALLE_NOCASE, ProgramCode");
    st.bind(1, category);
    ListedPrograms out;
    // Stateless: each name is decoded on its own, so a broken UTF-8 sequence at the end of one
    // name does not carry into the next.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    while (st.step()) {
        // The extension test reads FileName1's UTF-8 bytes directly, without building a QString
        // for each row.
        if (!HasCatalogueExtension(st.utf8(2))) continue;
        const QByteArrayView name = st.utf8(1);
        // All names share one buffer, and each row records its code, its start and its length:
        // names "Ab" then "Cde" give rows (code, 0, 2) and (code, 2, 3).
        const qsizetype start = out.names.size();
        out.names.resize(start + name.size());  // never more UTF-16 units than UTF-8 bytes
        const QChar* end = utf8.appendToBuffer(out.names.data() + start, name);
        // Shrinks the buffer to what was decoded; names with multi-byte characters take fewer
        // units than their bytes.
        out.names.resize(end - out.names.constData());
        out.rows.append({qint32(st.integer(0)), qint32(start), qint32(out.names.size() - start)});
    }
    return out;
}

std::optional<ProgramRecord> Catalogue::programByCode(qint64 programCode) {
    sqlite::Statement st(db_, "SELECT * FROM Programs WHERE ProgramCode = ?");
    st.bindAll(programCode);
    if (!st.step()) return std::nullopt;
    return readProgram(st);
}

void Catalogue::updateProgram(const ProgramRecord& record, const QStringList& columns) {
    // No columns means no statement at all, since an UPDATE with an empty SET would not parse.
    if (columns.isEmpty()) return;
    QStringList assignments;
    QVariantList values;
    for (const QString& name : columns) {
        // The canonical name, not the caller's text, goes into the SQL.
        const QString column = ProgramRecord::canonicalColumn(name);
        if (column.isEmpty() || column == QStringLiteral("ProgramCode"))
            record.field(name);  // raises the unknown-field / read-only error
        assignments << column + QStringLiteral(" = ?");
        values << record.field(column);
    }
    // Column names come from the fixed list above, never from the caller's text.
    const QByteArray sql = QStringLiteral("UPDATE Programs SET %1 WHERE ProgramCode = ?")
                               .arg(assignments.join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite::Statement st(db_, sql.constData());
    int i = 0;
    // Values bind from 1 in the order of the assignments, and the program code takes the last
    // placeholder: columns A and B give ?1 and ?2, and ?3 for the WHERE.
    for (const QVariant& v : values) st.bind(++i, v);
    st.bind(++i, qint64(record.programCode));
    st.run();
}

void Catalogue::setCategory(qint64 programCode, const QString& category) {
    sqlite::Statement(db_, "UPDATE Programs SET Category = ? WHERE ProgramCode = ?")
        .bindAll(category, programCode)
        .run();
}

void Catalogue::deleteProgram(qint64 programCode) {
    sqlite::Statement(db_, "DELETE FROM Programs WHERE ProgramCode = ?").bindAll(programCode).run();
}

void Catalogue::deleteProgramsOfTab(int tabNumber) {
    sqlite::Statement(db_, "DELETE FROM Programs WHERE TabNumber = ?").bindAll(tabNumber).run();
}

qint64 Catalogue::addProgram(const NewProgram& row) {
    // Prepared on first use and kept for the connection's life, so a run of inserts parses the SQL
    // once.
    if (!addProgram_)
        addProgram_ = std::make_unique<sqlite::Statement>(
            db_,
            "INSERT INTO Programs (Type, TabNumber, Category, CRC, Name, FileName1, FileName2, FileName3, "
            "FileName4, Rating, MachineType, Basic) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // reset() lets the statement run again after its previous run before new values are bound.
    addProgram_->reset();
    addProgram_->bindAll(row.type, row.tabNumber, row.category, row.crc, row.name, row.fileName1,
                         row.fileName2, row.fileName3, row.fileName4, row.rating, row.machineType, row.basic);
    addProgram_->run();
    // The rowid of the row just inserted.
    return db_.lastInsertId();
}

QList<ProgramRecord> Catalogue::programsOfTabWithCrc(int tabNumber, const QString& crc) {
    QList<ProgramRecord> out;
    sqlite::Statement st(db_, "SELECT * FROM Programs WHERE TabNumber = ? AND CRC = ? ORDER BY ProgramCode");
    st.bindAll(tabNumber, crc);
    while (st.step()) out.append(readProgram(st));
    return out;
}

void Catalogue::deleteDiskFiles() { db_.exec("DELETE FROM DiskFiles"); }

void Catalogue::addDiskFile(const QString& fileName, const QString& crc) {
    // IsNew is always written as 0.
    sqlite::Statement(db_, "INSERT INTO DiskFiles (Filename, CRC, IsNew) VALUES (?, ?, 0)")
        .bindAll(fileName, crc)
        .run();
}

QStringList Catalogue::distinctDiskFileCrcs() {
    QStringList out;
    sqlite::Statement st(db_, "SELECT DISTINCT CRC FROM DiskFiles");
    while (st.step()) out << textOrEmpty(st.value(0));
    return out;
}

QStringList Catalogue::diskFilesWithCrc(const QString& crc) {
    QStringList out;
    sqlite::Statement st(
        db_, "SELECT Filename FROM DiskFiles WHERE CRC = ? ORDER BY length(Filename) DESC, rowid");
    st.bindAll(crc);
    while (st.step()) out << textOrEmpty(st.value(0));
    return out;
}
