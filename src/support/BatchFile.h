#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/LineValue.h"
#include "platform/processes/ReadSignal.h"

// Every batch file the program hands to the command interpreter is written
// here, line by line, each line ending in CR LF. A line holding a CR or an LF
// would reach the interpreter as more than one command line (a catalogue row
// edited or imported with a line break in a file name would run what follows
// it), and a value holding a double quote would end the quotes the line puts
// around it (so that the rest is read as another program and its arguments).
// Such a batch file is refused whole: nothing is written and the caller
// starts nothing.

// The values (file names, folders, names) that went into a batch file's lines.
using BatchValues = QList<LineValue::Named>;

// Raises RuntimeError 52 when a line holds a line break; the message names
// the batch file and the line, its line breaks shown as "\r" and "\n".
void RefuseLineBreaks(const QString& batchPath, const QStringList& lines);

// Raises RuntimeError 52 when a value holds a line break or a double quote;
// the message names the batch file and the value and shows it.
void RefuseBatchValues(const QString& batchPath, const BatchValues& values);

// Writes the batch file anew after RefuseLineBreaks and RefuseBatchValues
// (values: what the lines were made of, named as the user knows them). An
// existing file is replaced only when the new one is complete: one that
// cannot be written whole stays as it was, and the error (61 for a full
// drive) says "<batchPath> cannot be written (<why>)."
void WriteBatchFile(const QString& batchPath, const QStringList& lines, const BatchValues& values);

// Writes the batch file (WriteBatchFile) and starts it with Shell under
// startName (batchPath when empty) and the window style, as one step for the
// settings folder: the StartLock is held until the interpreter has read the
// file, so no other copy of the program writes or starts a batch file in
// between. Returns the interpreter's process id. Nothing is started when
// the file cannot be written; BatchNotRun when the interpreter did not read
// it.
qint64 RunBatchFile(const QString& batchPath, const QStringList& lines, const BatchValues& values,
                    int windowStyle, const QString& startName = QString());

// As RunBatchFile for a batch file whose outcome the caller acts on: the
// interpreter is asked to report the end of its run, and once it has read
// the file (the StartLock is let go then) this waits, letting the window
// repaint and for as long as the run takes, until it has ended. Returns how.
ReadSignal::RunEnd RunBatchFileToEnd(const QString& batchPath, const QStringList& lines,
                                     const BatchValues& values, int windowStyle,
                                     const QString& startName = QString());
