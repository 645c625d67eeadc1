#include "cmd/arcx/ArcExtraction.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include "cmd/ChildSignals.h"
#include "cmd/RunFolders.h"
#include "cmd/arcx/ArcFormat.h"
#include "cmd/arcx/ArcRun.h"
#include "platform/Shell.h"
#include "platform/WholeFile.h"

namespace ArcExtraction {
namespace {

constexpr qint64 Chunk = 64 * 1024;

// Below this much free space a write that failed is taken for a full drive.
constexpr qint64 NearlyFull = 1 << 20;

// A name as a log line can show it: one line, printable.
QString shown(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) c = QLatin1Char('?');
    return out;
}

// The check sum of a file, read a piece at a time.
std::optional<quint16> crcOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    quint16 crc = 0;
    for (QByteArray bytes; !(bytes = file.read(Chunk)).isEmpty();) crc = ArcFormat::crc16(bytes, crc);
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return crc;
}

// Whether two files hold the same bytes, read a piece at a time.
bool sameBytes(const QString& onePath, const QString& otherPath) {
    QFile one(onePath), other(otherPath);
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly) || one.size() != other.size())
        return false;
    for (;;) {
        const QByteArray bytes = one.read(Chunk);
        if (bytes != other.read(Chunk)) return false;
        if (bytes.isEmpty()) return one.error() == QFileDevice::NoError;
    }
}

// The largest file this process may write (its own file-size limit).
qint64 ourFileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > rlim_t(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(limit.rlim_cur);
}

const QString Exists = QStringLiteral("a different file of that name exists already and is kept");
const QString DriveFull = QStringLiteral("cannot be written, the drive is full");
const QString Damaged = QStringLiteral("it is damaged: its bytes do not match the archive's check sum");

class Unpacking {
public:
    Unpacking(const QString& folder, Outcome& outcome) : folder_(folder), outcome_(outcome) {
        // Links too, broken ones among them (listed as system entries).
        for (const QString& name :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            taken_.insert(name.toLower(), name);
    }

    void leaveOut(const QString& name, const QString& why) {
        outcome_.problems.append(shown(name) + QStringLiteral(": not unpacked: ") + why);
    }

    // The entries worth handing to arc: a good name, a method it knows, and
    // not a name the archive has had already.
    QList<ArcFormat::Entry> chosen(const QList<ArcFormat::Entry>& entries) {
        QList<ArcFormat::Entry> chosen;
        QSet<QString> seen;
        for (const ArcFormat::Entry& entry : entries) {
            QString problem = ArcFormat::nameProblem(entry);
            if (problem.isEmpty() && !ArcFormat::knownMethod(entry.method))
                problem = QStringLiteral("it is packed with method %1, which arc does not unpack")
                              .arg(entry.method);
            if (problem.isEmpty() && seen.contains(entry.name.toLower()))
                problem = QStringLiteral("the archive holds that name twice; the first one is unpacked");
            if (!problem.isEmpty()) {
                leaveOut(entry.name, problem);
                continue;
            }
            seen.insert(entry.name.toLower());
            chosen.append(entry);
        }
        return chosen;
    }

    // Puts a file that arc unpacked whole into the folder.
    void place(const ArcFormat::Entry& entry, const QString& unpackedPath) {
        // Unpacked before counts as unpacked; any other file stays as it is,
        // and so does a link, whatever it leads to.
        const auto taken = taken_.constFind(entry.name.toLower());
        if (taken != taken_.cend()) {
            const QFileInfo existing(folder_ + QLatin1Char('/') + taken.value());
            if (existing.isSymLink() || !existing.isFile() ||
                !sameBytes(existing.absoluteFilePath(), unpackedPath))
                return leaveOut(entry.name, Exists);
        } else {
            // Made durable with the others at the end, by one sync.
            const QString target = folder_ + QLatin1Char('/') + entry.name;
            if (int error = 0; !WholeFile::moveNew(unpackedPath, target, &error, WholeFile::Sync::Later))
                return leaveOut(entry.name, error == EEXIST                ? Exists
                                            : WholeFile::isDiskFull(error) ? DriveFull
                                                                           : WholeFile::errorText(error));
            made_.append(target);
        }
        taken_.insert(entry.name.toLower(), entry.name);
        outcome_.unpacked.append(entry.name);
    }

    // Puts what this run put into the folder on the disk; false, with the
    // errno, when that failed.
    bool syncMade(int* error) const { return made_.isEmpty() || WholeFile::syncDrive(folder_, error); }

    // Takes away again what this run put into the folder.
    void removeMade() {
        for (const QString& file : made_) QFile::remove(file);
    }

private:
    QString folder_;
    Outcome& outcome_;
    QHash<QString, QString> taken_;  // names in the folder, by their lower case
    QStringList made_;               // host paths of the files this run put there
};

// The copy arc unpacks: the one entry and the end mark. False when it
// cannot be written whole.
bool writeWorkCopy(QFile& archive, const ArcFormat::Entry& entry, const QString& path) {
    QFile copy(path);
    return copy.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           ArcFormat::copyEntries(archive, {entry}, copy) && copy.flush();
}

// Why a write into folder failed, after it did: the drive is full when the
// file reached the size we may write or the drive has next to no room left.
bool driveFull(const QString& folder, qint64 fileSize) {
    const qint64 free = UnpackLimits::freeBytes(folder);
    return fileSize >= ourFileSizeLimit() || (free >= 0 && free < NearlyFull);
}

}  // namespace

