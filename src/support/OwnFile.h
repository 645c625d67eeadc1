#pragma once

#include <QByteArray>
#include <QString>

#include "platform/files/HeldFolder.h"

// Files the program makes anew for each use in the user's folders (the
// 5200 cartridge's run5200.bin, the screenshot snapshot.png): what stands at
// such a name was left by an earlier use, and it goes whatever its mode, a
// read-only copy of a read-only original above all. A folder at the name
// holds what is not the program's and stays.
namespace OwnFile {

// The folder of the full Windows path held, with the file's name in it (as
// the drive map finds it: a name differing only in case is that file). The
// folder holds nothing on failure (*error).
HeldFolder folderOf(const QString& windowsPath, QByteArray* name, int* error);

// Removes what stands at name in the folder: a file or a link itself, never
// what a link leads to. 0 when nothing stands there now; EISDIR for a
// folder, or why it could not be removed.
int clear(const HeldFolder& folder, const QByteArray& name);

// The same for the full Windows path; a folder of it that is not there
// holds nothing to remove either.
int clear(const QString& windowsPath);

}  // namespace OwnFile
