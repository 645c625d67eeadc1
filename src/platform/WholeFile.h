#pragma once

#include <QByteArray>
#include <QString>

// A file that is either written whole or not at all. The bytes go to a
// temporary file beside the target; only when every write, the flush to
// the disk and the close have succeeded does it take the target's name.
// Any failure removes the temporary file and leaves the old target as it
// was. Every failure is seen: a full disk or a file-size limit may surface
// only at the last write or at the flush, so each is checked.
namespace WholeFile {

// How the temporary file is named. Hidden: a name beginning with "." beside
// the target, which listings pass over. ByProcess: "<target>.<pid>.tmp", for
// a writer that removes what a killed process left behind; the caller keeps
// two writers of one process from writing one target at the same time.
enum class Temporary { Hidden, ByProcess };

// Whether commit() may replace a file that stands at the target by then.
enum class Replace { Yes, No };

class Writer {
public:
    // Opens a temporary file beside hostPath (a link is followed, so the
    // file it names is replaced). A failure shows in error().
    explicit Writer(const QString& hostPath, Temporary temporary = Temporary::Hidden);
    ~Writer();  // what was not committed is thrown away
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }

    // The permission bits the new file gets (by default those of the file it
    // replaces, or what the umask leaves).
    bool setMode(unsigned mode);

    // Flushes, closes and renames over the target. False when anything
    // failed so far or now; nothing of the new file is left then. With
    // Replace::No a file at the target stays and the commit fails (EEXIST).
    bool commit(Replace replace = Replace::Yes);
    void cancel();

    // The errno of the first failure, 0 while there is none.
    int error() const { return error_; }
    // The first failure as a sentence for the user ("No space left on device").
    QString errorString() const;
    // True when the failure means the drive (or the allowed file size) is full.
    bool diskFull() const;

    const QString& targetPath() const { return target_; }

private:
    bool fail(int error);

    QString target_;
    QByteArray temporary_;
    int fd_ = -1;
    int error_ = 0;
};

// The whole of bytes as the file hostPath; on failure *error gets the errno
// and the old file stays.
bool write(const QString& hostPath, const QByteArray& bytes, int* error = nullptr);

// The file fromHost copied whole to toHost (which it replaces), with the
// permission bits of the original; on failure *error gets the errno and the
// old toHost stays.
bool copy(const QString& fromHost, const QString& toHost, int* error = nullptr);

// fromHost renamed to toHost (which it replaces); across file systems it is
// copied whole first and removed only then. On failure *error gets the errno,
// fromHost stays and the old toHost stays.
bool move(const QString& fromHost, const QString& toHost, int* error = nullptr);

// True for the errno values of a full drive or a file-size limit.
bool isDiskFull(int error);

}  // namespace WholeFile
