#include "platform/keyboard/Keyboard.h"

#include <QList>

#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/keyboard/KeyboardLayout.h"

namespace {

[[noreturn]] void invalidKeyString() { raiseInvalidProcedureCall(); }

int modifierKey(QChar c) {
    switch (c.unicode()) {
        case u'+':
            return VK_SHIFT;
        case u'^':
            return VK_CONTROL;
        case u'%':
            return VK_MENU;
        default:
            return 0;
    }
}

bool isSingleCharacter(const QString& text) {
    return text.size() == 1 ||
           (text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate());
}

// Turns a key string into key events. Modifiers are pressed where they stand
// and released after the key (or the group) they act on.
class Parser {
public:
    explicit Parser(const QString& keys) : s_(keys) {}

    std::vector<KEYBDINPUT> run() {
        const int n = int(s_.size());
        while (p_ < n) {
            const QChar c = s_.at(p_);
            if (const int vk = modifierKey(c)) {
                if (!held(vk)) {
                    event(vk, false);
                    pending_.append(vk);
                }
                if (++p_ >= n) invalidKeyString();  // a modifier with nothing to act on
                if (s_.at(p_) == u'(') {
                    groups_.push_back(pending_);
                    pending_.clear();
                    ++p_;
                }
                continue;
            }
            switch (c.unicode()) {
                case u'(':
                    groups_.push_back({});
                    ++p_;
                    continue;
                case u')':
                    if (groups_.empty() || !pending_.isEmpty()) invalidKeyString();
                    release(groups_.back());
                    groups_.pop_back();
                    ++p_;
                    continue;
                case u'}':
                    invalidKeyString();
                case u'{':
                    braced();
                    break;
                case u'~':
                    press(VK_RETURN, 1);
                    ++p_;
                    break;
                default:
                    if (c.isHighSurrogate() && p_ + 1 < n && s_.at(p_ + 1).isLowSurrogate()) {
                        typeText(s_.mid(p_, 2), 1);
                        p_ += 2;
                    } else {
                        typeText(QString(c), 1);
                        ++p_;
                    }
                    break;
            }
            release(pending_);
            pending_.clear();
        }
        if (!groups_.empty()) invalidKeyString();
        return std::move(out_);
    }

private:
    // {NAME} or {NAME n}; the character right after "{" always belongs to the
    // name, so "{}}" and "{{}" type the braces themselves.
    void braced() {
        const int close = int(s_.indexOf(u'}', p_ + 2));
        if (close < 0) invalidKeyString();
        const QString content = s_.mid(p_ + 1, close - p_ - 1);
        p_ = close + 1;
        QString name = content;
        int count = 1;
        const int blank = int(content.indexOf(u' ', 1));
        if (blank > 0 && !isSingleCharacter(content)) {
            name = content.left(blank);
            const QString countText = content.mid(blank + 1);
            if (countText.isEmpty() || countText.size() > 5) invalidKeyString();
            for (QChar d : countText)
                if (d < u'0' || d > u'9') invalidKeyString();
            count = countText.toInt();
            if (count > KeyString::MaxRepeat) invalidKeyString();
        }
        if (isSingleCharacter(name)) {
            typeText(name, count);
            return;
        }
        const int vk = KeyboardLayout::namedKey(name);
        if (vk == 0) invalidKeyString();
        press(vk, count);
    }

    // A character, with the modifiers its key needs on the layout that are
    // not held already; characters no key types go as Unicode events.
    void typeText(const QString& ch, int count) {
        const int scan = ch.size() == 1 ? KeyboardLayout::vkScan(ch.at(0).unicode()) : -1;
        if (scan < 0) {
            for (int i = 0; i < count; ++i)
                for (QChar unit : ch) {
                    out_.push_back(KEYBDINPUT{0, unit.unicode(), KEYEVENTF_UNICODE, 0, 0});
                    out_.push_back(KEYBDINPUT{0, unit.unicode(), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP, 0, 0});
                }
            return;
        }
        QList<int> extra;
        for (auto [bit, vk] : {std::pair{1, VK_SHIFT}, {2, VK_CONTROL}, {4, VK_MENU}})
            if ((scan >> 8) & bit && !held(vk)) extra.append(vk);
        if (count == 0) return;
        for (int vk : extra) event(vk, false);
        press(scan & 0xFF, count);
        release(extra);
    }

    void press(int vk, int count) {
        for (int i = 0; i < count; ++i) {
            event(vk, false);
            event(vk, true);
        }
    }

    void release(const QList<int>& modifiers) {
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) event(*it, true);
    }

    bool held(int vk) const {
        if (pending_.contains(vk)) return true;
        for (const auto& g : groups_)
            if (g.contains(vk)) return true;
        return false;
    }

    void event(int vk, bool up) {
        out_.push_back(KEYBDINPUT{std::uint16_t(vk), 0, up ? KEYEVENTF_KEYUP : 0u, 0, 0});
    }

    const QString& s_;
    int p_ = 0;
    QList<int> pending_;              // pressed for the next key
    std::vector<QList<int>> groups_;  // pressed for each open group
    std::vector<KEYBDINPUT> out_;
};

}  // namespace

std::vector<KEYBDINPUT> KeyString::parse(const QString& keys) {
    // A line break would type Enter in the middle of a path and answer the
    // other program's prompt with whatever came before it.
    if (LineBreaks::holds(keys))
        throw RuntimeError(ErrorNumber::InvalidProcedureCall,
                           QStringLiteral("Invalid procedure call or argument: the key string \"%1\" holds a "
                                          "line break")
                               .arg(LineBreaks::shown(keys)));
    return Parser(keys).run();
}

QString KeyStringLiteral(const QString& text) {
    static const QString reserved = QStringLiteral("+^%~(){}[]");
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (reserved.contains(c)) {
            out += u'{';
            out += c;
            out += u'}';
        } else {
            out += c;
        }
    }
    return out;
}

void SendKeys(const QString& keys, bool wait) {
    const std::vector<KEYBDINPUT> events = KeyString::parse(keys);
    KeyboardBackend& b = KeyboardHost::backend();
    for (const KEYBDINPUT& e : events) b.sendKey(e);
    b.flush(wait);
}

void keybd_event(std::uint8_t bVk, std::uint8_t bScan, std::uint32_t dwFlags, std::uintptr_t dwExtraInfo) {
    KeyboardBackend& b = KeyboardHost::backend();
    b.sendKey(KEYBDINPUT{bVk, bScan, dwFlags, 0, dwExtraInfo});
    b.flush(false);
}

std::uint32_t SendInput(std::uint32_t cInputs, const INPUT* pInputs, int cbSize) {
    if (cbSize != int(sizeof(INPUT)) || (cInputs > 0 && !pInputs)) return 0;
    KeyboardBackend& b = KeyboardHost::backend();
    std::uint32_t sent = 0;
    for (; sent < cInputs && pInputs[sent].type == INPUT_KEYBOARD; ++sent) b.sendKey(pInputs[sent].ki);
    b.flush(false);
    return sent;
}

std::int16_t VkKeyScanW(char16_t ch) { return std::int16_t(KeyboardLayout::vkScan(ch)); }

// Windows-1252 agrees with Latin-1 wherever the layout has a key.
std::int16_t VkKeyScanA(char ch) { return VkKeyScanW(char16_t(static_cast<unsigned char>(ch))); }

std::uint32_t GetVersion() { return (2600u << 16) | (1u << 8) | 5u; }

void Beep() {
    KeyboardBackend& b = KeyboardHost::backend();
    b.beep();
    b.flush(false);
}
