#include "platform/keyboard/KeyboardRecorder.h"

#include <QSet>

#include "platform/keyboard/KeyboardLayout.h"

namespace {

bool isModifier(int vk) {
    switch (vk) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            return true;
        default:
            return false;
    }
}

// Left and right modifier keys count as the same modifier.
int modifierOf(int vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return vk;
    }
}

}  // namespace

QString describeKeyEvent(const KEYBDINPUT& input) {
    const QString key = (input.dwFlags & KEYEVENTF_UNICODE)
                            ? QStringLiteral("U+%1").arg(input.wScan, 4, 16, QLatin1Char('0')).toUpper()
                            : KeyboardLayout::keyName(input.wVk);
    return key + ((input.dwFlags & KEYEVENTF_KEYUP) ? QStringLiteral(" up") : QStringLiteral(" down"));
}

void KeyboardRecorder::record(Entry e) {
    entries_.push_back(std::move(e));
    if (onEntry) onEntry(entries_.back());
}

void KeyboardRecorder::sendKey(const KEYBDINPUT& input) {
    Entry e;
    e.kind = Entry::Kind::Key;
    e.key = input;
    record(std::move(e));
}

bool KeyboardRecorder::activateWindow(const QString& title) {
    const int i = chooseWindow(windows_, title);
    if (i >= 0) {
        active_ = windows_.takeAt(i);
        windows_.prepend(active_);
    }
    Entry e;
    e.kind = Entry::Kind::Activate;
    e.title = title;
    e.found = i >= 0;
    record(std::move(e));
    return i >= 0;
}

void KeyboardRecorder::beep() {
    Entry e;
    e.kind = Entry::Kind::Beep;
    record(std::move(e));
}

QStringList KeyboardRecorder::trace() const {
    QStringList lines;
    for (const Entry& e : entries_) {
        switch (e.kind) {
            case Entry::Kind::Key:
                lines << describeKeyEvent(e.key);
                break;
            case Entry::Kind::Activate:
                lines << QStringLiteral("activate %1 %2").arg(e.title, e.found ? "found" : "missing");
                break;
            case Entry::Kind::Beep:
                lines << QStringLiteral("beep");
                break;
        }
    }
    return lines;
}

QString KeyboardRecorder::typed() const {
    QSet<int> down;
    QString out;
    for (const Entry& e : entries_) {
        if (e.kind != Entry::Kind::Key) continue;
        const KEYBDINPUT& k = e.key;
        const bool up = k.dwFlags & KEYEVENTF_KEYUP;
        if (k.dwFlags & KEYEVENTF_UNICODE) {
            if (!up) out += QChar(k.wScan);
            continue;
        }
        const int vk = modifierOf(k.wVk);
        if (isModifier(vk)) {
            if (up)
                down.remove(vk);
            else
                down.insert(vk);
            continue;
        }
        if (up) continue;
        const bool shift = down.contains(VK_SHIFT);
        const char16_t c = shift ? KeyboardLayout::shiftedChar(vk) : KeyboardLayout::baseChar(vk);
        if (c && !down.contains(VK_CONTROL) && !down.contains(VK_MENU)) {
            out += QChar(c);
            continue;
        }
        QString chord;
        if (down.contains(VK_CONTROL)) chord += QStringLiteral("Ctrl+");
        if (down.contains(VK_MENU)) chord += QStringLiteral("Alt+");
        if (shift) chord += QStringLiteral("Shift+");
        out += u'{' + chord + KeyboardLayout::keyName(vk) + u'}';
    }
    return out;
}
