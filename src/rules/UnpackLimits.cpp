#include "rules/UnpackLimits.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "platform/files/HeldFolder.h"

namespace {

// "1 GiB", "3 MiB", "512 bytes": the bounds as the messages name them.
QString sizeText(qint64 bytes) {
    const struct {
        qint64 unit;
        const char* name;
    } units[] = {{qint64(1) << 30, "GiB"}, {qint64(1) << 20, "MiB"}, {qint64(1) << 10, "KiB"}};
    for (const auto& u : units)
        if (bytes >= u.unit && bytes % u.unit == 0)
            return QStringLiteral("%1 %2").arg(bytes / u.unit).arg(QLatin1String(u.name));
    return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

qint64 UnpackLimits::freeBytes(const HeldFolder& folder) {
    struct statvfs fs;
    if (::fstatvfs(folder.fd(), &fs) != 0) return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

UnpackLimits::Room UnpackLimits::room(qint64 unpacked, qint64 archiveSize, const HeldFolder& folder) const {
    const qint64 free = freeBytes(folder);
    // The size bound is passed only when both of its limits are.
    const qint64 total = std::max(totalBytes, timesArchiveSize * archiveSize);
    if (free >= 0 && free - keepFree < total - unpacked) return {free - keepFree, true};
    return {total - unpacked, false};
}

QString UnpackLimits::reason(const Room& room) const {
    if (room.byFreeSpace)
        return QStringLiteral("less than %1 would be left free on the drive").arg(sizeText(keepFree));
    return QStringLiteral("its entries come to more than %1, over %2 times the size of the archive")
        .arg(sizeText(totalBytes))
        .arg(timesArchiveSize);
}

// Asked for every piece written: the text is made only when it is needed.
QString UnpackLimits::overLimits(qint64 unpacked, qint64 chunk, qint64 archiveSize,
                                 const HeldFolder& folder) const {
    const Room left = room(unpacked, archiveSize, folder);
    return chunk > left.bytes ? reason(left) : QString();
}
