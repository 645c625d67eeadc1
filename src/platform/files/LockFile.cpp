#include "platform/files/LockFile.h"

#include "platform/files/PlainFile.h"

namespace LockFile {

int open(const QString& hostPath, int* error) {
    using namespace PlainFile;
    const int fd = PlainFile::open(hostPath, {Access::ReadWrite, Links::Refuse, Missing::Make}, error);
    if (fd >= 0 || *error == ELOOP || *error == EISDIR || *error == NotPlain) return fd;
    // Not made, or not writable: one that is there may still be read.
    int whyNotRead = 0;
    const int existing = PlainFile::open(hostPath, {Access::Read, Links::Refuse, Missing::Fail}, &whyNotRead);
    if (existing >= 0 || whyNotRead == ELOOP || whyNotRead == EISDIR || whyNotRead == NotPlain)
        *error = whyNotRead;
    return existing;
}

}  // namespace LockFile
