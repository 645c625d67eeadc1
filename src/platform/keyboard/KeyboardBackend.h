#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/keyboard/Keyboard.h"

// Where the keyboard and window functions end up: the X11 desktop, or a
// recorder that tests read. Chosen on first use: X11 when the program shows
// its windows on a reachable X display, the recorder otherwise (offscreen
// runs, no DISPLAY), so that nothing types into a desktop by accident.
class KeyboardBackend {
public:
    virtual ~KeyboardBackend() = default;

    // Injects one key event.
    virtual void sendKey(const KEYBDINPUT& input) = 0;

    // Raises and focuses the top-level window whose title is, or begins with,
    // title (see chooseWindow); false when there is none or it cannot be focused.
    virtual bool activateWindow(const QString& title) = 0;

    virtual void beep() = 0;

    // Hands everything sent so far to the window system; with wait, also
    // waits until it has been processed.
    virtual void flush(bool wait) = 0;
};

namespace KeyboardHost {

// The backend in use; chosen on first use.
KeyboardBackend& backend();

// Replaces the backend (tests; the end-to-end test puts in an X11 backend for
// its own display).
void setBackend(std::shared_ptr<KeyboardBackend> backend);

// The X11 backend for a display (empty: $DISPLAY); null when the display
// cannot be opened, lacks the XTest extension, or X11 support is not built in.
std::shared_ptr<KeyboardBackend> makeX11Backend(const QByteArray& displayName = QByteArray());

}  // namespace KeyboardHost

// Raises RuntimeError 5 "Invalid procedure call or argument", the platform's
// answer to a bad key string or a missing window.
[[noreturn]] void raiseInvalidProcedureCall();

// Which window an activation picks among the top-level titles, listed topmost
// first: an exact match first, else the topmost title that begins with the
// text; without regard to case, as the platform compares titles. -1 when none
// does, or when title is empty.
int chooseWindow(const QStringList& titlesTopmostFirst, const QString& title);
