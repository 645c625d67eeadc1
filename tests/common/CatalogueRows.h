#pragma once

#include <QString>
#include <QVariantMap>

#include "store/Catalogue.h"

// Adds the row, then changes the given columns (a null QVariant stores Null).
// Returns its ProgramCode.
qint32 addRow(Catalogue& db, const NewProgram& row, const QVariantMap& fields = {});

// A Programs row as the scanner adds it (Type 1, tab 0, "Games", CRC "-42",
// a blank in FileName2 to 4), with the given columns changed after it was
// added. Returns its ProgramCode.
qint32 addScannedRow(Catalogue& db, const QString& name, const QString& fileName1,
                     const QVariantMap& fields = {});
