#include "cmd/ChildSignals.h"

#include <pthread.h>
#include <unistd.h>

#include <QProcess>
#include <csignal>
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace ChildSignals {
namespace {

volatile sig_atomic_t childPid = 0;
volatile sig_atomic_t killArmed = 0;
volatile sig_atomic_t lastEnding = 0;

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

void noteAndPassOn(int signal) {
    lastEnding = signal;
    passOn(signal);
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

}  // namespace

void catchEndings() {
    for (const int signal : Endings) handle(signal, noteAndPassOn);
    handle(SIGALRM, killAfterGrace);
}

int received() { return lastEnding; }

void letEndingsEnd() {
    for (const int signal : Endings) handle(signal, SIG_DFL);
    if (lastEnding != 0) ::raise(lastEnding);
}

bool start(QProcess& child, const std::function<void()>& inChild) {
    // An ending signal that comes while the child is being started waits
    // until there is a child to pass it on to.
    sigset_t endings, previous;
    sigemptyset(&endings);
    for (const int signal : Endings) sigaddset(&endings, signal);
    ::pthread_sigmask(SIG_BLOCK, &endings, &previous);
#if defined(Q_OS_LINUX)
    // KILL, as the child may not react to TERM. Had we died before the
    // request took hold, it would never come, so the child checks that its
    // parent is still the one that started it.
    const pid_t parent = ::getpid();
    child.setChildProcessModifier([parent, previous, inChild] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (inChild) inChild();
    });
#else
    child.setChildProcessModifier([previous, inChild] {
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (inChild) inChild();
    });
#endif
    child.start();
    const bool started = child.waitForStarted(-1);
    if (started) {
        killArmed = 0;
        childPid = sig_atomic_t(child.processId());
        if (lastEnding != 0) passOn(lastEnding);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

void ended() {
    childPid = 0;
    ::alarm(0);
}

}  // namespace ChildSignals
