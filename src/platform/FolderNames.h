#pragma once

#include <QString>

// The names of host folders, read once and kept while a folder stays as it
// was read (the same folder, the same modification time), for finding a
// name without regard to case. A folder that this process fills file by
// file is read once, not once per file: the names it makes itself are added
// as it makes them. A name that another program makes in the same instant
// may be missed until the folder changes again; the writers never replace a
// file they did not find, so the worst that follows is a second file whose
// name differs only in case.
namespace FolderNames {

// The one name in hostFolder that equals name without regard to case;
// empty when there is none, or more than one.
QString match(const QString& hostFolder, const QString& name);

// This process is about to make hostPath, and then has made it (a file or
// folder): what was kept of its folder stays only when nobody else changed
// the folder before, and takes the new name.
void adding(const QString& hostPath);
void added(const QString& hostPath);

}  // namespace FolderNames
