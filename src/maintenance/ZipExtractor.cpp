#include "maintenance/ZipExtractor.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/WholeFile.h"

namespace {

constexpr int InvalidFileFormat = 321;
constexpr qint64 ChunkSize = 64 * 1024;

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

QString errorText(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("read error");
}

// Names flagged as UTF-8 come through as such; others as their raw bytes.
QString entryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry)) return QString::fromLatin1(raw);
    return {};
}

// Why an entry's file is not on disk: the drive is full, or another failure.
QString cannotBeWritten(const WholeFile::Writer& out) {
    return (out.diskFull() ? QStringLiteral("cannot be written, the drive is full (%1)")
                           : QStringLiteral("cannot be written (%1)"))
        .arg(out.errorString());
}

// A folder of the user's tree may be a link to somewhere else; an entry's
// name must not lead there.
bool inside(const QString& hostPath, const QString& canonicalRoot) {
    const QString canonical = QFileInfo(hostPath).canonicalFilePath();
    return !canonical.isEmpty() &&
           (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')));
}

bool holdsControlCharacter(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

}  // namespace

std::optional<QStringList> ZipExtractor::safeComponents(const QString& entryName) {
    if (entryName.isEmpty() || entryName.contains(QLatin1Char('\\')) ||
        entryName.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList parts;
    for (const QString& part : entryName.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".")) continue;
        // ".." and drive letters ("C:x") are refused with every name that a
        // Windows path cannot hold.
        if (part == QStringLiteral("..") || !Drives::isWindowsName(part)) return std::nullopt;
        parts.append(part);
    }
    return parts;
}

