#pragma once

// Shared by the FileSystem sources only.

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

namespace FileSystem::internal {

constexpr int BadFileName = 52;
constexpr int FileAlreadyExists = 58;

[[noreturn]] void raise(int number);
// A file of the Windows path that could not be written whole (errno error):
// 61 naming the drive and its host folder when the drive is full, else 75.
[[noreturn]] void raiseWriteFailure(const QString& path, int error);
// The platform's number for a failed host call.
int numberForErrno(int error, int otherwise);

QByteArray encode(const QString& hostPath);
bool statHost(const QString& hostPath, struct stat* st);
int attributesOf(const struct stat& st, const QString& name);
// True when the host path is a link itself (whatever it names).
bool isLinkHost(const QString& hostPath);

// A Windows path split at its last "\" (or "/", or the ":" of "D:file"):
// the folder keeps its separator.
struct Split {
    QString folder;
    QString name;
};
Split split(const QString& path);

// Host path of a file or folder about to be made: 52 when its name cannot
// be a Windows name, 76 when the folder it goes into is missing.
QString newEntryHostPath(const QString& path);

}  // namespace FileSystem::internal
