#include "XvfbServer.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>

bool XvfbServer::available() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

bool XvfbServer::start(int timeoutMs) {
    const QByteArray program = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
    if (program.isEmpty()) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    char fdText[16];
    std::snprintf(fdText, sizeof fdText, "%d", fds[1]);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        // -noreset: without it the server resets when its last client leaves,
        // and a client connecting meanwhile is refused.
        execl(program.constData(), "Xvfb", "-displayfd", fdText, "-noreset", "-screen", "0", "800x600x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number and a newline once it accepts clients.
    QByteArray number;
    QElapsedTimer t;
    t.start();
    while (!number.endsWith('\n') && t.elapsed() < timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;  // Xvfb ended
        number += c;
    }
    close(fds[0]);
    if (!number.endsWith('\n')) return false;
    display_ = ":" + number.trimmed();
    return true;
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}