void ZipExtractor::Unzip() {
    outcome_ = {};
    const QString folder =
        UnzipToFolder.endsWith(QLatin1Char('\\')) ? UnzipToFolder : UnzipToFolder + QLatin1Char('\\');
    const QString hostArchive = Drives::toHost(ZipFilename);
    if (hostArchive.isEmpty() || !QFileInfo(hostArchive).isFile())
        throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found: %1").arg(ZipFilename));
    const QString root = QFileInfo(Drives::toHost(folder)).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        throw RuntimeError(ErrorNumber::PathNotFound, QStringLiteral("Path not found: %1").arg(folder));

    ArchivePtr zip(archive_read_new());
    archive_read_support_format_zip(zip.get());
    if (archive_read_open_filename(zip.get(), QFile::encodeName(hostArchive).constData(), ChunkSize) !=
        ARCHIVE_OK)
        throw RuntimeError(
            InvalidFileFormat,
            QStringLiteral("Invalid file format: %1 (%2)").arg(ZipFilename, errorText(zip.get())));

    const qint64 archiveSize = QFileInfo(hostArchive).size();
    qint64 unpacked = 0;
    // What this unpacking made, to take away again when it has to stop.
    QStringList madeFiles;
    QStringList madeFolders;
    QString stopped;

    for (;;) {
        archive_entry* entry = nullptr;
        const int read = archive_read_next_header(zip.get(), &entry);
        if (read == ARCHIVE_EOF) break;
        if (read != ARCHIVE_OK && read != ARCHIVE_WARN) {
            outcome_.skipped.append(
                QStringLiteral("%1: damaged (%2)").arg(ZipFilename, errorText(zip.get())));
            break;
        }
        const QString name = entryName(entry);
        const auto skip = [&](const QString& why) {
            outcome_.skipped.append(LineBreaks::shown(name) + QStringLiteral(": ") + why);
        };

        const auto type = archive_entry_filetype(entry);
        // A link could point anywhere; later entries would be written through it.
        if (type == AE_IFLNK || archive_entry_hardlink(entry)) {
            skip(QStringLiteral("a link"));
            continue;
        }
        const bool isFolder = type == AE_IFDIR;
        if (!isFolder && type != AE_IFREG) {
            skip(QStringLiteral("not a plain file"));
            continue;
        }
        std::optional<QStringList> parts = safeComponents(name);
        if (!parts) {
            if (holdsControlCharacter(name)) {
                FileSystem::reportPassedOver(QFile::encodeName(hostArchive) + '/' + name.toUtf8());
                skip(
                    QStringLiteral("its name holds a control character or line break, which no Windows "
                                   "name can hold"));
            } else {
                skip(QStringLiteral("its name leads outside the folder"));
            }
            continue;
        }
        if (!PreservePaths) {
            if (isFolder || parts->isEmpty()) continue;
            parts = QStringList{parts->last()};
        }
        if (parts->isEmpty()) continue;

        // Folders first, each found without regard to case as the drive map
        // finds it, made when missing.
        const qsizetype folderCount = isFolder ? parts->size() : parts->size() - 1;
        QString targetFolder = root;
        bool foldersReady = true;
        for (qsizetype i = 0; i < folderCount && foldersReady; ++i) {
            const QString host = Drives::toHost(folder + parts->mid(0, i + 1).join(QLatin1Char('\\')));
            const QFileInfo info(host);
            if (!info.exists()) {
                if (!QDir().mkdir(host)) {
                    skip(QStringLiteral("its folder cannot be made"));
                    foldersReady = false;
                    break;
                }
                madeFolders.append(host);
                if (i == 0) outcome_.madeFolders.append(host);
            } else if (!info.isDir()) {
                skip(QStringLiteral("a file stands where its folder belongs"));
                foldersReady = false;
                break;
            }
            if (!inside(host, root)) {
                skip(QStringLiteral("its folder leads outside the folder"));
                foldersReady = false;
                break;
            }
            targetFolder = host;
        }
        if (!foldersReady || isFolder) continue;

        const QString target = Drives::toHost(folder + parts->join(QLatin1Char('\\')));
        const QFileInfo standing(target);
        if (standing.isDir()) {
            skip(QStringLiteral("a folder of that name exists"));
            continue;
        }
        // A link of that name, broken or not, could lead anywhere: the name
        // is taken, and nothing is written or compared through it.
        if (standing.isSymLink()) {
            skip(QStringLiteral("a link of that name stands in the folder"));
            continue;
        }
        // An existing file is compared, never replaced; a new one is written
        // under a hidden name beside its place, so that neither a listing nor
        // a failure ever shows half a file. The files reach the disk with one
        // sync at the end, before the archive counts as unpacked.
        const bool existed = standing.exists();
        QFile existing(target);
        bool same = existed && existing.open(QIODevice::ReadOnly);
        std::optional<WholeFile::Writer> out;
        if (!existed) out.emplace(target, WholeFile::Options{.replace = WholeFile::Replace::No,
                                                             .sync = WholeFile::Sync::Later});
        QString failed = out && out->error() != 0 ? cannotBeWritten(*out) : QString();
        char buffer[ChunkSize];
        while (failed.isEmpty()) {
            const la_ssize_t got = archive_read_data(zip.get(), buffer, sizeof buffer);
            if (got == 0) break;
            if (got < 0) {
                failed = errorText(zip.get());
                break;
            }
            if (existed) {
                same = same && existing.read(got) == QByteArray::fromRawData(buffer, got);
                continue;
            }
            stopped = limits.overLimits(unpacked, got, archiveSize, targetFolder);
            if (!stopped.isEmpty()) break;
            unpacked += got;
            if (!out->write(buffer, got)) failed = cannotBeWritten(*out);
        }
        if (!stopped.isEmpty()) break;
        if (!failed.isEmpty()) {
            skip(failed);
            continue;
        }
        if (existed) {
            // Unpacked before, or another file that must not be lost.
            if (same && existing.atEnd())
                ++outcome_.filesWritten;
            else
                skip(QStringLiteral("a different file of that name exists"));
            continue;
        }
        // The commit never replaces a file that appeared meanwhile.
        if (!out->commit()) {
            skip(out->error() == EEXIST ? QStringLiteral("a different file of that name exists")
                                        : cannotBeWritten(*out));
            continue;
        }
        madeFiles.append(target);
        ++outcome_.filesWritten;
    }

    if (stopped.isEmpty()) {
        int error = 0;
        if (!madeFiles.isEmpty() && !WholeFile::syncDrive(root, &error))
            outcome_.skipped.append(QStringLiteral("%1: the unpacked files may not be on the disk (%2)")
                                        .arg(ZipFilename, WholeFile::errorText(error)));
        return;
    }
    // Nothing of a flood stays behind; folders only when emptied by this.
    for (const QString& file : madeFiles) QFile::remove(file);
    for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) QDir().rmdir(*it);
    outcome_ = {};
    outcome_.skipped.append(
        QStringLiteral("unpacking stopped: %1; what was unpacked from it has been removed").arg(stopped));
}
