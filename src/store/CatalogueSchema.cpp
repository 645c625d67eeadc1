/*
 * Describes the tables, columns and indexes the program relies on and compares them with what the
 * file holds. missingPart reads every table's columns in one query and names the first missing
 * table or column in the order listed. missingIndexes compares each index's stored SQL with the
 * SQL this code would write. createIndex rebuilds one of these indexes by name.
 */
#include "store/CatalogueSchema.h"

#include "store/NoCaseText.h"
#include "store/Records.h"
#include "store/Sqlite.h"

#include <QHash>
#include <QSet>

namespace CatalogueSchema {
namespace {

struct Table {
    const char* name;
    QStringList columns;
};

// Built once on first use; this order is the order missingPart reports in, Programs first.
const QList<Table>& tablesUsed() {
    static const QList<Table> tables{
        {"Programs", ProgramRecord::columnNames()},
        {"Tabs", {QStringLiteral("TabCode"), QStringLiteral("TabName"), QStringLiteral("TabSource")}},
        {"Cartridges", {QStringLiteral("CartCode"), QStringLiteral("CartName"), QStringLiteral("CartPath")}},
        {"Config", {QStringLiteral("WindowsVersion"), QStringLiteral("AtariDir")}},
        {"DiskFiles", {QStringLiteral("Filename"), QStringLiteral("CRC"), QStringLiteral("IsNew")}},
    };
    return tables;
}

// Collapses whitespace and case, so an index written with other spacing or capitals still matches.
QString normalised(const QString& sql) { return sql.simplified().toLower(); }

}  // namespace

QString missingPart(sqlite::Connection& db) {
    // Names compare without regard to case, as the engine compares them.
    QHash<QString, QSet<QString>> found;
    sqlite::Statement st(db,
                         "SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                         "WHERE m.type = 'table'");
    while (st.step()) found[st.value(0).toString().toLower()].insert(st.value(1).toString().toLower());
    for (const Table& table : tablesUsed()) {
        const QString name = QLatin1String(table.name);
        const auto columns = found.constFind(name.toLower());
        // A file without Cartridges gives "table Cartridges".
        if (columns == found.cend()) return QStringLiteral("table %1").arg(name);
        for (const QString& column : table.columns)
            if (!columns->contains(column.toLower())) return QStringLiteral("column %1.%2").arg(name, column);
    }
    return {};
}

namespace {

struct Index {
    const char* name;
    const char* columns;
};
// %1 in each column list becomes the collation name, so the indexes compare case the way the
// queries that use them do.
constexpr Index programIndexes[] = {
    {"ProgramsList", "Category COLLATE %1, Name COLLATE %1, ProgramCode, FileName1"},
    {"ProgramsByCategory", "Category COLLATE %1"},
};

QString indexSql(const Index& index) {
    return QStringLiteral("CREATE INDEX %1 ON Programs (%2)")
        .arg(QLatin1String(index.name),
             QString::fromLatin1(index.columns).arg(QLatin1String(NoCaseText::CollationName)));
}

}  // namespace

QStringList missingIndexes(sqlite::Connection& db) {
    QStringList missing;
    for (const Index& index : programIndexes) {
        sqlite::Statement st(
            db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE");
        st.bind(1, QString::fromLatin1(index.name));
        // An index that is absent, or present with other columns or another collation, is reported
        // as missing.
        if (!st.step() || normalised(st.value(0).toString()) != normalised(indexSql(index)))
            missing << QString::fromLatin1(index.name);
    }
    return missing;
}

void createIndex(sqlite::Connection& db, const QString& name) {
    for (const Index& index : programIndexes) {
        // Names not in the list do nothing. This comparison is case-sensitive, unlike the lookup
        // in missingIndexes.
        if (name != QLatin1String(index.name)) continue;
        // Dropping first replaces an index of the same name that was made with other SQL.
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(name).toUtf8().constData());
        db.exec(indexSql(index).toUtf8().constData());
    }
}

}  // namespace CatalogueSchema
