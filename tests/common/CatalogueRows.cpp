/*
 * Adds a Programs row through Catalogue::addProgram, then writes the chosen columns with
 * updateProgram. Only those column names are passed, so every other column keeps what the add
 * stored.
 */
#include "common/CatalogueRows.h"

qint32 addRow(Catalogue& db, const NewProgram& row, const QVariantMap& fields) {
    ProgramRecord changed;
    changed.programCode = qint32(db.addProgram(row));
    for (auto it = fields.begin(); it != fields.end(); ++it) changed.setField(it.key(), it.value());
    db.updateProgram(changed, fields.keys());
    return changed.programCode;
}

qint32 addScannedRow(Catalogue& db, const QString& name, const QString& fileName1,
                     const QVariantMap& fields) {
    NewProgram row;
    row.type = 1;
    row.tabNumber = 0;
    row.category = QStringLiteral("Games");
    row.crc = QStringLiteral("-42");
    row.name = name;
    row.fileName1 = fileName1;
    return addRow(db, row, fields);
}
