#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <memory>

#include "common/TempMachine.h"
#include "platform/keyboard/KeyboardRecorder.h"

// Stand-ins for the picture capture's outside programs.
namespace CaptureFakes {

// A converter that copies its first argument to the path after "/convert=" of
// its second and appends one line per start to "<script>.log": the arguments
// joined by "|", then "|style=" and the window-style hint. It is set as
// i_view32.exe in [Programs].
inline QString installConverter(TempMachine& machine) {
    const QString script = machine.root() + QStringLiteral("/bin/i_view32");
    TempMachine::writeFile(script,
                           "#!/bin/sh\n"
                           "dest=\"${2#/convert=}\"\n"
                           "cp \"$1\" \"$dest.part\" 2>/dev/null && mv \"$dest.part\" \"$dest\"\n"
                           "line=$(IFS='|'; printf '%s' \"$*\")\n"
                           "printf '%s|style=%s\\n' \"$line\" \"$ORVALLE_WINDOW_STYLE\" >> \"$0.log\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    machine.appendIni(QStringLiteral("[Programs]\ni_view32.exe=\"%1\"\n").arg(script));
    return script;
}

// The converter's starts so far, waiting up to ms for at least `count`.
inline QStringList converterStarts(const QString& script, int count = 1, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QFile log(script + QStringLiteral(".log"));
        QStringList lines;
        if (log.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() >= count || timer.elapsed() > ms) return lines;
        QThread::msleep(20);
    }
}

// A few bytes standing for a screenshot.
inline const QByteArray ScreenshotBytes = QByteArrayLiteral("\x89PNG fake screenshot");

// Plays the emulator's part on the recorder: after F10 and Enter reach the
// window it writes the screenshot file (hostSnapshot), when `writes` is set.
struct ScreenshotWriter {
    QString hostSnapshot;
    bool writes = true;
    bool sawF10 = false;

    void see(const KeyboardRecorder::Entry& e) {
        if (e.kind != KeyboardRecorder::Entry::Kind::Key) return;
        const bool up = e.key.dwFlags & KEYEVENTF_KEYUP;
        if (e.key.wVk == 121 && !up) sawF10 = true;
        if (e.key.wVk == 13 && up && sawF10) {
            sawF10 = false;
            if (writes) TempMachine::writeFile(hostSnapshot, ScreenshotBytes);
        }
    }
};

}  // namespace CaptureFakes
