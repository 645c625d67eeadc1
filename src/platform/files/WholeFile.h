#pragma once

#include <QByteArray>
#include <QString>
#include <cerrno>

#include "platform/files/FileError.h"
#include "platform/files/FolderNames.h"

class HeldFolder;

// A file that is either written whole or not at all. The bytes go to a
// temporary file beside the target; only when every write, the flush to
// the disk and the close have succeeded does it take the target's name.
// Any failure removes the temporary file and leaves the old target as it
// was. Every failure is seen: a full disk or a file-size limit may surface
// only at the last write or at the flush, so each is checked.
//
// Links and read-only files:
// - A new file (Replace::No) never goes through a link: any link at the
//   name, broken or not, means the name is taken (EEXIST), so nothing is
//   ever created where a link points.
// - A replacing write follows a link at the name to the end of its chain
//   and replaces the file found there; a link that leads to no file is
//   refused (BrokenLink), and so is a loop of links (ELOOP).
// - A replacing write never replaces a file the user cannot write (the
//   read-only attribute, judged as UserAccess does, also for the
//   super-user): ReadOnly. The old file stays.
// - Only a plain file is replaced: a folder (EISDIR), a FIFO, a socket or a
//   device (NotPlain) at the name or at the end of its link chain stays as
//   it is.
//
// In a folder that another process may change meanwhile, a writer relative
// to a held folder makes its temporary file and renames it relative to the
// folder's descriptor, so that no name is looked up twice.
namespace WholeFile {

// How the temporary file is named. Hidden: a name beginning with "." beside
// the target, which listings pass over. ByProcess: "<target>.<pid>.tmp", for
// a writer that removes what a killed process left behind; the caller keeps
// two writers of one process from writing one target at the same time.
enum class Temporary { Hidden, ByProcess };

// Whether the file may replace one that stands at the target.
enum class Replace { Yes, No };

// Now: the file is on the disk when commit() returns. Later: for many files
// written in a row; the caller makes them durable at once with syncDrive()
// before it relies on them (before it deletes the archive they came from).
enum class Sync { Now, Later };

struct Options {
    Replace replace = Replace::Yes;
    Temporary temporary = Temporary::Hidden;
    Sync sync = Sync::Now;
};

// The walls' failures, as errno values; FileError::text says each.
inline constexpr int BrokenLink = FileError::BrokenLink;
inline constexpr int NotPlain = FileError::NotPlain;
inline constexpr int ReadOnly = EACCES;

class Writer {
public:
    // Opens a temporary file for hostPath. A failure (the name is taken, a
    // broken link, a read-only file, a folder or another file that is not
    // plain, no room) shows in error().
    explicit Writer(const QString& hostPath, Options options = {});
    // Opens a temporary file for the new file name in folder (a single
    // component), everything relative to the folder's descriptor; the folder
    // stays held while the writer lives. As with Replace::No, whatever
    // stands at the name takes it (EEXIST), a link above all.
    Writer(const HeldFolder& folder, const QByteArray& name, Temporary temporary = Temporary::Hidden,
           Sync sync = Sync::Now);
    ~Writer();  // what was not committed is thrown away
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }

    // The permission bits the new file gets (by default those of the file it
    // replaces, or what the umask leaves).
    bool setMode(unsigned mode);

    // Flushes, closes and renames to the target. False when anything failed
    // so far or now; nothing of the new file is left then. With Replace::No
    // a file that appeared at the target meanwhile stays and the commit
    // fails (EEXIST).
    bool commit();
    void cancel();

    // The errno of the first failure, 0 while there is none.
    int error() const { return error_; }
    // The first failure as a sentence for the user ("No space left on device").
    QString errorString() const;
    // True when the failure means the drive (or the allowed file size) is full.
    bool diskFull() const;

    // The file that is written: the name given, or the end of the link chain.
    const QString& targetPath() const { return target_; }

private:
    // Makes the temporary file, with the mode of the file it replaces, or
    // as the umask leaves it (-1).
    void begin(int mode);
    int folderFd() const;
    bool fail(int error);

    Options options_;
    QString target_;
    // In folder_, name_ and temporary_ are names in it; else full paths.
    const HeldFolder* folder_ = nullptr;
    QByteArray name_;
    QByteArray temporary_;
    // The folder as it stood once the temporary file was made.
    FolderNames::Mark mark_;
    int fd_ = -1;
    int error_ = 0;
};

// The whole of bytes as the file hostPath; on failure *error gets the errno
// and the old file stays.
bool write(const QString& hostPath, const QByteArray& bytes, int* error = nullptr);

// The file fromHost copied whole to toHost (which it replaces), with the
// permission bits of the original; on failure *error gets the errno and the
// old toHost stays. Only a plain file is copied: a FIFO, a socket or a
// device is refused at once (NotPlain), never opened to wait.
bool copy(const QString& fromHost, const QString& toHost, int* error = nullptr, Sync sync = Sync::Now);

// The plain file fromHost copied whole as the new file name in folder
// (whatever stands at the name takes it: EEXIST), with the permission bits
// a new file gets. On failure *error gets the errno and nothing is left.
bool copyNew(const QString& fromHost, const HeldFolder& folder, const QByteArray& name, int* error = nullptr);

// fromHost renamed to toHost (which it replaces, as a replacing write
// does); across file systems it is copied whole first and removed only
// then. On failure *error gets the errno, fromHost stays and the old toHost
// stays.
bool move(const QString& fromHost, const QString& toHost, int* error = nullptr);

// The file fromName of the folder from renamed to toName in the folder to,
// only when nothing stands at toName (no file, no folder, no link, broken or
// not: EEXIST); across file systems copied whole first (Sync as for a
// Writer) and removed only then. On failure *error gets the errno and the
// file stays where it was.
bool moveNew(const HeldFolder& from, const QByteArray& fromName, const HeldFolder& to,
             const QByteArray& toName, int* error = nullptr, Sync sync = Sync::Now);

// Everything written to the drive (file system) that holds the folder is
// put on the disk: one sync for many files written with Sync::Later.
bool syncDrive(const HeldFolder& folder, int* error = nullptr);

// True for the errno values of a full drive or a file-size limit.
bool isDiskFull(int error);

}  // namespace WholeFile
