#pragma once

#include <QString>

class HeldFolder;

namespace AtariModules {

// The rename command handed to the command interpreter:
// Ren "folder+oldName" "newName". A path by nature: the interpreter finds
// the file by it (see RenameThroughBatch).
QString RenameCommand(const QString& folder, const QString& oldName, const QString& newName);

// Whether name is taken in the held folder as the interpreter's "Ren" would
// find it: anything standing there (a link too), or one name that differs
// from it only in case.
bool NameTaken(const HeldFolder& folder, const QString& name);

// Renames the file name of the held folder, which the Windows folder text
// sFolder names, to newName through RunDos. The command line is a path by
// nature: the interpreter finds the file by it, not through our hold. So the
// path is checked to lead to the held folder just before the line is handed
// over, and the rename is looked for in the held folder afterwards. Returns
// why the file kept its name ("not renamed: ..."), or the empty text when
// it holds the new one now. What RunDos raises goes on to the caller.
QString RenameThroughBatch(const HeldFolder& folder, const QString& sFolder, const QString& name,
                           const QString& newName);

}  // namespace AtariModules
