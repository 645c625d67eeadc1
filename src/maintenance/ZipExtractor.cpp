#include "maintenance/ZipExtractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "maintenance/UnpackFolders.h"
#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/files/Descriptor.h"
#include "platform/files/Drives.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderNames.h"
#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"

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

const QString Different = QStringLiteral("a different file of that name exists");
const QString LinkStands = QStringLiteral("a link of that name stands in the folder");
const QString SpecialStands = QStringLiteral("a FIFO, socket or device of that name stands in the folder");

QString cannotBeRead(int error) {
    return QStringLiteral("a file of that name exists and cannot be read (%1)").arg(FileError::text(error));
}

bool holdsControlCharacter(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// One archive being unpacked: everything below the folder is placed
// relative to held folders (see UnpackFolders).
class Unpacking {
public:
    Unpacking(archive* zip, const ZipExtractor& settings, ZipExtractor::Outcome& outcome,
              UnpackFolders& folders, qint64 archiveSize)
        : zip_(zip), settings_(settings), outcome_(outcome), folders_(folders), archiveSize_(archiveSize) {}

    // The entry's file at name in folder: compared with what stands there,
    // or written. False when the unpacking has to stop (stopped()).
    bool file(const HeldFolder& folder, const QString& name, const QStringList& parts);
    const QString& stopped() const { return stopped_; }
    bool madeFiles() const { return madeFiles_; }

private:
    void skip(const QString& name, const QString& why) {
        outcome_.skipped.append(LineBreaks::shown(name) + QStringLiteral(": ") + why);
    }
    // "" when the entry's bytes are those of what stands at found (st).
    QString sameAsStanding(const HeldFolder& folder, const QByteArray& found, const struct stat& st);
    // "" when the entry's bytes are those of the plain file standing.
    QString compare(const Descriptor& standing);
    // "" when the entry went whole into out; stopped_ when a bound was passed.
    QString write(WholeFile::Writer& out, const HeldFolder& folder);

    archive* zip_;
    const ZipExtractor& settings_;
    ZipExtractor::Outcome& outcome_;
    UnpackFolders& folders_;
    qint64 archiveSize_;
    qint64 unpacked_ = 0;
    bool madeFiles_ = false;
    QString stopped_;
    char buffer_[ChunkSize];
    char standing_[ChunkSize];
};

bool Unpacking::file(const HeldFolder& folder, const QString& name, const QStringList& parts) {
    const QByteArray found = FolderNames::find(folder, parts.last());
    struct stat st {};
    if (folder.statAt(found, &st) == 0) {
        // An existing file is compared, never replaced: unpacked before, or
        // another file that must not be lost.
        const QString why = sameAsStanding(folder, found, st);
        if (why.isEmpty())
            ++outcome_.filesWritten;
        else
            skip(name, why);
        return true;
    }
    // A new file is written under a hidden name beside its place, so that
    // neither a listing nor a failure ever shows half a file. The files
    // reach the disk with one sync at the end, before the archive counts as
    // unpacked.
    WholeFile::Writer out(folder, found, WholeFile::Temporary::Hidden, WholeFile::Sync::Later);
    QString failed = out.error() != 0 ? cannotBeWritten(out) : write(out, folder);
    if (!stopped_.isEmpty()) return false;
    // The commit never replaces a file that appeared meanwhile.
    if (failed.isEmpty() && !out.commit()) failed = out.error() == EEXIST ? Different : cannotBeWritten(out);
    if (!failed.isEmpty()) {
        skip(name, failed);
        return true;
    }
    folders_.madeFile(found);
    madeFiles_ = true;
    ++outcome_.filesWritten;
    return true;
}

QString Unpacking::sameAsStanding(const HeldFolder& folder, const QByteArray& found, const struct stat& st) {
    // A link, broken or not, could lead anywhere, and a FIFO or a device
    // would hold the reading up for ever: the name is taken, and nothing is
    // written through it nor read from it.
    if (S_ISDIR(st.st_mode)) return QStringLiteral("a folder of that name exists");
    if (S_ISLNK(st.st_mode)) return LinkStands;
    if (!S_ISREG(st.st_mode)) return SpecialStands;
    // Opened as what it was seen to be: a swap meanwhile is refused too.
    int error = 0;
    const Descriptor standing(PlainFile::openAt(folder.fd(), found, &error, PlainFile::Links::Refuse));
    if (standing.isOpen()) return compare(standing);
    if (error == ELOOP) return LinkStands;
    if (error == PlainFile::NotPlain) return SpecialStands;
    return cannotBeRead(error);
}

QString Unpacking::compare(const Descriptor& standing) {
    for (;;) {
        const la_ssize_t got = archive_read_data(zip_, buffer_, sizeof buffer_);
        if (got < 0) return errorText(zip_);
        // One byte more at the entry's end tells whether the file goes on.
        const qint64 had = standing.read(standing_, got == 0 ? 1 : got);
        if (had < 0) return cannotBeRead(errno);
        if (got == 0) return had == 0 ? QString() : Different;
        if (had != got || std::memcmp(buffer_, standing_, size_t(got)) != 0) return Different;
    }
}

QString Unpacking::write(WholeFile::Writer& out, const HeldFolder& folder) {
    for (;;) {
        const la_ssize_t got = archive_read_data(zip_, buffer_, sizeof buffer_);
        if (got == 0) return {};
        if (got < 0) return errorText(zip_);
        stopped_ = settings_.limits.overLimits(unpacked_, got, archiveSize_, folder);
        if (!stopped_.isEmpty()) return {};
        unpacked_ += got;
        if (!out.write(buffer_, got)) return cannotBeWritten(out);
    }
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

void ZipExtractor::Unzip() { unzipFrom(nullptr, {}); }

void ZipExtractor::Unzip(const HeldFolder& folder, const QByteArray& archiveName) {
    unzipFrom(&folder, archiveName);
}

void ZipExtractor::unzipFrom(const HeldFolder* held, const QByteArray& archiveName) {
    outcome_ = {};
    const QString folder =
        UnzipToFolder.endsWith(QLatin1Char('\\')) ? UnzipToFolder : UnzipToFolder + QLatin1Char('\\');
    const QString hostArchive = held ? held->pathOf(archiveName) : Drives::toHost(ZipFilename);
    // The archive itself is read only when it is a plain file.
    int error = ENOENT;
    const Descriptor archiveFd{held                    ? PlainFile::openAt(held->fd(), archiveName, &error)
                               : hostArchive.isEmpty() ? -1
                                                       : PlainFile::open(hostArchive, &error)};
    if (archiveFd.fd() < 0 && (error == ENOENT || error == ENOTDIR || error == PlainFile::NotPlain))
        throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found: %1").arg(ZipFilename));
    QString hostFolder = held ? held->path() : Drives::toHost(folder);
    while (hostFolder.size() > 1 && hostFolder.endsWith(QLatin1Char('/'))) hostFolder.chop(1);
    // The folder the user chose is held, wherever links on the way to it
    // lead; below it, nothing is looked up twice.
    UnpackFolders folders(held ? held->again() : HeldFolder::open(hostFolder));
    if (hostFolder.isEmpty() || !folders.root().isOpen())
        throw RuntimeError(ErrorNumber::PathNotFound, QStringLiteral("Path not found: %1").arg(folder));

    ArchivePtr zip(archive_read_new());
    archive_read_support_format_zip(zip.get());
    if (archiveFd.fd() < 0 || archive_read_open_fd(zip.get(), archiveFd.fd(), ChunkSize) != ARCHIVE_OK)
        throw RuntimeError(
            InvalidFileFormat,
            QStringLiteral("Invalid file format: %1 (%2)")
                .arg(ZipFilename, archiveFd.fd() < 0 ? FileError::text(error) : errorText(zip.get())));
    struct stat archiveStat {};
    ::fstat(archiveFd.fd(), &archiveStat);
    outcome_.archiveDevice = archiveStat.st_dev;
    outcome_.archiveInode = archiveStat.st_ino;
    // The buffers of an unpacking are too big for the stack of every thread.
    const auto unpacking =
        std::make_unique<Unpacking>(zip.get(), *this, outcome_, folders, archiveStat.st_size);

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
        // finds it, made when missing, never entered through a link.
        QString why;
        const HeldFolder* into = folders.reach(isFolder ? *parts : parts->mid(0, parts->size() - 1), &why);
        if (!into) {
            skip(why);
            continue;
        }
        if (!isFolder && !unpacking->file(*into, name, *parts)) break;
    }
    outcome_.madeFolders = folders.madeAtTop();

    if (unpacking->stopped().isEmpty()) {
        int error = 0;
        if (unpacking->madeFiles() && !WholeFile::syncDrive(folders.root(), &error))
            outcome_.skipped.append(QStringLiteral("%1: the unpacked files may not be on the disk (%2)")
                                        .arg(ZipFilename, FileError::text(error)));
        return;
    }
    // Nothing of a flood stays behind; folders only when emptied by this.
    folders.removeMade();
    const QString stopped = unpacking->stopped();
    outcome_ = {};
    outcome_.skipped.append(
        QStringLiteral("unpacking stopped: %1; what was unpacked from it has been removed").arg(stopped));
}
