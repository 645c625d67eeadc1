/*
 * Turns a key string into synthetic key events through keybd_event, working through it from left
 * to right. The constructor fills KeyTable with named keys and F1 to F16. SendKeys walks the
 * string with a 1-based position p. It presses modifiers, opens and closes parenthesised groups,
 * expands {NAME n} through KeyPress, and types any other character by the key that KeyCode finds
 * for it. A stack of held modifiers pairs each "(" with its ")"; any failure releases what is
 * still held before it is raised again as a RuntimeError with this class's source.
 */
#include "keys/cSendKeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/keyboard/Keyboard.h"

namespace {

constexpr int KeyF10 = 121;

// A text the platform reads as a number (surrounding blanks allowed).
std::optional<double> numberIn(const QString& text) {
    // Trims before parsing, so " 3 " counts as 3; an empty text or one that does not parse answers
    // nothing.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Infinite or NaN results are refused here, so toLong only ever sees finite numbers from text.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The platform's conversion to a 32-bit integer: halves to even, 6 when the
// value does not fit.
std::int32_t toLong(double value) {
    // nearbyint in the default rounding mode rounds halves to even: 2.5 becomes 2 and 3.5 becomes
    // 4.
    const double rounded = std::nearbyint(value);
    // The negated test also catches NaN, which fails both comparisons and so raises Overflow.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max()))
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return std::int32_t(rounded);
}

std::int32_t toLong(const QVariant& value) {
    // Text goes through numberIn, so a count given as " 3 " is accepted, while "abc" raises 13.
    if (value.typeId() == QMetaType::QString) {
        const auto number = numberIn(value.toString());
        if (!number) throw RuntimeError(13, QStringLiteral("Type mismatch"));
        return toLong(*number);
    }
    // A Bool counts as -1 for true and 0 for false, so a true count makes KeyPress's loop run zero
    // times.
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? -1 : 0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) throw RuntimeError(13, QStringLiteral("Type mismatch"));
    return toLong(number);
}

std::uint8_t keyByte(std::int32_t vKey) {
    // keybd_event takes its key as a byte, and std::uint8_t(256) would wrap to 0, so any code
    // outside 0..255 raises Overflow before anything is sent.
    if (vKey < 0 || vKey > 255) throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return std::uint8_t(vKey);
}

int modifierKey(QChar c) {
    // Maps the three modifier signs to their virtual keys; 0 marks every other character, and
    // SendKeys uses that 0 as its test for a modifier.
    switch (c.unicode()) {
        case u'+':
            return VK_SHIFT;
        case u'~':
            return VK_CONTROL;
        case u'%':
            return VK_MENU;
        default:
            return 0;
    }
}

// A malformed key string: reported with number 0 by SendKeys.
struct Malformed {
    QString message;
};

}  // namespace

cSendKeys::cSendKeys() {
    const struct {
        const char* name;
        std::int32_t code;
    } keys[] = {{"BACKSPACE", 8}, {"BS", 8},     {"BKSP", 8},      {"TAB", 9},       {"ENTER", 13},
                {"~", 13},        {"BREAK", 19}, {"CAPSLOCK", 20}, {"ESC", 27},      {"PGUP", 33},
                {"PGDN", 34},     {"END", 35},   {"HOME", 36},     {"LEFT", 37},     {"UP", 38},
                {"RIGHT", 39},    {"DOWN", 40},  {"PRTSC", 42},    {"INS", 45},      {"INSERT", 45},
                {"DELETE", 46},   {"DEL", 46},   {"HELP", 47},     {"NUMLOCK", 144}, {"SCROLLLOCK", 145}};
    // Names are stored in upper case because KeyPress upper-cases the name it looks up. "~" is
    // also a name here, so "{~}" presses Enter while a bare "~" is Ctrl.
    for (const auto& key : keys) KeyTable.insert(QString::fromLatin1(key.name), key.code);
    // F1 maps to 112 and F16 to 127, each being 111 plus its number.
    for (int n = 1; n <= 16; ++n) KeyTable.insert(QStringLiteral("F%1").arg(n), 111 + n);
}

