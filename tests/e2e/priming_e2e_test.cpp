// Priming driven as a user does it: F3 (or "P" in the editor's menu) lists
// the federal returns beside their instructions, Enter primes the return,
// the form shows the federal values and row 24 the recalculated tax, and
// the return now counts as changed. Damaged and missing files give their
// messages and leave the editor where it was.
#include <gtest/gtest.h>

#include "harness.h"
#include "tests/import/federal_file.h"

using e2e::RunResult;
using e2e::Session;
using federal_test::FederalFile;

namespace {

std::string federal_return()
{
    return FederalFile()
        .header("ANNA BELL")
        .form(1)
        .text(0, "ANNA B", 12)
        .text(1, "BELL", 20)
        .character(16, '1')
        .amount(82, 4500000)
        .form(43)
        .text(12, "ny", 2)
        .amount(13, 4500000)
        .amount(14, 300000)
        .bytes();
}

}  // namespace

TEST(PrimingE2E, F3ListsFederalReturnsAndPrimes)
{
    Session session;
    session.write_file("ANNA.R91", federal_return());
    session.write_file("OTHER.NY1", "not listed");
    RunResult run = session.run("11<dump><F3><dump><Enter><dump><Esc><dump><F9><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 4u);
    const e2e::Screen& before = run.screens[0];
    EXPECT_NE(before.text(24), run.screens[2].text(24));

    const e2e::Screen& list = run.screens[1];
    EXPECT_TRUE(list.contains("FEDERAL RETURNS")) << list.all();
    EXPECT_TRUE(list.contains("ANNA")) << list.all();
    EXPECT_TRUE(list.contains("ANNA BELL")) << list.all();
    EXPECT_FALSE(list.contains("OTHER")) << list.all();

    const e2e::Screen& primed = run.screens[2];
    EXPECT_TRUE(primed.contains("ANNA B")) << primed.all();
    EXPECT_TRUE(primed.contains("BELL")) << primed.all();
    // 45,000.00 of wages, single: the tax, and the 3,000.00 withheld less it.
    EXPECT_EQ(primed.text(24, 4, 8), "TAX =") << primed.all();
    EXPECT_NE(primed.text(24).find("TAX =         2714.00"), std::string::npos) << primed.text(24);
    EXPECT_NE(primed.text(24).find("OVERPAID =     286.00"), std::string::npos) << primed.text(24);

    // The primed return is a changed one: leaving asks first.
    EXPECT_TRUE(run.screens[3].contains("OK to quit without saving tax return?")) << run.screens[3].all();
}

// The primed return takes the federal file's name and description for its
// next save.
TEST(PrimingE2E, TheReturnTakesTheFederalName)
{
    Session session;
    session.write_file("ANNA.R91", federal_return());
    RunResult run = session.run("11<F3><Enter><F2><dump><Esc><Esc><F9><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const e2e::Screen& save = run.screens[0];
    EXPECT_TRUE(save.contains("ANNA    ") || save.contains("ANNA____")) << save.all();
    EXPECT_TRUE(save.contains("ANNA BELL")) << save.all();
}

TEST(PrimingE2E, EditorMenuPrimesWithP)
{
    Session session;
    session.write_file("ANNA.R91", federal_return());
    RunResult run = session.run("11<F5><dump>P<Enter><dump><Esc><F9><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    EXPECT_TRUE(run.screens[0].contains("Prime from a federal return")) << run.screens[0].all();
    EXPECT_TRUE(run.screens[1].contains("ANNA B")) << run.screens[1].all();
}

TEST(PrimingE2E, MissingAndDamagedFiles)
{
    {
        Session session;
        RunResult run = session.run("11<F3><dump><Esc><F9><Esc>");
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        EXPECT_EQ(run.screens[0].text(24, 3, 28), "No tax returns on diskette") << run.screens[0].all();
        // Back on the form: the first page of the resident return.
        EXPECT_TRUE(run.screens[0].contains("PG  1 of")) << run.screens[0].all();
    }
    {
        Session session;
        const std::string broken = FederalFile().form(1).text(0, "HALF", 12).bytes() + "\x20";
        session.write_file("BROKEN.R91", broken);
        RunResult run = session.run("11<F3><Enter><dump><Esc><F9><Esc>");
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        const e2e::Screen& shown = run.screens[0];
        EXPECT_EQ(shown.text(24, 3, 26), "Error loading tax return") << shown.all();
        // The line read before the damage stays.
        EXPECT_TRUE(shown.contains("HALF")) << shown.all();
        EXPECT_EQ(session.read_file("BROKEN.R91"), broken);
    }
}
