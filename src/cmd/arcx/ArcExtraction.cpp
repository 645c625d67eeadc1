#include "cmd/arcx/ArcExtraction.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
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
#include "platform/HeldFolder.h"
#include "platform/LineBreaks.h"
#include "platform/PlainFile.h"
#include "platform/Shell.h"
#include "platform/WholeFile.h"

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

// A descriptor that is closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Up to size bytes from offset on (fewer only at the end); -1 on failure.
qint64 readAt(int fd, char* to, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, to + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

// Writes all of it; 0 or the errno of the failure (EFBIG past the file-size
// limit, as FileSizeSignal has it).
int writeAll(int fd, const char* from, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, from, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        from += n;
        size -= n;
    }
    return 0;
}

// The check sum of an open file, read a piece at a time.
std::optional<quint16> crcOf(int fd) {
    static std::vector<char> buffer(Chunk);
    quint16 crc = 0;
    for (qint64 at = 0;; at += Chunk) {
        const qint64 n = readAt(fd, buffer.data(), Chunk, at);
        if (n < 0) return std::nullopt;
        if (n > 0) crc = ArcFormat::crc16(QByteArray::fromRawData(buffer.data(), qsizetype(n)), crc);
        if (n < Chunk) return crc;
    }
}

// Whether two open files hold the same bytes, read a piece at a time.
bool sameBytes(int one, int other) {
    struct stat a {
    }, b{};
    if (::fstat(one, &a) != 0 || ::fstat(other, &b) != 0 || a.st_size != b.st_size) return false;
    std::vector<char> mine(Chunk), theirs(Chunk);
    for (qint64 at = 0;; at += Chunk) {
        const qint64 n = readAt(one, mine.data(), Chunk, at);
        if (n < 0 || readAt(other, theirs.data(), Chunk, at) != n) return false;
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
bool driveFull(const QString& folder, qint64 fileSize) {
    const qint64 free = UnpackLimits::freeBytes(folder);
    return fileSize >= ourFileSizeLimit() || (free >= 0 && free < NearlyFull);
}

class Unpacking {
public:
    Unpacking(const QString& folder, Outcome& outcome)
        : folder_(folder), outcome_(outcome), held_(HeldFolder::open(folder, &openError_)) {
        // Links too, broken ones among them (listed as system entries), and
        // FIFOs, sockets and devices.
        for (const QString& name :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            taken_.insert(name.toLower(), name);
    }

    // 0, or the errno of the failure to open the folder.
    int openError() const { return openError_; }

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

    // Puts a file that arc unpacked whole (open as unpacked, at
    // unpackedPath) into the folder; why it was not, or the empty text.
    QString place(const Entry& entry, int unpacked, const QString& unpackedPath) {
        // Unpacked before counts as unpacked; any other file stays as it is,
        // and so does a link, whatever it leads to. What is not a plain file
        // is never opened: a FIFO would wait for a writer.
        const auto taken = taken_.constFind(entry.name.toLower());
        if (taken != taken_.cend()) {
            const QByteArray name = QFile::encodeName(taken.value());
            struct stat st {};
            if (held_.statAt(name, &st) != 0 || S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return Exists;
            if (!S_ISREG(st.st_mode)) return NotPlainName;
            int error = 0;
            const Descriptor existing(PlainFile::openAt(held_.fd(), name, &error, PlainFile::Links::Refuse));
            if (!existing.valid()) return error == PlainFile::NotPlain ? NotPlainName : Exists;
            if (!sameBytes(existing.get(), unpacked)) return Exists;
        } else {
            // Made durable with the others at the end, by one sync.
            const QString target = folder_ + QLatin1Char('/') + entry.name;
            if (int error = 0; !WholeFile::moveNew(unpackedPath, target, &error, WholeFile::Sync::Later))
                return error == EEXIST                ? Exists
                       : WholeFile::isDiskFull(error) ? DriveFull
                                                      : FileError::text(error);
            made_.append(target);
        }
        taken_.insert(entry.name.toLower(), entry.name);
        outcome_.unpacked.append(entry.name);
        return {};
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
    int openError_ = 0;
    HeldFolder held_;
    QHash<QString, QString> taken_;  // names in the folder, by their lower case
    QStringList made_;               // host paths of the files this run put there
};

// Writes the copy that arc unpacks, named name in the folder workFd: the
// entries' headers and packed bytes as they are, and the end mark.
struct CopyResult {
    int writeError = 0;  // errno of a write that failed
    bool readFailed = false;
    bool ok() const { return writeError == 0 && !readFailed; }
};
CopyResult writeCopy(QFile& archive, const QList<Entry>& entries, int workFd, const char* name) {
    CopyResult result;
    const Descriptor copy(
        ::openat(workFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.valid()) {
        result.writeError = errno;
        return result;
    }
    std::vector<char> buffer(Chunk);
    for (const Entry& entry : entries) {
        if (!archive.seek(entry.offset)) {
            result.readFailed = true;
            return result;
        }
        for (qint64 left = entry.archivedSize(); left > 0;) {
            const qint64 n = archive.read(buffer.data(), std::min(left, Chunk));
            if (n <= 0) {
                result.readFailed = true;
                return result;
            }
            if ((result.writeError = writeAll(copy.get(), buffer.data(), n)) != 0) return result;
            left -= n;
        }
    }
    const char end[ArcFormat::EndMarkSize] = {0x1A, 0};
    result.writeError = writeAll(copy.get(), end, ArcFormat::EndMarkSize);
    return result;
}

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
    // Work folders of runs into this folder that were killed outright.
    RunFolders::removeLeftOver(folder, RunFolders::Arcx, ShellCommand::isRunning);

    // Kept open to the end: the archive may be deleted while we work. Only a
    // plain file: a FIFO would wait for a writer.
    QFile file;
    if (int error = 0; !PlainFile::open(file, archive, &error)) {
        outcome.problems.append(QStringLiteral("cannot be read: ") + FileError::text(error));
        return outcome;
    }
    const ArcFormat::Listing listing = ArcFormat::read(file);
    if (!listing.damage.isEmpty()) outcome.problems.append(listing.damage);

    Unpacking unpacking(folder, outcome);
    if (const int error = unpacking.openError()) {
        outcome.problems.append(QStringLiteral("not unpacked: the folder %1 cannot be read: %2")
                                    .arg(folder, FileError::text(error)));
        return outcome;
    }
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
    const qint64 archiveSize = file.size(), ourLimit = ourFileSizeLimit();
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
    if (const UnpackLimits::Room room = limits.room(0, archiveSize, folder); claimed > room.bytes)
        return stop(limits.reason(room));
    if (todo.isEmpty()) {
        sayWhy();
        return outcome;
    }

    QTemporaryDir work(RunFolders::pattern(folder, RunFolders::Arcx, QCoreApplication::applicationPid()));
    // arc is given paths relative to its working folder, out.
    const QString out = work.path() + QStringLiteral("/out");
    const HeldFolder workFolder = work.isValid() ? HeldFolder::open(work.path()) : HeldFolder();
    const HeldFolder outFolder = workFolder.isOpen() ? workFolder.make("out") : HeldFolder();
    if (!outFolder.isOpen()) {
        outcome.problems.append(QStringLiteral("not unpacked: the folder %1 cannot be written: %2")
                                    .arg(folder, work.isValid()
                                                     ? QStringLiteral("a folder cannot be made in it")
                                                     : work.errorString()));
        return outcome;
    }

    qint64 written = 0;  // by arc, counted by the files it left
    QString stopped, notStarted;
    for (qsizetype at = 0; at < todo.size();) {
        if ((outcome.stoppedBy = ChildSignals::received()) != 0) break;
        const UnpackLimits::Room room = limits.room(written, archiveSize, folder);
        const auto [end, fileLimit] = nextBatch(chosen, todo, at, std::max<qint64>(room.bytes, 0), ourLimit);
        // Not even the next entry fits in what is left: more was written
        // than the headers said, or the drive filled meanwhile.
        if (room.bytes < 0 || end == at) {
            stopped = limits.reason(room);
            break;
        }
        QList<Entry> batch;
        for (qsizetype k = at; k < end; ++k) batch.append(chosen.at(todo.at(k)));

        if (const CopyResult copy = writeCopy(file, batch, workFolder.fd(), "in.arc"); !copy.ok()) {
            const QString problem =
                copy.readFailed ? QStringLiteral("it cannot be read from the archive: ") + file.errorString()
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
                              [&] { return limits.overLimits(written, 0, archiveSize, folder); });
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
            if (outFolder.statAt(batch.at(k).rawName, &st) == 0 && S_ISREG(st.st_mode)) {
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
            const QString unpackedPath = out + QLatin1Char('/') + entry.name;
            if (cut && k == last) {
                problem = Longer;
            } else if (size < 0) {
                problem = run.succeeded ? QStringLiteral("arc did not unpack it")
                                        : QStringLiteral("arc said: ") + LineBreaks::shown(run.said);
            } else {
                // Debian's arc ends with 0 though its writes failed, and the
                // check sum alone does not see zeros missing at the end.
                const Descriptor unpacked(
                    PlainFile::openAt(outFolder.fd(), entry.rawName, nullptr, PlainFile::Links::Refuse));
                const bool whole =
                    unpacked.valid() && size == entry.unpackedSize() && crcOf(unpacked.get()) == entry.crc;
                problem = whole                     ? unpacking.place(entry, unpacked.get(), unpackedPath)
                          : driveFull(folder, size) ? DriveFull
                                                    : Damaged;
            }
        }
        for (const Entry& entry : batch) outFolder.remove(entry.rawName);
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
        if (int error = 0; !unpacking.syncMade(&error))
            outcome.problems.append(
                QStringLiteral("the unpacked files may not be on the disk (%1)").arg(FileError::text(error)));
        return outcome;
    }
    // Nothing of a flood stays behind.
    unpacking.removeMade();
    return stop(stopped);
}

}  // namespace ArcExtraction
