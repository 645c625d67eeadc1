#pragma once

#include <QString>
#include <QStringList>

#include "support/BatchFile.h"

// Batch-file runners of the FILES module: file work handed to the command
// interpreter through small batch files in the root of drive C:, and file
// deletion with waits and retries. None of them waits for the interpreter to
// finish its work; all of them keep the window alive while they wait.

inline const QString RunDosBatch = QStringLiteral("C:\\rundos.bat");
inline const QString DeleteBatch = QStringLiteral("C:\\tmpZDbatch.bat");

// A step that keeps failing is given up after this many tries.
constexpr int BatchRunnerTries = 10;

// The eight lines of C:\rundos.bat for a command line (written unchanged).
QStringList RunDosBatchLines(const QString& sCommand);
// The eight lines of C:\tmpZDbatch.bat for the file to delete.
QStringList DeleteBatchLines(const QString& sFile);

// Runs one command line hidden through C:\rundos.bat and returns about a
// second later, when the batch file is gone again. A failing step is tried
// again every second; when writing or starting the batch file keeps failing,
// RuntimeError is raised with the last error's number. An interpreter that
// did not run the batch file raises BatchNotRun at once. A command line
// holding a line break, or one of the values it was made of (values: the
// folders and names, as the caller names them) holding a line break or a
// double quote, is refused at once (RefuseLineBreaks, RefuseBatchValues).
void RunDos(const QString& sCommand, const BatchValues& values);

// Deletes one file through C:\tmpZDbatch.bat (started minimised), then
// removes that batch file. A path holding a double quote or a line break
// names no file the platform can hold and raises 52 before anything is
// written; other failures (BatchNotRun among them) go to the caller.
void DeleteFileViaBatch(const QString& sFile);

// What DeleteMatchingFiles does after a step has failed failuresInARow
// times in a row (1 for the first failure) with the given error number.
enum class DeleteRetry { WaitAndRetry, ClearAttributesAndRetry, Report };
DeleteRetry DeleteRetryFor(int errorNumber, int failuresInARow);

// Deletes every plain file that matches a folder and a name with * and ?.
// A busy or missing file is retried every 5 seconds, a read-only one is made
// writable and retried; any other failure, or a step that still fails after
// BatchRunnerTries tries, shows "Please report Error: [...]" once and ends.
void DeleteMatchingFiles(const QString& sPattern);
