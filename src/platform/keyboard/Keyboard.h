#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// The platform's keyboard functions: synthetic key events for whichever window
// has the keyboard focus, the key-string notation of SendKeys, and the beep.
// They go through the backend chosen in KeyboardBackend.h (X11, or a recorder).

// Virtual-key codes.
constexpr int VK_CANCEL = 0x03, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
              VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B,
              VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
              VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_PRINT = 0x2A, VK_SNAPSHOT = 0x2C,
              VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_LWIN = 0x5B, VK_RWIN = 0x5C,
              VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
              VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F24 = 0x87, VK_NUMLOCK = 0x90,
              VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3,
              VK_LMENU = 0xA4, VK_RMENU = 0xA5, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC,
              VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
              VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

constexpr std::uint32_t KEYEVENTF_EXTENDEDKEY = 0x1, KEYEVENTF_KEYUP = 0x2, KEYEVENTF_UNICODE = 0x4,
                        KEYEVENTF_SCANCODE = 0x8;
constexpr std::uint32_t INPUT_MOUSE = 0, INPUT_KEYBOARD = 1, INPUT_HARDWARE = 2;

// One keyboard record. With KEYEVENTF_UNICODE, wVk is 0 and wScan holds a
// UTF-16 code unit to type whatever key carries it.
struct KEYBDINPUT {
    std::uint16_t wVk = 0;
    std::uint16_t wScan = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t time = 0;
    std::uintptr_t dwExtraInfo = 0;
    bool operator==(const KEYBDINPUT&) const = default;
};

// The record SendInput takes. Only keyboard records are carried; the others
// are refused.
struct INPUT {
    std::uint32_t type = INPUT_KEYBOARD;
    KEYBDINPUT ki;
};

// One key event for virtual key bVk (down, or up with KEYEVENTF_KEYUP).
void keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags, std::uintptr_t dwExtraInfo);

// Injects the keyboard records in order; returns how many were injected (0
// when cbSize is not sizeof(INPUT); stops at the first record that is not a
// keyboard record).
std::uint32_t SendInput(std::uint32_t cInputs, const INPUT* pInputs, int cbSize);

// The key that types a character on the layout: virtual key in the low byte,
// shift state in the high byte (1 Shift, 2 Ctrl, 4 Alt); -1 when none.
// VkKeyScanA takes a byte of the ANSI code page (Windows-1252).
std::int16_t VkKeyScanW(char16_t ch);
std::int16_t VkKeyScanA(char ch);

// The platform version: Windows NT family (bit 31 clear), 5.1 build 2600.
std::uint32_t GetVersion();

// The system beep.
void Beep();

// Types a key string in the platform's notation into the window that has the
// focus. "+" Shift, "^" Ctrl and "%" Alt act on the next key, or on every key
// of a group in parentheses that follows them; "~" is Enter; {NAME} is a named
// key (ENTER, TAB, F1 ... F16, LEFT ...) or one character ({+} {^} {%} {~} {(}
// {)} {{} {}} {[} {]} type those characters), {NAME n} presses it n times.
// Every other character is typed with the Shift state it needs. A malformed
// string, or one holding a CR or an LF, raises error 5 before any key is
// sent. With wait, returns only when the keys have been handed to the window
// system.
void SendKeys(const QString& keys, bool wait = false);

// The key string that types text exactly as written (every character the
// notation reserves wrapped in braces). A line break cannot be typed as
// written: SendKeys refuses the key string of a text that holds one.
QString KeyStringLiteral(const QString& text);

namespace KeyString {

// The key events a key string stands for, in order; raises RuntimeError 5
// "Invalid procedure call or argument" for a malformed string or one that
// holds a line break.
std::vector<KEYBDINPUT> parse(const QString& keys);

// Longest run {NAME n} may ask for.
constexpr int MaxRepeat = 65535;

}  // namespace KeyString
