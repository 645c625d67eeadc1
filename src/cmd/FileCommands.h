#pragma once

#include <QString>
#include <QStringList>

// copy, ren and del of the batch-file interpreter, done in-process so that
// the lines after them see their effect. Paths are absolute Windows paths;
// file names may hold the wildcards * and ?.
namespace FileCommands {

struct Outcome {
    bool ok = false;
    QString message;  // the error line, or what was done (for the log)
};

// Copies one file, or every file matching a pattern, over an existing target.
// The target is a file, a folder to copy into, or a folder and a pattern (the
// copies keep their names). A target is replaced in one step, never left
// half-written: a copy that cannot be written whole (a full drive) leaves the
// old target and ends the command with an error that counts only the files
// copied before it.
Outcome copyFiles(const QString& source, const QString& target);

// Gives a file or folder a new name (no folder part) in its own folder; an
// existing file of that name is not replaced.
Outcome renameFile(const QString& source, const QString& newName);

// Deletes a file or the files matching a pattern; read-only files are left.
Outcome deleteFiles(const QString& pattern);

bool hasWildcards(const QString& name);
// Windows wildcard match without regard to case; "x.*" also matches "x".
bool matchesWildcard(const QString& name, const QString& pattern);

}  // namespace FileCommands
