/*
 * Reads an ARC archive's headers one after another, jumping over each entry's packed bytes, and
 * stops at the end mark or at the first sign of damage, keeping the entries read so far. Callers
 * judge each entry with nameProblem and knownMethod. writeCopy then builds a new archive from the
 * chosen entries by copying their bytes unchanged. stored builds archives of unpacked entries in
 * memory, and crc16 supplies the check sum their headers carry.
 */
#include "cmd/arcx/ArcFormat.h"

#include <QBuffer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/files/Descriptor.h"
#include "platform/files/Drives.h"

namespace ArcFormat {
namespace {

constexpr char Mark = 0x1A;
constexpr int NameBytes = 13;
constexpr int OldHeaderSize = 25;  // method 1: no unpacked size
constexpr int HeaderSize = 29;

quint32 little32(const QByteArray& bytes, qint64 at) {
    quint32 value = 0;
    // Builds the value from the highest byte down, so bytes 01 02 00 00 give 0x0201, which is 513.
    for (int i = 3; i >= 0; --i) value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

void appendLittle(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

Listing read(QIODevice& archive) {
    Listing listing;
    const qint64 size = archive.size();
    qint64 at = 0;
    for (;;) {
        // A whole header at once, or what is left of the archive.
        QByteArray header;
        if (archive.seek(at)) header = archive.read(HeaderSize);
        // An empty read or a missing mark at offset 0 means the file was never an archive; at any
        // later offset it means the end mark is missing.
        if (header.isEmpty() || header.at(0) != Mark) {
            listing.damage = at == 0 ? QStringLiteral("not an ARC archive")
                                     : QStringLiteral("damaged: it ends without its end mark");
            return listing;
        }
        // A lone mark byte at the end has no method byte to read.
        if (header.size() < 2) {
            listing.damage = QStringLiteral("damaged: it ends without its end mark");
            return listing;
        }
        Entry entry;
        entry.offset = at;
        entry.method = quint8(header.at(1));
        // Method 0 is the end mark, so the listing returns with damage left empty.
        if (entry.method == 0) return listing;
        entry.headerSize = entry.method == 1 ? OldHeaderSize : HeaderSize;
        // The read may return fewer than 29 bytes near the end; method 1 needs only 25.
        if (header.size() < entry.headerSize) {
            listing.damage = QStringLiteral("damaged: it ends inside a header");
            return listing;
        }
        const QByteArray nameField = header.mid(2, NameBytes);
        const qsizetype end = nameField.indexOf('\0');
        // With no NUL in all 13 bytes the whole field is kept, and nameProblem later refuses it as
        // not ended.
        entry.rawName = end < 0 ? nameField : nameField.left(end);
        entry.name = QString::fromLatin1(entry.rawName);
        entry.packedSize = little32(header, 2 + NameBytes);
        // The check sum comes after the 2 + 13 + 4 bytes and the date and time (2 + 2), so it sits
        // at byte 23.
        entry.crc = quint16(quint8(header.at(23)) | quint8(header.at(24)) << 8);
        if (entry.headerSize == HeaderSize) entry.size = little32(header, 25);
        // The sum is 64-bit, so a packed size of up to 2^32 - 1 cannot overflow. An entry at 100
        // with a 29-byte header and 50 packed bytes needs a file of at least 179 bytes.
        if (at + entry.headerSize + entry.packedSize > size) {
            listing.damage = QStringLiteral("damaged: it ends inside %1").arg(entry.name);
            return listing;
        }
        listing.entries.append(entry);
        at += entry.headerSize + entry.packedSize;
    }
}

Listing read(const QByteArray& archive) {
    QBuffer buffer(const_cast<QByteArray*>(&archive));
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

QString nameProblem(const Entry& entry) {
    const QString& name = entry.name;
    if (name.isEmpty()) return QStringLiteral("it has no name");
    if (entry.rawName.size() >= NameBytes) return QStringLiteral("its name is not ended");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.count(QLatin1Char('.')) == name.size())
        return QStringLiteral("its name leads outside the folder");
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return QStringLiteral("its name holds a character other than printable ASCII");
    if (!Drives::isWindowsName(name)) return QStringLiteral("its name is no Windows file name");
    return {};
}

bool knownMethod(int method) { return method >= 1 && method <= 9; }

Copy writeCopy(const Descriptor& archive, const QList<Entry>& entries, const Descriptor& out) {
    constexpr qint64 Chunk = 64 * 1024;
    Copy copy;
    std::vector<char> buffer(Chunk);
    for (const Entry& entry : entries) {
        for (qint64 at = entry.offset, left = entry.archivedSize(); left > 0;) {
            const qint64 wanted = std::min(left, Chunk);
            const qint64 n = archive.readAt(buffer.data(), wanted, at);
            // A short read means the archive is shorter than its headers said; no errno is set
            // then, so ENODATA marks that case.
            if (n != wanted) {
                copy.readError = n < 0 ? errno : ENODATA;
                return copy;
            }
            if ((copy.writeError = out.write(buffer.data(), n)) != 0) return copy;
            at += n;
            left -= n;
        }
    }
    // Without this mark, arc would find no end to the copy.
    const char end[EndMarkSize] = {Mark, '\0'};
    copy.writeError = out.write(end, EndMarkSize);
    return copy;
}

QByteArray stored(const QList<StoredFile>& files) {
    // This is the DOS date: (4 << 9) | (1 << 5) | 1 = 2081, for year 1984, month 1, day 1.
    constexpr quint16 date = (1984 - 1980) << 9 | 1 << 5 | 1;
    QByteArray out;
    for (const StoredFile& file : files) {
        out.append(Mark);
        out.append(char(2));
        // Keeping at most 12 bytes leaves at least one NUL in the 13-byte field.
        QByteArray name = file.name.left(NameBytes - 1);
        name.append(QByteArray(NameBytes - name.size(), '\0'));
        out.append(name);
        appendLittle(out, quint32(file.bytes.size()), 4);
        appendLittle(out, date, 2);
        // The time is 00:00.
        appendLittle(out, 0, 2);
        appendLittle(out, crc16(file.bytes), 2);
        appendLittle(out, quint32(file.bytes.size()), 4);
        out.append(file.bytes);
    }
    out.append(Mark);
    out.append('\0');
    return out;
}

quint16 crc16(const QByteArray& bytes, quint16 crc) {
    // A byte at a time through a table of the eight steps of each byte value.
    static const std::array<quint16, 256> table = [] {
        std::array<quint16, 256> steps{};
        for (int value = 0; value < 256; ++value) {
            quint16 crc = quint16(value);
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
            steps[size_t(value)] = crc;
        }
        return steps;
    }();
    // Each byte selects its table entry by the low byte of the running sum XOR the byte, so a sum
    // from earlier pieces continues the same check sum.
    for (char c : bytes) crc = quint16((crc >> 8) ^ table[(crc ^ quint8(c)) & 0xFF]);
    return crc;
}

}  // namespace ArcFormat
