// A return typed in the editor, saved with F2 and loaded back from the pick
// list, as a user does it.
#include <gtest/gtest.h>

#include "harness.h"

TEST(SaveLoadE2E, TypedReturnComesBackFromItsFile)
{
    e2e::Session session;
    e2e::RunResult saved =
        session.run("11JOHN<Tab><F2><Tab>MYRET<Tab>Test return<Enter><Esc><Esc>");
    ASSERT_EQ(saved.status, 0) << saved.stderr_text;
    ASSERT_TRUE(session.file_exists("MYRET.NY1"));
    EXPECT_FALSE(session.file_exists("MYRET.$$$"));

    e2e::RunResult loaded = session.run("12<dump><Enter><dump><Esc><Esc><Esc>");
    ASSERT_EQ(loaded.status, 0) << loaded.stderr_text;
    ASSERT_GE(loaded.screens.size(), 2u);
    EXPECT_TRUE(loaded.screens[0].contains("MYRET"));
    EXPECT_TRUE(loaded.screens[0].contains("Test return"));
    EXPECT_EQ(loaded.screens[1].text(4, 35, 38), "JOHN");

    // Saving again under the same name asks what to do with the old file;
    // keeping it as a backup leaves MYRET.BKN beside the new return.
    std::string before = session.read_file("MYRET.NY1");
    e2e::RunResult again = session.run("12<Enter><Tab>X<Tab><F2><F2>1<Esc><Esc><Esc>");
    ASSERT_EQ(again.status, 0) << again.stderr_text;
    EXPECT_TRUE(session.file_exists("MYRET.BKN"));
    EXPECT_EQ(session.read_file("MYRET.BKN"), before);
}

TEST(EditorFrameE2E, RecalculationKeepsThePageHeading)
{
    e2e::Session session;
    e2e::RunResult run = session.run("11<Alt-3><dump><F4><dump><F9><dump><Esc><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 3u);
    const std::string heading = run.screens[0].text(2);
    EXPECT_NE(heading.find("FEDERAL INCOME"), std::string::npos) << heading;
    EXPECT_EQ(run.screens[1].text(2), heading);  // F4: values redrawn
    EXPECT_EQ(run.screens[2].text(2), heading);  // F9: values redrawn
}

TEST(EditorFrameE2E, TaxSummaryFollowsEveryChangedLine)
{
    e2e::Session session;
    // Wages typed on the income page and Tab: the total lines and row 24
    // show the new tax at once; moving over a line unchanged draws nothing.
    e2e::RunResult run = session.run("11<Alt-3>30000<Tab><dump><Tab><dump><Esc>Y<Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    EXPECT_EQ(run.screens[0].text(24, 4, 24), "TAX =         1533.00");
    EXPECT_NE(run.screens[0].text(19).find("30000.00"), std::string::npos);
    EXPECT_EQ(run.screens[1].text(24, 4, 24), "TAX =         1533.00");
}
