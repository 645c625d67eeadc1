#pragma once

#include <QString>
#include <QVariant>

// File-name helpers and the file test. The name helpers split the text by
// plain character search and never ask the file system, so they work on any
// text.

// True for an existing file; False for a blank path, a missing one and for
// every folder (a folder is not a file).
bool FileExists(const QString& sPath);

// The text after the last "." ("D:\Atari\GAME.ATR" -> "ATR"); the whole text
// when it holds no "."; the dot may lie in a folder name.
QString GetFileExtension(const QString& sPath);

// The text after the last "\"; the whole text when it holds none.
QString GetFileName(const QString& sPath);

// The text up to and including the last ":" or "\"; empty when neither occurs.
QString GetFolderPath(const QString& sPath);

// True for Null, and for a value whose text is empty once leading and
// trailing spaces (only spaces) are removed.
bool IsBlank(const QVariant& vValue);
