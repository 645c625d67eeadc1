#pragma once

#include <QString>
#include <QStringList>
#include <utility>

#include "platform/RuntimeError.h"

class ZipExtractor;

// The file tools of the module AtariModules: recursive folder walks that
// take the parentheses out of file names, unpack ARC archives each into a
// folder of its own, and unpack zip and ARC archives in place. The renames
// and the ARC extractor go through batch files in the root of drive C:.
//
// A walk takes a folder text ("D:\Atari\__NEW\"; a missing final "\" is
// supplied) and a file pattern. It handles the folder's matching plain files
// in listing order, then lists the folder again and enters, in order, every
// subfolder that is not hidden and not a link to a folder, so that folders
// made by unpacking are walked too, but no folder twice on one branch and
// no folder unpacked from an archive nested deeper than MaxUnpackNesting
// archives. It yields to the window after every file. Each folder is held
// from the moment it is entered (HeldWalk.h): it is listed, and its archives
// unpacked and deleted, through the hold.
//
// Each walk returns what it left as it was, one line per file ("path:
// reason"): an archive that was not (completely) unpacked and therefore kept,
// a file whose new name is taken, a name no Windows name can hold, a folder
// at whose name a link stood by the time it was entered. A folder text that is not a full folder
// path or holds a double quote or a line break raises RuntimeError 52
// before anything is done (FolderTextProblem gives the message); a folder
// that cannot be listed raises the listing's error, naming the folder.
//
// A file whose batch file cannot be written or was not run by the
// interpreter stops the walk there: the batch file is not written anew for
// the next file, since an interpreter that has not read it yet could read
// the next file's lines instead. ToolStopped is raised then.
namespace AtariModules {

// A walk stopped at a file: the message names it and says why; leftAlone
// holds what the walk had left as it was before it.
class ToolStopped : public RuntimeError {
public:
    ToolStopped(const RuntimeError& cause, const QString& file, QStringList leftBefore)
        : RuntimeError(cause.number(), QStringLiteral("Stopped at %1: nothing after it was done.\n\n%2")
                                           .arg(file, cause.description())),
          leftAlone(std::move(leftBefore)) {}
    QStringList leftAlone;
};

inline const QString RunFileBatch = QStringLiteral("C:\\runfile.bat");
inline const QString RunMeBatch = QStringLiteral("C:\\runme.bat");

// Archives unpacked from archives unpacked from ... are walked this deep.
constexpr int MaxUnpackNesting = 8;

// Why a folder text cannot be walked, as a message for the user; empty when
// it can.
QString FolderTextProblem(const QString& sPath);

// The name with every "(" and then every ")" removed.
QString StrippedName(const QString& sName);

// The three lines of C:\runfile.bat that unpack the ARC archive sName of
// the folder sPath (ending "\") into the folder named after it: a change to
// sPath's drive, a cd to the folder and the extractor. The lines name the
// folder by its path, as a batch file can only do; the walk checks that the
// path leads to the folder it holds just before it hands them over.
QStringList UnArcBatchLines(const QString& sPath, const QString& sName);

// The six lines of C:\runme.bat that unpack the ARC archive sName of the
// folder sPath (ending "\") in place with the extractor in sAtariFolder:
// a change to sPath's drive and a cd to the folder first, by path as above.
QStringList UnpackBatchLines(const QString& sPath, const QString& sName, const QString& sAtariFolder);

// Renames each matching file whose name holds "(" or ")" to StrippedName
// through RunDos ("Ren"). A file whose new name is taken keeps its name.
QStringList StripParentheses(const QString& sPath, const QString& sPattern);

// For each matching file ("*.arc"): makes the folder named after it without
// its last four characters, runs C:\runfile.bat minimised and waits, for as
// long as it takes, until its run has ended. The archive is deleted only
// when every line ran and the extractor ended with exit code 0 (every entry
// placed), and only while the file at its name is the one that was there
// when the run began; otherwise it is kept, with the reason (a killed
// extractor said as such), and the folder made for it goes again while
// empty.
QStringList UnArcFolder(const QString& sPath, const QString& sPattern);

// For each matching ".zip" file: unpacked beside itself through XceedZip and
// deleted, unless its name holds "(" or not every entry was unpacked; one
// that cannot be deleted is named. For
// each ".arc" file: C:\runme.bat runs the extractor in AtariFolder on it, in
// place, without waiting; the archive stays. Other files are passed over.
QStringList UnpackArchives(const QString& sPath, const QString& sPattern, ZipExtractor& XceedZip);

}  // namespace AtariModules
