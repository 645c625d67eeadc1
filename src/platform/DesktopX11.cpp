/*
 * Tells whether an X display can be opened, closing it at once.
 */
#include <X11/Xlib.h>

#include "platform/Desktop.h"

bool Desktop::x11Opens() {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}
