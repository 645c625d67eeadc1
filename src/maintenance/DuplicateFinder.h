#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Catalogue;

// The duplicate finder of the module AtariModules: a folder tree is listed
// into the scratch table DiskFiles with the CRC-32 of every file, and the
// files of one CRC are taken as copies of one content. Of each such group the
// file with the longest path is the one kept (ties: the one listed first).
namespace AtariModules {

// The copy batch of CopyUniqueFiles, rewritten on each run and left on disk.
inline const QString CopyUniqueBatch = QStringLiteral("C:\\ataribatch.bat");

// Adds a DiskFiles row (the file's full Windows path as it is on disk, its
// CRC-32 as signed decimal text, IsNew false) for every plain file below
// sPath whose name matches sSpec ("*.*"). Hidden and system files are not
// listed; every subfolder whose name does not begin with "." is entered, each
// subtree before the next; links to folders are not. A file
// that cannot be read gets no row: its content is unknown. A folder that
// cannot be listed raises RuntimeError (76, 75) naming it. Returns the
// subfolders passed over because a link stood at their names by the time
// they were entered ("path\: why"). Run it inside a transaction: the rows
// are added one by one.
QStringList ScanDiskFiles(Catalogue& rs, const QString& sPath, const QString& sSpec);

// One CRC of DiskFiles with its files, longest path first: files.first() is
// the file kept.
struct DiskFileGroup {
    QString crc;
    QStringList files;
};

// Empties DiskFiles, lists the tree sSource into it (all or nothing) and
// returns its groups. The catalogue is closed again before this returns.
QList<DiskFileGroup> ListDiskFiles(const QString& sSource);

// The copy line for a group's kept file: Copy "path" "destination+name",
// a path by nature, as the listing found it.
// A path or destination holding a double quote would end its quotes early
// and name another file, one holding a line break would split the line:
// RuntimeError 52.
QString CopyUniqueLine(const QString& sPath, const QString& sDest);

// Lists sSource, writes C:\ataribatch.bat with the copy line of every group
// (all lines or none) and starts it minimised without waiting. sDest is the
// destination folder; a missing final "\" is supplied. A destination holding a
// double quote raises 52 before anything is changed; an interpreter that does
// not read the batch file raises BatchNotRun.
void CopyUniqueFiles(const QString& sSource, const QString& sDest);

// The files of the destination folder that DeleteDuplicateFiles deletes for a
// group: sDest + the name of each file of the group other than the kept one,
// but only a file that exists, is not the kept file itself and holds the
// group's content. A group whose kept file is gone loses nothing. So the kept
// file of every content stays, and a file of another content is never taken
// for a copy because of its name.
QStringList DuplicatesToDelete(const DiskFileGroup& group, const QString& sDest);

// Lists sSource and deletes, group by group, the files DuplicatesToDelete
// names, each through DeleteFileViaBatch. sDest as for CopyUniqueFiles.
void DeleteDuplicateFiles(const QString& sSource, const QString& sDest);

}  // namespace AtariModules
