#include "platform/keyboard/ProcessWindows.h"

// Built without X11: there are no windows to look at.
int ProcessWindows::setTitle(qint64, const QString&) { return -1; }
