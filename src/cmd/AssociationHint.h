#pragma once

#include <QString>

// What the user is told when a document has no program to open it: the
// file, and the line of orvalle.ini that would open files of its type.
namespace AssociationHint {

// A command template for [Associations] that opens files with this
// extension (".atr"), with %1 for the file: the emulator a Debian machine
// has for that Atari machine.
QString suggestedCommand(const QString& extension);

// The whole message; extension is empty for a file without one.
QString message(const QString& windowsPath, const QString& extension);

}  // namespace AssociationHint
