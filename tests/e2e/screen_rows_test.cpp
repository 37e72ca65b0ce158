// The heading row and the message row as the user sees them: titles leave
// nothing behind, the clock comes back at once after a clear, and the tax
// summary comes back once a message is gone.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

TEST(ScreenRowsE2E, ScreensOverALongTitleClearItsRow)
{
    // The nonresident return's title is longer than the program's heading.
    for (const std::string keys : {"1N<F2><dump><Esc>", "1N<Alt-R><dump><Esc>", "1N<Alt-F><dump><Esc>"}) {
        e2e::Session session;
        e2e::RunResult run = session.run(keys + "<Esc>Y<Esc>");
        ASSERT_EQ(run.status, 0) << keys << run.stderr_text;
        EXPECT_EQ(run.screens[0].text(1, 1, 65), " Tabulon                 NEW YORK STATE 1991 INCOME TAX" + std::string(10, ' '))
            << keys;
    }
}

TEST(ScreenRowsE2E, ClockIsDrawnAgainAfterEveryClear)
{
    e2e::Session session;
    e2e::RunResult run = session.run("11<dump><PgDn><dump><Alt-4><dump><F8><Esc><dump><Esc>Y<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(run.screens[k].text(1, 66, 79), "04/15/92 09:30") << k;
}

TEST(ScreenRowsE2E, TaxSummaryComesBackWhenTheMessageGoes)
{
    e2e::Session session;
    // Wages first, so the summary has a tax to show; then a key on a
    // calculated line gives a message, and the next key takes it away.
    e2e::RunResult run = session.run("11<Alt-3>30000<Tab><Alt-4><Tab><Tab><Tab><Tab>5<dump><Tab><dump><Esc>Y<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    EXPECT_EQ(run.screens[0].text(24, 3, 10), "Calculat");
    EXPECT_EQ(run.screens[1].text(24, 4, 24), "TAX =         1533.00");
}

TEST(ScreenRowsE2E, WindowsLeaveNothingBehind)
{
    e2e::Session session;
    // Help from the calculator: the form and the calculator come back whole.
    e2e::RunResult help = session.run("11+<dump><F1><Esc><dump><Esc><Esc>Y<Esc>");
    ASSERT_EQ(help.status, 0) << help.stderr_text;
    ASSERT_GE(help.screens.size(), 2u);
    EXPECT_EQ(help.screens[1].all(), help.screens[0].all());
    // The list of all forms has no page number of the form under it.
    e2e::RunResult list = session.run("11<F8><dump><Esc><Esc>Y<Esc>");
    ASSERT_EQ(list.status, 0) << list.stderr_text;
    EXPECT_TRUE(list.screens[0].contains("ALL TAX FORMS"));
    EXPECT_EQ(list.screens[0].text(24, 66, 80), std::string(15, ' '));
}

TEST(ScreenRowsE2E, ReadOnlyTextsShowBlanksAndWholeWords)
{
    e2e::Session session;
    e2e::RunResult run = session.run("1N<Alt-R><dump><Esc><Alt-3><Down><F6><dump><F10><Esc>Y<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    const e2e::Screen& list = run.screens[0];
    EXPECT_EQ(list.text(4, 3, 78), "Tax return file:" + std::string(60, ' '));
    EXPECT_EQ(list.text(7, 5, 43), "Nonresident and Part-Year Resident     ");
    EXPECT_EQ(list.all().find('_'), std::string::npos) << list.all();
    const std::string heading = run.screens[1].text(2);
    EXPECT_NE(heading.find("Statement for  Nonresident and Part-Year Resident Return IT-203 Line 2      "),
              std::string::npos)
        << heading;
}

TEST(ScreenRowsE2E, CopiesOfOnePersonAreToldApart)
{
    e2e::Session session;
    // Two Yonkers nonresident forms, both the taxpayer's own.
    e2e::RunResult run = session.run(
        "11<Alt-8><Down><Down><Down><Down><Down><Down><F6><F10><F6><dump><Down><Enter><F10><F6><dump>"
        "<Esc><Esc>Y<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    EXPECT_TRUE(run.screens[0].contains("Your Y-203  ")) << run.screens[0].all();
    EXPECT_FALSE(run.screens[0].contains("#1"));
    EXPECT_TRUE(run.screens[1].contains("Your Y-203 #1")) << run.screens[1].all();
    EXPECT_TRUE(run.screens[1].contains("Your Y-203 #2")) << run.screens[1].all();
}

TEST(ScreenRowsE2E, HelpGivesBackTheScreenItCovered)
{
    // Screens that draw only their own window again after help.
    const char* const screens[] = {
        "4",            // the setup menu
        "41",           // directories and choices
        "11<F2>",       // the save screen
        "11<F7>",       // the print menu
        "11<F7>1",      // printer setup
        "11<F7>11",     // printer type
        "11<F7>2",      // print options
    };
    for (const std::string keys : screens) {
        e2e::Session session;
        e2e::RunResult run = session.run(keys + "<dump><F1>x<dump>");
        ASSERT_EQ(run.status, 3) << keys << run.stderr_text;  // the script ends on that screen
        ASSERT_GE(run.screens.size(), 2u) << keys;
        EXPECT_EQ(run.screens[1].all(), run.screens[0].all()) << keys;
    }
}

TEST(ScreenRowsE2E, SetupMenuOverTheFormComesBackWhole)
{
    // Each setup screen, left with Esc, gives back the setup menu as it was
    // over the form of Alt-S.
    for (const std::string screen : {"1", "2", "3"}) {
        e2e::Session session;
        e2e::RunResult run = session.run("11JOHN<Tab><Alt-S><dump>" + screen + "<Esc><dump>");
        ASSERT_EQ(run.status, 3) << screen << run.stderr_text;
        ASSERT_GE(run.screens.size(), 2u) << screen;
        for (int row = 3; row <= 22; ++row)
            EXPECT_EQ(run.screens[1].text(row), run.screens[0].text(row)) << screen << " row " << row;
    }
}
