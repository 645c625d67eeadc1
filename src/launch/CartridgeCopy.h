#pragma once

#include <QString>

// run5200.bin in the Atari folder: the copy of the chosen 5200 cartridge
// that the emulator starts. It is the program's own file, made anew for
// each launch, so that no launch ever starts the cartridge of an earlier
// one: the batch file's own copy onto a read-only copy of a read-only
// cartridge is refused, and would leave the old cartridge there.
namespace CartridgeCopy {

inline const QString FileName = QStringLiteral("run5200.bin");

// Puts the bytes of the cartridge (a full Windows path, a plain file) at
// run5200.bin in the Atari folder d, in place of whatever file or link
// stood there, whatever its mode; the new file is one the user can write,
// so that the batch file's copy line may replace it. Empty when it is in
// place; otherwise why not, naming run5200.bin, for a message box.
QString place(const QString& atariFolder, const QString& cartridge);

}  // namespace CartridgeCopy
