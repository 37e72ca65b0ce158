// Line input in the real program, on the resident return's first pages:
// the checks that refuse a value keep the cursor on its line, accepted
// values let it move on, and auto-advance leaves a full field by itself.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

const char* const invalid_value = "Invalid value";

TEST(LineInputE2E, SocialSecurityNumberRefusedThenAWordAccepted)
{
    e2e::Session session;
    // Eleven characters fill the number's field, so it is left at once.
    e2e::RunResult r = session.run("11<Tab><Tab>123-45-678X<dump>AMISH<Tab>b<dump>");
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(24, 3, 15), invalid_value);
    EXPECT_EQ(r.screens[0].text(5, 35, 45), "123-45-678X");
    // Still on the number: typing replaces it, and the word is accepted
    // (the page's values are drawn again once a changed line is left).
    EXPECT_EQ(r.screens[1].text(5, 35, 45), "AMISH______");
    EXPECT_EQ(r.screens[1].text(24, 4, 8), "TAX =");
    EXPECT_EQ(r.screens[1].text(7, 35, 35), "b");
}

TEST(LineInputE2E, FilingStatusMustBeOneToFive)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11<PgDn>6<dump>2<dump>y<dump>");
    ASSERT_GE(r.screens.size(), 3u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(4, 77, 77), "6");
    EXPECT_EQ(r.screens[0].text(24, 3, 15), invalid_value);
    EXPECT_EQ(r.screens[1].text(4, 77, 77), "2");
    EXPECT_EQ(r.screens[1].text(24, 4, 8), "TAX =");
    // Accepted, the cursor went on to the yes/no line, where "y" is "Y".
    EXPECT_EQ(r.screens[2].text(12, 77, 77), "Y");
}

TEST(LineInputE2E, AutoAdvanceLeavesAFullDateLine)
{
    e2e::Session session;
    // The spouse's date is the last line of page 1: its eighth character
    // leaves it and the cursor wraps to the first line of the page.
    e2e::RunResult r = session.run("11<End>12-31-90X<dump>");
    ASSERT_GE(r.screens.size(), 1u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(20, 71, 78), "12-31-90");
    EXPECT_EQ(r.screens[0].text(4, 35, 46), "X           ");
}

TEST(LineInputE2E, InsertModeAndItsIndicator)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11abc<Tab><S-Tab><Ins><Right>X<dump><Tab><F4><Ins><dump>");
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    // Leaving the changed name line drew it again in capitals; the insert
    // then goes into the text as shown.
    EXPECT_EQ(r.screens[0].text(4, 35, 46), "AXBC________");
    EXPECT_EQ(r.screens[0].text(24, 65, 67), "INS");
    // The next Ins ends the mode.
    EXPECT_EQ(r.screens[1].text(4, 35, 46), "AXBC________");
    EXPECT_EQ(r.screens[1].text(24, 65, 67), "   ");
}

}  // namespace
