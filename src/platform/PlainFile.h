#pragma once

#include <QFile>
#include <QString>
#include <cerrno>

// Opening a file of the user's folders to read it. A name there may be held
// by a FIFO, a socket or a device that another program controls: opening a
// FIFO waits for a writer, reading a device may never end. So the open
// itself never blocks, and only a plain file is kept open; anything else is
// refused (NotPlain) before a byte is read.
namespace PlainFile {

// The refusal, as an errno value.
inline constexpr int NotPlain = ENOSTR;

// How the last component is taken: followed when it is a link (to a plain
// file), or refused (ELOOP) when it is one.
enum class Links { Follow, Refuse };

// A descriptor of the plain file hostPath, open for reading in blocking
// mode, close-on-exec; -1 with *error set (EISDIR for a folder, NotPlain
// for anything else that is no plain file, or the open's errno).
int open(const QString& hostPath, int* error = nullptr, Links links = Links::Follow);

// The same, relative to an open folder.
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

// A failure as a sentence for the user.
QString errorText(int error);

}  // namespace PlainFile
