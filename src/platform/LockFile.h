#pragma once

#include <QString>

// The files our flock locks are taken on. One is opened, and made when it is
// missing, close-on-exec and never through a link: a link at its name (one
// that leads nowhere above all) would have the program make or open a file
// wherever the link points. Where the folder may only be read, a lock file
// that is there is opened to read, which flock takes as well.
namespace LockFile {

// A descriptor of the lock file hostPath, or -1 with *error set (ELOOP for
// a link).
int open(const QString& hostPath, int* error);

// A failure as the end of a sentence for the user.
QString errorText(int error);

}  // namespace LockFile
