// Keys and window activation on an X11 desktop, through Xlib and XTest.
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QThread>
#include <chrono>
#include <thread>

#include "platform/keyboard/KeyboardBackend.h"
#include "platform/keyboard/KeyboardLayout.h"

// After every Qt header: the X11 headers define macros (Status, Bool, None)
// that Qt's headers trip on.
// clang-format off
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

// Xlib ends the process on an X error unless a handler takes it; focusing a
// window that is unmapped by the time the request arrives is such an error.
// Errors on other Xlib connections of the process go to the handler that was
// there before.
int lastXError = 0;
QList<Display*> ourDisplays;
XErrorHandler previousHandler = nullptr;
int keepXError(Display* dpy, XErrorEvent* e) {
    if (!ourDisplays.contains(dpy)) return previousHandler ? previousHandler(dpy, e) : 0;
    lastXError = e->error_code;
    return 0;
}

KeySym keysymOfKey(int vk) {
    if (const char16_t c = KeyboardLayout::baseChar(vk)) return c;  // Latin-1 keysyms are their code points
    if (vk >= VK_F1 && vk <= VK_F24) return XK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return XK_KP_0 + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_CANCEL:
            return XK_Break;
        case VK_BACK:
            return XK_BackSpace;
        case VK_TAB:
            return XK_Tab;
        case VK_RETURN:
            return XK_Return;
        case VK_SHIFT:
        case VK_LSHIFT:
            return XK_Shift_L;
        case VK_RSHIFT:
            return XK_Shift_R;
        case VK_CONTROL:
        case VK_LCONTROL:
            return XK_Control_L;
        case VK_RCONTROL:
            return XK_Control_R;
        case VK_MENU:
        case VK_LMENU:
            return XK_Alt_L;
        case VK_RMENU:
            return XK_Alt_R;
        case VK_PAUSE:
            return XK_Pause;
        case VK_CAPITAL:
            return XK_Caps_Lock;
        case VK_ESCAPE:
            return XK_Escape;
        case VK_PRIOR:
            return XK_Prior;
        case VK_NEXT:
            return XK_Next;
        case VK_END:
            return XK_End;
        case VK_HOME:
            return XK_Home;
        case VK_LEFT:
            return XK_Left;
        case VK_UP:
            return XK_Up;
        case VK_RIGHT:
            return XK_Right;
        case VK_DOWN:
            return XK_Down;
        case VK_PRINT:
        case VK_SNAPSHOT:
            return XK_Print;
        case VK_INSERT:
            return XK_Insert;
        case VK_DELETE:
            return XK_Delete;
        case VK_HELP:
            return XK_Help;
        case VK_LWIN:
            return XK_Super_L;
        case VK_RWIN:
            return XK_Super_R;
        case VK_MULTIPLY:
            return XK_KP_Multiply;
        case VK_ADD:
            return XK_KP_Add;
        case VK_SEPARATOR:
            return XK_KP_Separator;
        case VK_SUBTRACT:
            return XK_KP_Subtract;
        case VK_DECIMAL:
            return XK_KP_Decimal;
        case VK_DIVIDE:
            return XK_KP_Divide;
        case VK_NUMLOCK:
            return XK_Num_Lock;
        case VK_SCROLL:
            return XK_Scroll_Lock;
        default:
            return NoSymbol;
    }
}

KeySym keysymOfCharacter(char32_t cp) { return cp < 0x100 ? KeySym(cp) : KeySym(0x01000000 | cp); }

class X11Backend final : public KeyboardBackend {
public:
    explicit X11Backend(Display* dpy) : dpy_(dpy) {}
    ~X11Backend() override {
        releaseHeld();
        ourDisplays.removeOne(dpy_);
        XCloseDisplay(dpy_);
    }

    void sendKey(const KEYBDINPUT& input) override {
        const bool down = !(input.dwFlags & KEYEVENTF_KEYUP);
        if (input.dwFlags & KEYEVENTF_UNICODE) {
            sendCharacter(input.wScan, down);
            return;
        }
        const KeySym sym = keysymOfKey(input.wVk);
        if (sym == NoSymbol) return;
        if (const KeyCode kc = keycodeFor(sym)) fake(kc, down);
    }

    bool activateWindow(const QString& title) override {
        QStringList titles;
        std::vector<Window> windows;
        collect(DefaultRootWindow(dpy_), 0, titles, windows);
        const int i = chooseWindow(titles, title);
        if (i < 0) return false;
        return focus(windows[size_t(i)]);
    }

    void beep() override { XBell(dpy_, 0); }

