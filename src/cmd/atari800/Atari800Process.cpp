#include "cmd/atari800/Atari800Process.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <csignal>

#include "platform/ProcessWindows.h"
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace Atari800Process {
namespace {

volatile sig_atomic_t childPid = 0;

void passOn(int signal) {
    if (childPid > 0) ::kill(pid_t(childPid), signal);
}

// Looked at often until atari800 has opened its window, then now and then.
constexpr int LookingInterval = 50, WatchingInterval = 500;

}  // namespace

Outcome run(const QStringList& argv, const QString& windowTitle) {
    Outcome outcome;
    QProcess child;
    child.setProgram(argv.first());
    child.setArguments(argv.mid(1));
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
#if defined(Q_OS_LINUX)
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    child.start();
    if (!child.waitForStarted(-1)) {
        outcome.error = child.errorString();
        return outcome;
    }
    outcome.started = true;
    childPid = sig_atomic_t(child.processId());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, passOn);

    QTimer titles;
    QObject::connect(&titles, &QTimer::timeout, [&] {
        const int windows = ProcessWindows::setTitle(child.processId(), windowTitle);
        if (windows < 0)
            titles.stop();  // no display
        else if (windows > 0)
            titles.setInterval(WatchingInterval);
    });
    titles.start(LookingInterval);
    QObject::connect(&child, &QProcess::finished, QCoreApplication::instance(), &QCoreApplication::quit);
    if (child.state() != QProcess::NotRunning) QCoreApplication::exec();
    titles.stop();
    child.waitForFinished(-1);
    childPid = 0;
    outcome.crashed = child.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = child.exitCode();
    return outcome;
}

}  // namespace Atari800Process
