#pragma once

#include <QFile>
#include <QString>

#include "platform/files/FileError.h"

// The one way the file layer opens a file by name. A name in the user's
// folders may be held by a FIFO, a socket or a device that another program
// controls: opening a FIFO waits for a writer (or wakes one), opening a
// device may set it going, reading one may never end. So what stands at the
// name is judged through a descriptor that opens nothing (O_PATH), and only
// a plain file is then opened, that very file; anything else is refused
// without being opened. A file made here is made new (O_EXCL), never
// through a link.
namespace PlainFile {

// The refusal of anything but a plain file or a folder, as an errno value.
inline constexpr int NotPlain = FileError::NotPlain;

// How the last component is taken: followed when it is a link (to a plain
// file), or refused (ELOOP) when it is one.
enum class Links { Follow, Refuse };

enum class Access { Read, ReadWrite, Append };

// What a missing name gives: a failure (ENOENT), or a new empty file (mode
// 0666 less the umask). With Links::Follow a link that leads nowhere is
// BrokenLink then, as nothing is made at its far end.
enum class Missing { Fail, Make };

struct How {
    Access access = Access::Read;
    Links links = Links::Follow;
    Missing missing = Missing::Fail;
};

// A descriptor of the plain file name in the folder folderFd (AT_FDCWD: name
// is a path), in blocking mode, close-on-exec; -1 with *error set: EISDIR
// for a folder, NotPlain for anything else that is no plain file, ELOOP for
// a link with Links::Refuse, FileError::LinkLoop for links that go round,
// or the open's errno.
int openAt(int folderFd, const QByteArray& name, const How& how, int* error = nullptr);
int open(const QString& hostPath, const How& how, int* error = nullptr);

// To read.
int open(const QString& hostPath, int* error = nullptr, Links links = Links::Follow);
int openAt(int folderFd, const QByteArray& name, int* error = nullptr, Links links = Links::Follow);

// file reads hostPath through such a descriptor, which it closes with
// itself; false with *error set when hostPath is no plain file or cannot be
// opened.
bool open(QFile& file, const QString& hostPath, int* error = nullptr, Links links = Links::Follow);

// Whether hostPath opens as a plain file to read (it is closed again at
// once): false with *error set as open() sets it. Tells, after a copy
// failed, whether its source was the file that refused.
bool canOpen(const QString& hostPath, int* error = nullptr);

// What stands at hostPath, links followed: Nothing when no file can be
// found there (a link that leads nowhere too).
enum class Kind { Nothing, Plain, Folder, Fifo, Socket, Device };
Kind kindOf(const QString& hostPath);

// Whether hostPath names anything but a plain file or a folder (a FIFO, a
// socket, a device), links followed; false when nothing is there.
bool isSpecial(const QString& hostPath);

}  // namespace PlainFile
