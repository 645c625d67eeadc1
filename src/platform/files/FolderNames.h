#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <ctime>
#include <optional>

// The names of host folders, read once and kept while a folder stays as it
// was read (the same folder, with the same modification time, size and
// number of links), for finding a name without regard to case. A folder
// that this process fills file by file is read once, not once per file: the
// names it makes itself are added as it makes them, and the folder's new
// state is kept with them only when nobody else changed the folder in the
// meantime. A write is watched from its start to its end, however long it
// takes: before its temporary file is made, the folder must be as it was
// read; from the moment that file stands until just before it takes its
// name, the folder must not change at all. Any other change drops the names
// kept, and the folder is read again at the next look.
//
// Left open: a change made by another program in the very instant of one of
// ours (within one tick of the clock that stamps the folder, and with the
// folder's size unchanged) cannot be told from ours and may be missed until
// the folder changes again. The writers never replace a file they did not
// find, so the worst that follows is a second file whose name differs only
// in case.
class HeldFolder;

namespace FolderNames {

// The one name in hostFolder that equals name without regard to case;
// empty when there is none, or more than one.
QString match(const QString& hostFolder, const QString& name);
// The same in a held folder (its path names it in the cache).
QString match(const HeldFolder& folder, const QString& name);

// The name in folder that stands for name as the drive map finds one: name
// itself when anything stands there (a link too), else the one name that
// differs from it only in case, else name, for something new.
QByteArray find(const HeldFolder& folder, const QString& name);

// How a folder stood at one moment.
struct State {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    off_t size = 0;
    nlink_t links = 0;
};
// Empty when no names of the folder were kept at that moment.
using Mark = std::optional<State>;

// This process makes hostPath, a file or folder (in the held folder when
// one is given, else in the folder its path names):
// - adding() before it changes the folder at all;
// - for a file written under a temporary name first, marked() once that
//   file stands, and renaming() just before it takes hostPath's name;
// - added() once hostPath stands.
void adding(const QString& hostPath, const HeldFolder* folder = nullptr);
Mark marked(const QString& hostPath, const HeldFolder* folder = nullptr);
void renaming(const QString& hostPath, const Mark& since, const HeldFolder* folder = nullptr);
void added(const QString& hostPath, const HeldFolder* folder = nullptr);

}  // namespace FolderNames
