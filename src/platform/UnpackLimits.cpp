/*
 * Bounds how much an archive may unpack. The room left is the smaller of the size bound (the
 * larger of totalBytes and timesArchiveSize times the archive's size) and the drive's free space
 * less keepFree. Free space is read by path or through a held folder's descriptor, and both the
 * room() and overLimits() forms share the *WithFree core. reason() words whichever bound set the
 * room.
 */
#include "platform/UnpackLimits.h"

#include <sys/statvfs.h>

#include <QFile>
#include <algorithm>

#include "platform/HeldFolder.h"

namespace {

// "1 GiB", "3 MiB", "512 bytes": the bounds as the messages name them.
QString sizeText(qint64 bytes) {
    const struct {
        qint64 unit;
        const char* name;
    } units[] = {{qint64(1) << 30, "GiB"}, {qint64(1) << 20, "MiB"}, {qint64(1) << 10, "KiB"}};
    // The largest unit is tried first, and a unit is used only when it divides exactly: 3145728
    // reads "3 MiB", 1536 reads "1536 bytes".
    for (const auto& u : units)
        if (bytes >= u.unit && bytes % u.unit == 0)
            return QStringLiteral("%1 %2").arg(bytes / u.unit).arg(QLatin1String(u.name));
    return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

qint64 UnpackLimits::freeBytes(const QString& hostFolder) {
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(hostFolder).constData(), &fs) != 0) return -1;
    // Blocks free to an unprivileged user times the fragment size; -1 on failure tells
    // roomWithFree the free space is unknown.
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

qint64 UnpackLimits::freeBytes(const HeldFolder& folder) {
    struct statvfs fs;
    if (::fstatvfs(folder.fd(), &fs) != 0) return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

UnpackLimits::Room UnpackLimits::roomWithFree(qint64 unpacked, qint64 archiveSize, qint64 free) const {
    // The size bound is passed only when both of its limits are.
    const qint64 total = std::max(totalBytes, timesArchiveSize * archiveSize);
    // Example: total 1 GiB with 100 MiB unpacked leaves 924 MiB by size; with 500 MiB free and
    // keepFree 100 MiB, free space gives 400 MiB and sets the room. When free is -1, only the size
    // bound counts.
    if (free >= 0 && free - keepFree < total - unpacked) return {free - keepFree, true};
    return {total - unpacked, false};
}

UnpackLimits::Room UnpackLimits::room(qint64 unpacked, qint64 archiveSize, const QString& hostFolder) const {
    return roomWithFree(unpacked, archiveSize, freeBytes(hostFolder));
}

UnpackLimits::Room UnpackLimits::room(qint64 unpacked, qint64 archiveSize, const HeldFolder& folder) const {
    return roomWithFree(unpacked, archiveSize, freeBytes(folder));
}

QString UnpackLimits::reason(const Room& room) const {
    if (room.byFreeSpace)
        return QStringLiteral("less than %1 would be left free on the drive").arg(sizeText(keepFree));
    return QStringLiteral("its entries come to more than %1, over %2 times the size of the archive")
        .arg(sizeText(totalBytes))
        .arg(timesArchiveSize);
}

// Asked for every piece written: the text is made only when it is needed.
QString UnpackLimits::overLimitsWithFree(qint64 unpacked, qint64 chunk, qint64 archiveSize,
                                         qint64 free) const {
    const Room left = roomWithFree(unpacked, archiveSize, free);
    // A chunk exactly as large as the room left still fits; only a larger one gets the reason.
    return chunk > left.bytes ? reason(left) : QString();
}

QString UnpackLimits::overLimits(qint64 unpacked, qint64 chunk, qint64 archiveSize,
                                 const QString& hostFolder) const {
    return overLimitsWithFree(unpacked, chunk, archiveSize, freeBytes(hostFolder));
}

QString UnpackLimits::overLimits(qint64 unpacked, qint64 chunk, qint64 archiveSize,
                                 const HeldFolder& folder) const {
    return overLimitsWithFree(unpacked, chunk, archiveSize, freeBytes(folder));
}
