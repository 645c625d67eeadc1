#pragma once

#include <QString>

// Where a long path may wrap on screen. A path holds no blank, so a message
// box would otherwise wrap it wherever the line happens to end, in the middle
// of a name. Only what is shown changes: the breaks are zero-width spaces,
// taken out again from whatever the user copies.
namespace PathBreaks {

// The text with a zero-width space after each "\" and "/" that a further
// character (not a blank) follows. A text that holds a zero-width space
// already is returned as it is, so that without() gives back exactly the text.
QString with(const QString& text);

// A text shown with breaks, or copied from it, without them.
QString without(const QString& shown);

}  // namespace PathBreaks
