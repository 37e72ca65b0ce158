// A return file that fails to load: the user is told so on the menu that
// follows, and nothing of the damaged return stays to be continued or
// saved over the file.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

TEST(LoadFailureE2E, DamagedFileIsReportedAndLeavesNothingInMemory)
{
    e2e::Session session;
    e2e::RunResult saved = session.run("11JOHN<Tab><F2><Tab>MYRET<Tab>Test return<Enter><Esc><Esc>");
    ASSERT_EQ(saved.status, 0) << saved.stderr_text;
    const std::string good = session.read_file("MYRET.NY1");
    // Cut inside the carried-values block: the forms and lines were read.
    const std::string damaged = good.substr(0, good.size() - 20);
    session.write_file("MYRET.NY1", damaged);

    e2e::RunResult run = session.run("12<Enter><dump>13<dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    EXPECT_EQ(run.screens[0].text(24, 3, 26), "Error loading tax return");
    EXPECT_EQ(run.screens[1].text(24, 3, 37), "First load a tax return into memory");
    EXPECT_EQ(session.read_file("MYRET.NY1"), damaged);
}
