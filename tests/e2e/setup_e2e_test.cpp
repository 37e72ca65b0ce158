// The setup menu driven as a user does it: from the main menu ("4") and
// from the editor (Alt-S), its highlight after a screen, its keys, and a
// colour change that shows on the next screen and is saved at exit.
#include <gtest/gtest.h>

#include "harness.h"

using e2e::RunResult;
using e2e::Session;

namespace {

// The attribute byte of a cell (1-based row and column) as hex digits.
std::string attr(const e2e::Screen& s, int row, int column)
{
    return s.attrs[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(column - 1) * 2, 2);
}

// The column where a menu item's text starts on its row.
int column_of(const e2e::Screen& s, int row, const std::string& item)
{
    std::string text = s.text(row);
    std::size_t at = text.find(item);
    return at == std::string::npos ? -1 : static_cast<int>(at) + 1;
}

}  // namespace

TEST(SetupE2E, ColourScreenLeftWithEscHighlightsTheThirdItem)
{
    Session session;
    RunResult run = session.run("4<dump>2<Esc><dump><Esc><Esc>", {}, true);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    const e2e::Screen& first = run.screens[0];
    const e2e::Screen& after = run.screens[1];
    ASSERT_TRUE(after.contains("SETUP MENU")) << after.all();
    const int row1 = 9, row3 = 11;
    const int c1 = column_of(first, row1, "1  Directories");
    const int c3 = column_of(after, row3, "3  Preparer");
    ASSERT_GT(c1, 0) << first.all();
    ASSERT_GT(c3, 0) << after.all();
    // The selection bar: bright white on black in the colour scheme.
    EXPECT_EQ(attr(first, row1, c1), "0F");
    EXPECT_EQ(attr(after, row3, c3), "0F");
    EXPECT_NE(attr(after, row1, column_of(after, row1, "1  Directories")), "0F");
    EXPECT_NE(attr(after, 10, column_of(after, 10, "2  Screen")), "0F");
}

TEST(SetupE2E, ColourShowsOnTheNextScreenAndIsSavedAtExit)
{
    Session session;
    // Screen background 4 (red): the main menu drawn next is red.
    RunResult run = session.run("4204<Esc><Esc><dump><Esc>", {}, true);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const e2e::Screen& menu = run.screens[0];
    ASSERT_TRUE(menu.contains("MAIN MENU")) << menu.all();
    EXPECT_EQ(attr(menu, 23, 1), "47");
    EXPECT_NE(session.read_file("RE91.OPT").find("E04071507111103001515"), std::string::npos)
        << session.read_file("RE91.OPT");
}

TEST(SetupE2E, MenuKeys)
{
    Session session;
    // "4" shows the menu again; "7" is no choice.
    RunResult run = session.run("44<dump>7<dump><Esc><dump><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_TRUE(run.screens[0].contains("SETUP MENU"));
    EXPECT_EQ(run.screens[0].text(24, 3, 15), "             ");
    EXPECT_EQ(run.screens[1].text(24, 3, 15), "Invalid value");
    EXPECT_TRUE(run.screens[2].contains("MAIN MENU")) << run.screens[2].all();
}

TEST(SetupE2E, PrintFieldsAndChoicesAreSaved)
{
    Session session;
    // The print fields: mark X (a full field moves on) and the preparer's
    // name; then whole dollars on the directory screen.
    RunResult run = session.run("43XJANE DOE CPA<Esc>1<Tab><Tab><Tab>Y<Esc><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const std::string options = session.read_file("RE91.OPT");
    EXPECT_NE(options.find("\nJX"), std::string::npos) << options;
    EXPECT_NE(options.find("\nLJANE DOE CPA"), std::string::npos) << options;
    EXPECT_NE(options.find("\nFY2YY"), std::string::npos) << options;
}

TEST(SetupE2E, AltSInTheEditorReachesTheSetupMenuAndComesBack)
{
    Session session;
    RunResult run = session.run("11<Alt-S><dump><Esc><dump><F5>7<dump><Esc><dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 4u);
    EXPECT_TRUE(run.screens[0].contains("SETUP MENU")) << run.screens[0].all();
    EXPECT_TRUE(run.screens[1].contains("PG  1 of")) << run.screens[1].all();
    EXPECT_TRUE(run.screens[2].contains("SETUP MENU")) << run.screens[2].all();
    EXPECT_TRUE(run.screens[3].contains("PG  1 of")) << run.screens[3].all();
    EXPECT_FALSE(run.screens[3].contains("SETUP MENU")) << run.screens[3].all();
}
