/*
 * Tests ReplaceText's matching and compare modes, and that Pause keeps handling Qt events while it
 * waits, even for zero or negative times.
 */
#include "platform/RuntimeError.h"
#include "support/StringFuncs.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Compare mode 0 matches exact case and 1 ignores case; matching moves past each replacement, so
// inserted text and overlaps are never matched again.
TEST(StringFuncs, ReplaceTextReplacesEveryOccurrenceOnce) {
    const struct {
        const char* source;
        const char* find;
        const char* replace;
        int compare;
        const char* result;
    } cases[] = {
        {"a,b,,c", ",", "", 0, "abc"},
        {"((x))", "(", "", 0, "x))"},
        {"Jumpman (1983)", ")", "", 0, "Jumpman (1983"},
        {"no match", "z", "y", 0, "no match"},
        {"", ",", "", 0, ""},
        {"aaa", "a", "aa", 0, "aaaaaa"},  // replaced text is not searched again
        {"aaaa", "aa", "b", 0, "bb"},     // no overlaps
        {"Atari ATARI atari", "atari", "X", 0, "Atari ATARI X"},
        {"Atari ATARI atari", "atari", "X", 1, "X X X"},
        {"abc", "", "x", 0, "abc"},  // an empty find text leaves the source as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceText(c.source, c.find, c.replace, c.compare), QString::fromUtf8(c.result))
            << c.source << " / " << c.find;
    // An unknown compare mode such as 7 raises RuntimeError.
    EXPECT_THROW(ReplaceText("a", "a", "b", 7), RuntimeError);
}

TEST(StringFuncs, PauseHandlesEventsWhileItWaits) {
    bool handled = false;
    QTimer::singleShot(50, [&] { handled = true; });
    QElapsedTimer clock;
    clock.start();
    Pause(0.4f);
    EXPECT_TRUE(handled);
    // The lower bound leaves 10 ms for timer tolerance; the upper one only catches a Pause that
    // hangs.
    EXPECT_GE(clock.elapsed(), 390);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(StringFuncs, PauseOfNothingStillYields) {
    for (float seconds : {0.0f, -5.0f}) {
        bool handled = false;
        // A zero-delay timer only fires when events are processed, so it shows that Pause yields
        // at least once.
        QTimer::singleShot(0, [&] { handled = true; });
        QElapsedTimer clock;
        clock.start();
        Pause(seconds);
        EXPECT_TRUE(handled) << seconds;
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

}  // namespace
