#pragma once

#include <QString>

// A file that a launch or a batch line names and that cannot be opened (a
// catalogued file moved away, a folder at its name): the program and
// orvalle-cmd tell the user the same thing about it.
namespace MissingFile {

// Why no file can be opened at the full Windows path, as one sentence that
// names it: its drive is not in the drive map, nothing is there (nor a link
// that leads to a file), or a folder, a FIFO, a socket or a device stands
// there. Empty when a plain file, or a link that leads to one, is there.
QString problem(const QString& windowsPath);

// problem() followed by what the user can do about it ("It may have been
// moved, renamed or deleted. ..."); empty when a file is there.
QString message(const QString& windowsPath);

}  // namespace MissingFile
