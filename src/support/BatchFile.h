#pragma once

#include <QString>
#include <QStringList>

// Every batch file the program hands to the command interpreter is written
// here, line by line, each line ending in CR LF. A line holding a CR or an LF
// would reach the interpreter as more than one command line (a catalogue row
// edited or imported with a line break in a file name would run what follows
// it), so such a batch file is refused whole: nothing is written and the
// caller starts nothing.

// Raises RuntimeError 52 when a line holds a line break; the message names
// the batch file and the line, its line breaks shown as "\r" and "\n".
void RefuseLineBreaks(const QString& batchPath, const QStringList& lines);

// Writes the batch file anew after RefuseLineBreaks; an existing file is
// replaced only when the new one is complete.
void WriteBatchFile(const QString& batchPath, const QStringList& lines);
