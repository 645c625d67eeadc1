#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "cmd/BatchInterpreter.h"
#include "cmd/SettingsAtStart.h"
#include "cmd/UserMessages.h"
#include "platform/CommandLineOptions.h"
#include "platform/files/Drives.h"
#include "platform/processes/FileSizeSignal.h"
#include "platform/processes/QuietSignal.h"
#include "platform/processes/ReadSignal.h"

namespace {

const char* const kUsage =
    "usage: orvalle-cmd FILE.bat\n"
    "\n"
    "Runs a batch file that Orvalle wrote (C:\\AtariRun.bat and the batch files of\n"
    "the maintenance tools): drive changes, cd, copy, ren, del, start, cls, exit,\n"
    "program lines, and files opened through [Associations] of orvalle.ini.\n"
    "FILE is a host path or a Windows path such as C:\\AtariRun.bat. What it runs\n"
    "is logged to orvalle-cmd.log in the settings folder.\n";

// This interpreter's place among those started one from another.
int nesting() {
    bool ok = false;
    const int parent = qEnvironmentVariableIntValue("ORVALLE_CMD_DEPTH", &ok);
    return ok && parent > 0 ? parent + 1 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    FileSizeSignal::takeOver();
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc != 2) return CommandLineOptions::refuse(kUsage);

    // An interpreter started by "start" may outlive the reader of the stderr
    // it inherited; its error lines must not end it.
    QuietSignal::take(SIGPIPE);
    UserMessages messages(argc, argv);
    if (!SettingsAtStart::usable(messages, QStringLiteral("orvalle-cmd"))) return 1;
    const QString given = QString::fromLocal8Bit(argv[1]);
    const bool windowsForm = Drives::isFullPath(given);
    const QString hostBatch = windowsForm ? Drives::toHost(given) : QFileInfo(given).absoluteFilePath();
    const QString batchName = windowsForm ? given : Drives::toWindows(hostBatch);
    const QString shownName = batchName.isEmpty() ? hostBatch : batchName;

    const int depth = nesting();
    if (depth > BatchInterpreter::MaxNesting) {
        const QString message = BatchInterpreter::tooDeepMessage(shownName);
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        appendCmdLog(QStringLiteral("%1: error: %2").arg(shownName, message));
        return 1;
    }
    // Every program started from here, another interpreter too, inherits it.
    qputenv("ORVALLE_CMD_DEPTH", QByteArray::number(depth));

    // Taken before any program is started, so that none of them gets the pipe.
    ReadSignal::Sender signal;
    QString whyNot;
    const std::optional<QStringList> lines = BatchInterpreter::readLines(hostBatch, &whyNot);
    // A file that could not be read gets no box: the caller learns from the
    // pipe's end that it was not run.
    if (!lines) {
        const QString message = BatchInterpreter::unreadMessage(shownName, whyNot);
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        appendCmdLog(QStringLiteral("%1: cannot be read%2")
                         .arg(given, whyNot.isEmpty() ? QString() : QStringLiteral(": ") + whyNot));
        return 1;
    }
    // The caller may write its next batch file under the same name now.
    signal.read();

    // Begin where the caller is, as the platform's interpreter does; when
    // no drive covers that folder, in the batch file's own folder.
    QString start = Drives::toWindows(QDir::currentPath());
    if (start.isEmpty()) start = Drives::toWindows(QFileInfo(hostBatch).absolutePath());

    BatchInterpreter interpreter(start.isEmpty() ? QStringLiteral("C:\\") : start, depth);
    interpreter.tellUser = [&messages](const QString& text) { messages.show(text); };
    interpreter.waitForEachProgram = signal.endAsked();
    interpreter.run(*lines, shownName);
    signal.ended(interpreter.complete()        ? ReadSignal::RunEnd::Complete
                 : interpreter.programKilled() ? ReadSignal::RunEnd::Killed
                                               : ReadSignal::RunEnd::Incomplete);
    return 0;
}
