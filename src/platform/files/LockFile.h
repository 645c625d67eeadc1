#pragma once

#include <QString>

// The files our flock locks are taken on: plain files, opened (and made when
// missing) close-on-exec and never through a link: a link at the name (one
// that leads nowhere above all) would have the program make or open a file
// wherever the link points. A FIFO, a socket, a device or a folder at the
// name is refused as well, without being opened. Where the folder may only
// be read, a lock file that is there is opened to read, which flock takes
// as well.
namespace LockFile {

// A descriptor of the lock file hostPath, or -1 with *error set (ELOOP for
// a link, EISDIR for a folder, FileError::NotPlain for anything else that
// is no plain file); FileError::text says it.
int open(const QString& hostPath, int* error);

}  // namespace LockFile
