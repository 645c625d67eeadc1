/*
 * Tests the parser that turns key strings into key events sent through the keyboard backend, which
 * here is a recorder. Each case clears the recorder, sends a string, and compares the recorded key
 * events as rendered by events(). A malformed string must raise RuntimeError with a number, a
 * description and a source, and any modifiers still held must be released first; member functions
 * called directly raise with an empty source. The tests also pin down the table of named keys and
 * the lone F10, which is sent without the extended-key flag.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "keys/cSendKeys.h"
#include "platform/RuntimeError.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/keyboard/KeyboardRecorder.h"

namespace {

class cSendKeysTest : public ::testing::Test {
protected:
    void SetUp() override { KeyboardHost::setBackend(recorder); }
    void TearDown() override { KeyboardHost::setBackend(nullptr); }

    // The key events as "A down", "Shift up"; a key sent without the
    // extended-key flag is marked "(plain)".
    QStringList events() const {
        QStringList out;
        // Activation entries are skipped; only key entries are rendered.
        for (const auto& e : recorder->entries()) {
            if (e.kind != KeyboardRecorder::Entry::Kind::Key) continue;
            QString line = describeKeyEvent(e.key);
            if (!(e.key.dwFlags & KEYEVENTF_EXTENDEDKEY)) line += QStringLiteral(" (plain)");
            out << line;
        }
        return out;
    }

    // Each key pressed once, "A" for "A down", "A up".
    static QStringList taps(const QStringList& keys) {
        QStringList out;
        // For example, {"A","B"} gives "A down", "A up", "B down", "B up".
        for (const QString& key : keys) out << key + " down" << key + " up";
        return out;
    }

    std::shared_ptr<KeyboardRecorder> recorder = std::make_shared<KeyboardRecorder>();
    // One instance serves every case in a test, so no case may depend on what an earlier call left
    // behind.
    cSendKeys keys;
};

// Pairs a key string with the events it is expected to produce.
struct Typed {
    const char* keys;
    QStringList events;
};

}  // namespace

TEST_F(cSendKeysTest, KeyStringsBecomeExtendedKeyEvents) {
    const QStringList shiftA = {"Shift down", "Shift up", "A down", "A up"};
    // "+" holds Shift for the next key only, or for a whole bracketed group; a trailing "+"
    // presses and releases Shift on its own; a count of zero or less types nothing; outside
    // braces, "(" and "}" are plain keys.
    const Typed cases[] = {
        {"abc", taps({"A", "B", "C"})},
        {"ABC", taps({"A", "B", "C"})},  // the shift state of a character is dropped
        {"+a", shiftA},
        {"+(ab)", {"Shift down", "A down", "A up", "B down", "B up", "Shift up"}},
        {"%(+(x))", {"Alt down", "Shift down", "X down", "X up", "Shift up", "Alt up"}},
        {"~", {"Ctrl down", "Ctrl up"}},
        {"a+", QStringList{"A down", "A up", "Shift down", "Shift up"}},
        {"{~}", taps({"ENTER"})},
        {"{ENTER}", taps({"ENTER"})},
        {"{enter}", taps({"ENTER"})},
        {"{LEFT 3}", taps({"LEFT", "LEFT", "LEFT"})},
        {"{LEFT 0}", {}},
        {"{LEFT -2}", {}},
        {"{up 2.5}", taps({"UP", "UP"})},  // halves go to even
        {"{a  2}", taps({"A", "A"})},      // the count text may carry blanks
        {"{}}", taps({"]"})},              // the key that carries "}", without Shift
        {"{FOO}", taps({"F"})},            // not a name: the key of its first character
        {"{PRTSC}", taps({"VK42"})},
        {"(a}", taps({"9", "A", "]"})},
        {"a b", taps({"A", "SPACE", "B"})},
    };
    for (const Typed& c : cases) {
        recorder->clear();
        // The recorder is cleared before each case, so events() holds only that case's keys.
        keys.SendKeys(QString::fromUtf8(c.keys));
        EXPECT_EQ(events(), c.events) << c.keys;
    }
}

// Errors the parser finds itself carry number 0, and positions are 1-based: "{LEFT x}" has eight
// characters and is reported at position 9, one past its end.
TEST_F(cSendKeysTest, MalformedStringsStopAndReleaseHeldModifiers) {
    const struct {
        const char* keys;
        QStringList events;
        int number;
        const char* message;
    } cases[] = {
        {"{LEFT x}", {}, 0, "Invalid sendkeys command; key repetitions 'x' is invalid near position 9"},
        {"{}", {}, 0, "Invalid sendkeys command; opening { without content or closing } at position 1"},
        {"ab{", taps({"A", "B"}), 0,
         "Invalid sendkeys command; opening { without content or closing } at position 3"},
        {"{F10", {}, 0, "Invalid sendkeys command; opening { without closing } at position 1"},
        {"a)", taps({"A"}), 0, "Invalid sendkeys command: unmatched ) at position 2"},
        {"+(a",
         {"Shift down", "A down", "A up", "Shift up"},
         0,
         "Invalid sendkeys command: more open brackets than close brackets."},
        {"%(a{NOPE",
         {"Alt down", "A down", "A up", "Alt up"},
         0,
         "Invalid sendkeys command; opening { without closing } at position 4"},
        // Errors met on the way keep their number; the stack is released top first.
        {"~(+(b{ 1}",
         {"Ctrl down", "Shift down", "B down", "B up", "Shift up", "Ctrl up"},
         9,
         "Subscript out of range"},
        {"{ 3}", {}, 9, "Subscript out of range"},
        {"x\xC3\xA9", taps({"X"}), 9, "Key \xC3\xA9 could not be interpreted."},
        {"{LEFT 3000000000}", {}, 6, "Overflow"},
        // A line break would type Enter: refused before the first key.
        {"D:\\a\ndel x\n.atr", {}, 0, "Invalid sendkeys command: a line break in \"D:\\a\\ndel x\\n.atr\""},
        {"ab\r", {}, 0, "Invalid sendkeys command: a line break in \"ab\\r\""},
    };
    // Every case must throw; a case that returns is counted as a failure.
    for (const auto& c : cases) {
        recorder->clear();
        try {
            keys.SendKeys(QString::fromUtf8(c.keys));
            ADD_FAILURE() << c.keys << " raised nothing";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.keys;
            EXPECT_EQ(e.description(), QString::fromUtf8(c.message)) << c.keys;
            // Errors raised through SendKeys carry the class's source name.
            EXPECT_EQ(e.source(), "test_keys.cSendKeys") << c.keys;
        }
        // The events are compared after the throw as well, which shows the keys typed before the
        // error and the held modifiers released.
        EXPECT_EQ(events(), c.events) << c.keys;
    }
}

// The twenty rows give 25 names, and with F1 to F16 that makes 41.
TEST_F(cSendKeysTest, KeyTableHoldsTheFortyOneNames) {
    const struct {
        QStringList names;
        int code;
    } table[] = {
        {{"BACKSPACE", "BS", "BKSP"}, 8},
        {{"TAB"}, 9},
        {{"ENTER", "~"}, 13},
        {{"BREAK"}, 19},
        {{"CAPSLOCK"}, 20},
        {{"ESC"}, 27},
        {{"PGUP"}, 33},
        {{"PGDN"}, 34},
        {{"END"}, 35},
        {{"HOME"}, 36},
        {{"LEFT"}, 37},
        {{"UP"}, 38},
        {{"RIGHT"}, 39},
        {{"DOWN"}, 40},
        {{"PRTSC"}, 42},
        {{"INS", "INSERT"}, 45},
        {{"DELETE", "DEL"}, 46},
        {{"HELP"}, 47},
        {{"NUMLOCK"}, 144},
        {{"SCROLLLOCK"}, 145},
    };
    int names = 0;
    auto pressedCode = [this](const QString& name) {
        recorder->clear();
        keys.KeyPress(name);
        const auto& entries = recorder->entries();
        // Exactly two entries means one press and one release; any other count gives -1, so the
        // test fails.
        return entries.size() == 2 ? int(entries[0].key.wVk) : -1;
    };
    for (const auto& row : table) {
        for (const QString& name : row.names) {
            ++names;
            EXPECT_EQ(pressedCode(name), row.code) << name.toStdString();
            // Lower-case names must map to the same code.
            EXPECT_EQ(pressedCode(name.toLower()), row.code) << name.toStdString();
        }
    }
    // Function keys run from 112 for F1 up to 127 for F16, that is 111 plus the number.
    for (int n = 1; n <= 16; ++n, ++names) EXPECT_EQ(pressedCode(QStringLiteral("f%1").arg(n)), 111 + n);
    EXPECT_EQ(names, 41);
}

TEST_F(cSendKeysTest, MembersCalledDirectly) {
    keys.KeyPress("TAB", "2");
    keys.KeyPress("nope");  // the key of "n"
    keys.KeyPress("a", 0);
    EXPECT_EQ(events(), taps({"TAB", "TAB", "N"}));

    EXPECT_EQ(keys.KeyCode("a"), 65);
    EXPECT_EQ(keys.KeyCode("A"), 65);
    // "}" maps to the code of the key that carries it, 0xDD.
    EXPECT_EQ(keys.KeyCode("}"), 0xDD);
    EXPECT_EQ(keys.KeyCode("\xC3\xA9"), 255);  // no key carries it

    // Direct calls raise without the class's source.
    recorder->clear();
    const struct {
        std::function<void()> call;
        int number;
    } failures[] = {
        {[this] { keys.KeyPress(""); }, 9},
        {[this] { keys.KeyPress(QString::fromUtf8("\xC3\xA9")); }, 9},
        {[this] { keys.KeyPress("a", "many"); }, 13},
        {[this] { keys.KeyDown(256); }, 6},
        {[this] { keys.KeyUp(-1); }, 6},
        {[this] { keys.KeyCode(""); }, 9},
    };
    for (const auto& f : failures) {
        try {
            f.call();
            ADD_FAILURE() << "raised nothing";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), f.number);
            EXPECT_EQ(e.source(), "");
        }
    }
    // None of the failing calls sent a key.
    EXPECT_TRUE(events().isEmpty());

    // Codes 0 and 255 are the bounds that are still accepted.
    keys.KeyDown(255);
    keys.KeyUp(0);
    EXPECT_EQ(events(), QStringList({"VK255 down", "VK0 up"}));
}

TEST_F(cSendKeysTest, SendKeyF10AloneGoesWithoutTheExtendedFlag) {
    keys.SendKeyF10();
    ASSERT_EQ(recorder->entries().size(), 2u);
    // Code 121, which is F10 (111 plus 10), goes with no flags at all on the press and with only
    // KEYEVENTF_KEYUP on the release.
    EXPECT_EQ(recorder->entries()[0].key, (KEYBDINPUT{121, 0, 0, 0, 0}));
    EXPECT_EQ(recorder->entries()[1].key, (KEYBDINPUT{121, 0, KEYEVENTF_KEYUP, 0, 0}));
}
