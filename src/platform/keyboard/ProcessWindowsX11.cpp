// Titles of another program's windows, through Xlib.
#include <QByteArray>
#include <QList>

#include "platform/keyboard/ProcessWindows.h"

// After every Qt header: the X11 headers define macros (Status, Bool, None)
// that Qt's headers trip on.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

// A window may go away between listing and asking about it; the error that
// brings must not end the process. Errors on other connections go on to the
// handler that was there before.
Display* ourDisplay = nullptr;
XErrorHandler previousHandler = nullptr;
int ignoreOurErrors(Display* dpy, XErrorEvent* e) {
    if (dpy != ourDisplay) return previousHandler ? previousHandler(dpy, e) : 0;
    return 0;
}

Display* display() {
    static bool opened = false;
    if (!opened) {
        opened = true;
        ourDisplay = XOpenDisplay(nullptr);
        if (ourDisplay) previousHandler = XSetErrorHandler(ignoreOurErrors);
    }
    return ourDisplay;
}

bool property(Display* dpy, Window w, Atom name, Atom type, QByteArray* out) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(dpy, w, name, 0, 4096, False, type, &actual, &format, &items, &after,
                                       &data) == Success &&
                    data && actual == type;
    if (ok)
        *out = QByteArray(reinterpret_cast<const char*>(data),
                          format == 32 ? int(items * sizeof(long)) : int(items));
    if (data) XFree(data);
    return ok;
}

qint64 processOf(Display* dpy, Window w) {
    QByteArray pid;
    if (!property(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, &pid) ||
        pid.size() < int(sizeof(long)))
        return -1;
    return *reinterpret_cast<const long*>(pid.constData());
}

// The windows of pid among the root's children and, for a window manager's
// frames, their children.
void collect(Display* dpy, Window parent, int depth, qint64 pid, QList<Window>& found) {
    Window root = 0, parentOut = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, parent, &root, &parentOut, &children, &count)) return;
    for (unsigned k = 0; k < count; ++k) {
        if (processOf(dpy, children[k]) == pid)
            found.append(children[k]);
        else if (depth == 0)
            collect(dpy, children[k], depth + 1, pid, found);
    }
    if (children) XFree(children);
}

}  // namespace

int ProcessWindows::setTitle(qint64 pid, const QString& title) {
    Display* dpy = display();
    if (!dpy) return -1;
    QList<Window> windows;
    collect(dpy, DefaultRootWindow(dpy), 0, pid, windows);
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    QByteArray text = title.toUtf8();
    for (const Window w : windows) {
        QByteArray current;
        if (property(dpy, w, netName, utf8, &current) && current == text) continue;
        XChangeProperty(dpy, w, netName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
        Xutf8SetWMProperties(dpy, w, text.constData(), nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    }
    XSync(dpy, False);
    return int(windows.size());
}
