// What a line takes, through the real program: an amount past the 32-bit
// range of its value or past its field is refused as typed, with the
// largest amount named, and the line keeps what it held; a field redrawn
// after a longer value leaves nothing of it behind.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

const char* const largest_message = "Largest amount for this line: 21,474,836.47";

// Line 1 of the resident return: row 3, field from column 67 to 77.
std::string line_1(const e2e::Screen& s) { return s.text(3, 67, 77); }

}  // namespace

TEST(AmountLimitsE2E, AnAmountPastTheRangeIsRefusedAsTyped)
{
    struct Case {
        const char* typed;
        const char* why;
    } const cases[] = {
        {"30000000<Tab>", "past the 32-bit range"},
        {"9999999999<Tab>", "too long for the field with its cents"},
        // eleven places fill the field: the last one leaves the line
        {"21474836.48", "one cent past the range"},
    };
    for (const Case& c : cases) {
        e2e::Session session;
        // Refused on Tab, the cursor stays: the next amount typed is line 1's.
        const e2e::RunResult run = session.run(std::string("11<Alt-3>1500<Tab><Up>") + c.typed +
                                               "<dump>20150000<Tab><F4><dump><Esc>Y<Esc>");
        ASSERT_EQ(run.status, 0) << c.why << run.stderr_text;
        const e2e::Screen& refused = run.screens[0];
        EXPECT_EQ(line_1(refused), "    1500.00") << c.why << "\n" << refused.all();
        EXPECT_EQ(refused.text(24, 3, 45), largest_message) << c.why << "\n" << refused.all();
        const e2e::Screen& taken = run.screens[1];
        EXPECT_EQ(line_1(taken), "20150000.00") << c.why << "\n" << taken.all();
        EXPECT_EQ(taken.text(4, 67, 77), "           ") << c.why << ": nothing went to line 2";
    }
}

// A calculated line whose value is too long for its field shows "*" across
// it; once shorter, the value stands alone, with no digit of the longer one
// left beside it.
TEST(AmountLimitsE2E, ARedrawnFieldClearsItsWholeWidth)
{
    e2e::Session session;
    // Two losses of 9,999,999.99 (each fills its field, so it advances).
    const e2e::RunResult run =
        session.run("11<Alt-3>-9999999.99-9999999.99<F4><dump><Up><C-End><Tab><F4><dump><Esc>Y<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    // Line 17 (row 19): the total of lines 1 to 16.
    EXPECT_EQ(run.screens[0].text(19, 64, 80), "C  ***********   ") << run.screens[0].all();
    EXPECT_EQ(run.screens[1].text(19, 64, 80), "C  -9999999.99   ") << run.screens[1].all();
}
