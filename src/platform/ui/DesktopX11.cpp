/*
 * Opens a real connection to $DISPLAY's server and closes it again at once.
 */
#include <X11/Xlib.h>

#include "platform/ui/Desktop.h"

bool Desktop::x11Opens() {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}
