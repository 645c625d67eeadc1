#include "cmd/arcx/ArcExtraction.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "cmd/ChildSignals.h"
#include "cmd/RunFolders.h"
#include "cmd/arcx/ArcFormat.h"
#include "cmd/arcx/ArcRun.h"
#include "platform/LineBreaks.h"
#include "platform/files/Descriptor.h"
#include "platform/files/FileError.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"
#include "platform/processes/Shell.h"

namespace ArcExtraction {
namespace {

using ArcFormat::Entry;

constexpr qint64 Chunk = 64 * 1024;

// Below this much free space a write that failed is taken for a full drive.
constexpr qint64 NearlyFull = 1 << 20;

const QString Exists = QStringLiteral("a different file of that name exists already and is kept");
const QString DriveFull = QStringLiteral("cannot be written, the drive is full");
const QString Damaged = QStringLiteral("it is damaged: its bytes do not match the archive's check sum");
const QString Longer = QStringLiteral("it is damaged: it unpacks to more bytes than its header gives");
const QString NotPlainName = QStringLiteral(
    "the name is held by something that is not a plain file (a FIFO, a socket or a device), which is never "
    "opened");

// The check sum of an open file, read a piece at a time.
std::optional<quint16> crcOf(const Descriptor& file) {
    static std::vector<char> buffer(Chunk);
    quint16 crc = 0;
    for (qint64 at = 0;; at += Chunk) {
        const qint64 n = file.readAt(buffer.data(), Chunk, at);
        if (n < 0) return std::nullopt;
        if (n > 0) crc = ArcFormat::crc16(QByteArray::fromRawData(buffer.data(), qsizetype(n)), crc);
        if (n < Chunk) return crc;
    }
}

// Whether two open files hold the same bytes, read a piece at a time.
bool sameBytes(const Descriptor& one, const Descriptor& other) {
    struct stat a {
    }, b{};
    if (::fstat(one.fd(), &a) != 0 || ::fstat(other.fd(), &b) != 0 || a.st_size != b.st_size) return false;
    std::vector<char> mine(Chunk), theirs(Chunk);
    for (qint64 at = 0;; at += Chunk) {
        const qint64 n = one.readAt(mine.data(), Chunk, at);
        if (n < 0 || other.readAt(theirs.data(), Chunk, at) != n) return false;
        if (std::memcmp(mine.data(), theirs.data(), size_t(n)) != 0) return false;
        if (n < Chunk) return true;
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

// Why a write into folder failed, after it did: the drive is full when the
// file reached the size we may write or the drive has next to no room left.
bool driveFull(const HeldFolder& folder, qint64 fileSize) {
    const qint64 free = UnpackLimits::freeBytes(folder);
    return fileSize >= ourFileSizeLimit() || (free >= 0 && free < NearlyFull);
}

// Why the entry arc was on when a signal ended it is not whole.
QString endedBefore(int signal) {
    return QStringLiteral("arc was ended (signal %1) before it finished unpacking it").arg(signal);
}

class Unpacking {
public:
    // target: the folder unpacked into, held for as long as this lives.
    Unpacking(const HeldFolder& target, Outcome& outcome) : target_(target), outcome_(outcome) {
        // Links too, broken ones among them, and FIFOs, sockets and devices.
        for (const QByteArray& name : target.names()) taken_.insert(QFile::decodeName(name).toLower(), name);
    }

    void leaveOut(const QString& name, const QString& why) {
        outcome_.problems.append(LineBreaks::shown(name) + QStringLiteral(": not unpacked: ") + why);
    }

    // The entries worth handing to arc: a good name, a method it knows, and
    // not a name the archive has had already.
    QList<Entry> chosen(const QList<Entry>& entries) {
        QList<Entry> chosen;
        QSet<QString> seen;
        for (const Entry& entry : entries) {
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

    // Puts a file that arc unpacked whole (open as unpacked, in the folder
    // out) into the target by renaming it there; why it was not, or the
    // empty text.
    QString place(const Entry& entry, const Descriptor& unpacked, const HeldFolder& out) {
        QByteArray standing = taken_.value(entry.name.toLower());
        if (standing.isEmpty()) {
            // The very file checked: what a bound removes again is this one.
            struct stat st {};
            ::fstat(unpacked.fd(), &st);
            // Made durable with the others at the end, by one sync.
            int error = 0;
            if (WholeFile::moveNew(out, entry.rawName, target_, entry.rawName, &error,
                                   WholeFile::Sync::Later)) {
                made_.append({entry.rawName, st.st_dev, st.st_ino});
                return placed(entry);
            }
            if (error != EEXIST) return WholeFile::isDiskFull(error) ? DriveFull : FileError::text(error);
            // Put there meanwhile, by another run into this folder above all
            // (two windows unpacking the same archive).
            standing = entry.rawName;
        }
        const QString why = sameAsStanding(standing, unpacked);
        return why.isEmpty() ? placed(entry) : why;
    }

    // Puts what this run put into the folder on the disk; false, with the
    // errno, when that failed.
    bool syncMade(int* error) const { return made_.isEmpty() || WholeFile::syncDrive(target_, error); }

    // Takes away again what this run put into the folder: each file only
    // while its name still stands for the file placed.
    void removeMade() {
        for (const Made& file : made_)
            if (target_.isAt(file.name, file.device, file.inode)) target_.remove(file.name);
        made_.clear();
    }

private:
    QString placed(const Entry& entry) {
        taken_.insert(entry.name.toLower(), entry.rawName);
        outcome_.unpacked.append(entry.name);
        return {};
    }

    // Unpacked before counts as unpacked; any other file stays as it is,
    // and so does a link, whatever it leads to. What is not a plain file
    // is never opened: a FIFO would wait for a writer.
    QString sameAsStanding(const QByteArray& name, const Descriptor& unpacked) const {
        struct stat st {};
        if (target_.statAt(name, &st) != 0 || S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return Exists;
        if (!S_ISREG(st.st_mode)) return NotPlainName;
        int error = 0;
        const Descriptor existing(PlainFile::openAt(target_.fd(), name, &error, PlainFile::Links::Refuse));
        if (!existing.isOpen()) return error == PlainFile::NotPlain ? NotPlainName : Exists;
        return sameBytes(existing, unpacked) ? QString() : Exists;
    }

    struct Made {
        QByteArray name;
        dev_t device;
        ino_t inode;
    };
    const HeldFolder& target_;
    Outcome& outcome_;
    QHash<QString, QByteArray> taken_;  // names in the folder, by their lower case
    QList<Made> made_;                  // the files this run put there
};

// The next batch of entries (by index into entries, from `at` on) that one
// run of arc may unpack with room bytes left: each of its files may grow to
// the largest size the headers give, and all of them together stay within
// the room even then, whatever the headers claim; its copy stays within
// copyLimit. Answers the end of the batch and that largest size.
std::pair<qsizetype, qint64> nextBatch(const QList<Entry>& entries, const QList<qsizetype>& todo,
                                       qsizetype at, qint64 room, qint64 copyLimit) {
    qsizetype end = at;
    qint64 largest = 0, copy = ArcFormat::EndMarkSize;
    for (; end < todo.size(); ++end) {
        const Entry& entry = entries.at(todo.at(end));
        const qint64 limit = std::max(largest, entry.unpackedSize());
        const qint64 count = end - at + 1;
        if ((limit > 0 && count > room / limit) || copy + entry.archivedSize() > copyLimit) break;
        largest = limit;
        copy += entry.archivedSize();
    }
    return {end, largest};
}

}  // namespace

Outcome unpack(const QString& archive, const QString& folder, const QString& arcProgram,
               const UnpackLimits& limits) {
    Outcome outcome;
    // Kept open to the end: the archive may be deleted while we work. Only a
    // plain file: a FIFO would wait for a writer.
    int error = 0;
    const Descriptor file(PlainFile::open(archive, &error));
    if (!file.isOpen()) {
        outcome.problems.append(QStringLiteral("cannot be read: ") + FileError::text(error));
        return outcome;
    }
    QFile reader;
    reader.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    const ArcFormat::Listing listing = ArcFormat::read(reader);
    if (!listing.damage.isEmpty()) outcome.problems.append(listing.damage);

    // The folder the user chose, wherever links on the way to it lead; all
    // that follows is made, placed and removed relative to it, so that
    // another swapping a name in it for a link leads nothing elsewhere.
    const HeldFolder target = HeldFolder::open(folder, &error);
    if (!target.isOpen()) {
        outcome.problems.append(QStringLiteral("not unpacked: the folder %1 cannot be read: %2")
                                    .arg(folder, FileError::text(error)));
        return outcome;
    }
    // Work folders of runs into this folder that were killed outright.
    RunFolders::removeLeftOver(target, RunFolders::Arcx, ShellCommand::isRunning);
    Unpacking unpacking(target, outcome);
    const QList<Entry> chosen = unpacking.chosen(listing.entries);
    if (chosen.isEmpty()) return outcome;
    // Why each chosen entry was not unpacked, said in the archive's order at
    // the end; empty for one unpacked or not reached.
    QStringList why(chosen.size());
    const auto sayWhy = [&] {
        for (qsizetype i = 0; i < chosen.size(); ++i)
            if (!why.at(i).isEmpty()) unpacking.leaveOut(chosen.at(i).name, why.at(i));
    };
    const auto stop = [&outcome](const QString& reason) {
        outcome = {};
        outcome.problems.append(
            QStringLiteral("unpacking stopped: %1; what was unpacked from it has been removed").arg(reason));
        return outcome;
    };

    // The headers give every size before anything is unpacked: what cannot
    // be written within our own file-size limit is a full drive, and a total
    // past the bounds is refused before arc runs.
    struct stat archiveStat {};
    ::fstat(file.fd(), &archiveStat);
    const qint64 archiveSize = archiveStat.st_size, ourLimit = ourFileSizeLimit();
    QList<qsizetype> todo;
    qint64 claimed = 0;
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const Entry& entry = chosen.at(i);
        if (entry.unpackedSize() > ourLimit || entry.archivedSize() + ArcFormat::EndMarkSize > ourLimit) {
            why[i] = DriveFull;
            continue;
        }
        todo.append(i);
        claimed += entry.unpackedSize();
    }
    if (const UnpackLimits::Room room = limits.room(0, archiveSize, target); claimed > room.bytes)
        return stop(limits.reason(room));
    if (todo.isEmpty()) {
        sayWhy();
        return outcome;
    }

    // The copy arc unpacks, and out, where it unpacks to (it is given paths
    // relative to out).
    RunFolders::RunFolder work(target, RunFolders::Arcx, &error);
    const HeldFolder out = work.isOpen() ? work.held().make("out", &error) : HeldFolder();
    if (!out.isOpen()) {
        outcome.problems.append(QStringLiteral("not unpacked: the folder %1 cannot be written: %2")
                                    .arg(folder, FileError::text(error)));
        return outcome;
    }

    qint64 written = 0;  // by arc, counted by the files it left
    QString stopped, notStarted;
    for (qsizetype at = 0; at < todo.size();) {
        if ((outcome.stoppedBy = ChildSignals::received()) != 0) break;
        const UnpackLimits::Room room = limits.room(written, archiveSize, target);
        const auto [end, fileLimit] = nextBatch(chosen, todo, at, std::max<qint64>(room.bytes, 0), ourLimit);
        // Not even the next entry fits in what is left: more was written
        // than the headers said, or the drive filled meanwhile.
        if (room.bytes < 0 || end == at) {
            stopped = limits.reason(room);
            break;
        }
        QList<Entry> batch;
        for (qsizetype k = at; k < end; ++k) batch.append(chosen.at(todo.at(k)));

        const Descriptor copyFile(::openat(work.held().fd(), "in.arc",
                                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        const ArcFormat::Copy copy = copyFile.isOpen() ? ArcFormat::writeCopy(file, batch, copyFile)
                                                       : ArcFormat::Copy{.writeError = errno};
        if (!copy.ok()) {
            const QString problem =
                copy.readError != 0
                    ? QStringLiteral("it cannot be read from the archive: ") + FileError::text(copy.readError)
                : WholeFile::isDiskFull(copy.writeError)
                    ? DriveFull
                    : QStringLiteral("the folder %1 cannot be written: %2")
                          .arg(folder, FileError::text(copy.writeError));
            for (qsizetype k = at; k < end; ++k) why[todo.at(k)] = problem;
            at = end;
            continue;
        }
        // Each file arc writes is held to the largest size the headers give.
        const ArcRun::Result run =
            ArcRun::unpackAll(arcProgram, out, QStringLiteral("../in.arc"), fileLimit,
                              [&] { return limits.overLimits(written, 0, archiveSize, target); });
        if (!run.started) {
            notStarted = arcProgram + QStringLiteral(" cannot be started: ") + run.error;
            break;
        }
        if ((outcome.stoppedBy = ChildSignals::received()) != 0) break;

        // What arc left, in the copy's order; it writes one file after the other.
        std::vector<qint64> sizes(size_t(end - at), -1);  // -1: no plain file
        qsizetype last = -1;                              // the last file it made
        for (qsizetype k = 0; k < end - at; ++k) {
            struct stat st {};
            if (out.statAt(batch.at(k).rawName, &st) == 0 && S_ISREG(st.st_mode)) {
                sizes[size_t(k)] = st.st_size;
                written += st.st_size;
                last = k;
            }
        }
        if (!run.stopped.isEmpty()) {
            stopped = run.stopped;
            break;
        }
        // Ended by a signal before the end of the copy: the entry it was on
        // is the last file it made (SIGXFSZ: that file would have grown past
        // the largest size the headers give, so it is longer than its own
        // header says), and the entries after it go to the next run.
        qsizetype checked = end - at;
        const bool cut = run.signal == SIGXFSZ && last >= 0 && sizes[size_t(last)] >= fileLimit;
        if (run.signal != 0 && last + 1 < end - at) checked = std::max<qsizetype>(last, 0) + 1;
        for (qsizetype k = 0; k < checked; ++k) {
            const Entry& entry = batch.at(k);
            QString& problem = why[todo.at(at + k)];
            const qint64 size = sizes[size_t(k)];
            // The entry arc was on when something other than its file-size
            // limit ended it.
            const bool endedOnIt = run.signal != 0 && !cut && k == checked - 1;
            if (cut && k == last) {
                problem = Longer;
            } else if (size < 0) {
                problem = endedOnIt       ? endedBefore(run.signal)
                          : run.succeeded ? QStringLiteral("arc did not unpack it")
                                          : QStringLiteral("arc said: ") + LineBreaks::shown(run.said);
            } else {
                // Debian's arc ends with 0 though its writes failed, and the
                // check sum alone does not see zeros missing at the end.
                const Descriptor unpacked(
                    PlainFile::openAt(out.fd(), entry.rawName, nullptr, PlainFile::Links::Refuse));
                const bool whole =
                    unpacked.isOpen() && size == entry.unpackedSize() && crcOf(unpacked) == entry.crc;
                problem = whole                     ? unpacking.place(entry, unpacked, out)
                          : driveFull(target, size) ? DriveFull
                          : endedOnIt               ? endedBefore(run.signal)
                                                    : Damaged;
            }
        }
        for (const Entry& entry : batch) out.remove(entry.rawName);
        at += checked;
    }
    sayWhy();
    if (!notStarted.isEmpty()) outcome.problems.append(QStringLiteral("not unpacked: ") + notStarted);
    // Gone before the sync, so that the copy is never written to the disk.
    work.remove();

    if (outcome.stoppedBy != 0)
        outcome.problems.append(
            QStringLiteral("unpacking stopped: this program was ended (signal %1); what was unpacked until "
                           "then stays")
                .arg(outcome.stoppedBy));
    if (stopped.isEmpty()) {
        if (!unpacking.syncMade(&error))
            outcome.problems.append(
                QStringLiteral("the unpacked files may not be on the disk (%1)").arg(FileError::text(error)));
        return outcome;
    }
    // Nothing of a flood stays behind.
    unpacking.removeMade();
    return stop(stopped);
}

}  // namespace ArcExtraction
