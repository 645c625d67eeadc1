#pragma once

#include <QByteArray>
#include <QString>

// A text that becomes one line of a batch file, or one key string typed into
// another program, must not hold a line break: the interpreter would read
// the rest as a command line of its own, and the other program as Enter.
namespace LineBreaks {

// True when the text holds a CR or an LF.
bool holds(const QString& text);

// The text with its control characters made visible ("\n", "\r", "\t",
// "\x1B", DEL, and in text the C1 controls too), for messages and log lines
// that must stay one line each and show every character.
QString shown(const QString& text);
QByteArray shown(const QByteArray& bytes);

}  // namespace LineBreaks
