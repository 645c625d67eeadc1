#pragma once

#include <QString>
#include <QStringList>

#include "maintenance/BatchRename.h"

class Catalogue;

// The search for new files of the module AtariModules: a walk of a folder
// tree of freshly gathered files that copies into one destination folder
// every file whose CRC-32 no 'Everything' row of the catalogue holds, taking
// the parentheses out of the names of the files it meets on the way.
//
// The window runs one walk per pattern of FindNewFilesPatterns:
//
//     AtariModules::FindNewFilesReport report;
//     if (QString refusal = FindNewFilesRefusal(source, dest); !refusal.isEmpty()) ...
//     for (const QString& pattern : FindNewFilesPatterns) CopyNewFiles(db, dest, source, pattern, &report);
//     Ui::msgBox(FindNewFilesMessage(report));
namespace AtariModules {

// The file patterns of one search, one walk of the source tree each.
inline const QStringList FindNewFilesPatterns{
    QStringLiteral("*.atr"), QStringLiteral("*.exe"), QStringLiteral("*.xex"),
    QStringLiteral("*.bas"), QStringLiteral("*.lst"), QStringLiteral("*.bin"),
    QStringLiteral("*.com"), QStringLiteral("*.dcm"), QStringLiteral("*.pro"),
};

// What one search could not do; the walk goes on past each of these.
struct FindNewFilesReport {
    QStringList unreadable;  // files (and folders) that could not be read
    QStringList notCopied;   // new files whose copy did not arrive
    QStringList notRenamed;  // "file: why" for a rename that did not take place
    // "folder\: why" for a folder not entered (a link stood at its name by
    // then) or left part-way (its path led elsewhere meanwhile).
    QStringList passedOver;
    bool isEmpty() const {
        return unreadable.isEmpty() && notCopied.isEmpty() && notRenamed.isEmpty() && passedOver.isEmpty();
    }
};

// The name a new file gets in the destination folder: executables ending
// ".exe" or ".com" (any case) have every ".exe"/".EXE" or ".com"/".COM"
// replaced by ".xex"; other names stay.
QString NewFileTargetName(const QString& name);

// The copy command handed to the command interpreter (the rename command
// is RenameCommand of BatchRename.h). It names the file by its path, as a
// batch line can only do; the walk checks that the path leads to the folder
// it holds just before it hands the line over.
QString CopyCommand(const QString& folder, const QString& name, const QString& destination,
                    const QString& targetName);

// A folder text with its final "\" (a text typed without one still names
// the folder it shows).
QString WithFinalBackslash(const QString& folder);

// Why a search with these folder texts must not start, or the empty text:
// a blank text, a double quote or a line break in it (either would break
// the quoted paths of the command lines), a folder that does not exist, or
// one folder for both.
QString FindNewFilesRefusal(const QString& sourceDir, const QString& destDir);

// Walks sPath and its subfolders (every subfolder that is not hidden; the
// destination folder and links to folders are not entered), the
// folder's own files first, each folder held from the moment it is entered.
// For each file matching sSpec: renames it to
// StrippedName in place (unless that name is taken), skips it
// when its CRC is 0 or a TabNumber 99 row holds it, else copies it into
// sDest under NewFileTargetName. The renames and copies run through RunDos.
// A missing "\" at the end of either folder is supplied. What could not be
// read, renamed or copied is added to report (when given), and so is a
// folder passed over or left part-way, and the walk goes on: a copy
// counts only when the destination file, read back once the command's wait is
// over, has the source's length and CRC. A command that cannot be handed to
// the interpreter (its batch file not written or not read) ends the walk at
// that file with ToolStopped (FileTools.h); report keeps what came before.
void CopyNewFiles(Catalogue& db, const QString& sDest, const QString& sPath, const QString& sSpec,
                  FindNewFilesReport* report = nullptr);

// The closing message: "Operation Complete!", or the list of what could not
// be done.
QString FindNewFilesMessage(const FindNewFilesReport& report);

}  // namespace AtariModules
