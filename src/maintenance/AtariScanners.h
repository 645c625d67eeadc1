#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "store/Records.h"

class Catalogue;

// The catalogue scanners of the module AtariModules: recursive folder walks
// that add one Programs row per catalogue file (with its CRC-32) or one
// Cartridges row per cartridge image. The caller has emptied the rows being
// replaced and passes its open catalogue; the scanners only add rows.
//
// A walk handles a folder's own files in listing order, then enters every
// subfolder that is not hidden, in order, each subtree before the next. A
// folder whose path holds "__", and names beginning with ".", are left out.
// Rows are committed in batches; when the walk fails the rows added so far
// are committed before the error goes on, so they stay in the table. When
// the caller has a transaction open the rows go into it instead.
namespace AtariModules {

// Adds a Programs row for every file below sPath whose extension passes the
// CatalogueExtensions test (atari.mdb and atari.ldb aside). sPath is a
// Windows folder; a missing "\" at its end is supplied. sSpec is the listing
// pattern ("*.*"); a non-empty sFilter keeps only names containing it (case
// counts); iExtra is not used. A file that cannot be read gets CRC 0. A
// folder that cannot be listed raises RuntimeError (76 "Path not found", 75)
// naming the folder. A subfolder at whose name a link stands by the time it
// is entered is passed over and added to passedOver ("path\: why") when
// given. Returns the empty text.
QString ScanPrograms(Catalogue& rs, qint16 iTabNumber, const QString& sCategory, const QString& sPath,
                     const QString& sSpec, const QString& sFilter, int iExtra,
                     QStringList* passedOver = nullptr);

// Adds a Cartridges row for every file below sPath whose extension occurs in
// ".rom,.bin"; reads no file. Parameters and failures as ScanPrograms;
// iTabNumber and sCategory are not used.
QString ScanCartridges(Catalogue& rs, qint16 iTabNumber, const QString& sCategory, const QString& sPath,
                       const QString& sSpec, const QString& sFilter, int iExtra,
                       QStringList* passedOver = nullptr);

// Raises the error ScanPrograms and ScanCartridges would raise for the
// folder sPath itself when it cannot be listed (missing, not a folder,
// unreadable), so that a caller can keep the rows it would replace; a folder
// the scanners leave out (an empty text, a path holding "__") raises nothing.
void CheckScanFolder(const QString& sPath);

// The Programs row for the file fileName in the folder sPath (ending "\"):
// type code from the ending, name rule, Basic rule, fixed starting values.
NewProgram ProgramRow(qint16 iTabNumber, const QString& sCategory, const QString& sPath,
                      const QString& fileName, qint32 crc);

// The name a Cartridges row gets for fileName: without its last four
// characters (no test for a dot); a name shorter than that stays whole.
QString CartridgeName(const QString& fileName);

}  // namespace AtariModules
