// The real property tax credit (form 4): its income tables, the credit of
// homeowners and renters, the households that get none, a typed credit,
// and the credit carried into the resident returns.
#include <gtest/gtest.h>

#include <cstdint>

#include "calc/calc.h"
#include "calc/property_credit.h"
#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/support/return_fixture.h"

namespace {

// Put into forms.form_links for a line, this mark makes a calculation start from the amount typed
// there instead of replacing it with its own.
constexpr uint8_t override_mark = 0x80;

// Unscoped, so the names can be passed as plain int line numbers. The boxes are read and written
// as characters and the other lines as amounts; box() and line() both take any of these numbers,
// so choosing the right one is up to the test.
enum Line : int {
    age_box = 3, six_months_no = 7, full_year_no = 9, exempt_yes = 10, dependent_yes = 12,
    dependent_no = 13, lot_rent_yes = 16, lot_rent_no = 17, property_taxes = 18,
    special_assessments = 19, lot_rent_tax = 20, total_property_taxes = 21, rent_paid = 22,
    excluded_rent_percent = 23, excluded_rent = 24, adjusted_rent = 25, rent_as_tax = 26,
    federal_agi = 52, ny_additions = 53, social_security = 54, pensions = 55,
    public_assistance = 56, other_income = 57, members_income = 58, household_income = 59,
    tax_counted = 60, income_used = 61, income_percentage_line = 62, tax_threshold = 63,
    excess_tax = 64, excess_share = 65, maximum_credit = 66, computed_credit = 67,
    property_tax_credit = 68,
};

// The lines a household without a credit has cleared.
constexpr int credit_lines[] = {income_percentage_line, tax_threshold, excess_tax, excess_share,
                                maximum_credit, computed_credit, property_tax_credit};

// The line of each resident return that form 4 hangs on.
constexpr int resident_credit_line = 106;
constexpr int short_form_credit_line = 61;
constexpr int resident_wages = 23;

// Income is in cents and the result in hundredths of a percent, so 550 means 5.5 %. Cents past a
// whole dollar do not move an income up: 3,000.99 still gives 350, and 3,001.00 gives 400.
TEST(PropertyCreditTables, IncomePercentageByIncome)
{
    struct Case {
        Money income;
        int32_t percentage;
    };
    const Case cases[] = {
        {-500000, 350}, {0, 350}, {300000, 350}, {300099, 350}, {300100, 400}, {500099, 400},
        {500100, 450}, {700100, 500}, {900100, 550}, {1100099, 550}, {1100100, 600},
        {1400100, 650}, {1800000, 650}, {1800099, 650}, {1800100, 0}, {INT32_MAX, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(income_percentage(c.income), c.percentage) << c.income;
}

// Each thousand begun after the first takes 2.00 off 75.00, or 17.00 off 375.00 with the age box.
// For 18,000.00 that is 17 steps: 75.00 - 34.00 = 41.00, or 375.00 - 289.00 = 86.00. Below zero
// the steps run the other way, but only after a full thousand. The table has no income limit of
// its own: 18,000.01 still yields 39.00.
TEST(PropertyCreditTables, MaximumCreditFallsByTheThousand)
{
    struct Case {
        Money income;
        char age_box;
        Money credit;
    };
    const Case cases[] = {
        {0, ' ', 7500},        {100000, ' ', 7500},  // a whole thousand stays in the thousand below
        {100001, ' ', 7300},   {200000, ' ', 7300},  {1800000, ' ', 4100},
        {1800001, ' ', 3900},  {-50000, ' ', 7500},  {-150000, ' ', 7700},
        {0, 'X', 37500},       {100001, 'X', 35800}, {1800000, 'X', 8600},
        {1800000, 'Y', 4100},  // only "X" selects the larger table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age_box);
        EXPECT_EQ(maximum_property_credit(c.income, c.age_box), c.credit) << c.income;
    }
}

// Sets up a form 1 return with form 4 attached to it. The helpers make form 4 current before they
// touch a line, so a test can mix them freely with reads and writes of the main return.
class PropertyCredit : public fixture::ReturnFixture {
protected:
    // The entry number that attach returned, which make_current and calculate_form take. It is not
    // the form number 4 that amount and set_amount expect.
    int form = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
        // A valid filing status and a dependent answer of "N" are both needed for a credit;
        // without them the tests of amounts would see zero.
        set_main_char(mv::filing_status, '1');
        set_main_char(mv::dependent_answer, 'N');
        form = attach(4, 0, resident_credit_line);
    }
    void type(int line, Money value)
    {
        make_current(form);
        set_amount(4, line, value);
    }
    void check(int line, char value)
    {
        make_current(form);
        set_character(4, line, value);
    }
    Money line(int l)
    {
        make_current(form);
        return amount(4, l);
    }
    char box(int l)
    {
        make_current(form);
        return character(4, l);
    }
    void calculate()
    {
        make_current(form);
        calculate_form(form);
    }
    // A homeowner's household of a given income paying a given tax.
    void homeowner(Money income, Money tax)
    {
        // Only these two inputs change. Whatever else a test has typed or checked stays in force
        // for its next calculation.
        set_main_money(mv::federal_agi, income);
        type(property_taxes, tax);
    }
};

TEST_F(PropertyCredit, HomeownerGetsHalfTheExcessUpToTheMaximum)
{
    homeowner(1000000, 100000);  // 10,000.00 of income, 1,000.00 of tax
    calculate();
    // These four boxes are results: the dependent pair follows the answer on the main return, and
    // the lot rent pair follows whether lot_rent_tax holds an amount.
    EXPECT_EQ(box(dependent_yes), ' ');
    EXPECT_EQ(box(dependent_no), 'X');
    EXPECT_EQ(box(lot_rent_yes), ' ');
    EXPECT_EQ(box(lot_rent_no), 'X');
    EXPECT_EQ(line(total_property_taxes), 100000);
    EXPECT_EQ(line(federal_agi), 1000000);
    EXPECT_EQ(line(household_income), 1000000);
    EXPECT_EQ(line(income_used), 1000000);
    EXPECT_EQ(line(tax_counted), 100000);
    // 5.5 % of 10,000.00 is a threshold of 550.00, which leaves 450.00 of the 1,000.00 tax as
    // excess, and half of that is 225.00.
    EXPECT_EQ(line(income_percentage_line), 550);
    EXPECT_EQ(line(tax_threshold), 55000);
    EXPECT_EQ(line(excess_tax), 45000);
    EXPECT_EQ(line(excess_share), 22500);
    // Nine steps of 2.00 below 75.00 give 57.00, less than the share of 225.00, so the maximum
    // decides the credit.
    EXPECT_EQ(line(maximum_credit), 5700);
    EXPECT_EQ(line(computed_credit), 5700);
    EXPECT_EQ(line(property_tax_credit), 5700);

    // a small excess gives a credit below the maximum
    type(property_taxes, 60000);
    // 600.00 less the unchanged threshold of 550.00 leaves 50.00, and half of it is under the
    // maximum of 57.00.
    calculate();
    EXPECT_EQ(line(excess_share), 2500);
    EXPECT_EQ(line(property_tax_credit), 2500);

    // a tax under the threshold gives none
    type(property_taxes, 50000);
    calculate();
    // The tax is 50.00 short of the threshold, and the excess stops at zero rather than going
    // negative.
    EXPECT_EQ(line(excess_tax), 0);
    EXPECT_EQ(line(property_tax_credit), 0);
}

TEST_F(PropertyCredit, HouseholdIncomeAddsEveryItem)
{
    set_main_money(mv::federal_agi, 100000);
    set_amount(1, 44, 1);
    set_amount(1, 45, 2);
    set_amount(1, 47, 4);
    type(social_security, 10);
    type(pensions, 20);
    type(public_assistance, 40);
    type(other_income, 80);
    type(members_income, 160);
    calculate();
    EXPECT_EQ(line(ny_additions), 7);
    EXPECT_EQ(line(household_income), 100317);
    EXPECT_EQ(line(income_used), 100317);
}

TEST_F(PropertyCredit, IncomeLimitAndTheThousandSteps)
{
    struct Case {
        Money income;
        char age_box;
        Money maximum;
        Money credit;
    };
    // 3,000.00 of tax: the excess share is always above the maximum
    const Case cases[] = {
        {1800000, ' ', 4100, 4100},   // 6.5 % and the last step
        {1800000, 'X', 8600, 8600},
        {1800001, ' ', 0, 0},         // above the limit: nothing
        {100000, ' ', 7500, 7500},
        {100001, ' ', 7300, 7300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.income);
        homeowner(c.income, 300000);
        check(age_box, c.age_box);
        calculate();
        EXPECT_EQ(line(maximum_credit), c.maximum);
        EXPECT_EQ(line(property_tax_credit), c.credit);
    }
    homeowner(1800000, 300000);
    check(age_box, ' ');
    calculate();
    EXPECT_EQ(line(income_percentage_line), 650);
    // 6.5 % of 18,000.00.
    EXPECT_EQ(line(tax_threshold), 117000);

    // One cent over the limit clears the credit, although the percentage table still gives 650 up
    // to 18,000.99. The limit is therefore a separate check on the exact income.
    homeowner(1800001, 300000);
    calculate();
    for (int l : credit_lines) EXPECT_EQ(line(l), 0) << l;
    // the tax and income lines are still figured
    EXPECT_EQ(line(tax_counted), 300000);
    EXPECT_EQ(line(income_used), 1800001);
}

// The excluded percentage is in hundredths of a percent. With 2000, 6,000.00 of rent loses
// 1,200.00 and a quarter of the remaining 4,800.00 counts, again 1,200.00. The 1,350.00 limit
// applies to that quarter, not to the rent.
TEST_F(PropertyCredit, RentCountsAQuarterAfterTheExcludedShare)
{
    struct Case {
        Money rent;
        int32_t excluded_percent;
        int32_t percent_kept;
        Money excluded;
        Money counted;
    };
    const Case cases[] = {
        {600000, 2000, 2000, 120000, 120000},   // 6,000.00 less 20 %, a quarter
        {600000, 6000, 5000, 300000, 75000},    // at most half is excluded
        {540000, 0, 0, 0, 135000},              // a quarter of exactly 1,350.00 counts
        {540004, 0, 0, 0, 0},                   // above 1,350.00 none of it counts
        {2000000, 0, 0, 0, 0},
    };
    set_main_money(mv::federal_agi, 500000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rent);
        type(rent_paid, c.rent);
        type(excluded_rent_percent, c.excluded_percent);
        calculate();
        // The calculation writes the limited percentage back to the line it was typed on, so 6000
        // becomes 5000 and each case has to type its own again.
        EXPECT_EQ(line(excluded_rent_percent), c.percent_kept);
        EXPECT_EQ(line(excluded_rent), c.excluded);
        EXPECT_EQ(line(adjusted_rent), c.rent - c.excluded);
        EXPECT_EQ(line(rent_as_tax), c.counted);
        // No property taxes are typed in this test, so the rent alone makes up the tax counted.
        EXPECT_EQ(line(tax_counted), c.counted);
    }
}

TEST_F(PropertyCredit, LotRentTakesAQuarterOfTheExcess)
{
    set_main_money(mv::federal_agi, 1000000);
    type(property_taxes, 50000);
    type(lot_rent_tax, 50000);  // 1,000.00 in all, 450.00 above the threshold
    // The age box raises the maximum to 222.00. Without it the maximum would be 57.00 and would
    // hide the quarter share of 112.50.
    check(age_box, 'X');
    calculate();
    EXPECT_EQ(box(lot_rent_yes), 'X');
    EXPECT_EQ(box(lot_rent_no), ' ');
    EXPECT_EQ(line(total_property_taxes), 100000);
    EXPECT_EQ(line(excess_tax), 45000);
    EXPECT_EQ(line(excess_share), 11250);
    EXPECT_EQ(line(property_tax_credit), 11250);

    WholeDollarOption whole('Y');
    calculate();
    // In whole dollars 112.50 rounds up to 113.00.
    EXPECT_EQ(line(excess_share), 11300);
}

TEST_F(PropertyCredit, DependentsAndDisqualifiedHouseholdsGetNothing)
{
    struct Case {
        int line;     // a box checked, or 0 for the dependent answer
        char value;
    };
    const Case cases[] = {{six_months_no, 'X'}, {full_year_no, 'X'}, {exempt_yes, 'X'}, {0, 'Y'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        homeowner(1000000, 100000);
        // Boxes stay checked from one case to the next, so they are cleared first and each case
        // has a single reason for refusal.
        for (int l : {six_months_no, full_year_no, exempt_yes}) check(l, ' ');
        if (c.line) check(c.line, c.value);
        set_main_char(mv::dependent_answer, c.line ? 'N' : c.value);
        // Leftover amounts are planted so that the zeros below prove the lines were cleared and
        // not merely never filled.
        for (int l : credit_lines) type(l, 999);
        type(tax_counted, 999);
        type(total_property_taxes, 4242);
        calculate();
        for (int l : credit_lines) EXPECT_EQ(line(l), 0) << l;
        EXPECT_EQ(line(tax_counted), 0);
        // the calculation stops before the totals
        EXPECT_EQ(line(total_property_taxes), 4242);
        // The dependent boxes are filled in even when the calculation stops early.
        EXPECT_EQ(box(dependent_yes), c.line ? ' ' : 'X');
        EXPECT_EQ(box(dependent_no), c.line ? 'X' : ' ');
    }
    // an unchecked box leaves the credit
    check(exempt_yes, ' ');
    // The last case left the answer at "Y", which would refuse the credit by itself.
    set_main_char(mv::dependent_answer, 'N');
    calculate();
    EXPECT_EQ(line(property_tax_credit), 5700);
}

TEST_F(PropertyCredit, TypedCreditIsHeldToTheCreditFigured)
{
    homeowner(1000000, 100000);  // 57.00
    make_current(form);
    forms.form_links[4][property_tax_credit] = override_mark;
    struct Case {
        Money typed;
        Money kept;
    };
    const Case cases[] = {{10000, 5700}, {5700, 5700}, {3000, 3000}, {-100, -100}};
    for (const Case& c : cases) {
        // A typed credit that is too high is overwritten with the figured one, so the line is
        // typed anew for each case.
        type(property_tax_credit, c.typed);
        calculate();
        EXPECT_EQ(line(property_tax_credit), c.kept) << c.typed;
    }

    // a typed tax counted is kept too
    forms.form_links[4][tax_counted] = override_mark;
    // The typed 600.00 replaces the 1,000.00 of property taxes in the credit: 50.00 over the
    // threshold, half of it 25.00, which then holds down the typed 999.99.
    type(tax_counted, 60000);
    type(property_tax_credit, 99999);
    calculate();
    EXPECT_EQ(line(tax_counted), 60000);
    EXPECT_EQ(line(property_tax_credit), 2500);
}

TEST_F(PropertyCredit, NoFilingStatusYetGivesNoCredit)
{
    homeowner(1000000, 100000);
    for (char status : {' ', '0', '6'}) {
        set_main_char(mv::filing_status, status);
        calculate();
        EXPECT_EQ(line(property_tax_credit), 0) << status;
        // Unlike a disqualified household, one without a valid status still has its totals
        // figured.
        EXPECT_EQ(line(total_property_taxes), 100000);
    }
}

TEST_F(PropertyCredit, ResidentReturnTakesTheCreditAsAPayment)
{
    // Here the income reaches form 4 through the recalculated return, from wages, instead of being
    // set as federal income.
    set_amount(1, resident_wages, 1000000);
    type(property_taxes, 100000);
    recalculate_return();
    make_current(0);
    EXPECT_EQ(main_money(mv::property_tax_credit), 5700);
    EXPECT_EQ(line(property_tax_credit), 5700);
    // line() left form 4 current, so entry 0 is selected again before the total is read. The
    // credit is the only payment on this return.
    make_current(0);
    EXPECT_EQ(main_money(mv::total_payments), 5700);
}

// Starts a form 15 return but attaches no form 4; the test does that itself, on the short form's
// own credit line.
class ShortFormPropertyCredit : public fixture::ReturnFixture {
protected:
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(15);
        set_main_char(mv::filing_status, '2');
    }
};

TEST_F(ShortFormPropertyCredit, IncomeComesFromTheShortFormsOwnLines)
{
    int form = attach(4, 0, short_form_credit_line);
    set_amount(4, property_taxes, 100000);
    set_amount(4, social_security, 5);
    set_amount(15, 30, 1000000);
    set_amount(15, 31, 20);
    make_current(form);
    calculate_form(form);
    EXPECT_EQ(amount(4, federal_agi), 1000000);
    EXPECT_EQ(amount(4, ny_additions), 20);
    EXPECT_EQ(amount(4, household_income), 1000025);
    // 10,000.25 is past the tenth thousand: 75.00 - 10 x 2.00
    EXPECT_EQ(amount(4, property_tax_credit), 5500);
}

}  // namespace
