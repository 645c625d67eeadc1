#include "cmd/arcx/ArcRun.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QProcess>
#include <csignal>

#include "cmd/ChildSignals.h"
#include "platform/files/HeldFolder.h"

namespace ArcRun {
namespace {

constexpr int WatchInterval = 100;  // ms

// What is kept of arc's output: its last lines ("Extracting file: ..." for
// each entry before them).
constexpr qsizetype TailBytes = 4096;

QString lastLine(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.last().trimmed());
}

}  // namespace

Result unpackAll(const QString& arcProgram, const HeldFolder& folder, const QString& archive,
                 qint64 fileSizeLimit, const std::function<QString()>& watch) {
    Result result;
    QProcess arc;
    arc.setProgram(arcProgram);
    arc.setArguments({QStringLiteral("xo"), archive});  // o: no question, in a folder that is ours alone
    arc.setProcessChannelMode(QProcess::MergedChannels);
    arc.setInputChannelMode(QProcess::ManagedInputChannel);

    // Killed, not told, at the limit: arc does not always notice a write
    // that failed.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(fileSizeLimit);
    // Its working folder through the descriptor, not by a path that
    // another could swap for a link meanwhile.
    const int folderFd = folder.fd();
    result.started = ChildSignals::start(arc, [limit, folderFd] {
        if (::fchdir(folderFd) != 0) ::_exit(127);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
    });
    if (!result.started) {
        ChildSignals::ended();
        result.error = arc.errorString();
        return result;
    }
    arc.closeWriteChannel();
    QByteArray tail;
    const auto keepTail = [&] {
        tail += arc.readAll();
        if (tail.size() > TailBytes) tail = tail.right(TailBytes);
    };
    while (!arc.waitForFinished(WatchInterval)) {
        keepTail();
        if (arc.state() == QProcess::NotRunning) break;
        if (!result.stopped.isEmpty()) continue;
        result.stopped = watch();
        if (!result.stopped.isEmpty()) arc.kill();
    }
    ChildSignals::ended();
    keepTail();
    result.succeeded =
        result.stopped.isEmpty() && arc.exitStatus() == QProcess::NormalExit && arc.exitCode() == 0;
    // Qt gives the signal as the exit code of a process that did not exit.
    result.signal = arc.exitStatus() == QProcess::CrashExit ? arc.exitCode() : 0;
    result.said = lastLine(tail);
    return result;
}

}  // namespace ArcRun