    void flush(bool) override { XSync(dpy_, False); }

private:
    // Children of a window, topmost first; a window manager's frame is looked
    // into once, for the client it wraps.
    void collect(Window parent, int depth, QStringList& titles, std::vector<Window>& windows) {
        Window root = 0, parentOut = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy_, parent, &root, &parentOut, &children, &count)) return;
        for (unsigned k = count; k-- > 0;) {
            const Window w = children[k];
            XWindowAttributes attrs;
            if (!XGetWindowAttributes(dpy_, w, &attrs) || attrs.map_state != IsViewable) continue;
            const QString name = windowTitle(w);
            if (!name.isEmpty()) {
                titles << name;
                windows.push_back(w);
            } else if (depth == 0) {
                collect(w, depth + 1, titles, windows);
            }
        }
        if (children) XFree(children);
    }

    QString windowTitle(Window w) {
        const Atom netName = XInternAtom(dpy_, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        QString title;
        if (XGetWindowProperty(dpy_, w, netName, 0, 4096, False, utf8, &type, &format, &items, &after,
                               &data) == Success &&
            data && type == utf8 && format == 8)
            title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(items));
        if (data) XFree(data);
        if (!title.isEmpty()) return title;
        XTextProperty prop{};
        if (XGetWMName(dpy_, w, &prop) && prop.value) {
            char** list = nullptr;
            int n = 0;
            if (Xutf8TextPropertyToTextList(dpy_, &prop, &list, &n) >= Success && list && n > 0)
                title = QString::fromUtf8(list[0]);
            if (list) XFreeStringList(list);
            XFree(prop.value);
        }
        return title;
    }

    bool focus(Window w) {
        lastXError = 0;
        XRaiseWindow(dpy_, w);
        if (hasWindowManager()) {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = w;
            ev.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = 2;  // asked for by a pager-like tool, so the WM obeys
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        }
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
        XSync(dpy_, False);
        if (lastXError) return false;
        // A window manager may hand the focus over a moment later.
        QElapsedTimer t;
        t.start();
        while (!hasFocus(w)) {
            if (t.elapsed() > 1000) return false;
            QThread::msleep(10);
            XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
            XSync(dpy_, False);
        }
        return !lastXError;
    }

    bool hasFocus(Window w) {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &f, &revert);
        while (f && f != PointerRoot && f != w) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(dpy_, f, &root, &parent, &children, &n)) return false;
            if (children) XFree(children);
            if (parent == root) return false;
            f = parent;
        }
        return f == w;
    }

    bool hasWindowManager() {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
        const bool found = XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &items, &after, &data) == Success &&
                           data && items == 1;
        if (data) XFree(data);
        return found;
    }

    void fake(KeyCode kc, bool down) {
        XTestFakeKeyEvent(dpy_, kc, down ? True : False, CurrentTime);
        XFlush(dpy_);
        if (down)
            held_.insert(kc, true);
        else
            held_.remove(kc);
        // Equal timestamps make toolkits take a repeated letter for auto-repeat.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // A character with the Shift its key needs; the key's level decides.
    void sendCharacter(char16_t unit, bool down) {
        char32_t cp = unit;
        if (QChar::isHighSurrogate(unit)) {
            if (down) highSurrogate_ = unit;
            return;
        }
        if (QChar::isLowSurrogate(unit)) {
            if (!highSurrogate_) return;
            cp = QChar::surrogateToUcs4(highSurrogate_, unit);
            if (!down) highSurrogate_ = 0;
        }
        const KeySym sym = keysymOfCharacter(cp);
        const KeyCode kc = keycodeFor(sym);
        if (!kc) return;
        const bool needsShift =
            XkbKeycodeToKeysym(dpy_, kc, 0, 0) != sym && XkbKeycodeToKeysym(dpy_, kc, 0, 1) == sym;
        const KeyCode shift = XKeysymToKeycode(dpy_, XK_Shift_L);
        if (down) {
            if (needsShift && shift) fake(shift, true);
            fake(kc, true);
        } else {
            fake(kc, false);
            if (needsShift && shift) fake(shift, false);
        }
    }

    // The key that carries a keysym; one is bound to a spare key code when the
    // keymap has none (the binding is kept for later keys).
    KeyCode keycodeFor(KeySym sym) {
        if (const KeyCode kc = XKeysymToKeycode(dpy_, sym)) return kc;
        if (bound_.contains(sym)) return bound_.value(sym);
        int minKc = 0, maxKc = 0, perCode = 0;
        XDisplayKeycodes(dpy_, &minKc, &maxKc);
        KeySym* map = XGetKeyboardMapping(dpy_, KeyCode(minKc), maxKc - minKc + 1, &perCode);
        if (!map) return 0;
        KeyCode spare = 0;
        for (int kc = maxKc; kc >= minKc && !spare; --kc) {
            bool empty = true;
            for (int j = 0; j < perCode; ++j) empty = empty && map[(kc - minKc) * perCode + j] == NoSymbol;
            if (empty && !bound_.values().contains(KeyCode(kc))) spare = KeyCode(kc);
        }
        XFree(map);
        if (!spare) return 0;
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(dpy_, spare, 2, both, 1);
        XSync(dpy_, False);
        // Clients read the new keymap when they are told of it; give them time.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bound_.insert(sym, spare);
        return spare;
    }

    void releaseHeld() {
        for (auto it = held_.keyBegin(); it != held_.keyEnd(); ++it)
            XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
        held_.clear();
        XSync(dpy_, False);
    }

    Display* dpy_;
    QHash<KeyCode, bool> held_;
    QHash<KeySym, KeyCode> bound_;
    char16_t highSurrogate_ = 0;
};

}  // namespace

std::shared_ptr<KeyboardBackend> KeyboardHost::makeX11Backend(const QByteArray& displayName) {
    Display* dpy = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!dpy) return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    ourDisplays.append(dpy);
    if (const XErrorHandler old = XSetErrorHandler(keepXError); old != keepXError) previousHandler = old;
    return std::make_shared<X11Backend>(dpy);
}
