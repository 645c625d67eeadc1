#pragma once

#include <QString>
#include <QtGlobal>

class HeldFolder;

// The bounds of unpacking one archive, so that a small archive cannot flood
// the drive: the bytes unpacked may pass totalBytes only while they stay
// within timesArchiveSize times the archive's size, and keepFree bytes stay
// free on the drive. They hold on what is really written, counted as it is
// written. The defaults are the program's; tests make them small.
struct UnpackLimits {
    qint64 totalBytes = qint64(1) << 30;
    qint64 timesArchiveSize = 200;
    qint64 keepFree = qint64(1) << 30;

    // How many more bytes may be written into the held folder after
    // `unpacked` bytes of an archive of archiveSize bytes (may be negative),
    // and which bound is the nearer one. Its drive is the one it is on,
    // whatever its path leads to by now.
    struct Room {
        qint64 bytes = 0;
        bool byFreeSpace = false;
    };
    Room room(qint64 unpacked, qint64 archiveSize, const HeldFolder& folder) const;

    // The reason to give when more than room.bytes are written.
    QString reason(const Room& room) const;

    // Why unpacking must stop before the next `chunk` bytes are written, or
    // the empty text.
    QString overLimits(qint64 unpacked, qint64 chunk, qint64 archiveSize, const HeldFolder& folder) const;

    // The free bytes of the drive holding the folder, -1 when unknown.
    static qint64 freeBytes(const HeldFolder& folder);
};
