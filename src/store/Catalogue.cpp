#include "store/Catalogue.h"

#include "platform/Drives.h"
#include "platform/RuntimeError.h"

#include <sqlite3.h>

namespace {

constexpr const char* kTables[] = {"Programs", "Tabs", "Cartridges", "Config", "DiskFiles"};

// Name contains filter, without regard to case.
void containsNoCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* filter = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!filter || !*filter) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (!name) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const QString haystack = QString::fromUtf8(name, sqlite3_value_bytes(argv[0]));
    const QString needle = QString::fromUtf8(filter, sqlite3_value_bytes(argv[1]));
    sqlite3_result_int(ctx, haystack.contains(needle, Qt::CaseInsensitive) ? 1 : 0);
}

QString textOrEmpty(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

ProgramRecord readProgram(const sqlite::Statement& st) {
    ProgramRecord r;
    for (int i = 0; i < st.columnCount(); ++i) {
        const QString column = ProgramRecord::canonicalColumn(st.columnName(i));
        if (column.isEmpty())
            continue;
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
    QStringList found;
    try {
        sqlite::Statement st(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (st.step())
            found << st.value(0).toString();
    } catch (const RuntimeError& e) {
        throw RuntimeError(NotACatalogueError,
                           QStringLiteral("%1 is not an Orvalle catalogue (%2)").arg(windowsPath, e.description()));
    }
    for (const char* table : kTables) {
        bool present = false;
        for (const QString& name : found)
            present = present || name.compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
        if (!present)
            throw RuntimeError(NotACatalogueError, QStringLiteral("%1 is not an Orvalle catalogue (table %2 is missing)")
                                                       .arg(windowsPath, QLatin1String(table)));
    }
    db_.exec("PRAGMA journal_mode = WAL");
    db_.exec("PRAGMA synchronous = NORMAL");
    sqlite3_create_function(db_.handle(), "contains_nocase", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            containsNoCase, nullptr, nullptr);
}

Catalogue::~Catalogue() { addProgram_.reset(); }

std::unique_ptr<sqlite::Transaction> Catalogue::transaction() { return std::make_unique<sqlite::Transaction>(db_); }

std::optional<ConfigRecord> Catalogue::config() {
    sqlite::Statement st(db_, "SELECT WindowsVersion, AtariDir FROM Config LIMIT 1");
    if (!st.step())
        return std::nullopt;
    return ConfigRecord{st.value(0), st.value(1)};
}

void Catalogue::addConfig(const QString& windowsVersion, const QString& atariDir) {
    sqlite::Statement(db_, "INSERT INTO Config (WindowsVersion, AtariDir) VALUES (?, ?)")
        .bindAll(windowsVersion, atariDir)
        .run();
}

void Catalogue::moveToDrive(QChar letter) {
    const QString x(letter);
    sqlite::Statement(db_, "UPDATE Programs SET FileName1 = ?1 || substr(FileName1, 2)").bindAll(x).run();
    sqlite::Statement(db_, "UPDATE Cartridges SET CartPath = ?1 || substr(CartPath, 2)").bindAll(x).run();
    sqlite::Statement(db_, "UPDATE Config SET AtariDir = ?1 || substr(AtariDir, 2)").bindAll(x).run();
}

QList<TabRecord> Catalogue::tabs() {
    QList<TabRecord> out;
    sqlite::Statement st(db_, "SELECT TabCode, TabName, TabSource FROM Tabs ORDER BY TabCode");
    while (st.step())
        out.append({int(st.value(0).toLongLong()), st.value(1), st.value(2)});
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
    while (st.step())
        out.append({qint32(st.value(0).toLongLong()), textOrEmpty(st.value(1)), st.value(2)});
    return out;
}

std::optional<CartridgeRecord> Catalogue::cartridgeByCode(qint64 cartCode) {
    sqlite::Statement st(db_, "SELECT CartCode, CartName, CartPath FROM Cartridges WHERE CartCode = ?");
    st.bindAll(cartCode);
    if (!st.step())
        return std::nullopt;
    return CartridgeRecord{qint32(st.value(0).toLongLong()), textOrEmpty(st.value(1)), st.value(2)};
}

void Catalogue::deleteCartridges() { db_.exec("DELETE FROM Cartridges"); }

void Catalogue::addCartridge(const QString& cartName, const QString& cartPath) {
    sqlite::Statement(db_, "INSERT INTO Cartridges (CartName, CartPath) VALUES (?, ?)").bindAll(cartName, cartPath).run();
}

qint64 Catalogue::countCategory(const QString& category) {
    sqlite::Statement st(db_, "SELECT Count(ProgramCode) FROM Programs WHERE Category = ?");
    st.bindAll(category);
    st.step();
    return st.value(0).toLongLong();
}

void Catalogue::forEachProgramOfCategory(const QString& category, const QString& filter,
                                         const std::function<bool(const ListedProgram&)>& visit) {
    sqlite::Statement st(db_, filter.isEmpty()
                                  ? "SELECT ProgramCode, Name, FileName1 FROM Programs WHERE Category = ?1 "
                                    "ORDER BY Name COLLATE NOCASE, ProgramCode"
                                  : "SELECT ProgramCode, Name, FileName1 FROM Programs WHERE Category = ?1 "
                                    "AND contains_nocase(Name, ?2) ORDER BY Name COLLATE NOCASE, ProgramCode");
    st.bind(1, category);
    if (!filter.isEmpty())
        st.bind(2, filter);
    while (st.step()) {
        ListedProgram row{qint32(st.value(0).toLongLong()), textOrEmpty(st.value(1)), textOrEmpty(st.value(2))};
        if (!visit(row))
            break;
    }
}

std::optional<ProgramRecord> Catalogue::programByCode(qint64 programCode) {
    sqlite::Statement st(db_, "SELECT * FROM Programs WHERE ProgramCode = ?");
    st.bindAll(programCode);
    if (!st.step())
        return std::nullopt;
    return readProgram(st);
}

void Catalogue::updateProgram(const ProgramRecord& record, const QStringList& columns) {
    if (columns.isEmpty())
        return;
    QStringList assignments;
    QVariantList values;
    for (const QString& name : columns) {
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
    for (const QVariant& v : values)
        st.bind(++i, v);
    st.bind(++i, qint64(record.programCode));
    st.run();
}

void Catalogue::setCategory(qint64 programCode, const QString& category) {
    sqlite::Statement(db_, "UPDATE Programs SET Category = ? WHERE ProgramCode = ?").bindAll(category, programCode).run();
}

void Catalogue::deleteProgram(qint64 programCode) {
    sqlite::Statement(db_, "DELETE FROM Programs WHERE ProgramCode = ?").bindAll(programCode).run();
}

void Catalogue::deleteProgramsOfTab(int tabNumber) {
    sqlite::Statement(db_, "DELETE FROM Programs WHERE TabNumber = ?").bindAll(tabNumber).run();
}

qint64 Catalogue::addProgram(const NewProgram& row) {
    if (!addProgram_)
        addProgram_ = std::make_unique<sqlite::Statement>(
            db_,
            "INSERT INTO Programs (Type, TabNumber, Category, CRC, Name, FileName1, FileName2, FileName3, "
            "FileName4, Rating, MachineType, Basic) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    addProgram_->reset();
    addProgram_->bindAll(row.type, row.tabNumber, row.category, row.crc, row.name, row.fileName1, row.fileName2,
                         row.fileName3, row.fileName4, row.rating, row.machineType, row.basic);
    addProgram_->run();
    return db_.lastInsertId();
}

QList<ProgramRecord> Catalogue::programsOfTabWithCrc(int tabNumber, const QString& crc) {
    QList<ProgramRecord> out;
    sqlite::Statement st(db_, "SELECT * FROM Programs WHERE TabNumber = ? AND CRC = ? ORDER BY ProgramCode");
    st.bindAll(tabNumber, crc);
    while (st.step())
        out.append(readProgram(st));
    return out;
}

void Catalogue::deleteDiskFiles() { db_.exec("DELETE FROM DiskFiles"); }

void Catalogue::addDiskFile(const QString& fileName, const QString& crc) {
    sqlite::Statement(db_, "INSERT INTO DiskFiles (Filename, CRC, IsNew) VALUES (?, ?, 0)").bindAll(fileName, crc).run();
}

QStringList Catalogue::distinctDiskFileCrcs() {
    QStringList out;
    sqlite::Statement st(db_, "SELECT DISTINCT CRC FROM DiskFiles");
    while (st.step())
        out << textOrEmpty(st.value(0));
    return out;
}

QStringList Catalogue::diskFilesWithCrc(const QString& crc) {
    QStringList out;
    sqlite::Statement st(db_,
                         "SELECT Filename FROM DiskFiles WHERE CRC = ? ORDER BY length(Filename) DESC, rowid");
    st.bindAll(crc);
    while (st.step())
        out << textOrEmpty(st.value(0));
    return out;
}
