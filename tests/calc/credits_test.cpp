// The standard deduction, dependent exemptions, household credits and the
// itemized deduction adjustment, at the bounds of their tables.
#include <gtest/gtest.h>

#include <climits>

#include "calc/calc.h"
#include "tests/calc/whole_dollar_option.h"

namespace {

// An array of four separate characters, not a string: the range loops below also visit the final
// '\0', which stands for a status that was never filled in.
const char invalid_statuses[] = {' ', '0', '6', '\0'};

TEST(StandardDeduction, ByStatusAndDependentAnswer)
{
    struct Case {
        char status;
        char dependent;
        Money expected;
    };
    // Amounts are in cents, so 280000 is 2,800.00. The dependent answer lowers the deduction for
    // status '1', where a blank counts like 'N'; statuses '2' and '5' get the same 9,500.00 with
    // 'Y'. A status outside '1' to '5' gives 0.
    const Case cases[] = {
        {'1', 'Y', 280000}, {'1', 'N', 600000}, {'1', ' ', 600000},
        {'2', 'N', 950000}, {'2', 'Y', 950000}, {'5', 'Y', 950000},
        {'3', 'N', 475000}, {'4', 'Y', 700000},
        {' ', 'N', 0}, {'6', 'N', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standard_deduction(c.status, c.dependent), c.expected)
            << "status " << c.status << " dependent " << c.dependent;
}

TEST(DependentExemptions, ThousandDollarsEachUnlessADependent)
{
    EXPECT_EQ(dependent_exemptions('1', 'N', 3), 300000);
    EXPECT_EQ(dependent_exemptions('4', ' ', 1), 100000);
    EXPECT_EQ(dependent_exemptions('2', 'N', 0), 0);
    EXPECT_EQ(dependent_exemptions('2', 'Y', 3), 0);
    // 32767 times 100,000 cents is 3,276,700,000, above the 32-bit limit of 2,147,483,647, so the
    // result is held at the limit instead of wrapping to a negative amount.
    EXPECT_EQ(dependent_exemptions('2', 'N', 32767), INT32_MAX);  // beyond a line's range
    // Three exemptions would be worth 300000 with a valid status, so the zero comes from the
    // status alone.
    for (char status : invalid_statuses)
        EXPECT_EQ(dependent_exemptions(status, 'N', 3), 0);
}

// One row for either household credit table, state or city; income and expected credit are in
// cents.
struct CreditCase {
    char status;
    Money income;
    int exemptions;
    Money expected;
};

// An income equal to a bound gets that bound's row.
TEST(StateHouseholdCredit, BoundsAreInclusive)
{
    // Rows come in pairs, at a bound and one cent above it. In the lowest row for the other filers
    // the base is 7500, as the case with no exemptions shows, and each exemption adds 1500: three
    // give 7500 + 4500 = 12000. Above the last bound the base goes too, so the credit is 0 with or
    // without exemptions.
    const CreditCase cases[] = {
        // single filers: a flat credit whatever the exemptions
        {'1', 0, 1, 7500}, {'1', 500000, 1, 7500}, {'1', 500001, 1, 6000},
        {'1', 600000, 4, 6000}, {'1', 600001, 4, 5000}, {'1', 700000, 1, 5000},
        {'1', 700001, 1, 4500}, {'1', 2000000, 1, 4500}, {'1', 2000001, 1, 4000},
        {'1', 2500000, 1, 4000}, {'1', 2500001, 1, 2000}, {'1', 2800000, 1, 2000},
        {'1', 2800001, 1, 0},
        // everyone else: base plus an amount per exemption
        {'2', 500000, 3, 12000}, {'2', 500001, 3, 10500}, {'2', 600000, 3, 10500},
        {'2', 600001, 3, 9500}, {'2', 700000, 3, 9500}, {'2', 700001, 3, 9000},
        {'2', 2000000, 3, 9000}, {'2', 2000001, 3, 8000}, {'2', 2200000, 3, 8000},
        {'2', 2200001, 3, 7000}, {'2', 2500000, 3, 7000}, {'2', 2500001, 3, 5000},
        {'2', 2800000, 3, 5000}, {'2', 2800001, 3, 3000}, {'2', 3200000, 3, 3000},
        {'2', 3200001, 3, 0}, {'2', 3200001, 0, 0},
        {'4', 100000, 0, 7500}, {'5', 2100000, 2, 7000}, {'4', 3000000, 1, 2000},
    };
    // Nothing below refers to this object; constructing it sets the option the credit functions
    // round by. With 'N' the expected amounts keep their cents.
    WholeDollarOption option('N');
    for (const CreditCase& c : cases)
        EXPECT_EQ(state_household_credit(c.income, c.exemptions, c.status, 'N'), c.expected)
            << "status " << c.status << " income " << c.income << " exemptions " << c.exemptions;
}

TEST(StateHouseholdCredit, SeparateFilersGetHalf)
{
    WholeDollarOption off('N');
    EXPECT_EQ(state_household_credit(400000, 1, '3', 'N'), 4500);  // 90.00 halved
    EXPECT_EQ(state_household_credit(400000, 2, '3', 'N'), 5250);  // 105.00 halved
    // 33,000.00 is above the last bound of 32,000.00, so there is nothing to halve.
    EXPECT_EQ(state_household_credit(3300000, 2, '3', 'N'), 0);
    // Declared only now because the checks above need the option off. From here 52.50 rounds up to
    // 53.00, while 45.00 is already whole and stays the same.
    WholeDollarOption on('Y');
    EXPECT_EQ(state_household_credit(400000, 2, '3', 'N'), 5300);
    EXPECT_EQ(state_household_credit(400000, 1, '3', 'N'), 4500);
}

TEST(StateHouseholdCredit, NoneForADependentOrWithoutAStatus)
{
    WholeDollarOption option('N');
    // An income of 4,000.00 lies in the lowest row, where these statuses would otherwise earn a
    // credit, so the zero comes from the dependent answer.
    for (char status : {'1', '2', '3', '4', '5'})
        EXPECT_EQ(state_household_credit(400000, 2, status, 'Y'), 0) << status;
    // The status is printed as a number because a blank or '\0' would be unreadable in a failure
    // message.
    for (char status : invalid_statuses)
        EXPECT_EQ(state_household_credit(400000, 2, status, 'N'), 0) << int(status);
}

// An income equal to a bound falls into the next row.
TEST(CityHouseholdCredit, BoundsAreExclusive)
{
    // Single filers get a flat amount. For the others there is no base, only an amount per
    // exemption: 5000, 2500 or 1500 by row, so three exemptions give 15000, 7500 or 4500, and none
    // gives 0 even at a low income.
    const CreditCase cases[] = {
        {'1', 0, 3, 1500}, {'1', 749999, 3, 1500}, {'1', 750000, 3, 1000},
        {'1', 999999, 3, 1000}, {'1', 1000000, 3, 0},
        {'2', 1499999, 3, 15000}, {'2', 1500000, 3, 7500}, {'2', 1749999, 3, 7500},
        {'2', 1750000, 3, 4500}, {'2', 1999999, 3, 4500}, {'2', 2000000, 3, 0},
        {'2', 100000, 0, 0}, {'4', 100000, 1, 5000}, {'5', 1800000, 2, 3000},
    };
    WholeDollarOption option('N');
    for (const CreditCase& c : cases)
        EXPECT_EQ(city_household_credit(c.income, c.exemptions, c.status, 'N', 'Y'), c.expected)
            << "status " << c.status << " income " << c.income << " exemptions " << c.exemptions;
}

TEST(CityHouseholdCredit, SeparateFilersGetHalfRoundedAwayFromZero)
{
    WholeDollarOption off('N');
    EXPECT_EQ(city_household_credit(1600000, 3, '3', 'N', 'Y'), 3750);  // half of 75.00
    // An income of exactly 10,000.00 ends the single filers' table, yet status '3' still gets half
    // of one 50.00 exemption: separate filers use the table for the others.
    EXPECT_EQ(city_household_credit(1000000, 1, '3', 'N', 'Y'), 2500);
    WholeDollarOption on('Y');
    // Half of 75.00 is 37.50, which becomes 38.00 in whole dollars.
    EXPECT_EQ(city_household_credit(1600000, 3, '3', 'N', 'Y'), 3800);
}

TEST(CityHouseholdCredit, OnlyForCityResidentsWhoAreNotDependents)
{
    WholeDollarOption option('N');
    // Each of the three calls breaks one condition: a dependent who is a resident, then a
    // non-resident, then a blank residence answer, which counts as not resident.
    for (char status : {'1', '2', '3', '4', '5'}) {
        EXPECT_EQ(city_household_credit(500000, 2, status, 'Y', 'Y'), 0) << status;
        EXPECT_EQ(city_household_credit(500000, 2, status, 'N', 'N'), 0) << status;
        EXPECT_EQ(city_household_credit(500000, 2, status, 'N', ' '), 0) << status;
    }
    for (char status : invalid_statuses)
        EXPECT_EQ(city_household_credit(500000, 2, status, 'N', 'Y'), 0) << int(status);
}

// Amounts are in cents; expected is the reduction itself, not the deduction left after it.
struct AdjustmentCase {
    char status;
    Money ny_agi;
    Money itemized;
    Money expected;
};

TEST(ItemizedAdjustment, PhasesInAboveTheThresholdAndAgainAbove475000)
{
    // Each phase runs over 50,000.00 of income. At 125,000.00 a single filer is 25,000.00 past the
    // threshold, half the range, so half of the 5,000.00 quarter applies: 250000. At 500,000.00
    // the second phase is halfway too, giving 5,000.00 + 2,500.00 = 750000. That phase starts at
    // 475,000.00 for heads of household as well, though their first one starts later.
    const AdjustmentCase cases[] = {
        // single and separate filers: from 100,000.00
        {'1', 9999999, 2000000, 0},
        {'1', 10000000, 2000000, 0},
        {'1', 12500000, 2000000, 250000},   // half of a quarter
        {'3', 12500000, 2000000, 250000},
        {'1', 15000000, 2000000, 500000},   // the whole quarter
        {'1', 30000000, 2000000, 500000},
        // the second phase: a quarter plus a share of it
        {'1', 47500000, 2000000, 500000},
        {'1', 50000000, 2000000, 750000},
        {'1', 52500000, 2000000, 1000000},
        {'1', 52500001, 2000000, 1000000},  // beyond it simply half
        {'2', 52500001, 3000000, 1500000},
        // joint filers and widow(er)s from 200,000.00, heads of household
        // from 150,000.00
        {'2', 19999999, 2000000, 0},
        {'2', 22500000, 2000000, 250000},
        {'5', 22500000, 2000000, 250000},
        {'4', 14999999, 2000000, 0},
        {'4', 17500000, 2000000, 250000},
        {'4', 50000000, 2000000, 750000},
        {'1', 12500000, 0, 0},
        // no status, no adjustment
        {' ', 60000000, 2000000, 0},
        {'6', 60000000, 2000000, 0},
    };
    WholeDollarOption option('N');
    for (const AdjustmentCase& c : cases)
        EXPECT_EQ(itemized_adjustment(c.status, c.ny_agi, c.itemized), c.expected)
            << "status " << c.status << " agi " << c.ny_agi << " itemized " << c.itemized;
}

TEST(ItemizedAdjustment, EachStepIsRoundedWithTheOption)
{
    // a quarter of 12,345.67 is 3,086.42 (3,086.00 in whole dollars); half
    // of that is the adjustment at 125,000.00
    WholeDollarOption off('N');
    // 125,000.00 is halfway through the first phase. The quarter, 308641.75 cents, rounds to
    // 308642, and half of that is 154321.
    EXPECT_EQ(itemized_adjustment('1', 12500000, 1234567), 154321);
    WholeDollarOption on('Y');
    // The quarter is already cut to 3,086.00 before it is halved, which gives exactly 1,543.00.
    EXPECT_EQ(itemized_adjustment('1', 12500000, 1234567), 154300);
}

}  // namespace
