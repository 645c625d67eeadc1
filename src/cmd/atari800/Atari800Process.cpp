#include "cmd/atari800/Atari800Process.h"

#include <pthread.h>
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
volatile sig_atomic_t killArmed = 0;

// What atari800 is given to end after a passed-on signal before it is
// killed: in some of its menus (cartridge type) it does not react to TERM.
constexpr unsigned GraceSeconds = 2;

constexpr int Endings[] = {SIGTERM, SIGINT, SIGHUP};

void passOn(int signal) {
    if (childPid <= 0) return;
    ::kill(pid_t(childPid), signal);
    if (!killArmed) {
        killArmed = 1;
        ::alarm(GraceSeconds);
    }
}

void killAfterGrace(int) {
    if (childPid > 0) ::kill(pid_t(childPid), SIGKILL);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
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

    // An ending signal that comes while atari800 is being started waits
    // until there is a child to pass it on to.
    sigset_t endings, previous;
    sigemptyset(&endings);
    for (const int signal : Endings) sigaddset(&endings, signal);
    ::pthread_sigmask(SIG_BLOCK, &endings, &previous);
#if defined(Q_OS_LINUX)
    // Killed outright, we cannot pass anything on: the kernel ends atari800
    // then. KILL, as atari800 may not react to TERM. Had we died before the
    // request took hold, it would never come, so the child checks that its
    // parent is still the one that started it.
    const pid_t parent = ::getpid();
    child.setChildProcessModifier([parent, previous] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    });
#else
    child.setChildProcessModifier([previous] { ::sigprocmask(SIG_SETMASK, &previous, nullptr); });
#endif
    child.start();
    if (!child.waitForStarted(-1)) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        outcome.error = child.errorString();
        return outcome;
    }
    outcome.started = true;
    childPid = sig_atomic_t(child.processId());
    for (const int signal : Endings) handle(signal, passOn);
    handle(SIGALRM, killAfterGrace);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    QTimer titles;
    QObject::connect(&titles, &QTimer::timeout, [&] {
        const int windows = ProcessWindows::setTitle(child.processId(), windowTitle);
        if (windows < 0)
            titles.stop();  // no display
        else if (windows > 0)
            titles.setInterval(WatchingInterval);
    });
    titles.start(LookingInterval);
    QObject::connect(&child, &QProcess::finished, QCoreApplication::instance(), [] {
        // The process id may be given to another process from now on.
        childPid = 0;
        ::alarm(0);
        QCoreApplication::quit();
    });
    if (child.state() != QProcess::NotRunning) QCoreApplication::exec();
    titles.stop();
    child.waitForFinished(-1);
    childPid = 0;
    ::alarm(0);
    outcome.crashed = child.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = child.exitCode();
    return outcome;
}

}  // namespace Atari800Process