Outcome unpack(const QString& archive, const QString& folder, const QString& arcProgram,
               const UnpackLimits& limits) {
    Outcome outcome;
    // Work folders of runs into this folder that were killed outright.
    RunFolders::removeLeftOver(folder, RunFolders::Arcx, ShellCommand::isRunning);

    // Kept open to the end: the archive may be deleted while we work.
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.problems.append(QStringLiteral("cannot be read: ") + file.errorString());
        return outcome;
    }
    const ArcFormat::Listing listing = ArcFormat::read(file);
    if (!listing.damage.isEmpty()) outcome.problems.append(listing.damage);

    Unpacking unpacking(folder, outcome);
    const QList<ArcFormat::Entry> chosen = unpacking.chosen(listing.entries);
    if (chosen.isEmpty()) return outcome;

    QTemporaryDir work(RunFolders::pattern(folder, RunFolders::Arcx, QCoreApplication::applicationPid()));
    // arc is given paths relative to its working folder, out.
    const QString in = work.path() + QStringLiteral("/in.arc"), out = work.path() + QStringLiteral("/out");
    if (!work.isValid() || !QDir().mkdir(out)) {
        outcome.problems.append(QStringLiteral("not unpacked: the folder %1 cannot be written: %2")
                                    .arg(folder, work.isValid()
                                                     ? QStringLiteral("a folder cannot be made in it")
                                                     : work.errorString()));
        return outcome;
    }

    const qint64 archiveSize = file.size();
    qint64 unpacked = 0;
    QString stopped;
    for (const ArcFormat::Entry& entry : chosen) {
        if ((outcome.stoppedBy = ChildSignals::received()) != 0) break;
        if (!writeWorkCopy(file, entry, in)) {
            unpacking.leaveOut(entry.name,
                               driveFull(folder, QFileInfo(in).size())
                                   ? DriveFull
                                   : QStringLiteral("the folder %1 cannot be written").arg(folder));
            continue;
        }
        const UnpackLimits::Room room = limits.room(unpacked, archiveSize, folder);
        const qint64 allowed = std::max<qint64>(room.bytes, 0);
        const qint64 limit = std::min(allowed, ourFileSizeLimit());
        const ArcRun::Result run =
            ArcRun::unpackAll(arcProgram, out, QStringLiteral("../in.arc"), limit,
                              [&] { return limits.overLimits(unpacked, 0, archiveSize, folder); });
        if (!run.started) {
            outcome.problems.append(QStringLiteral("not unpacked: ") + arcProgram +
                                    QStringLiteral(" cannot be started: ") + run.error);
            break;
        }
        if ((outcome.stoppedBy = ChildSignals::received()) != 0) break;
        const QString unpackedPath = out + QLatin1Char('/') + entry.name;
        const QFileInfo info(unpackedPath);
        const bool isFile = info.isFile() && !info.isSymLink();
        const qint64 size = isFile ? info.size() : 0;
        unpacked += size;
        if (!run.stopped.isEmpty()) {
            stopped = run.stopped;
            break;
        }
        // Killed at the file-size limit: ours stands for the bounds, the
        // inherited one for a full drive.
        const bool cutShort = !run.succeeded && size >= limit;
        if (cutShort && allowed < ourFileSizeLimit()) {
            stopped = limits.reason(room);
            break;
        }
        // The check sum alone does not see zeros missing at the end.
        const bool whole =
            isFile && !cutShort && (entry.size < 0 || size == entry.size) && crcOf(unpackedPath) == entry.crc;
        if (whole)
            unpacking.place(entry, unpackedPath);
        else if (cutShort || driveFull(folder, size))
            unpacking.leaveOut(entry.name, DriveFull);
        else if (isFile)
            unpacking.leaveOut(entry.name, Damaged);
        else
            unpacking.leaveOut(entry.name, run.succeeded ? QStringLiteral("arc did not unpack it")
                                                         : QStringLiteral("arc said: ") + shown(run.said));
        QFile::remove(unpackedPath);
    }

    if (outcome.stoppedBy != 0)
        outcome.problems.append(
            QStringLiteral("unpacking stopped: this program was ended (signal %1); what was unpacked until "
                           "then stays")
                .arg(outcome.stoppedBy));
    if (stopped.isEmpty()) {
        if (int error = 0; !unpacking.syncMade(&error))
            outcome.problems.append(QStringLiteral("the unpacked files may not be on the disk (%1)")
                                        .arg(WholeFile::errorText(error)));
        return outcome;
    }
    // Nothing of a flood stays behind.
    unpacking.removeMade();
    outcome = {};
    outcome.problems.append(
        QStringLiteral("unpacking stopped: %1; what was unpacked from it has been removed").arg(stopped));
    return outcome;
}

}  // namespace ArcExtraction
