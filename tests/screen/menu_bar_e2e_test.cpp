// The highlight bar of the real main menu: it follows the arrow keys and
// Home and End, the key letters of the choices it leaves stand out, and a
// message goes at the next key.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"

namespace {

// The column where needle starts on a row of a dumped screen; 0 if absent.
int column_of(const e2e::Screen& screen, int row, const std::string& needle) {
    const int length = static_cast<int>(needle.size());
    for (int c = 1; c + length - 1 <= 80; ++c)
        if (screen.text(row, c, c + length - 1) == needle) return c;
    return 0;
}

// The row holding needle; 0 if absent.
int row_of(const e2e::Screen& screen, const std::string& needle) {
    for (int r = 1; r <= 25; ++r)
        if (column_of(screen, r, needle) != 0) return r;
    return 0;
}

std::string attr_at(const e2e::Screen& screen, int row, int column) {
    return screen.attrs[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(column - 1) * 2, 2);
}

TEST(MenuBarE2E, BarFollowsTheKeysAndKeyLettersStandOut) {
    e2e::Session session;
    const auto run = session.run("<dump><End><dump><Home><Down><dump><Up><Up><dump><Esc>", {}, true);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 4u);

    const e2e::Screen& first = run.screens[0];
    const int start_row = row_of(first, "1  Tax Return");
    const int print_row = row_of(first, "2  Print Tax Returns");
    const int quit_row = row_of(first, "Q  Quit");
    ASSERT_NE(start_row, 0);
    ASSERT_NE(print_row, 0);
    ASSERT_NE(quit_row, 0);
    const int column = column_of(first, start_row, "1  Tax Return");
    ASSERT_EQ(column, column_of(first, quit_row, "Q  Quit"));

    // The bar starts on the first choice; its attribute covers a blank on each side.
    const std::string bar = attr_at(first, start_row, column + 3);
    EXPECT_EQ(attr_at(first, start_row, column - 1), bar);
    EXPECT_EQ(attr_at(first, start_row, column + 13), bar);
    const std::string plain = attr_at(first, print_row, column + 3);
    EXPECT_NE(plain, bar);

    struct Where {
        std::size_t screen;
        int highlighted;
        int left;  // a choice the bar has just left
    } const steps[] = {
        {1, quit_row, start_row},   // End
        {2, print_row, quit_row},   // Home, Down
        {3, quit_row, start_row},   // Up from the first choice wraps to the last
    };
    for (const Where& w : steps) {
        const e2e::Screen& s = run.screens[w.screen];
        EXPECT_EQ(attr_at(s, w.highlighted, column + 1), bar) << "screen " << w.screen;
        EXPECT_EQ(attr_at(s, w.left, column + 1), plain) << "screen " << w.screen;
        EXPECT_NE(attr_at(s, w.left, column), plain) << "key letter, screen " << w.screen;
    }
}

TEST(MenuBarE2E, ADigitWithoutAChoiceIsReportedAndClearedByTheNextKey) {
    e2e::Session session;
    const auto run = session.run("3<dump><Down><dump><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    EXPECT_EQ(run.screens[0].text(24, 3, 15), "Invalid value");
    EXPECT_EQ(run.screens[1].text(24, 1, 53), std::string(53, ' '));
}

}  // namespace
