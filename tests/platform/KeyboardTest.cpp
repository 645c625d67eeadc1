/*
 * Tests the key-string notation and the Windows-style keyboard calls. KeyString::parse turns
 * notation into KEYBDINPUT records, shown through describeKeyEvent. The fixture installs a
 * KeyboardRecorder as the backend that SendKeys, keybd_event and SendInput reach, and removes it
 * afterwards. Malformed strings raise error 5 before anything is sent, and KeyStringLiteral
 * escapes text so that it arrives as typed.
 */
#include <gtest/gtest.h>

#include "common/ErrorOf.h"
#include "platform/RuntimeError.h"
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/keyboard/KeyboardRecorder.h"

namespace {

// Renders each parsed record and joins them with ", ", the form of the expected strings below.
QString eventsOf(const QString& keys) {
    QStringList lines;
    for (const KEYBDINPUT& e : KeyString::parse(keys)) lines << describeKeyEvent(e);
    return lines.join(", ");
}

class KeyboardTest : public ::testing::Test {
protected:
    // TearDown puts the backend back to null, so no later test records into this fixture's
    // recorder.
    void SetUp() override { KeyboardHost::setBackend(recorder); }
    void TearDown() override { KeyboardHost::setBackend(nullptr); }
    std::shared_ptr<KeyboardRecorder> recorder = std::make_shared<KeyboardRecorder>();
};

struct ParseCase {
    const char* keys;
    const char* events;
};

}  // namespace

TEST(KeyString, ParsesTheNotation) {
    // In "%FE" the Alt covers F alone, so E gets its own Shift after the Alt is released.
    const ParseCase cases[] = {
        {"ab", "A down, A up, B down, B up"},
        // Characters carry the Shift they need; a held Shift is not pressed twice.
        {"aB", "A down, A up, Shift down, B down, B up, Shift up"},
        {"+A", "Shift down, A down, A up, Shift up"},
        // A modifier acts on the next key only, or on a whole group.
        {"+ab", "Shift down, A down, A up, Shift up, B down, B up"},
        {"+(ab)c", "Shift down, A down, A up, B down, B up, Shift up, C down, C up"},
        {"^+a", "Ctrl down, Shift down, A down, A up, Shift up, Ctrl up"},
        {"%(+(x)y)", "Alt down, Shift down, X down, X up, Shift up, Y down, Y up, Alt up"},
        {"+(+a)", "Shift down, A down, A up, Shift up"},
        {"(ab)", "A down, A up, B down, B up"},
        {"%1", "Alt down, 1 down, 1 up, Alt up"},
        {"%{F4}", "Alt down, F4 down, F4 up, Alt up"},
        {"%FE", "Alt down, Shift down, F down, F up, Shift up, Alt up, Shift down, E down, E up, Shift up"},
        {"+~", "Shift down, ENTER down, ENTER up, Shift up"},
        // Named keys, any case, with repeats.
        {"~", "ENTER down, ENTER up"},
        {"{enter}{Tab}{PGDN}{bs}",
         "ENTER down, ENTER up, TAB down, TAB up, PGDN down, PGDN up, "
         "BACKSPACE down, BACKSPACE up"},
        {"{F10}{f16}", "F10 down, F10 up, F16 down, F16 up"},
        {"{LEFT 3}", "LEFT down, LEFT up, LEFT down, LEFT up, LEFT down, LEFT up"},
        {"{LEFT 0}", ""},
        {"+{LEFT 2}", "Shift down, LEFT down, LEFT up, LEFT down, LEFT up, Shift up"},
        {"{A 2}", "Shift down, A down, A up, A down, A up, Shift up"},
        // Reserved characters in braces type themselves.
        {"{+}{~}", "Shift down, = down, = up, Shift up, Shift down, ` down, ` up, Shift up"},
        {"{(}{)}", "Shift down, 9 down, 9 up, Shift up, Shift down, 0 down, 0 up, Shift up"},
        {"{{}{}}", "Shift down, [ down, [ up, Shift up, Shift down, ] down, ] up, Shift up"},
        {"{ }[", "SPACE down, SPACE up, [ down, [ up"},
        {"\\:", "\\ down, \\ up, Shift down, ; down, ; up, Shift up"},
        // No key types it: a Unicode event.
        {"é", "U+00E9 down, U+00E9 up"},
        {"", ""},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(eventsOf(QString::fromUtf8(c.keys)), QString::fromUtf8(c.events)) << c.keys;
}

TEST(KeyString, MalformedStringsRaiseError5) {
    // Each string is malformed: a dangling modifier, an unbalanced parenthesis or brace, an empty
    // or unknown name, or a repeat count that is not a plain non-negative number in range.
    for (const char* keys : {"+", "^", "a%", "a)", "(a", "+(a", "+)", "}", "{", "{}", "{F10", "{LEFT x}",
                             "{LEFT -1}", "{LEFT 3 }", "{FOO}", "{a 65536}", "{LEFT 99999999999}"}) {
        try {
            KeyString::parse(QString::fromUtf8(keys));
            ADD_FAILURE() << "no error for " << keys;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 5) << keys;
            EXPECT_EQ(e.description(), "Invalid procedure call or argument");
        }
    }
}

