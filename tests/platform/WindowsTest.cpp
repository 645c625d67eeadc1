/*
 * Tests choosing and raising a window by title through a recording keyboard backend. chooseWindow
 * returns the index of the chosen title, or -1. AppActivate and TryAppActivate go through whatever
 * backend KeyboardHost holds, so the test installs a KeyboardRecorder, checks its trace of each
 * attempt and removes it at the end.
 */
#include <gtest/gtest.h>

#include "platform/RuntimeError.h"
#include "platform/keyboard/KeyboardBackend.h"
#include "platform/keyboard/KeyboardRecorder.h"
#include "platform/keyboard/Windows.h"

TEST(Windows, ChoosesExactTitleFirstThenTopmostPrefix) {
    // Traced cases: "Atari800" equals title 3 exactly, so it wins over title 0, which only starts
    // with it. "Atari800Win Plus 4.0:" equals no title, so the first title in list order that
    // starts with it, index 0, is chosen. The lower-case "river" case shows the prefix test
    // ignores case. "otes" shows that an ending is not a match.
    const QStringList titles = {"Atari800Win Plus 4.0: Jumpman", "Notes", "Atari800Win Plus 4.0: River Raid",
                                "Atari800"};
    struct Case {
        const char* title;
        int index;
    } cases[] = {
        {"Atari800Win Plus 4.0:", 0},
        {"Atari800", 3},
        {"atari800win plus 4.0: river", 2},
        {"Notes", 1},
        {"Note", 1},
        {"otes", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseWindow(titles, c.title), c.index) << c.title;
}

TEST(Windows, AppActivateRaisesWhenNoWindowMatches) {
    auto recorder = std::make_shared<KeyboardRecorder>();
    recorder->setWindows({"Orvalle", "Atari800Win Plus 4.0: Jumpman"});
    KeyboardHost::setBackend(recorder);

    AppActivate("Atari800Win");
    EXPECT_EQ(recorder->activeWindow(), "Atari800Win Plus 4.0: Jumpman");
    // Where AppActivate fails with error 5, TryAppActivate reports the same miss as false; the
    // trace below still records it.
    EXPECT_FALSE(TryAppActivate("Atari800Win Plus 3"));
    try {
        AppActivate("Missing");
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    EXPECT_EQ(recorder->trace(),
              QStringList({"activate Atari800Win found", "activate Atari800Win Plus 3 missing",
                           "activate Missing missing"}));
    // The backend is shared process state, so it is cleared here to keep the recorder out of later
    // tests.
    KeyboardHost::setBackend(nullptr);
}
