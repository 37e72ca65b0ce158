// Taxes from the rate schedules: the 50-dollar bands below 65,000.00, the
// whole-dollar rounding, the bracket edges of every schedule, and the law's
// data itself.
#include <gtest/gtest.h>

#include <cmath>

#include "calc/calc.h"
#include "tests/calc/whole_dollar_option.h"

namespace {

// Runs compute_tax and choose_schedule over tables of cases, then checks the rows of the schedules
// themselves. Amounts are whole numbers of cents, so 2400000 is 24,000.00. In a case the kind and
// the filing status pick the schedule, the amount is the income to tax, and the result must match
// to the cent. Results depend on the global whole-dollar setting, so the tests that call
// compute_tax first fix it with a WholeDollarOption object, which puts the old setting back when
// the test ends.
struct TaxCase {
    char kind;
    char status;
    Money amount;
    Money expected;
};

// For kinds T and C an amount below 65,000.00 is replaced by the middle of its 50-dollar band.
// 20,049.99 lies in the band from 20,000.00 and is taxed as 20,025.00: 665.00 plus 7,025.00 at
// 7.875 % is 1,218.21875, so 1,218.00. One cent more moves to the band from 20,050.00, taxed as
// 20,075.00, and gives 1,222.00. Zero and negative amounts give no tax, although the lowest band
// would give 1.00.
TEST(ComputeTax, BandsRoundingAndTheSwitchAt65000)
{
    // 38,657.25 for status 2 at 500,000.00 is 4,401.00, the tax at 65,000.00, plus 435,000.00 at
    // 7.875 %. For kind 1, 100,000.00 comes to 7,303.53125, and the part below a cent is cut off.
    // The case at 65,000.38 guards the single-precision step: cutting the unrounded 4,760.0299
    // would give 4,760.02.
    const TaxCase cases[] = {
        // taxed as 24,025.00: 1,533.21875, truncated to 1,533.21, rounded
        {'T', '1', 2400000, 153300},
        // every amount from 20,000.00 to 20,049.99 is taxed as 20,025.00
        {'T', '1', 2000000, 121800},
        {'T', '1', 2004999, 121800},
        {'T', '1', 2005000, 122200},
        {'T', '1', 1, 100},  // taxed as 25.00
        {'T', '1', 0, 0},
        {'T', '1', -500, 0},
        {'C', '2', -1, 0},
        // midpoint 64,975.00, rounded to dollars; exactly at 65,000.00 no band
        // and cents are kept
        {'T', '1', 6499999, 475800},
        {'T', '1', 6500000, 476000},
        {'T', '1', 7000000, 515375},
        {'T', '2', 50000000, 3865725},
        {'C', '1', 7000000, 286500},
        // Single precision: 4,760.0299... stored as a float becomes 4,760.03
        {'T', '1', 6500038, 476003},
        // The following-year kinds are taxed exactly, but rounded to dollars
        // below 65,000.00: 1,228.53125 (a band would have given 1,230.00)
        {'1', '1', 2000000, 122900},
        {'2', '1', 800000, 20100},  // a band would have given 202.00
        {'1', '1', 10000000, 730353},
        // Status 3 uses the single filer's schedules, 5 the joint ones
        {'T', '3', 2400000, 153300},
        {'T', '5', 3000000, 164700},
        {'C', '3', 2000000, 66600},
        {'2', '5', 5000000, 180700},
    };
    // The object needs a name. An unnamed temporary would be destroyed at the end of this
    // statement, and the loop would run with whatever setting was there before. With 'N', amounts
    // from 65,000.00 up keep their cents.
    WholeDollarOption option('N');
    for (const TaxCase& c : cases)
        EXPECT_EQ(compute_tax(c.amount, c.kind, c.status), c.expected)
            << "kind " << c.kind << " status " << c.status << " amount " << c.amount;
}

// The same kinds of amounts with the option on: 5,153.75 becomes 5,154.00, 38,657.25 becomes
// 38,657.00 and 7,303.53 becomes 7,304.00. The 24,000.00 case is below 65,000.00, is rounded to
// dollars in either setting, and so must not change.
TEST(ComputeTax, WholeDollarOptionRoundsLargeAmountsToo)
{
    const TaxCase cases[] = {
        {'T', '1', 7000000, 515400},
        {'T', '1', 6500000, 476000},
        {'T', '2', 50000000, 3865700},
        {'1', '1', 10000000, 730400},
        {'T', '1', 2400000, 153300},
    };
    WholeDollarOption option('Y');
    for (const TaxCase& c : cases)
        EXPECT_EQ(compute_tax(c.amount, c.kind, c.status), c.expected)
            << "kind " << c.kind << " status " << c.status << " amount " << c.amount;
}

// Zero here means that no schedule applies. The amount of 30,000.00 would be taxed under a valid
// kind and status, so a 0 cannot come from a small income.
TEST(ComputeTax, NotCalculableWithoutAValidStatusOrKind)
{
    WholeDollarOption option('N');
    // The status is printed as a number because a blank or a NUL character would be unreadable in
    // the failure message.
    for (char status : {' ', '0', '6', 'Y', '\0'})
        for (char kind : {'T', 'C', '1', '2'})
            EXPECT_EQ(compute_tax(3000000, kind, status), 0) << "status " << int(status);
    EXPECT_EQ(compute_tax(3000000, 'X', '1'), 0);
    // Kinds are compared by exact character, so a small 't' does not stand for 'T'.
    EXPECT_EQ(compute_tax(3000000, 't', '1'), 0);
}

// One cent below and exactly at every lower bound, and around 65,000.00, of
// every schedule; the amounts were worked in exact decimal arithmetic.
TEST(ComputeTax, BracketEdgesOfEverySchedule)
{
    // Each bound comes as a pair. For kinds T and C the band moves both points away from the
    // bound: 5,499.99 is taxed as 5,475.00 and gives 219.00, while 5,500.00 is taxed as 5,525.00
    // and gives 221.25, so 221.00. Kinds 1 and 2 have no bands, so there a tax can fall at a
    // bound. M-1 goes from 452.00 to 451.00 at 15,000.00 because the printed base is a whole
    // dollar, and N-1 goes from 4,646.00 to 4,645.71 at 65,000.00, where rounding to dollars
    // stops.
    const TaxCase cases[] = {
    // T-1
    {'T', '1', 549999, 21900}, {'T', '1', 550000, 22100}, {'T', '1', 799999, 34400},
    {'T', '1', 800000, 34700}, {'T', '1', 1099999, 52400}, {'T', '1', 1100000, 52700},
    {'T', '1', 1299999, 66300}, {'T', '1', 1300000, 66700}, {'T', '1', 6499999, 475800},
    {'T', '1', 6500000, 476000}, {'T', '1', 6500001, 476000},
    // T-2
    {'T', '2', 1099999, 43900}, {'T', '2', 1100000, 44100}, {'T', '2', 1599999, 68900},
    {'T', '2', 1600000, 69200}, {'T', '2', 2199999, 104900}, {'T', '2', 2200000, 105200},
    {'T', '2', 2599999, 132800}, {'T', '2', 2600000, 133200}, {'T', '2', 6499999, 439900},
    {'T', '2', 6500000, 440100}, {'T', '2', 6500001, 440100},
    // T-4
    {'T', '4', 749999, 29900}, {'T', '4', 750000, 30100}, {'T', '4', 1099999, 47400},
    {'T', '4', 1100000, 47700}, {'T', '4', 1499999, 71400}, {'T', '4', 1500000, 71700},
    {'T', '4', 1699999, 85300}, {'T', '4', 1700000, 85700}, {'T', '4', 6499999, 463300},
    {'T', '4', 6500000, 463500}, {'T', '4', 6500001, 463500},
    // C-1
    {'C', '1', 799999, 20000}, {'C', '1', 800000, 20200}, {'C', '1', 899999, 23100},
    {'C', '1', 900000, 23300}, {'C', '1', 1499999, 45100}, {'C', '1', 1500000, 45200},
    {'C', '1', 2499999, 87800}, {'C', '1', 2500000, 88000}, {'C', '1', 5999999, 241800},
    {'C', '1', 6000000, 242000}, {'C', '1', 6499999, 264100}, {'C', '1', 6500000, 264200},
    {'C', '1', 6500001, 264200},
    // C-2
    {'C', '2', 1439999, 36100}, {'C', '2', 1440000, 36200}, {'C', '2', 1549999, 39400},
    {'C', '2', 1550000, 39600}, {'C', '2', 2699999, 81500}, {'C', '2', 2700000, 81700},
    {'C', '2', 4499999, 158500}, {'C', '2', 4500000, 158800}, {'C', '2', 6499999, 246600},
    {'C', '2', 6500000, 246700}, {'C', '2', 6500001, 246700}, {'C', '2', 10799999, 435899},
    {'C', '2', 10800000, 435900},
    // C-4
    {'C', '4', 879999, 22000}, {'C', '4', 880000, 22200}, {'C', '4', 1649999, 50200},
    {'C', '4', 1650000, 50400}, {'C', '4', 2749999, 97300}, {'C', '4', 2750000, 97500},
    {'C', '4', 6499999, 262300}, {'C', '4', 6500000, 262400}, {'C', '4', 6500001, 262400},
    {'C', '4', 6599999, 266799}, {'C', '4', 6600000, 266800},
    // N-1
    {'1', '1', 649999, 29600}, {'1', '1', 650000, 29600}, {'1', '1', 949999, 46200},
    {'1', '1', 950000, 46200}, {'1', '1', 1249999, 65800}, {'1', '1', 1250000, 65900},
    {'1', '1', 6499999, 464600}, {'1', '1', 6500000, 464571}, {'1', '1', 6500001, 464571},
    // N-2
    {'1', '2', 1299999, 59100}, {'1', '2', 1300000, 59200}, {'1', '2', 1899999, 92500},
    {'1', '2', 1900000, 92500}, {'1', '2', 2499999, 131800}, {'1', '2', 2500000, 131800},
    {'1', '2', 6499999, 435500}, {'1', '2', 6500000, 435550}, {'1', '2', 6500001, 435550},
    // N-4
    {'1', '4', 899999, 40900}, {'1', '4', 900000, 41000}, {'1', '4', 1399999, 68700},
    {'1', '4', 1400000, 68700}, {'1', '4', 1899999, 101400}, {'1', '4', 1900000, 101500},
    {'1', '4', 6499999, 450800}, {'1', '4', 6500000, 450812}, {'1', '4', 6500001, 450812},
    // M-1
    {'2', '1', 799999, 20100}, {'2', '1', 800000, 20100}, {'2', '1', 899999, 23200},
    {'2', '1', 900000, 23200}, {'2', '1', 1499999, 45200}, {'2', '1', 1500000, 45100},
    {'2', '1', 2499999, 87900}, {'2', '1', 2500000, 87900}, {'2', '1', 5999999, 241900},
    {'2', '1', 6000000, 241900}, {'2', '1', 6499999, 264200}, {'2', '1', 6500000, 264200},
    {'2', '1', 6500001, 264200},
    // M-2
    {'2', '2', 1439999, 36100}, {'2', '2', 1440000, 36100}, {'2', '2', 1549999, 39500},
    {'2', '2', 1550000, 39500}, {'2', '2', 2699999, 81600}, {'2', '2', 2700000, 81600},
    {'2', '2', 4499999, 158600}, {'2', '2', 4500000, 158700}, {'2', '2', 6499999, 246700},
    {'2', '2', 6500000, 246700}, {'2', '2', 6500001, 246700}, {'2', '2', 10799999, 435899},
    {'2', '2', 10800000, 435900},
    // M-4
    {'2', '4', 879999, 22100}, {'2', '4', 880000, 22100}, {'2', '4', 1649999, 50300},
    {'2', '4', 1650000, 50300}, {'2', '4', 2749999, 97400}, {'2', '4', 2750000, 97400},
    {'2', '4', 6499999, 262400}, {'2', '4', 6500000, 262400}, {'2', '4', 6500001, 262400},
    {'2', '4', 6599999, 266799}, {'2', '4', 6600000, 266800},
    };
    // Results such as 464571 and 435899 hold cents, so this table is right with the option off and
    // would fail with 'Y'.
    WholeDollarOption option('N');
    for (const TaxCase& c : cases)
        EXPECT_EQ(compute_tax(c.amount, c.kind, c.status), c.expected)
            << "kind " << c.kind << " status " << c.status << " amount " << c.amount;
}

// One expected choice: the kind and status passed in, and the table that must come back.
struct ChoiceCase {
    char kind;
    char status;
    // Compared as an address, so the function must return the shared table itself and not a copy
    // with equal rows. A null pointer stands for "no schedule".
    const ScheduleRow* expected;
};

TEST(ChooseSchedule, ByKindAndFilingStatus)
{
    // Statuses 3 and 5 share the tables of 1 and 2 in all four kinds. The last two cases keep the
    // table names apart from the keys: N-1 and M-1 are reached with the kinds '1' and '2', and the
    // letters 'N' and 'M' choose nothing.
    const ChoiceCase cases[] = {
        {'T', '1', schedule_t1}, {'T', '3', schedule_t1}, {'T', '2', schedule_t2},
        {'T', '5', schedule_t2}, {'T', '4', schedule_t4},
        {'C', '1', schedule_c1}, {'C', '3', schedule_c1}, {'C', '2', schedule_c2},
        {'C', '5', schedule_c2}, {'C', '4', schedule_c4},
        {'1', '1', schedule_n1}, {'1', '3', schedule_n1}, {'1', '2', schedule_n2},
        {'1', '5', schedule_n2}, {'1', '4', schedule_n4},
        {'2', '1', schedule_m1}, {'2', '3', schedule_m1}, {'2', '2', schedule_m2},
        {'2', '5', schedule_m2}, {'2', '4', schedule_m4},
        {'T', ' ', nullptr}, {'T', '6', nullptr}, {'N', '1', nullptr}, {'M', '1', nullptr},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(choose_schedule(c.kind, c.status), c.expected)
            << "kind " << c.kind << " status " << c.status;
}

// Pairs a table with its length, since a bare pointer to rows does not carry one.
struct NamedSchedule {
    const char* name;
    const ScheduleRow* rows;
    // Counts the brackets without the end row, so it is also the index of the end row. When a
    // bracket is added to a schedule, this number has to go up with it, or the end mark is looked
    // for one row too early.
    int bracket_rows;
};

// The schedules as the law prints them: ascending bounds from 0, whole-dollar
// bases, each base within a dollar of the tax the bracket below reaches at
// its bound, and the end row.
TEST(ScheduleTables, BracketsJoinUp)
{
    const NamedSchedule schedules[] = {
        {"T-1", schedule_t1, 6}, {"T-2", schedule_t2, 6}, {"T-4", schedule_t4, 6},
        {"C-1", schedule_c1, 7}, {"C-2", schedule_c2, 7}, {"C-4", schedule_c4, 6},
        {"N-1", schedule_n1, 4}, {"N-2", schedule_n2, 4}, {"N-4", schedule_n4, 4},
        {"M-1", schedule_m1, 6}, {"M-2", schedule_m2, 6}, {"M-4", schedule_m4, 5},
    };
    for (const NamedSchedule& s : schedules) {
        // Adds the schedule's name to each failure below, whose own messages give just the row
        // number.
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.rows[0].lower, 0);
        EXPECT_EQ(s.rows[0].base, 0);
        // Starts at 1 because each row is compared with the one below it. Row 0 has none and is
        // covered by the two checks above.
        for (int i = 1; i < s.bracket_rows; ++i) {
            const ScheduleRow& below = s.rows[i - 1];
            const ScheduleRow& row = s.rows[i];
            EXPECT_GT(row.lower, below.lower) << "row " << i;
            // Bounds and bases are in cents, so a remainder of 0 by 100 means whole dollars.
            EXPECT_EQ(row.lower % 100, 0) << "row " << i;
            EXPECT_EQ(row.base % 100, 0) << "row " << i;
            EXPECT_GE(row.rate, below.rate) << "row " << i;
            // Carries the bracket below up to this row's bound, in cents, with the rate as a
            // fraction. For example, a base of 1,330.00 from 26,000.00 at 7.875 % reaches 4,401.25
            // at 65,000.00. That is 25 cents from a printed base of 4,401.00 and within the dollar
            // allowed, so the test accepts a rounded base but catches a mistyped one.
            double reached = below.base + double(row.lower - below.lower) * below.rate;
            EXPECT_LE(std::fabs(reached - row.base), 100.0) << "row " << i;
        }
        // The row straight after the last bracket has to carry the end mark. This also catches a
        // bracket_rows that is too small.
        EXPECT_EQ(s.rows[s.bracket_rows].lower, schedule_end_mark);
    }
}

}  // namespace
