// The shipped program screens as the real program draws them: menus from
// the compiled screen file, including the highlighted choice, which the
// program draws byte by byte from the stored text.
#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/harness.h"

namespace {

TEST(ShippedScreens, MenusShowEveryChoiceInFullAlsoWhenHighlighted) {
    e2e::Session session;
    // The main menu, then the return menu with its first choice highlighted,
    // then the return menu with the bar moved down one choice.
    e2e::RunResult run = session.run("<dump>1<dump><Down><dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 3u);

    struct Expect {
        std::size_t screen;
        int row;
        const char* text;
    };
    const std::vector<Expect> cases = {
        {0, 6, "MAIN MENU"},
        {0, 9, "1  Tax Return"},
        {0, 10, "2  Print Tax Returns"},
        {0, 11, "4  Setup"},
        {0, 14, "Q  Quit"},
        {1, 6, "TAX RETURN MENU"},
        {1, 9, "1  Start a new resident return (IT-201)"},
        {2, 9, "1  Start a new resident return (IT-201)"},
        {2, 10, "A  Start a new short resident return (IT-200)"},
        {2, 14, "Q  Return to main menu"},
    };
    for (const Expect& e : cases) {
        const std::string row = run.screens[e.screen].text(e.row);
        SCOPED_TRACE(row);
        const std::size_t at = row.find(e.text);
        ASSERT_NE(at, std::string::npos) << "screen " << e.screen << " row " << e.row;
        // Nothing but blanks between the choice and the box's right edge.
        const std::size_t end = at + std::string(e.text).size();
        const std::size_t edge = row.find("║", end);
        ASSERT_NE(edge, std::string::npos);
        EXPECT_EQ(row.substr(end, edge - end).find_first_not_of(' '), std::string::npos);
    }
    EXPECT_EQ(run.screens[0].text(1, 26, 55), "NEW YORK STATE 1991 INCOME TAX");
}

}  // namespace
