#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/files/FileSystemPattern.h"

class HeldFolder;

// The platform's file functions over the drive map. Every path is a Windows
// path ("D:\Atari\Games\x.atr"); Drives::toHost finds the host file.
// Failures raise RuntimeError with the platform's numbers: 52 a new name that
// Windows cannot hold, 53 file not found, 58 file already exists, 61 disk full, 70 permission denied (file
// busy), 75 path/file access error (read-only, not allowed), 76 path not found, 5 invalid call.
namespace FileSystem {

// Attribute values as the platform gives them. Host files have no archive,
// system or hidden flag of their own: Directory for folders, ReadOnly when
// the user may not write it, Hidden when the name begins with ".", System
// for anything that is neither a plain file nor a folder (devices, pipes,
// sockets), so that normal listings leave those out. A link to a folder is
// the host's reparse point: Directory + ReparsePoint. A link to a file reads
// as the file it names.
enum Attribute : int {
    Normal = 0,
    ReadOnly = 1,
    Hidden = 2,
    System = 4,
    Volume = 8,
    Directory = 16,
    Archive = 32,
    ReparsePoint = 1024,
};

// Attributes of a file or folder; 53 when it does not exist.
int GetAttr(const QString& path);

// One entry of a folder listing, with what a scanner needs so that it does
// not have to ask again.
struct Entry {
    QString name;
    int attributes = Normal;
    qint64 size = 0;  // 0 for folders
    bool isFolder() const { return attributes & Directory; }
    // A folder that a walk goes into: a link to a folder is not one, so no
    // walk leaves the tree it was given.
    bool isWalkableFolder() const { return isFolder() && !(attributes & ReparsePoint); }
};

// The entries of one folder whose names match a pattern, in case-insensitive
// name order. pathPattern is a folder and a pattern ("D:\Atari\Games\*.atr");
// a path that ends in "\" lists everything in it. filter works as the
// platform's listing: plain files (read-only ones too) always, folders,
// hidden and system entries only when their bits are in filter (a hidden
// folder needs Hidden + Directory). "." and ".." are never listed. Host names
// that cannot be Windows names are passed over with one line on stderr.
// A folder that does not exist or cannot be read gives an empty list.
QList<Entry> list(const QString& pathPattern, int filter = Normal);
// The same for a folder (with or without its final "\") and a pattern.
QList<Entry> listFolder(const QString& folder, const QString& pattern, int filter = Normal);
// The same for a held folder, listed through its descriptor: a walk that
// holds each folder it enters lists the very folder it holds, wherever its
// path leads meanwhile. passedOver, when given, receives the entries that
// are left out only because their names cannot be Windows names (decoded as
// well as they can be, for messages). 75 (or 70) when it cannot be read.
QList<Entry> listHeld(const HeldFolder& folder, const QString& pattern, int filter = Normal,
                      QList<Entry>* passedOver = nullptr);
// Raises the error of a folder that could not be opened or listed (errno
// error): 76 when it is missing or not a folder, 70 when it is busy, 75
// otherwise.
[[noreturn]] void RaiseFolderError(int error);
// One line on stderr, once per run for each path, for a host file that is
// passed over because its name cannot be a Windows name.
void reportPassedOver(const QByteArray& hostPath);
// Names only, in the same order.
QStringList Dir(const QString& pathPattern, int filter = Normal);

// Makes a folder: 75 when something of that name exists, 76 when the folder
// above it does not.
void MkDir(const QString& path);
// Removes an empty folder: 76 when missing, 75 when not empty or read-only.
void RmDir(const QString& path);
// Deletes a file, or every plain file that matches a pattern: 53 when nothing
// matches (or the path is a folder), 76 when the folder is missing, 75 for a
// read-only file (the files before it in the listing are gone by then). A
// link is deleted itself, never the file it names.
void Kill(const QString& pathPattern);
// Deletes the file name of a held folder as Kill deletes one file: 53 when
// nothing (or a folder) stands there, 75 for a read-only file.
void KillAt(const HeldFolder& folder, const QString& name);
// ReadOnly in attributes takes the write permission away; without it the
// owner gets write permission back. Other bits are ignored. 53 when missing.
void SetAttr(const QString& path, int attributes);
// Length in bytes of a file; 0 for a folder; 53 when missing.
qint64 FileLen(const QString& path);
// Copies a file, replacing an existing destination file unless that is
// read-only (75). The copy appears whole or not at all.
void FileCopy(const QString& source, const QString& destination);
// Renames or moves a file or folder: 53 when the source is missing, 58 when
// the new name exists already (a change of case alone is allowed), 76 when
// the new name's folder is missing.
void Name(const QString& oldPath, const QString& newPath);

// The host path of a Windows path (Drives::toHost); 76 for a drive that is
// not mapped.
QString hostPath(const QString& path);

}  // namespace FileSystem
