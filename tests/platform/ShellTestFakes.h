#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <optional>
#include <ostream>

#include "common/TempMachine.h"

// Fake programs for the program-start tests: a small script that records the
// arguments it was started with, one a line, then its working directory and
// the window-style hint, into "<script>.args". It is started with an argument
// vector like any other program; the record appears in one step (mv), so a
// reader never sees half of it. Started as the batch-file interpreter, it
// then says it has read its file.
namespace ShellFakes {

// The bash line with which a fake interpreter says that it
// has read its batch file: it writes the word into the pipe that Shell waits
// on, and closes it.
inline const char* const kSignalRead =
    "[ -n \"$ORVALLE_CMD_READ_FD\" ] && eval \"printf R >&$ORVALLE_CMD_READ_FD; exec "
    "$ORVALLE_CMD_READ_FD>&-\"\n";

inline QString writeRecorder(const QString& hostPath) {
    TempMachine::writeFile(
        hostPath,
        "#!/bin/bash\n"
        "out=\"$0.args\"\n"
        ": > \"$out.tmp\"\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
        "printf 'cwd=%s\\nstyle=%s\\n' \"$(pwd -P)\" \"$ORVALLE_WINDOW_STYLE\" >> \"$out.tmp\"\n"
        "mv \"$out.tmp\" \"$out\"\n" +
            QByteArray(kSignalRead));
    QFile::setPermissions(hostPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return hostPath;
}

// The recorded lines (arguments, "cwd=...", "style=..."), or nothing when
// the fake was not started within a few seconds.
inline std::optional<QStringList> waitForRecord(const QString& recorder, int milliseconds = 10000) {
    const QString path = recorder + QStringLiteral(".args");
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > milliseconds)
            return std::nullopt;
        QThread::msleep(20);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

inline QString canonical(const QString& hostPath) { return QFileInfo(hostPath).canonicalFilePath(); }

}  // namespace ShellFakes

// Readable texts in test failure output.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
