#pragma once

#include <QString>

// The catalogue as the program starts: checked before anything is written to
// it, so a file that the program cannot use stays exactly as it was.
namespace CatalogueCheck {

// Error numbers of the refusals (Catalogue::NotACatalogueError besides).
constexpr int CannotReadError = 3051;
constexpr int ReadOnlyError = 3027;
constexpr int InUseError = 3045;

// How long the start waits for another program's lock before it gives up.
constexpr int InUseWaitMilliseconds = 500;

// When a catalogue cannot be seen because its folder cannot be entered: the
// message naming the file and the folder. Empty when the folder is no reason.
QString unreachableFolder(const QString& windowsPath);

// Checks, in this order: the file can be read; it and its folder can be
// written; it holds every table and column the program uses; no other
// program holds a lock on it (waiting InUseWaitMilliseconds at most). Then it
// takes the catalogue into write-ahead logging and makes the program's indexes
// it lacks. Raises RuntimeError with a message naming the file and what
// is wrong; nothing has been written then.
void prepareForStartUp(const QString& windowsPath);

}  // namespace CatalogueCheck
