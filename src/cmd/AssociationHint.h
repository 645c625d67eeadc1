#pragma once

#include <QString>

// What the user is told when a document has no program to open it, or when
// the program its association names cannot be started: the file, the line
// of orvalle.ini concerned and how to put it right.
namespace AssociationHint {

// A command template for [Associations] that opens files with this
// extension (".atr"), with %1 for the file: the emulator a Debian machine
// has for that Atari machine, or a placeholder for the user's own program
// for types that are no Atari machine's.
QString suggestedCommand(const QString& extension);

// The whole message; extension is empty for a file without one.
QString message(const QString& windowsPath, const QString& extension);

// The association's line of orvalle.ini (key ".atr" or "atr", value
// "orvalle-atari800 %1") names a program that did not start for the
// document: why, looked up on this host, and the line that would work.
QString unstartableMessage(const QString& windowsPath, const QString& key, const QString& value);

// The same for a program line of a batch file whose program [Programs] maps
// (key "Atari800.exe", value "orvalle-atari800"), when that did not start.
QString unstartableProgramMessage(const QString& windowsProgram, const QString& key, const QString& value);

}  // namespace AssociationHint
