#pragma once

#include <QString>

// A file that a launch or a batch line names and that is not there (a
// catalogued file moved away): the program and orvalle-cmd tell the user the
// same thing about it.
namespace MissingFile {

// Whether nothing is at the full Windows path: its drive is not in the
// drive map, or the host has no file (nor a link that leads to one) there.
bool missing(const QString& windowsPath);

// "<path> cannot be found (there is no <host path>). It may have been moved,
// renamed or deleted. ..."
QString message(const QString& windowsPath);

}  // namespace MissingFile