QString cSendKeys::ErrorSource() {
    // Without a QCoreApplication instance, the fixed name "orvalle" is used as the program part.
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                : QStringLiteral("orvalle");
    return program + QStringLiteral(".cSendKeys");
}

void cSendKeys::SendKeys(QString sKeys, bool /*Wait*/) {
    // Refused before the first key: a line break would type Enter.
    if (LineBreaks::holds(sKeys))
        throw RuntimeError(
            0,
            QStringLiteral("Invalid sendkeys command: a line break in \"%1\"").arg(LineBreaks::shown(sKeys)),
            ErrorSource());
    // p is 1-based and runs up to n inclusive; each branch moves it past what it consumed, so the
    // loop always ends.
    const qsizetype n = sKeys.size();
    qsizetype p = 1;
    std::vector<QChar> held;  // modifiers of the open groups, last pushed at the back
    try {
        while (p <= n) {
            const QChar c = sKeys.at(p - 1);
            if (const int modifier = modifierKey(c)) {
                // PeekNextChar looks at position p+1. A modifier followed by "(" stays down until
                // the matching ")", so "+(ab)" types a and b with Shift held; p += 2 skips both
                // the sign and the parenthesis.
                if (PeekNextChar(sKeys, p) == QLatin1String("(")) {
                    held.push_back(c);
                    KeyDown(modifier);
                    p += 2;
                } else {
                    // Without a group, the modifier is pressed and released before the next key,
                    // so "+a" types an unshifted a.
                    KeyDown(modifier);
                    KeyUp(modifier);
                    p += 1;
                }
            } else if (c == u')') {
                // A ")" with nothing held is malformed. Otherwise it releases the modifier held
                // most recently, so nested groups close innermost first.
                if (held.empty())
                    throw Malformed{
                        QStringLiteral("Invalid sendkeys command: unmatched ) at position %1").arg(p)};
                const int modifier = modifierKey(held.back());
                held.pop_back();
                KeyUp(modifier);
                p += 1;
            } else if (c == u'{') {
                // At least a name character and a closing brace must follow "{": with n = 5 and
                // "{" at p = 4, p + 2 = 6 > 5, so it fails here.
                if (p + 2 > n)
                    throw Malformed{
                        QStringLiteral("Invalid sendkeys command; opening { without content or closing } "
                                       "at position %1")
                            .arg(p)};
                // The character right after "{" always belongs to the name: "{}}" is the key of "}".
                const qsizetype close = sKeys.indexOf(u'}', p + 1) + 1;  // 1-based; 0 when none
                // indexOf answers -1 when no brace follows, and the + 1 turns that into 0.
                if (close == 0)
                    throw Malformed{
                        QStringLiteral("Invalid sendkeys command; opening { without closing } at position %1")
                            .arg(p)};
                // Content is what lies between the braces: for "{LEFT 3}" at p = 1, close is 8,
                // content is "LEFT 3" and p moves on to 9.
                const QString content = sKeys.mid(p, close - p - 1);
                p = close + 1;
                QString name = content;
                std::int32_t count = 1;
                // Only the first blank splits the name from the count. The rest must parse as a
                // number, and toLong rounds it, so "{TAB 2.5}" presses Tab twice.
                if (const qsizetype blank = content.indexOf(u' '); blank >= 0) {
                    name = content.left(blank);
                    const QString countText = content.mid(blank + 1);
                    const auto number = numberIn(countText);
                    if (!number)
                        throw Malformed{
                            QStringLiteral("Invalid sendkeys command; key repetitions '%1' is invalid "
                                           "near position %2")
                                .arg(countText)
                                .arg(p)};
                    count = toLong(*number);
                }
                // KeyPress tries KeyTable first, so "{}}" types "}" through KeyCode because "}" is
                // not a table name.
                KeyPress(name, count);
            } else {
                // Any other character, including a "(" that follows no modifier, is typed by the
                // key that carries it.
                KeyPress(QString(c), 1);
                p += 1;
            }
        }
        // Groups still open at the end are malformed; the catch below releases their modifiers.
        if (!held.empty())
            throw Malformed{
                QStringLiteral("Invalid sendkeys command: more open brackets than close brackets.")};
    } catch (...) {
        // Never leave a modifier down in the window that has the focus.
        while (!held.empty()) {
            KeyUp(modifierKey(held.back()));
            held.pop_back();
        }
        // Throwing again inside a nested try lets one handler release the modifiers for every kind
        // of failure and still sort the failures by type. Other exception types pass through
        // unchanged after the release.
        try {
            throw;
        } catch (const Malformed& failure) {
            // A malformed string becomes error 0, while a RuntimeError keeps its number and text
            // and takes this class's source.
            throw RuntimeError(0, failure.message, ErrorSource());
        } catch (const RuntimeError& e) {
            throw RuntimeError(e.number(), e.description(), ErrorSource());
        }
    }
}

