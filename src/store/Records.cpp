/*
 * Maps Programs column names, in any case and with spaces around them, onto ProgramRecord's
 * members so they can be read and written by name. field and setField both turn a name into a
 * position in columnNames through canonicalColumn, and then use memberOf at that position, so the
 * two lists must stay in the same order.
 */
#include "store/Records.h"

#include "platform/RuntimeError.h"

namespace {

// Slot 0 is null because programCode is a plain qint32, which field and setField handle apart.
QVariant ProgramRecord::*const memberOf[] = {
    nullptr,  // ProgramCode is read-only
    &ProgramRecord::name,        &ProgramRecord::category,  &ProgramRecord::fileName1, &ProgramRecord::fileName2,
    &ProgramRecord::fileName3,   &ProgramRecord::fileName4, &ProgramRecord::machineType, &ProgramRecord::basic,
    &ProgramRecord::description, &ProgramRecord::video,     &ProgramRecord::memory,    &ProgramRecord::artifact,
    &ProgramRecord::stretch,     &ProgramRecord::type,      &ProgramRecord::tabNumber, &ProgramRecord::crc,
    &ProgramRecord::rating,
};

[[noreturn]] void unknownField() {
    throw RuntimeError(3265, QStringLiteral("Item not found in this collection."));
}

}  // namespace

const QStringList& ProgramRecord::columnNames() {
    static const QStringList names{
        QStringLiteral("ProgramCode"), QStringLiteral("Name"),      QStringLiteral("Category"),
        QStringLiteral("FileName1"),   QStringLiteral("FileName2"), QStringLiteral("FileName3"),
        QStringLiteral("FileName4"),   QStringLiteral("MachineType"), QStringLiteral("Basic"),
        QStringLiteral("Description"), QStringLiteral("Video"),     QStringLiteral("Memory"),
        QStringLiteral("Artifact"),    QStringLiteral("Stretch"),   QStringLiteral("Type"),
        QStringLiteral("TabNumber"),   QStringLiteral("CRC"),       QStringLiteral("Rating")};
    return names;
}

// Trims the given name and compares it with each known column without regard to case; for example
// " filename1 " gives "FileName1".
QString ProgramRecord::canonicalColumn(const QString& name) {
    for (const QString& column : columnNames())
        if (column.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return column;
    return {};
}

QVariant ProgramRecord::field(const QString& name) const {
    // An unknown name gives an empty text, which indexOf does not find, so i is -1.
    const qsizetype i = columnNames().indexOf(canonicalColumn(name));
    if (i < 0)
        unknownField();
    // Returned as qint64, the type integers have when read back from the database.
    if (i == 0)
        return QVariant(qint64(programCode));
    return this->*memberOf[i];
}

void ProgramRecord::setField(const QString& name, const QVariant& value) {
    const qsizetype i = columnNames().indexOf(canonicalColumn(name));
    if (i < 0)
        unknownField();
    if (i == 0)
        throw RuntimeError(3164, QStringLiteral("Field cannot be updated."));
    this->*memberOf[i] = value;
}
