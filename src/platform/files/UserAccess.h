#pragma once

#include <sys/stat.h>

namespace UserAccess {

// Whether this user may write the file or folder st describes, judged from
// its permission bits alone, so that a read-only file reads as read-only
// to the super-user too (who may write anything). This is the program's
// read-only attribute, and no write of the program replaces such a file.
bool writable(const struct stat& st);

}  // namespace UserAccess