void cSendKeys::KeyPress(QString sKey, QVariant lCount) {
    // A name not in the table falls back to the key of its first character, so an unknown "{XYZ}"
    // presses the key that carries X.
    std::int32_t code = KeyTable.value(sKey.toUpper(), 0);
    if (code == 0) code = KeyCode(sKey);
    // 255 is the answer for a character that no key carries: pressing it
    // would type nothing, so it is refused like an unknown name.
    if (code != 0 && code != 255) {
        // lCount is converted only once a key is found; a count of 0 or less presses nothing.
        const std::int32_t count = toLong(lCount);
        for (std::int32_t i = 0; i < count; ++i) {
            KeyDown(code);
            KeyUp(code);
        }
        return;
    }
    // Error 9 is raised both for code 0 and for 255, the answer for a character that no key
    // carries.
    throw RuntimeError(ErrorNumber::SubscriptOutOfRange,
                       QStringLiteral("Key %1 could not be interpreted.").arg(sKey));
}

// Both events carry the extended-key flag for every key, not only for keys that are extended.
void cSendKeys::KeyDown(std::int32_t vKey) { keybd_event(keyByte(vKey), 0, KEYEVENTF_EXTENDEDKEY, 0); }

void cSendKeys::KeyUp(std::int32_t vKey) {
    keybd_event(keyByte(vKey), 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

std::int32_t cSendKeys::KeyCode(QString sChar) {
    if (sChar.isEmpty())
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    std::int16_t scan = 0;
    // A clear top bit in GetVersion's answer means the NT family, which takes the UTF-16 character
    // as it is.
    if ((GetVersion() & 0x80000000u) == 0) {
        scan = VkKeyScanW(sChar.at(0).unicode());
    } else {
        // The 95/98 family takes a byte of the ANSI code page.
        const QByteArray ansi = sChar.left(1).toLatin1();
        scan = VkKeyScanA(ansi.at(0));
    }
    // The low byte of VkKeyScan's answer is the virtual key and the high byte is its shift state,
    // which is dropped. An answer of -1 becomes 0xFFFF & 0xFF = 255.
    return std::int32_t(std::uint16_t(scan) & 0xFF);
}

void cSendKeys::SendKeyF10() {
    // Unlike KeyDown and KeyUp, F10 is sent without the extended-key flag and skips the byte range
    // check.
    keybd_event(KeyF10, 0, 0, 0);
    keybd_event(KeyF10, 0, KEYEVENTF_KEYUP, 0);
}

QString cSendKeys::PeekNextChar(const QString& s, qsizetype p) {
    // Because p is 1-based, s.mid(p, 1) is the character after position p; at the last position
    // the answer is empty, which never equals "(".
    return p < s.size() ? s.mid(p, 1) : QString();
}
