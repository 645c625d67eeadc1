#include "cmd/arcx/ArcExtraction.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cmd/arcx/ArcFormat.h"

namespace ArcExtraction {
namespace {

// A name as a log line can show it: one line, printable.
QString shown(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) c = QLatin1Char('?');
    return out;
}

// Moves a file to a place that must stay free: an existing file there is
// never replaced, not even one that appeared a moment ago. Returns the
// errno of a failure, 0 on success.
int moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that kind of rename: a link fails just as surely.
    if (::link(source.constData(), target.constData()) != 0) return errno;
    ::unlink(source.constData());
    return 0;
}

const QString Exists = QStringLiteral("a different file of that name exists already and is kept");

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Unpacking {
public:
    Unpacking(const QString& folder, Outcome& outcome) : folder_(folder), outcome_(outcome) {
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

    void place(const ArcFormat::Entry& entry, const QString& unpackedPath, const QString& arcSaid) {
        const QFileInfo info(unpackedPath);
        if (info.isSymLink() || !info.isFile())
            return leaveOut(entry.name,
                            arcSaid.isEmpty() ? QStringLiteral("arc did not unpack it") : arcSaid);
        const QByteArray bytes = readAll(unpackedPath);
        if (ArcFormat::crc16(bytes) != entry.crc)
            return leaveOut(entry.name,
                            QStringLiteral("it is damaged: its bytes do not match the archive's check sum"));
        // Unpacked before counts as unpacked; any other file stays as it is.
        const auto taken = taken_.constFind(entry.name.toLower());
        if (taken != taken_.cend()) {
            const QString existing = folder_ + QLatin1Char('/') + taken.value();
            if (!QFileInfo(existing).isFile() || readAll(existing) != bytes)
                return leaveOut(entry.name, Exists);
        } else if (const int error =
                       moveWithoutReplacing(unpackedPath, folder_ + QLatin1Char('/') + entry.name)) {
            return leaveOut(entry.name,
                            error == EEXIST ? Exists : QString::fromLocal8Bit(std::strerror(error)));
        }
        taken_.insert(entry.name.toLower(), entry.name);
        outcome_.unpacked.append(entry.name);
    }

private:
    QString folder_;
    Outcome& outcome_;
    QHash<QString, QString> taken_;  // names in the folder, by their lower case
};

// What arc said last about a run that failed, as one line.
QString lastLine(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return lines.isEmpty() ? QString() : shown(QString::fromLocal8Bit(lines.last().trimmed()));
}

}  // namespace

Outcome unpack(const QString& archive, const QString& folder, const QString& arcProgram) {
    Outcome outcome;
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.problems.append(QStringLiteral("cannot be read: ") + file.errorString());
        return outcome;
    }
    // Read whole at once: the archive may be deleted while we work.
    const QByteArray bytes = file.readAll();
    file.close();
    const ArcFormat::Listing listing = ArcFormat::read(bytes);
    if (!listing.damage.isEmpty()) outcome.problems.append(listing.damage);

    Unpacking unpacking(folder, outcome);
    const QList<ArcFormat::Entry> chosen = unpacking.chosen(listing.entries);
    if (chosen.isEmpty()) return outcome;

    QTemporaryDir work(folder + QStringLiteral("/.orvalle-arcx-XXXXXX"));
    const QString in = work.path() + QStringLiteral("/in.arc"), out = work.path() + QStringLiteral("/out");
    QFile copy(in);
    if (!work.isValid() || !QDir().mkdir(out) || !copy.open(QIODevice::WriteOnly) ||
        copy.write(ArcFormat::withEntries(bytes, chosen)) < 0 || !copy.flush()) {
        outcome.problems.append(
            QStringLiteral("not unpacked: the folder %1 cannot be written: ").arg(folder) +
            (work.isValid() ? copy.errorString() : work.errorString()));
        return outcome;
    }
    copy.close();

    QProcess arc;
    arc.setProgram(arcProgram);
    arc.setArguments({QStringLiteral("xo"), in});  // o: no question, in a folder that is ours alone
    arc.setWorkingDirectory(out);
    arc.setProcessChannelMode(QProcess::MergedChannels);
    arc.start();
    if (!arc.waitForStarted(-1)) {
        outcome.problems.append(QStringLiteral("not unpacked: ") + arcProgram +
                                QStringLiteral(" cannot be started: ") + arc.errorString());
        return outcome;
    }
    arc.closeWriteChannel();
    arc.waitForFinished(-1);
    const QString arcSaid = arc.exitStatus() == QProcess::NormalExit && arc.exitCode() == 0
                                ? QString()
                                : QStringLiteral("arc said: ") + lastLine(arc.readAll());
    for (const ArcFormat::Entry& entry : chosen)
        unpacking.place(entry, out + QLatin1Char('/') + entry.name, arcSaid);
    return outcome;
}

}  // namespace ArcExtraction
