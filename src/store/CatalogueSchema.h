#pragma once

#include <QString>
#include <QStringList>

namespace sqlite {
class Connection;
}

// What the program needs of a catalogue file: its tables with the columns the
// program reads and writes, and the indexes it reads the program list and
// the counter "Total:" through.
namespace CatalogueSchema {

// The first table or column the program uses that the file lacks, as
// "table Programs" or "column Programs.Rating"; empty when nothing is missing.
// Reads the file's schema only.
QString missingPart(sqlite::Connection& db);

// The indexes, in the program's own collation (see NoCaseText):
//  ProgramsList: a category's rows in name order, holding every field the
//    list reads, so a fill is one ordered walk through the index;
//  ProgramsByCategory: the categories alone, for counting a category's rows.
// The names of those the file lacks, or has made otherwise.
QStringList missingIndexes(sqlite::Connection& db);
// Makes one of them (anew); run inside a transaction.
void createIndex(sqlite::Connection& db, const QString& name);

}  // namespace CatalogueSchema
