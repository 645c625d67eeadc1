/*
 * Checks MemoryRule's two static helpers. leadingNumber reads a number from the start of a text.
 * adjustmentFor yields either nothing or a replacement memory text with its list item.
 */
#include "launch/MemoryRule.h"

#include <gtest/gtest.h>

TEST(MemoryRule, LeadingNumberReadsLikeVal) {
    struct Case {
        const char* text;
        double number;
    } cases[] = {
        {"48 K", 48},     {"320 K (compy)", 320}, {"", 0},       {"abc", 0},      {"  64", 64},
        {"1 2 8 K", 128}, {"-5x", -5},            {"1.5 K", 1.5}, {"2e2K", 200},  {"1e", 1},
        {"K 64", 0},      {".5", 0.5},            {"+", 0},
    };
    // Blanks inside the digits are skipped, so "1 2 8 K" reads 128. "1e" reads 1, and a text that
    // starts with a letter or a lone sign reads 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MemoryRule::leadingNumber(c.text), c.number) << c.text;
}

TEST(MemoryRule, LimitsFollowTheMachine) {
    struct Case {
        int machine;
        const char* ram;
        const char* text;  // nullptr: left alone
        int item;
    } cases[] = {
        {0, "128 K", "48 K", 4}, {1, "49 K", "48 K", 4}, {0, "16 K", nullptr, 0}, {1, "48 K", nullptr, 0},
        {2, "32 K", "64 K", 5},  {2, "Big", "64 K", 5},  {1, "Big", nullptr, 0},  {2, "320 K (compy)", nullptr, 0},
        {2, "64 K", nullptr, 0}, {3, "4 K", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto adjustment = MemoryRule::adjustmentFor(c.machine, c.ram);
        // For machine 1, "Big" reads 0 and is left alone, while machine 2 raises it to 64 K at
        // item 5.
        ASSERT_EQ(adjustment.has_value(), c.text != nullptr) << c.machine << " " << c.ram;
        if (adjustment) {
            EXPECT_EQ(adjustment->text, c.text);
            EXPECT_EQ(adjustment->item, c.item);
        }
    }
}
