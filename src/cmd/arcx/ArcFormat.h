#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

class Descriptor;

// The ARC archive format, as far as we read and write it ourselves: the
// list of entries (each a header and its packed bytes) to decide which
// entries may be unpacked at all, and archives of stored (unpacked) entries.
// Unpacking the packing methods is left to the system's ARC program.
//
// An entry's header: 0x1A, the method byte (0 ends the archive), the name
// in 13 bytes ending in NUL, the packed size (4 bytes, little-endian), the
// DOS date and time (2 bytes each), a CRC-16 of the unpacked bytes, and
// the unpacked size (4 bytes; missing for method 1, whose header is shorter).
namespace ArcFormat {

struct Entry {
    QByteArray rawName;  // the name's bytes, as stored
    QString name;        // the same, as text (Latin-1)
    int method = 0;
    qint64 offset = 0;      // where its header begins
    qint64 headerSize = 0;  // 25 or 29
    qint64 packedSize = 0;  // the bytes after the header
    quint16 crc = 0;        // of the unpacked bytes
    qint64 size = -1;       // the unpacked size the header gives; -1 for method 1

    // The bytes it unpacks to, as its header gives them: method 1 stores
    // them as they are, so its packed size is its size.
    qint64 unpackedSize() const { return size >= 0 ? size : packedSize; }
    // The bytes it takes in an archive: its header and its packed bytes.
    qint64 archivedSize() const { return headerSize + packedSize; }
};

// The bytes that end an archive (the mark and method 0).
inline constexpr qint64 EndMarkSize = 2;

struct Listing {
    QList<Entry> entries;
    // Why the reading stopped before the end mark ("not an ARC archive",
    // "damaged: ..."); empty when the archive is whole.
    QString damage;
};

// Reads the headers, passing over the packed bytes.
Listing read(QIODevice& archive);
Listing read(const QByteArray& archive);

// Why an entry of this name is not unpacked, empty when it may be: only
// names of printable ASCII that a Windows folder can hold, not reaching out
// of the folder ("..", "/", "\", a drive) and not all dots.
QString nameProblem(const Entry& entry);

// Whether the system's ARC program unpacks this method (1 to 9).
bool knownMethod(int method);

// Writes to the file out a new archive holding the given entries of the
// file archive, their headers and packed bytes unchanged, and the end mark,
// a piece at a time: the archive that the system's ARC program is given.
struct Copy {
    int readError = 0;   // errno of a read that failed (ENODATA: the archive ended early)
    int writeError = 0;  // errno of a write that failed
    bool ok() const { return readError == 0 && writeError == 0; }
};
Copy writeCopy(const Descriptor& archive, const QList<Entry>& entries, const Descriptor& out);

struct StoredFile {
    QByteArray name;  // at most 12 bytes
    QByteArray bytes;
};

// An archive of stored entries (method 2), dated 1 January 1984, so that
// the same files always give the same bytes.
QByteArray stored(const QList<StoredFile>& files);

// The CRC-16 the format keeps of each entry's unpacked bytes; of bytes read
// a piece at a time when given the check sum of the pieces before.
quint16 crc16(const QByteArray& bytes, quint16 crc = 0);

}  // namespace ArcFormat
