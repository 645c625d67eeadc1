#pragma once

#include <QStringList>
#include <functional>
#include <vector>

#include "platform/keyboard/KeyboardBackend.h"

// A backend that keeps what would have been sent, for tests: activations, key
// events and beeps in order, over a list of window titles the test sets up.
class KeyboardRecorder final : public KeyboardBackend {
public:
    struct Entry {
        enum class Kind { Key, Activate, Beep };
        Kind kind = Kind::Key;
        KEYBDINPUT key;
        QString title;       // Activate: the text asked for
        bool found = false;  // Activate: whether a window matched
    };

    // The top-level windows, topmost first; an activation brings the chosen one
    // to the top.
    void setWindows(const QStringList& titlesTopmostFirst) { windows_ = titlesTopmostFirst; }
    const QStringList& windows() const { return windows_; }
    QString activeWindow() const { return active_; }

    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

    // Called after each entry is recorded (a test can close a window mid-way).
    std::function<void(const Entry&)> onEntry;

    // One readable line per entry: "Shift down", "A up", "U+00E9 down",
    // "activate Atari800Win Plus 4.0: found", "beep".
    QStringList trace() const;

    // What the key events would type, with keys that type nothing and keys
    // pressed with Ctrl or Alt shown in braces: "{Alt+1}D:\x.atr{ENTER}".
    QString typed() const;

    void sendKey(const KEYBDINPUT& input) override;
    bool activateWindow(const QString& title) override;
    void beep() override;
    void flush(bool) override {}

private:
    void record(Entry e);

    QStringList windows_;
    QString active_;
    std::vector<Entry> entries_;
};

// "Shift down", "ENTER up", "U+00E9 down".
QString describeKeyEvent(const KEYBDINPUT& input);
