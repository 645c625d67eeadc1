#include <QtGlobal>

#include "platform/ui/Desktop.h"

// Without the X11 libraries the display cannot be tried: a set DISPLAY is
// taken at its word.
bool Desktop::x11Opens() { return !qgetenv("DISPLAY").isEmpty(); }
