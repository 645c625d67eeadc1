// A stand-in for the emulator in end-to-end tests: an X11 window titled as
// given that logs every key it receives and answers the emulator's key
// dialogues:
//   Alt+1, a path, Enter  -> "DISK <path>"
//   F10, a path, Enter    -> writes a PNG (to --screenshot, else the typed
//                            path through the drive map) and logs "SCREENSHOT <host path>"
//   Alt+F, then E         -> "EXIT File", and ends
//   Alt+F4                -> "EXIT Alt+F4", and ends
// Every key press is logged as "KEY <modifiers><key>" ("KEY Alt+1", "KEY Shift+9").
// With --keys atari800 it answers atari800's keys instead:
//   F10                   -> writes a PNG to --screenshot at once, "SCREENSHOT <path>"
//   F9                    -> "EXIT F9", and ends
// Its window carries its process id (_NET_WM_PID), as SDL's windows do.
//
// fake_emulator --title TITLE --log FILE [--screenshot FILE] [--keys atari800]

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "platform/files/Drives.h"

// After every Qt header: the X11 headers define macros (Status, Bool, None)
// that Qt's headers trip on.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
// clang-format on

namespace {

QString logPath;

void logLine(const QString& line) {
    QFile f(logPath);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write((line + u'\n').toUtf8());
}

// The character a keysym types, or 0.
char32_t characterOf(KeySym sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return char32_t(sym);
    if ((sym & 0xFF000000) == 0x01000000) return char32_t(sym & 0x00FFFFFF);
    return 0;
}

QString modifiers(unsigned state) {
    QString m;
    if (state & ControlMask) m += "Ctrl+";
    if (state & Mod1Mask) m += "Alt+";
    if (state & ShiftMask) m += "Shift+";
    return m;
}

bool writeScreenshot(const QString& path) {
    QImage image(336, 240, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x40, 0xA0));
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // for the drive map's settings
    QString title, screenshot;
    bool atari800Keys = false;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--title")
            title = args[i + 1];
        else if (args[i] == "--log")
            logPath = args[i + 1];
        else if (args[i] == "--screenshot")
            screenshot = args[i + 1];
        else if (args[i] == "--keys")
            atari800Keys = args[i + 1] == "atari800";
    }
    if (title.isEmpty() || logPath.isEmpty()) {
        std::fprintf(stderr,
                     "usage: fake_emulator --title TITLE --log FILE [--screenshot FILE] [--keys atari800]\n");
        return 2;
    }

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "fake_emulator: cannot open the display\n");
        return 1;
    }
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 336, 240, 0, 0, 0x3040A0);
    const QByteArray utf8Title = title.toUtf8();
    XStoreName(dpy, w, utf8Title.constData());
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(utf8Title.constData()),
                    utf8Title.size());
    const long pid = long(QCoreApplication::applicationPid());
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(dpy, w, KeyPressMask | StructureNotifyMask);
    XMapWindow(dpy, w);
    XFlush(dpy);

    enum class Prompt { Idle, Disk, Screenshot } prompt = Prompt::Idle;
    QString typed;
    bool fileMenu = false;
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == MappingNotify) {
            // Keys bound while we run (characters the keymap lacked).
            XRefreshKeyboardMapping(&ev.xmapping);
            continue;
        }
        if (ev.type == MapNotify) {
            logLine("READY");
            continue;
        }
        if (ev.type != KeyPress) continue;

        const KeySym base = XLookupKeysym(&ev.xkey, 0);
        KeySym sym = NoSymbol;
        char buffer[32];
        XLookupString(&ev.xkey, buffer, sizeof buffer, &sym, nullptr);
        const char* baseName = XKeysymToString(base);
        logLine("KEY " + modifiers(ev.xkey.state) + QString::fromLatin1(baseName ? baseName : "?"));
        if (IsModifierKey(base)) continue;
        const bool alt = ev.xkey.state & Mod1Mask;
        const bool ctrl = ev.xkey.state & ControlMask;

        if (atari800Keys) {
            if (base == XK_F9) {
                logLine("EXIT F9");
                break;
            }
            if (base == XK_F10 && !alt && !ctrl)
                logLine((writeScreenshot(screenshot) ? "SCREENSHOT " : "SCREENSHOT FAILED ") + screenshot);
            continue;
        }
        if (prompt != Prompt::Idle) {
            if (base == XK_Return || base == XK_KP_Enter) {
                if (prompt == Prompt::Disk) {
                    logLine("DISK " + typed);
                } else {
                    const QString target = !screenshot.isEmpty()   ? screenshot
                                           : typed.contains(u'\\') ? Drives::toHost(typed)
                                                                   : typed;
                    logLine((writeScreenshot(target) ? "SCREENSHOT " : "SCREENSHOT FAILED ") + target);
                }
                prompt = Prompt::Idle;
            } else if (base == XK_Escape) {
                prompt = Prompt::Idle;
            } else if (base == XK_BackSpace) {
                typed.chop(1);
            } else if (const char32_t c = characterOf(sym); c && !alt && !ctrl) {
                typed += QString::fromUcs4(&c, 1);
            }
            continue;
        }
        if (alt && base == XK_F4) {
            logLine("EXIT Alt+F4");
            break;
        }
        if (fileMenu && (base == XK_e)) {
            logLine("EXIT File");
            break;
        }
        fileMenu = alt && base == XK_f;
        if (alt && base == XK_1) {
            prompt = Prompt::Disk;
            typed.clear();
        } else if (base == XK_F10 && !alt && !ctrl) {
            prompt = Prompt::Screenshot;
            typed.clear();
        }
    }
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
    return 0;
}
