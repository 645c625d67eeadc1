#pragma once

// Whether this process can show a window: not when Qt is told to draw
// nowhere (QT_QPA_PLATFORM offscreen or minimal); otherwise when an X11
// display accepts a connection, or a Wayland display's socket is there and
// Qt can draw on Wayland. Asked before a QApplication is made, since making
// one without a display ends the process.
namespace Desktop {

bool reachable();

// Whether the X11 display of $DISPLAY accepts a connection (one backend
// file per build).
bool x11Opens();

}  // namespace Desktop
