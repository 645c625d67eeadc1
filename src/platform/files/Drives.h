#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Drive letters mapped to host folders. The program's own logic keeps
// Windows-form paths ("D:\Atari\Games\x.atr"); this is where they meet the
// host file system.
//
// Defaults: C: -> $XDG_DATA_HOME/orvalle/drive_c, D: -> $HOME, Z: -> /.
// [Drives] in orvalle.ini overrides or adds letters ("C:=/some/folder").
namespace Drives {

struct Mapping {
    QChar letter;  // upper case
    QString hostFolder;
};

// The drives in use; a letter given no folder in [Drives] ("X:=") is left out.
QList<Mapping> mappings();
QString hostFolder(QChar letter);  // empty when the letter is not mapped

// The keys of [Drives] that name no drive letter A to Z ("CD", "1:", "É"),
// which mappings() leaves out.
QStringList ignoredKeys();

// "D:\Atari\games\X.ATR" -> host path. Each component is matched exactly
// first, then by a unique case-insensitive match, else kept as written (so new
// files get the spelling asked for). "/" is accepted as a separator too; "."
// and ".." are folded. A path without a drive letter is taken relative to the
// process's working directory. Empty for an unmapped drive.
QString toHost(const QString& windowsPath);

// Host path -> Windows form, through the drive with the longest matching host
// folder. Empty when no drive covers the path.
QString toWindows(const QString& hostPath);

// A host path with a leading "~" or "~user" replaced by that home folder, as
// a shell would; anything else (and an unknown user) is returned unchanged.
QString expandHome(const QString& path);

// The working directory of the process as a Windows path.
QString currentDirectory();

// The components of a path after a drive letter, split on "\" and "/",
// with "." dropped and ".." taking away the part before it (never above the
// root).
QStringList foldComponents(const QString& pathAfterDrive);

// True when text begins with a drive letter (A to Z, either case) and a
// colon: "D:", "d:x", "D:\Atari".
bool hasDriveLetter(const QString& text);

// True for a full Windows path: a drive letter, a colon and "\" ("D:\",
// "D:\Atari\x.atr").
bool isFullPath(const QString& text);

// False for names a Windows path cannot hold: \ : " * ? < > | and the
// control characters 0 to 31, line breaks above all (such a name would end
// up as a line of its own in a batch file).
bool isWindowsName(const QString& name);
// Where in name the first character stands that a Windows name cannot
// hold; -1 when there is none.
qsizetype unholdableAt(const QString& name);

}  // namespace Drives
