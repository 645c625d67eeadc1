#pragma once

#include <QList>
#include <QString>

// A value from outside the program (a catalogue field, the Atari folder, a
// drive slot's path, a folder box) that becomes part of a batch line or a
// key string. A line break would make the rest a command line of its own (or
// press Enter in the middle of a path), and a double quote would end the
// quotes the line puts around the value, so that the rest is read as further
// arguments or another program. No Windows file or folder name holds either,
// so such a value is refused whole, before anything is written or sent.
namespace LineValue {

struct Named {
    QString what;  // how the message names it: "FileName1", "AtariDir"
    QString text;
};

// True when text holds no CR, no LF and no double quote.
bool fits(const QString& text);

// The first value that does not fit, as a sentence for the user that names
// it and shows it on a line of its own (line breaks as "\n" and "\r"):
//     FileName1 holds a double quote ("), which no file or folder name can hold:
//     Z:\bin\sh" -c "x.atr
// Empty when every value fits.
QString problem(const QList<Named>& values);

}  // namespace LineValue
