/*
 * Turns lists of lines into batch files and starts them, refusing the whole batch when any line or
 * value would break how the command interpreter reads it. Both refusals run before the writer
 * opens the file. The starting functions hold a StartLock across both writing and starting.
 */
#include "support/BatchFile.h"

#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/files/FileSystemStreams.h"
#include "platform/processes/Shell.h"
#include "platform/processes/StartLock.h"

namespace {

constexpr int BadFileName = 52;

// Every refusal message begins with this text, so each one tells the user the batch file was left
// untouched.
QString nothingDone(const QString& batchPath) {
    return QStringLiteral("Nothing was written to %1 and nothing was started.").arg(batchPath);
}

}  // namespace

void RefuseLineBreaks(const QString& batchPath, const QStringList& lines) {
    for (const QString& line : lines)
        if (LineBreaks::holds(line))
            throw RuntimeError(
                BadFileName, QStringLiteral("%1 This line holds a line break (shown as \\n or \\r), which no "
                                            "file or folder name can hold and which would make it more "
                                            "than one command:\n%2")
                                 .arg(nothingDone(batchPath), LineBreaks::shown(line)));
}

void RefuseBatchValues(const QString& batchPath, const BatchValues& values) {
    if (const QString problem = LineValue::problem(values); !problem.isEmpty())
        throw RuntimeError(BadFileName, nothingDone(batchPath) + QLatin1Char(' ') + problem);
}

void WriteBatchFile(const QString& batchPath, const QStringList& lines, const BatchValues& values) {
    RefuseLineBreaks(batchPath, lines);
    RefuseBatchValues(batchPath, values);
    try {
        FileSystem::TextFileWriter file(batchPath);
        for (const QString& line : lines) file.printLine(line);
        file.close();
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(),
                           QStringLiteral("%1 cannot be written (%2).").arg(batchPath, e.description()));
    }
}

qint64 RunBatchFile(const QString& batchPath, const QStringList& lines, const BatchValues& values,
                    int windowStyle, const QString& startName) {
    StartLock lock;
    WriteBatchFile(batchPath, lines, values);
    return Shell(startName.isEmpty() ? batchPath : startName, windowStyle);
}

ReadSignal::RunEnd RunBatchFileToEnd(const QString& batchPath, const QStringList& lines,
                                     const BatchValues& values, int windowStyle, const QString& startName) {
    // Created before the lock so it can be handed to shellBatch and can still wait after the
    // lock's scope ends.
    ReadSignal::Waiter readSignal(ReadSignal::Waiter::Asks::End);
    {
        StartLock lock;
        WriteBatchFile(batchPath, lines, values);
        ShellCommand::shellBatch(startName.isEmpty() ? batchPath : startName, windowStyle, readSignal);
    }
    // The lock is released at the closing brace, so other copies can write and start batch files
    // while this one waits for the run to end.
    return readSignal.waitForEnd();
}