TEST_F(KeyboardTest, MalformedStringSendsNothing) {
    // Parsing happens before sending, so a malformed string sends no record at all.
    EXPECT_THROW(SendKeys("ab)"), RuntimeError);
    EXPECT_TRUE(recorder->entries().empty());
    // A line break would press Enter in the middle of a path.
    for (const char* keys : {"D:\\a\ndel x\n.atr", "a\rb", "{ENTER}\n"}) {
        EXPECT_EQ(errorOf([&] { SendKeys(KeyStringLiteral(keys)); }), 5) << keys;
        EXPECT_TRUE(recorder->entries().empty()) << keys;
    }
}

TEST_F(KeyboardTest, LiteralKeyStringsArriveAsTyped) {
    QString ascii;
    // Every printable ASCII character from space to tilde, the reserved ones included.
    for (char c = 32; c < 127; ++c) ascii += QLatin1Char(c);
    const QString texts[] = {
        QStringLiteral("D:\\Atari\\Jumpman (1983)(Epyx)(US).atr"),
        QStringLiteral("a+b^c%d~e{f}[g] (x) {ENTER}"),
        ascii,
        QString::fromUtf8("Café £5 😀"),
    };
    for (const QString& text : texts) {
        recorder->clear();
        // typed rebuilds text from the recorded events; it must equal each sample, characters sent
        // as Unicode events included.
        SendKeys(KeyStringLiteral(text));
        EXPECT_EQ(recorder->typed(), text);
    }
    // Reserved characters are wrapped in braces; letters pass unchanged.
    EXPECT_EQ(KeyStringLiteral("a+(b)"), "a{+}{(}b{)}");
}

TEST_F(KeyboardTest, SendKeysShowsChordsAndNamedKeys) {
    SendKeys("%1x{ENTER}^c");
    // typed shows chords as {Alt+1} and {Ctrl+C}, named keys in braces, and plain characters as
    // themselves.
    EXPECT_EQ(recorder->typed(), "{Alt+1}x{ENTER}{Ctrl+C}");
}

TEST(Keyboard, VkKeyScanAnswersKeyAndShiftState) {
    const std::pair<char16_t, int> cases[] = {
        {u'a', 0x41},  {u'A', 0x141}, {u'1', 0x31},  {u'!', 0x131}, {u'(', 0x139}, {u' ', 0x20},
        {u':', 0x1BA}, {u'\\', 0xDC}, {u'~', 0x1C0}, {u'"', 0x1DE}, {u'\r', 0x0D}, {u'é', -1},
    };
    // Each answer has the virtual-key code in the low byte and 0x100 added where Shift is needed,
    // as 'a' 0x41 against 'A' 0x141, or -1 when no key types the character.
    for (auto [ch, expected] : cases) EXPECT_EQ(VkKeyScanW(ch), expected) << int(ch);
    EXPECT_EQ(VkKeyScanA('+'), 0x1BB);
    // A byte with its high bit set gives -1 in the single-byte form too.
    EXPECT_EQ(VkKeyScanA(char(0xE9)), -1);
    // Windows NT family, version 5.1.
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
    EXPECT_EQ(GetVersion() & 0xFFFFu, 0x0105u);
}

TEST_F(KeyboardTest, KeybdEventAndSendInputPassRecordsThrough) {
    // Key 121 goes down, then up; the expected trace names it F10.
    keybd_event(121, 0, 0, 0);
    keybd_event(121, 0, KEYEVENTF_KEYUP, 0);
    INPUT records[3];
    records[0].ki.wVk = VK_F1;
    records[1].ki.wVk = VK_F1;
    records[1].ki.dwFlags = KEYEVENTF_KEYUP;
    records[2].type = INPUT_MOUSE;
    // SendInput counts the records it sends, so the two key records pass and the mouse record ends
    // the call.
    EXPECT_EQ(SendInput(3, records, sizeof(INPUT)), 2u);  // stops at the mouse record
    EXPECT_EQ(SendInput(2, records, 28), 0u);             // wrong record size: nothing
    // Beep is recorded in the same trace, after the key records.
    Beep();
    EXPECT_EQ(recorder->trace().join(", "), "F10 down, F10 up, F1 down, F1 up, beep");
}
