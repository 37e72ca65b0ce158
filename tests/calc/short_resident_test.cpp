// The short resident return (form 15): its own line sequence in the shared
// main value block, the standard deduction only, the unlimited 20 % credit
// and the summary under the form.
#include <gtest/gtest.h>

#include <string>

#include "calc/calc.h"
#include "forms/forms.h"
#include "screen/screen.h"
#include "tests/e2e/harness.h"
#include "tests/support/return_fixture.h"

namespace {

// Fills in the short return line by line, calculates it and compares the lines that result. The
// enum gives names to line numbers of form 15, and the fixture starts such a return before each
// test and wraps typing, calculating and reading. Typing a value changes just that line; the
// derived lines follow when calculate() or recalculate_return() runs, so a test has to calculate
// again after each change before it reads. The last test drives the whole program by keystrokes
// and reads its screen.
enum Line : int {
    // These are the form's own line numbers, so they have gaps and must not be renumbered. The
    // lines hold different kinds of values: the filing status and the residence answers are
    // characters, the exemptions and dependents are counts, and the rest used here are amounts.
    // Each needs the accessor of its kind.
    filing_status = 18, dependent_answer = 20, exemption_count = 22, wages = 23, interest = 24,
    refund_income = 26, other_income = 27, income_total = 28, adjustments = 29, agi = 30,
    addition = 31, agi_with_addition = 32, refund_subtraction = 33, further_subtraction = 34,
    standard = 35, dependent_count = 36, dependent_amount = 37, deductions_total = 38,
    taxable = 39, state_tax = 40, credit_base = 42, credit = 43, tax_after_credit = 44,
    spouse_income = 45, spouse_exemptions = 46, household_credit = 47, net_state_tax = 48,
    nyc_resident = 49, nyc_tax = 50, nyc_household_credit = 51, nyc_net_tax = 52,
    nyc_nonresident_tax = 53, yonkers_resident = 54, yonkers_surcharge = 55,
    yonkers_nonresident_tax = 56, local_taxes = 57, state_and_local = 58, added_tax = 59,
    total_tax = 60, property_credit = 61, state_withheld = 62, city_withheld = 63,
    yonkers_withheld = 64, total_payments = 65, overpaid = 66, balance_due = 67,
};

// Entry 0 is the return itself, and supporting forms are attached to it by that number.
class ShortResidentReturn : public fixture::ReturnFixture {
protected:
    void SetUp() override
    {
        // The base class sets up first, and the new return is then started on top of that state.
        ReturnFixture::SetUp();
        new_return(15);
    }
    void type(int l, Money value) { set_amount(15, l, value); }
    Money line(int l) { return amount(15, l); }
    // Makes the return the current entry before calculating it, since a test may have attached
    // other forms in between.
    void calculate()
    {
        make_current(0);
        calculate_form(0);
    }
    // Reads the summary row from one column to another, both included, so columns 4 to 9 give six
    // characters.
    std::string row24(int from, int to)
    {
        std::string s;
        for (int c = from; c <= to; ++c) s += static_cast<char>(read_screen_char(24, c));
        return s;
    }
};

TEST_F(ShortResidentReturn, SingleWageEarnerOwesTheTableTax)
{
    set_character(15, filing_status, '1');
    type(wages, 2500000);
    type(interest, 300000);
    type(refund_income, 200000);
    recalculate_return();
    EXPECT_EQ(line(income_total), 3000000);
    EXPECT_EQ(line(agi), 3000000);
    EXPECT_EQ(line(agi_with_addition), 3000000);
    EXPECT_EQ(line(refund_subtraction), 200000);
    EXPECT_EQ(line(standard), 600000);
    EXPECT_EQ(line(deductions_total), 800000);
    EXPECT_EQ(line(taxable), 2200000);
    // 22,025.00: 665.00 + 9,025.00 at 7.875 % = 1,375.71875, to dollars
    EXPECT_EQ(line(state_tax), 137600);
    EXPECT_EQ(line(household_credit), 0);
    EXPECT_EQ(line(net_state_tax), 137600);
    EXPECT_EQ(line(total_tax), 137600);
    EXPECT_EQ(line(balance_due), 137600);
    // The test does not type this answer; without dependents the return holds 'N'.
    EXPECT_EQ(character(15, dependent_answer), 'N');
    // the total tax is the shared field the summary shows
    EXPECT_EQ(main_money(mv::total_tax), 137600);
    EXPECT_EQ(main_money(mv::balance_due), 137600);
}

// First the income of 41,000.00 is less than the adjustments of 42,000.00. Then 39,000.00 plus the
// addition of 500.00 makes 39,500.00, and 7,000.00 standard, 2,000.00 for two dependents and
// 300.00 further subtraction leave 30,200.00.
TEST_F(ShortResidentReturn, AdditionsSubtractionsAndDependents)
{
    set_character(15, filing_status, '4');
    type(wages, 4000000);
    type(other_income, 100000);
    type(adjustments, 4200000);
    calculate();
    EXPECT_EQ(line(agi), 0);  // adjustments above the income stop at zero

    type(adjustments, 200000);
    type(addition, 50000);
    type(further_subtraction, 30000);
    set_count(15, dependent_count, 2);
    calculate();
    EXPECT_EQ(line(agi), 3900000);
    EXPECT_EQ(line(agi_with_addition), 3950000);
    EXPECT_EQ(line(standard), 700000);
    EXPECT_EQ(line(dependent_amount), 200000);
    EXPECT_EQ(line(deductions_total), 930000);
    EXPECT_EQ(line(taxable), 3020000);
    // Checks the choice of schedule and the amount passed to it. The tax figures themselves are
    // tested with the schedules.
    EXPECT_EQ(line(state_tax), compute_tax(3020000, 'T', '4'));

    // deductions above the income: no taxable income
    type(further_subtraction, 5000000);
    calculate();
    EXPECT_EQ(line(taxable), 0);
    EXPECT_EQ(line(state_tax), 0);
}

// The credit line shows the full 20 % even when it is more than the tax; the limit is applied one
// line later, where the tax after credit stops at zero.
TEST_F(ShortResidentReturn, CreditAboveTheTaxLeavesNoTax)
{
    set_character(15, filing_status, '1');
    type(wages, 900000);  // 3,000.00 taxable: 121.00
    struct Case {
        Money base;
        Money credit;
        Money after;
    };
    // A base of 605.00 gives exactly the tax of 121.00, the edge between some tax left and none.
    // With 1,000.00 the credit still reads 200.00.
    const Case cases[] = {{20000, 4000, 8100}, {60500, 12100, 0}, {100000, 20000, 0}};
    for (const Case& c : cases) {
        type(credit_base, c.base);
        calculate();
        EXPECT_EQ(line(credit), c.credit) << c.base;  // not limited by the tax
        EXPECT_EQ(line(tax_after_credit), c.after) << c.base;
        // The household credit comes off after this credit, so it must not push a tax that is
        // already zero below zero.
        EXPECT_GE(line(net_state_tax), 0);
    }
}

// The state side is 121.00 less 45.00, the city side 76.00 less 10.00, and the total is 76.00 plus
// 66.00, or 142.00. The two equal amounts of 76.00 belong to different lines: one is a net tax,
// the other a tax before its credit.
TEST_F(ShortResidentReturn, HouseholdCreditsAndCityTax)
{
    set_character(15, filing_status, '1');
    type(wages, 900000);
    set_count(15, exemption_count, 1);
    set_character(15, nyc_resident, 'Y');
    calculate();
    EXPECT_EQ(line(state_tax), 12100);
    EXPECT_EQ(line(household_credit), 4500);
    EXPECT_EQ(line(net_state_tax), 7600);
    EXPECT_EQ(line(nyc_tax), 7600);
    EXPECT_EQ(line(nyc_household_credit), 1000);
    EXPECT_EQ(line(nyc_net_tax), 6600);
    EXPECT_EQ(line(local_taxes), 6600);
    EXPECT_EQ(line(state_and_local), 14200);
    EXPECT_EQ(line(total_tax), 14200);

    // an overridden city tax keeps the user's amount
    forms.main_links[nyc_tax] = 0x80;
    type(nyc_tax, 500);
    calculate();
    EXPECT_EQ(line(nyc_tax), 500);
    // The city credit of 10.00 is more than the typed tax of 5.00, so the net stops at zero and
    // not at -5.00.
    EXPECT_EQ(line(nyc_net_tax), 0);
}

// Status 3 keeps what was typed on the spouse lines; the other statuses tried, including none at
// all, set both lines to zero.
TEST_F(ShortResidentReturn, SpouseLinesOnlyWhenFilingSeparately)
{
    const char statuses[] = {'1', '2', '3', '4', '5', ' '};
    for (char s : statuses) {
        set_character(15, filing_status, s);
        // Typed again in each round, because the round before may have cleared the lines and a
        // leftover zero would prove nothing.
        type(spouse_income, 123400);
        set_count(15, spouse_exemptions, 2);
        calculate();
        bool separate = s == '3';
        EXPECT_EQ(line(spouse_income), separate ? 123400 : 0) << s;
        EXPECT_EQ(count(15, spouse_exemptions), separate ? 2 : 0) << s;
    }
}

// The surcharge is 15 % of the net state tax less the property credit. With no wages the tax is 0,
// so a credit of 500.00 gives 15 % of -500.00, which is -75.00. The negative amount is carried on
// into the local taxes.
TEST_F(ShortResidentReturn, YonkersSurchargeIsNotClamped)
{
    set_character(15, filing_status, '1');
    set_character(15, yonkers_resident, 'Y');
    type(wages, 3000000);
    calculate();
    EXPECT_EQ(line(yonkers_surcharge), 22995);  // 15 % of 1,533.00

    type(wages, 0);
    type(property_credit, 50000);
    calculate();
    EXPECT_EQ(line(yonkers_surcharge), -7500);
    EXPECT_EQ(line(local_taxes), -7500);
    // The same credit counts among the payments in full, besides lowering the surcharge.
    EXPECT_EQ(line(total_payments), 50000);
}

TEST_F(ShortResidentReturn, OverpaidOrBalanceDue)
{
    struct Case {
        Money withheld;
        Money overpaid_amount;
        Money due;
    };
    // the tax is 1,533.00
    const Case cases[] = {{153300, 0, 0}, {153301, 1, 0}, {153299, 0, 1}, {0, 0, 153300}};
    // The cases stand one cent to either side of the exact tax, so at most one of the two result
    // lines is filled, and neither when tax and payments are equal.
    set_character(15, filing_status, '1');
    type(wages, 3000000);
    for (const Case& c : cases) {
        type(state_withheld, c.withheld);
        calculate();
        EXPECT_EQ(line(overpaid), c.overpaid_amount) << c.withheld;
        EXPECT_EQ(line(balance_due), c.due) << c.withheld;
    }
    // Each amount is twice the one before, so a payment left out or counted twice changes the sum
    // of 15.00 in a way that shows which one it was.
    type(state_withheld, 100);
    type(city_withheld, 200);
    type(yonkers_withheld, 400);
    type(property_credit, 800);
    calculate();
    EXPECT_EQ(line(total_payments), 1500);
}

// One copy of form 5 and two of form 6 are attached. Their taxes are put straight into the carried
// values, indexed by copy number from 1, so the forms need not be filled in.
TEST_F(ShortResidentReturn, EarningsTaxCopiesAreSummed)
{
    set_character(15, filing_status, '1');
    attach(5, 0, nyc_nonresident_tax);
    attach(6, 0, yonkers_nonresident_tax);
    attach(6, 0, yonkers_nonresident_tax);
    carried_values.nyc203_tax[1] = 1000;
    // The leftover 50.00 must not be added: how many entries count depends on the copies attached,
    // not on what the array holds.
    carried_values.nyc203_tax[2] = 5000;  // no second copy of form 5
    carried_values.y203_tax[1] = 300;
    carried_values.y203_tax[2] = 400;
    calculate();
    EXPECT_EQ(line(nyc_nonresident_tax), 1000);
    EXPECT_EQ(line(yonkers_nonresident_tax), 700);
    EXPECT_EQ(line(local_taxes), 1700);
    EXPECT_EQ(line(total_tax), 1700);
}

// Without a valid status there is no standard deduction, so the whole 50,000.00 is taxable, yet
// each tax and household credit stays at zero.
TEST_F(ShortResidentReturn, FilingStatusOutsideOneToFiveIsNotCalculable)
{
    set_character(15, filing_status, ' ');
    type(wages, 5000000);
    type(credit_base, 10000);
    set_character(15, nyc_resident, 'Y');
    set_character(15, yonkers_resident, 'Y');
    calculate();
    for (int l : {standard, state_tax, household_credit, nyc_tax, nyc_household_credit,
                  yonkers_surcharge, total_tax})
        EXPECT_EQ(line(l), 0) << "line " << l;
    EXPECT_EQ(line(taxable), 5000000);
}

// The 20 % credit is not limited by the tax here, so before the filing
// status is typed it is held at 0 outright: neither a credit shown nor,
// from a negative base, a tax.
TEST_F(ShortResidentReturn, PercentageCreditWaitsForTheFilingStatus)
{
    // The two signs of the base test the two ways an early credit could show. For status 1 a base
    // of -100.00 gives a credit of -20.00, which raises the tax from 121.00 to 141.00, and 45.00
    // off that leaves 96.00.
    struct Case {
        char status;
        Money base;
        Money credit;
        Money tax_after;
        Money total_tax;
    };
    // With status 1: a tax of 121.00, then the household credit of 45.00.
    const Case cases[] = {
        {' ', 10000, 0, 0, 0}, {' ', -10000, 0, 0, 0}, {'0', -10000, 0, 0, 0},
        {'1', 10000, 2000, 10100, 5600}, {'1', -10000, -2000, 14100, 9600},
    };
    type(wages, 900000);
    for (const Case& c : cases) {
        set_character(15, filing_status, c.status);
        type(credit_base, c.base);
        calculate();
        EXPECT_EQ(line(credit), c.credit) << "status '" << c.status << "' base " << c.base;
        EXPECT_EQ(line(tax_after_credit), c.tax_after) << "status '" << c.status << "' base " << c.base;
        EXPECT_EQ(line(total_tax), c.total_tax) << "status '" << c.status << "' base " << c.base;
    }
}

// The summary is drawn after calculate(), from the values that left behind. Withholding of
// 2,000.00 against a tax of 1,533.00 leaves 467.00, shown under the label for an overpayment.
TEST_F(ShortResidentReturn, SummaryShowsTheTotalTaxOfLine60)
{
    set_character(15, filing_status, '1');
    type(wages, 3000000);
    type(state_withheld, 200000);
    calculate();
    show_tax_summary();
    EXPECT_EQ(row24(4, 9), "TAX = ");
    EXPECT_EQ(row24(15, 24), "   1533.00");
    EXPECT_EQ(row24(25, 37), "  OVERPAID = ");
    EXPECT_EQ(row24(38, 47), "    467.00");
}

// Through the real program: "A" starts a short return, page 3 opens on the
// wages and page 5 ends with the total tax that row 24 shows.
TEST(ShortResidentScreen, TaxLineShowsTheTotalTaxOfThePage)
{
    e2e::Session session;
    e2e::RunResult r = session.run("1A<PgDn><PgDn>30000<Tab><F4><PgDn><PgDn><dump>");
    // Without a dumped screen there is nothing to read below, so the test stops here and prints
    // the program's error output.
    ASSERT_GE(r.screens.size(), 1u) << r.stderr_text;
    const e2e::Screen& s = r.last();
    EXPECT_EQ(s.text(24, 4, 9), "TAX = ") << s.all();
    EXPECT_EQ(s.text(24, 15, 24), "   1533.00") << s.all();
    EXPECT_EQ(s.text(24, 25, 50), "  BALANCE DUE =    1533.00") << s.all();
    EXPECT_NE(s.text(17).find("Total taxes"), std::string::npos) << s.all();
    // Row 17 is the page's own line and row 24 the summary. Both have to show the same total.
    EXPECT_EQ(s.text(17, 67, 77), "    1533.00") << s.all();
}

}  // namespace
