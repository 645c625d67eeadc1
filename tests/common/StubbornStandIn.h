#pragma once

#include <signal.h>

#include <QFile>
#include <QList>
#include <QString>

#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/processes/Shell.h"

// A stand-in for a program that ours run as a child (atari800, arc) and
// that ignores the signals that end a program, as atari800 does in some of
// its menus. Run with $STANDIN_PIDFILE set, it writes its process id there
// and then does its work for ever; without, it does something else.
// Whatever is still running when the test ends is killed.
class StubbornStandIn {
public:
    // The signals that end a program, with names for a trace.
    struct Ending {
        const char* name;
        int signal;
    };
    static constexpr Ending Endings[] = {{"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};

    // Writes the stand-in as an executable script at hostPath: shell lines
    // for each run, with and without $STANDIN_PIDFILE.
    StubbornStandIn(const QString& hostPath, const QString& work, const QString& otherwise) {
        TempMachine::writeFile(hostPath, ("#!/bin/sh\n"
                                          "[ -n \"$STANDIN_PIDFILE\" ] || { " +
                                          otherwise +
                                          "; }\n"
                                          "trap '' TERM INT HUP\n"
                                          "echo $$ > \"$STANDIN_PIDFILE.tmp\"\n"
                                          "mv \"$STANDIN_PIDFILE.tmp\" \"$STANDIN_PIDFILE\"\n"
                                          "while :; do " +
                                          work + "; done\n")
                                             .toUtf8());
        QFile::setPermissions(hostPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~StubbornStandIn() {
        for (const qint64 pid : pids_)
            if (ShellCommand::isRunning(pid)) ::kill(pid_t(pid), SIGKILL);
    }
    StubbornStandIn(const StubbornStandIn&) = delete;
    StubbornStandIn& operator=(const StubbornStandIn&) = delete;

    // The process id of the stand-in run that writes pidFile, once it runs;
    // 0 when it did not start within timeoutMs. A file that is there but not
    // yet written (a shell's "echo $$ > file") is waited on too.
    qint64 pidOf(const QString& pidFile, int timeoutMs) {
        qint64 pid = 0;
        waitUntil([&] { return (pid = TempMachine::readFile(pidFile).trimmed().toLongLong()) > 0; },
                  timeoutMs);
        if (pid > 0) pids_ << pid;
        return pid;
    }

private:
    QList<qint64> pids_;
};
