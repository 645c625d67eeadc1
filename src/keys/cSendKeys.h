#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>

// Types key strings as synthetic key events into whichever window has the
// keyboard focus; it never activates a window itself. Its notation: "+" Shift,
// "~" Ctrl, "%" Alt (held over a following group in parentheses, else pressed
// and released on their own), {NAME} or {NAME n} for named keys, and every
// other character by the key that carries it, without its shift state.
// Every event goes through keybd_event; nothing waits between keys.
class cSendKeys {
public:
    cSendKeys();

    // Types sKeys. Wait is accepted and not used. A key string holding a CR
    // or an LF is refused before any key is sent. On any failure the typing
    // stops (keys already sent stay sent), held modifiers are released, and
    // RuntimeError is raised with number 0 for a malformed string (or the
    // number of the error met) and source "<executable>.cSendKeys".
    void SendKeys(QString sKeys, bool Wait = false);

    // Presses and releases one key lCount times: a KeyTable name or the key of
    // the first character of sKey. RuntimeError 9 "Key ... could not be
    // interpreted." when neither gives a key.
    void KeyPress(QString sKey, QVariant lCount = 1);

    // One key event with the extended-key flag; codes outside 0..255 raise
    // RuntimeError 6 before anything is sent.
    void KeyDown(std::int32_t vKey);
    void KeyUp(std::int32_t vKey);

    // The virtual key of the first character of sChar (its shift state
    // dropped); 255 for a character no key carries; RuntimeError 9 for an
    // empty text.
    std::int32_t KeyCode(QString sChar);

    // F10 down and up without the extended-key flag.
    void SendKeyF10();

    // Source of the errors SendKeys raises: the executable's name without its
    // extension, then ".cSendKeys".
    static QString ErrorSource();

private:
    // The character after position p (1-based) of s; empty past its end.
    static QString PeekNextChar(const QString& s, qsizetype p);

    // Key name (upper case) to virtual-key code; filled once, never changed.
    QHash<QString, std::int32_t> KeyTable;
};
