// The nonresident return (form 11): both income columns, the tax on the
// federal basis and its allocation by the income percentage, the earnings
// tax totals, payments, and the wage allocation worksheet (form 13) that
// feeds the wages line.
#include <gtest/gtest.h>

#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/e2e/harness.h"
#include "tests/support/return_fixture.h"

namespace {

// Form 11's lines the tests type into or read.
enum Line : int {
    // The values are line numbers of form 11. In the income section a New York line stands right
    // after its federal partner (29 and 30, 60 and 61), so a test can reach the other column with
    // l + 1. Lines without a name here are used by plain number, such as 70, 76 and 92.
    filing_status = 18, dependent_answer = 20, exemption_count = 28,
    wages = 29, ny_wages = 30, refund_income = 35, last_income_item = 57,
    other_income_description = 59, other_income = 60, ny_other_income = 61,
    income_total = 62, ny_income_total = 63, adjustments_description = 64, adjustments = 65,
    ny_adjustments = 66, federal_agi = 67, ny_federal_agi = 68, addition_1 = 69,
    other_additions_description = 71, addition_3 = 72, income_with_additions = 73,
    refund_subtraction = 74, social_security_subtraction = 75, pension_exclusion = 77,
    other_subtractions_description = 78, other_subtractions = 79, subtractions_total = 80,
    ny_agi = 81, itemized_federal = 90, itemized_subtraction = 91, itemized_additions = 93,
    itemized_before_adjustment = 94, itemized_adjustment_line = 95, ny_itemized_deduction = 96,
    ny_agi_for_tax = 97, deduction_used = 98, standard_box = 99, itemized_box = 100,
    income_after_deduction = 101, dependent_count = 102, dependent_exemptions_line = 103,
    taxable_income = 104, state_tax = 105, credits_attachment = 106,
    percentage_credit_base = 108, percentage_credit = 109, spouse_income = 110,
    spouse_exemptions = 111, household_credit = 112, credits = 113, tax_after_credits = 114,
    income_percentage = 115, allocated_tax = 116, allocated_tax_reduction = 117,
    allocated_tax_after_reduction = 118, other_state_taxes = 119, state_tax_total = 120,
    nyc_nonresident_tax = 121, city_amount = 122, yonkers_nonresident_tax = 123,
    local_amount = 124, local_taxes_total = 125, added_tax = 126, total_tax = 127,
    state_withheld = 128, city_withheld = 129, yonkers_withheld = 130, estimated_payments = 131,
    total_payments = 132, overpaid = 133, refund = 134, applied_to_estimate = 135,
    balance_due = 136, penalty_box = 137, penalty = 138,
};

// Form 13's lines.
enum AllocationLine : int {
    federal_wages = 0, wages_to_allocate = 1, total_days = 2, first_day_off = 3,
    days_not_worked = 8, days_worked = 9, days_outside = 10, days_in_ny = 11,
    allocation_ratio = 12, allocated_wages = 13, other_ny_wages = 14, allocation_ny_wages = 15,
};

// Goes into a main form line's entry in forms.main_links. A calculated line with this mark keeps
// the typed amount. The same array also holds small numbers for attached statements.
constexpr uint8_t override_mark = 0x80;

// Gives each test a fresh return whose main form is form 11, entry 0 of the return list, with
// short helpers that read and type its lines by number. Tests type values, calculate, then compare
// lines. All amounts are in cents, and percentages are in hundredths of a percent, so 10000 is 100
// %.
class NonresidentReturn : public fixture::ReturnFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before new_return puts form 11 into the return.
        ReturnFixture::SetUp();
        new_return(11);
    }
    void status(char s) { set_character(11, filing_status, s); }
    void type(int l, Money value) { set_amount(11, l, value); }
    Money line(int l) { return amount(11, l); }
    char box(int l) { return character(11, l); }
    void calculate()
    {
        // Tests with supporting forms may have left another entry current, so entry 0 is selected
        // first. This runs the main form's own calculation; tests that need the supporting forms
        // brought up to date call recalculate_return or recalculate_chain instead.
        make_current(0);
        calculate_form(0);
    }
    // The mark stays in place for every later calculation in the same test, so a line marked once
    // keeps following what the test types into it.
    void mark_override(int l) { forms.main_links[l] = override_mark; }
    // Single, 30,000.00 of federal wages: 24,000.00 taxable and a tax of
    // 1,533.00 on the federal basis, no household credit.
    void single_wage_earner(Money ny_part)
    {
        // The taxable amount is 30,000.00 less the 6,000.00 standard deduction. Since ny_part goes
        // into the New York column alone, the tax on the federal basis stays 1,533.00 and just the
        // income percentage moves. Other lines keep what the test typed before.
        status('1');
        type(wages, 3000000);
        type(ny_wages, ny_part);
    }
};

TEST_F(NonresidentReturn, TaxOnTheFederalBasisIsAllocatedByTheIncomePercentage)
{
    struct Case {
        Money ny_part;
        Money ny_agi;
        int32_t percentage;
        Money allocated;
    };
    // For the second case, 10,000.00 / 30,000.00 rounds to 3333, and 1,533.00 x 33.33 % =
    // 510.9489, which rounds to 510.95. The tax is multiplied by the rounded percentage, not by
    // the exact ratio. In the third case 150 % of 1,533.00 gives 2,299.50.
    const Case cases[] = {
        {3000000, 3000000, 10000, 153300},
        {1000000, 1000000, 3333, 51095},   // a third, rounded to hundredths of a percent
        {4500000, 4500000, 15000, 229950}, // New York above federal: not capped
        {0, 0, 0, 0},
        {-600000, 0, 0, 0},                // a New York loss stops the column at zero
    };
    // One return serves all the cases, so each pass also shows that nothing is carried over from
    // the one before. No payments are typed, which is why the balance due equals the total tax.
    for (const Case& c : cases) {
        single_wage_earner(c.ny_part);
        recalculate_return();
        EXPECT_EQ(line(federal_agi), 3000000);
        EXPECT_EQ(line(ny_federal_agi), c.ny_agi) << c.ny_part;
        EXPECT_EQ(line(taxable_income), 2400000);
        EXPECT_EQ(line(state_tax), 153300);
        EXPECT_EQ(line(tax_after_credits), 153300);
        EXPECT_EQ(line(income_percentage), c.percentage) << c.ny_part;
        EXPECT_EQ(line(allocated_tax), c.allocated) << c.ny_part;
        EXPECT_EQ(line(total_tax), c.allocated) << c.ny_part;
        EXPECT_EQ(line(balance_due), c.allocated) << c.ny_part;
    }
}

TEST_F(NonresidentReturn, ZeroFederalIncomeGivesNoPercentageAndNoTax)
{
    // the federal AGI is wiped out by adjustments, but an addition still
    // leaves a New York AGI to tax on the federal basis
    status('1');
    // Federal AGI is 30,000.00 - 30,000.00 = 0, and the addition brings New York AGI back to
    // 30,000.00, so the tax is again 1,533.00. The income percentage has the federal AGI as its
    // divisor; a zero there must give 0 % instead of a division, although the New York column
    // still holds 10,000.00.
    type(wages, 3000000);
    type(ny_wages, 1000000);
    type(adjustments, 3000000);
    type(addition_1, 3000000);
    calculate();
    EXPECT_EQ(line(federal_agi), 0);
    EXPECT_EQ(line(ny_federal_agi), 1000000);
    EXPECT_EQ(line(ny_agi), 3000000);
    EXPECT_EQ(line(state_tax), 153300);
    EXPECT_EQ(line(income_percentage), 0);
    EXPECT_EQ(line(allocated_tax), 0);
    EXPECT_EQ(line(total_tax), 0);
}

TEST_F(NonresidentReturn, BothColumnsAreSummedAndAdjusted)
{
    status('1');
    const int federal_items[] = {29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 60};
    for (int l : federal_items) {
        type(l, 100000);
        type(l + 1, 1000);
    }
    type(adjustments, 150000);
    type(ny_adjustments, 1500);
    type(addition_1, 10000);
    type(70, 20000);
    type(addition_3, 30000);
    type(76, 5000);
    type(pension_exclusion, 4500000);  // not capped on this return
    type(other_subtractions, 7000);
    calculate();
    EXPECT_EQ(line(income_total), 1600000);
    EXPECT_EQ(line(ny_income_total), 16000);
    EXPECT_EQ(line(federal_agi), 1450000);
    EXPECT_EQ(line(ny_federal_agi), 14500);
    // Adds the three additions, 100.00 + 200.00 + 300.00, to the federal AGI of 14,500.00.
    EXPECT_EQ(line(income_with_additions), 1510000);
    EXPECT_EQ(line(refund_subtraction), 100000);          // the refunds, line 35
    EXPECT_EQ(line(social_security_subtraction), 100000); // line 57
    EXPECT_EQ(line(pension_exclusion), 4500000);
    EXPECT_EQ(line(subtractions_total), 100000 + 100000 + 5000 + 4500000 + 7000);
    // The subtractions come to 47,120.00 against an income of 15,100.00, so the line is held at
    // zero.
    EXPECT_EQ(line(ny_agi), 0);  // not below zero
    // Computed from the federal AGI lines of both columns, 145.00 / 14,500.00 = 1 %, and not from
    // the New York AGI, which is zero here.
    EXPECT_EQ(line(income_percentage), 100);

    // adjustments above the income stop both columns at zero
    type(adjustments, 5000000);
    type(ny_adjustments, 50000);
    calculate();
    EXPECT_EQ(line(federal_agi), 0);
    EXPECT_EQ(line(ny_federal_agi), 0);

    // an overridden refund subtraction keeps the user's amount
    mark_override(refund_subtraction);
    type(refund_subtraction, 1234);
    calculate();
    EXPECT_EQ(line(refund_subtraction), 1234);
}

TEST_F(NonresidentReturn, DeductionAndItsBoxes)
{
    struct Case {
        Money itemized;
        Money used;
        char standard;
        char itemized_box;
    };
    // The standard deduction for a single filer is 6,000.00, and the larger deduction is used. One
    // cent decides between the first two cases: at 6,000.00 itemizing wins the tie, at 5,999.99
    // the standard deduction takes over.
    const Case cases[] = {
        {600000, 600000, ' ', 'X'},  // equal to the standard deduction: itemized
        {599999, 600000, 'X', ' '},
        {750000, 750000, ' ', 'X'},
    };
    status('1');
    type(wages, 4000000);
    for (const Case& c : cases) {
        type(itemized_federal, c.itemized);
        calculate();
        EXPECT_EQ(line(ny_itemized_deduction), c.itemized);
        EXPECT_EQ(line(deduction_used), c.used) << c.itemized;
        EXPECT_EQ(box(standard_box), c.standard) << c.itemized;
        EXPECT_EQ(box(itemized_box), c.itemized_box) << c.itemized;
        EXPECT_EQ(line(income_after_deduction), 4000000 - c.used);
    }

    // an overridden deduction keeps its value; the boxes still follow it
    mark_override(deduction_used);
    // The typed deduction first matches the itemized 7,000.00, so the itemized box is marked.
    // Lowered to 1,000.00 it no longer does, and the mark moves to the standard box even though
    // 1,000.00 is not the standard amount. Taxable income uses the typed figure: 40,000.00 -
    // 1,000.00.
    type(itemized_federal, 700000);
    type(deduction_used, 700000);
    calculate();
    EXPECT_EQ(line(deduction_used), 700000);
    EXPECT_EQ(box(itemized_box), 'X');
    EXPECT_EQ(box(standard_box), ' ');
    type(deduction_used, 100000);
    calculate();
    EXPECT_EQ(line(deduction_used), 100000);
    EXPECT_EQ(box(itemized_box), ' ');
    EXPECT_EQ(box(standard_box), 'X');
    EXPECT_EQ(line(taxable_income), 3900000);
}

TEST_F(NonresidentReturn, ItemizedSubtractionAdditionAndAdjustment)
{
    status('1');
    type(itemized_federal, 1000000);
    type(itemized_subtraction, 1200000);
    type(itemized_additions, 30000);
    calculate();
    EXPECT_EQ(line(92), 0);
    EXPECT_EQ(line(itemized_before_adjustment), 30000);
    EXPECT_EQ(line(itemized_adjustment_line), 0);

    type(wages, 12500000);
    type(itemized_subtraction, 0);
    calculate();
    Money before = line(itemized_before_adjustment);
    // The expected value comes from the same function the calculation relies on, so this checks
    // which status, income and deduction are passed and where the result goes, not the formula.
    // The test for an amount above zero keeps the comparison from passing on 0 = 0.
    Money adjustment = itemized_adjustment('1', line(ny_agi), before);
    EXPECT_GT(adjustment, 0);
    EXPECT_EQ(line(itemized_adjustment_line), adjustment);
    EXPECT_EQ(line(ny_itemized_deduction), before - adjustment);
}

TEST_F(NonresidentReturn, DependentsSpouseAndResidenceLines)
{
    status('2');
    type(wages, 3000000);
    type(ny_wages, 3000000);
    // Two dependents give 2 x 1,000.00, and 9,500.00 is the standard deduction for status 2. The
    // spouse lines are typed to show that this status clears them, and the '?' to show that an
    // unknown answer becomes 'N'.
    set_count(11, dependent_count, 2);
    set_count(11, spouse_exemptions, 3);
    type(spouse_income, 500000);
    set_character(11, dependent_answer, '?');
    // fields of the resident forms that this return has no lines for
    set_main_char(mv::nyc_resident, 'Y');
    set_main_char(mv::yonkers_resident, 'Y');
    calculate();
    EXPECT_EQ(box(dependent_answer), 'N');
    EXPECT_EQ(line(dependent_exemptions_line), 200000);
    EXPECT_EQ(line(taxable_income), 3000000 - 950000 - 200000);
    EXPECT_EQ(count(11, spouse_exemptions), 0);
    EXPECT_EQ(line(spouse_income), 0);
    EXPECT_EQ(main_char(mv::nyc_resident), ' ');
    EXPECT_EQ(main_char(mv::yonkers_resident), ' ');

    status('3');
    // The calculation for status 2 zeroed both spouse lines, so they are typed again. Status 3
    // keeps them. With the dependent answer 'Y' the exemptions come out zero although two
    // dependents were typed earlier.
    set_count(11, spouse_exemptions, 3);
    type(spouse_income, 500000);
    set_character(11, dependent_answer, 'Y');
    calculate();
    EXPECT_EQ(count(11, spouse_exemptions), 3);
    EXPECT_EQ(line(spouse_income), 500000);
    EXPECT_EQ(line(dependent_exemptions_line), 0);
    EXPECT_EQ(box(dependent_answer), 'Y');
}

TEST_F(NonresidentReturn, HouseholdAndPercentageCredits)
{
    // married filing separately, 9,000.00 of wages: taxable 4,250.00,
    // tax 171.00; the household credit on 9,000.00 + 2,000.00 of the
    // spouse's income with 1 + 1 exemptions: (45.00 + 2 x 15.00) / 2
    status('3');
    type(wages, 900000);
    type(ny_wages, 450000);
    set_count(11, exemption_count, 1);
    set_count(11, spouse_exemptions, 1);
    type(spouse_income, 200000);
    // The credit is 20 % of the base, 40.00. Together with the household credit of 37.50 it leaves
    // 171.00 - 77.50 = 93.50, and half of that, 4,500.00 / 9,000.00 being 50 %, is 46.75.
    type(percentage_credit_base, 20000);
    calculate();
    EXPECT_EQ(line(taxable_income), 425000);
    EXPECT_EQ(line(state_tax), 17100);
    EXPECT_EQ(line(household_credit), 3750);
    EXPECT_EQ(line(percentage_credit), 4000);
    EXPECT_EQ(line(credits), 7750);
    EXPECT_EQ(line(tax_after_credits), 9350);
    EXPECT_EQ(line(income_percentage), 5000);
    EXPECT_EQ(line(allocated_tax), 4675);

    // the 20 % credit is limited by the tax; credits above it leave 0
    type(percentage_credit_base, 100000);
    calculate();
    EXPECT_EQ(line(percentage_credit), 17100);
    EXPECT_EQ(line(tax_after_credits), 0);
    EXPECT_EQ(line(allocated_tax), 0);

    // an overridden household credit keeps the user's amount
    mark_override(household_credit);
    type(household_credit, 100);
    type(percentage_credit_base, 0);
    calculate();
    EXPECT_EQ(line(household_credit), 100);
    EXPECT_EQ(line(tax_after_credits), 17000);
}

TEST_F(NonresidentReturn, PercentageCreditWithTheAttachmentLeavesRoomForItsCredits)
{
    single_wage_earner(3000000);  // state tax 1,533.00
    int attachment = attach(12, 0, credits_attachment);
    make_current(attachment);
    set_amount(12, 0, 30000);
    set_amount(12, 1, 50000);
    // The main form is calculated alone here, so the amounts that form 12 hands over are set by
    // hand to match its lines. 20 % of 10,000.00 would be 2,000.00, but the room left is 1,533.00
    // - 500.00 - 300.00 = 733.00.
    carried_values.attach_line_0 = 30000;
    carried_values.attach_line_1 = 50000;
    type(percentage_credit_base, 1000000);
    calculate();
    EXPECT_EQ(line(percentage_credit), 153300 - 50000 - 30000);

    make_current(attachment);
    set_amount(12, 1, 200000);
    // The attachment's credits now total 2,300.00, more than the tax of 1,533.00. The room would
    // be negative, and the credit must stop at zero.
    carried_values.attach_line_1 = 200000;
    calculate();
    EXPECT_EQ(line(percentage_credit), 0);
}

TEST_F(NonresidentReturn, AllocatedTaxReductionAndTheOtherTaxes)
{
    single_wage_earner(1500000);  // half of 1,533.00
    // The total builds up as 766.50 - 100.00 = 666.50, + 25.00 = 691.50, + 0.11 local taxes + 1.00
    // added tax = 692.61. The small amounts 1, 10 and 100 fall on different digits, so the total
    // shows which of them was left out.
    type(allocated_tax_reduction, 10000);
    type(other_state_taxes, 2500);
    type(city_amount, 1);
    type(local_amount, 10);
    type(added_tax, 100);
    calculate();
    EXPECT_EQ(line(allocated_tax), 76650);
    EXPECT_EQ(line(allocated_tax_after_reduction), 66650);
    EXPECT_EQ(line(state_tax_total), 69150);
    EXPECT_EQ(line(local_taxes_total), 11);
    EXPECT_EQ(line(total_tax), 69261);

    type(allocated_tax_reduction, 100000);  // more than the tax: not below zero
    calculate();
    EXPECT_EQ(line(allocated_tax_after_reduction), 0);
    EXPECT_EQ(line(state_tax_total), 2500);
}

TEST_F(NonresidentReturn, EarningsTaxCopiesAreSummed)
{
    status('1');
    attach(5, 0, nyc_nonresident_tax);
    attach(5, 0, nyc_nonresident_tax);
    attach(6, 0, yonkers_nonresident_tax);
    // The carried taxes are indexed by copy number, starting at 1, and are summed up to the form's
    // copy count: 10.00 + 25.00 for the two copies of form 5. The 999.99 lies beyond the single
    // copy of form 6 and must not be counted.
    carried_values.nyc203_tax[1] = 1000;
    carried_values.nyc203_tax[2] = 2500;
    carried_values.y203_tax[1] = 700;
    carried_values.y203_tax[2] = 99999;  // no second copy of form 6
    type(city_amount, 10000);
    calculate();
    EXPECT_EQ(line(nyc_nonresident_tax), 3500);
    EXPECT_EQ(line(yonkers_nonresident_tax), 700);
    EXPECT_EQ(line(local_taxes_total), 14200);
    EXPECT_EQ(line(total_tax), 14200);

    // without copies the lines keep their last values
    forms.form_table[5].copy_count = 0;
    forms.form_table[6].copy_count = 0;
    carried_values.nyc203_tax[1] = 0;
    carried_values.y203_tax[1] = 0;
    calculate();
    EXPECT_EQ(line(nyc_nonresident_tax), 3500);
    EXPECT_EQ(line(yonkers_nonresident_tax), 700);
}

TEST_F(NonresidentReturn, RefundOrBalanceDue)
{
    struct Case {
        Money withheld;
        Money applied;
        Money overpaid, refund, kept_applied, balance_due;
    };
    // the allocated tax is 1,533.00
    const Case cases[] = {
        {153300, 0, 0, 0, 0, 0},              // equal: nothing either way
        {183300, 50000, 30000, 0, 30000, 0},  // applied limited to the overpayment
        {183300, 10000, 30000, 20000, 10000, 0},
        {100000, 10000, 0, 0, 0, 53300},      // a balance due clears the applied amount
    };
    single_wage_earner(3000000);
    for (const Case& c : cases) {
        type(state_withheld, c.withheld);
        // Typed again for each case because the calculation writes its limited amount back into
        // this same line.
        type(applied_to_estimate, c.applied);
        calculate();
        EXPECT_EQ(line(total_payments), c.withheld);
        EXPECT_EQ(line(overpaid), c.overpaid) << c.withheld;
        EXPECT_EQ(line(refund), c.refund) << c.withheld;
        EXPECT_EQ(line(applied_to_estimate), c.kept_applied) << c.withheld;
        EXPECT_EQ(line(balance_due), c.balance_due) << c.withheld;
        // Reads the results through the main form's shared field numbers as well, so those must
        // lead to the same form 11 lines.
        EXPECT_EQ(main_money(mv::total_tax), 153300);
        EXPECT_EQ(main_money(mv::overpaid), c.overpaid);
    }

    // every payment line counts; the penalty box follows the penalty
    type(state_withheld, 100);
    type(city_withheld, 200);
    type(yonkers_withheld, 400);
    type(estimated_payments, 800);
    type(penalty, 1);
    calculate();
    EXPECT_EQ(line(total_payments), 1500);
    EXPECT_EQ(box(penalty_box), 'X');
    type(penalty, 0);
    calculate();
    EXPECT_EQ(box(penalty_box), ' ');
}

TEST_F(NonresidentReturn, DescriptionsOfLinkedAmountsSayStatement)
{
    const int descriptions[] = {other_income_description, adjustments_description,
                                other_additions_description, other_subtractions_description};
    for (int d : descriptions) set_text(11, d, "My own words");
    // The wording depends on the link of the amount line, not of the description line. Both an
    // override mark and an attached statement bring "See Statement"; the two descriptions whose
    // amounts have no link keep the user's words. Text reads back padded with blanks to 20
    // characters.
    forms.main_links[other_income] = override_mark;
    forms.main_links[addition_3] = 5;  // a statement attached
    calculate();
    EXPECT_STREQ(text(11, other_income_description), "See Statement       ");
    EXPECT_STREQ(text(11, other_additions_description), "See Statement       ");
    EXPECT_STREQ(text(11, adjustments_description), "My own words        ");
    EXPECT_STREQ(text(11, other_subtractions_description), "My own words        ");
}

TEST_F(NonresidentReturn, FilingStatusOutsideOneToFiveIsNotCalculable)
{
    const char statuses[] = {' ', '0', '6', '\0'};
    for (char s : statuses) {
        status(s);
        type(wages, 5000000);
        type(ny_wages, 2500000);
        type(percentage_credit_base, 100000);
        set_count(11, exemption_count, 2);
        set_count(11, dependent_count, 1);
        calculate();
        const int zero_lines[] = {deduction_used, dependent_exemptions_line, state_tax,
                                  percentage_credit, household_credit, allocated_tax,
                                  total_tax, balance_due};
        for (int l : zero_lines) EXPECT_EQ(line(l), 0) << "status '" << s << "' line " << l;
        // With no deduction and no exemptions available, the whole 50,000.00 stays taxable. The
        // income percentage does not depend on the status and is still 25,000.00 / 50,000.00.
        EXPECT_EQ(line(taxable_income), 5000000);
        EXPECT_EQ(line(income_percentage), 5000);
    }
}

// A credit base typed before the filing status gives no credit, so no tax,
// whichever its sign.
TEST_F(NonresidentReturn, PercentageCreditWaitsForTheFilingStatus)
{
    type(wages, 3000000);
    type(ny_wages, 3000000);
    // The negative base matters because a credit of -200.00 would turn into a tax of 200.00 on a
    // return that has none yet.
    for (Money base : {100000, -100000}) {
        for (char s : {' ', '9'}) {
            status(s);
            type(percentage_credit_base, base);
            calculate();
            EXPECT_EQ(line(percentage_credit), 0) << "status '" << s << "' base " << base;
            EXPECT_EQ(line(tax_after_credits), 0) << "status '" << s << "' base " << base;
            EXPECT_EQ(line(total_tax), 0) << "status '" << s << "' base " << base;
        }
    }
    // with a status the negative base adds to the tax: 1,533.00 + 200.00
    status('1');
    // The base is still the loop's last value, -1,000.00, so the order of the two bases above
    // matters to the results expected here.
    calculate();
    EXPECT_EQ(line(percentage_credit), -20000);
    EXPECT_EQ(line(total_tax), 173300);
}

TEST_F(NonresidentReturn, TypedExtremesNeitherCrashNorWrap)
{
    status('2');
    for (int l = 29; l <= 61; ++l) type(l, INT32_MAX);
    // Subtracting the lowest 32-bit value from an income already at the highest goes far beyond 32
    // bits. The sums must stop at INT32_MAX; one that wrapped could turn negative, which the
    // checks for zero or more below would catch.
    type(adjustments, INT32_MIN);
    type(ny_adjustments, INT32_MIN);
    set_count(11, dependent_count, INT16_MAX);
    set_count(11, exemption_count, INT16_MIN);
    type(state_withheld, INT32_MIN);
    recalculate_return();
    EXPECT_EQ(line(income_total), INT32_MAX);
    EXPECT_EQ(line(ny_income_total), INT32_MAX);
    EXPECT_GE(line(federal_agi), 0);
    EXPECT_GE(line(state_tax), 0);
    EXPECT_GE(line(allocated_tax), 0);
    EXPECT_GE(line(balance_due), 0);
}

TEST_F(NonresidentReturn, RecalculationGivesTheSameValuesEveryTime)
{
    status('4');
    type(wages, 4567891);
    type(ny_wages, 1234567);
    type(itemized_federal, 812345);
    type(percentage_credit_base, 45678);
    set_count(11, exemption_count, 3);
    set_count(11, dependent_count, 2);
    type(state_withheld, 30000);
    calculate();
    // Copies every byte of the main form's values after one calculation, to compare after two
    // more. Any line that feeds on its own earlier result would drift and differ. The uneven
    // amounts make rounding take part.
    std::vector<uint8_t> first(forms.main_values, forms.main_values + main_values_size);
    calculate();
    recalculate_return();
    std::vector<uint8_t> third(forms.main_values, forms.main_values + main_values_size);
    EXPECT_EQ(first, third);
}

TEST_F(NonresidentReturn, HighIncomeWorksheetFollowsTheIncome)
{
    status('1');
    type(wages, 12500000);
    type(ny_wages, 6250000);
    recalculate_return();
    // The test never attaches form 16; recalculating the return adds it once the income passes
    // 100,000.00. The assertion comes first because first_copy is used as a list index just below.
    ASSERT_EQ(forms.form_table[16].copy_count, 1);
    int worksheet = forms.form_table[16].first_copy;
    EXPECT_EQ(return_list.list[worksheet].parent_form, 11);
    EXPECT_EQ(return_list.list[worksheet].parent_line, state_tax);
    Money taxable = line(taxable_income);
    EXPECT_GT(line(state_tax), compute_tax(taxable, 'T', '1'));
    // Form 16's values have to be swapped into the work area before its lines can be read. The
    // fraction is 25,000.00 / 50,000.00, the part of the recapture range already covered.
    swap_work_area(16);
    EXPECT_EQ(amount(16, 0), 12500000);
    EXPECT_STREQ(text(16, 6), "    0.5000");
    EXPECT_EQ(line(state_tax), amount(16, 8));
    EXPECT_EQ(line(allocated_tax), percent_of(line(state_tax), 5000));

    // Exactly 100,000.00 does not count as above the limit. The tax is then the schedule's on
    // 100,000.00 - 6,000.00, and a last_form_index of 0 shows that the main form is the one entry
    // left.
    type(wages, 10000000);  // 100,000.00: back to the schedule, worksheet gone
    recalculate_chain(0);
    EXPECT_EQ(forms.form_table[16].copy_count, 0);
    EXPECT_EQ(return_list.last_form_index, 0);
    EXPECT_EQ(line(state_tax), compute_tax(9400000, 'T', '1'));
}

// ----------------------------------------------------- the wage allocation

class WageAllocation : public NonresidentReturn {
protected:
    int worksheet = 0;
    void SetUp() override
    {
        // Form 11 has to exist before the worksheet can be attached to its wages line. The list
        // index is kept because tests must make the worksheet current before they type into it
        // again or read it.
        NonresidentReturn::SetUp();
        status('1');
        worksheet = attach(13, 0, wages);
    }
    void days(int l, int16_t value) { set_count(13, l, value); }
    void enter(int l, Money value) { set_amount(13, l, value); }
};

TEST_F(WageAllocation, DaysInNewYorkAllocateTheWagesToTheNewYorkColumn)
{
    enter(federal_wages, 5000000);
    enter(wages_to_allocate, 4000000);
    days(total_days, 250);
    const int16_t off[] = {10, 5, 3, 2, 0};
    // The days off add up to 20, so 250 - 20 = 230 days were worked and 230 - 30 = 200 of them in
    // New York. The wages are multiplied by the rounded ratio, 40,000.00 x 86.96 % = 34,784.00,
    // where the exact fraction would give 34,782.61. The other New York wages of 1,000.00 are
    // added afterwards.
    for (int k = 0; k < 5; ++k) days(first_day_off + k, off[k]);
    days(days_outside, 30);
    enter(other_ny_wages, 100000);
    recalculate_return();

    make_current(worksheet);
    EXPECT_EQ(count(13, days_not_worked), 20);
    EXPECT_EQ(count(13, days_worked), 230);
    EXPECT_EQ(count(13, days_in_ny), 200);
    EXPECT_EQ(amount(13, allocation_ratio), 8696);  // 200 / 230
    EXPECT_EQ(amount(13, allocated_wages), 3478400);
    EXPECT_EQ(amount(13, allocation_ny_wages), 3578400);
    // form 11 was calculated after the worksheet wrote its wages
    EXPECT_EQ(line(wages), 5000000);
    EXPECT_EQ(line(ny_wages), 3578400);
    EXPECT_EQ(line(federal_agi), 5000000);
    EXPECT_EQ(line(ny_federal_agi), 3578400);
    EXPECT_EQ(line(income_percentage), 7157);
}

TEST_F(WageAllocation, DayCountsOutOfRangeGiveNoAllocationButKeepOtherWages)
{
    struct Case {
        int16_t total, off_each, outside;
        int16_t worked, inside;
        int32_t ratio;
    };
    // off_each is typed into all five day-off lines, so 30 means 150 days off against a total of
    // 100. The negative total also ends as 0 days worked. A zero count must give a ratio of 0
    // without dividing by it.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},          // nothing entered
        {100, 30, 0, 0, 0, 0},       // more days off than days: 0, never negative
        {400, 0, 500, 400, 0, 0},    // more days outside than worked
        {400, 0, 0, 400, 400, 10000},
        {-5, 0, 0, 0, 0, 0},
    };
    enter(federal_wages, 2000000);
    enter(wages_to_allocate, 2000000);
    enter(other_ny_wages, 50000);
    for (const Case& c : cases) {
        make_current(worksheet);
        days(total_days, c.total);
        for (int k = 0; k < 5; ++k) days(first_day_off + k, c.off_each);
        days(days_outside, c.outside);
        recalculate_return();
        make_current(worksheet);
        EXPECT_EQ(count(13, days_worked), c.worked) << c.total << " " << c.off_each;
        EXPECT_EQ(count(13, days_in_ny), c.inside) << c.total << " " << c.off_each;
        EXPECT_EQ(amount(13, allocation_ratio), c.ratio) << c.total << " " << c.off_each;
        // The ratios in the table are either 0 or 100 %, so the allocation is nothing or the full
        // 20,000.00. The other wages of 500.00 reach form 11 in both situations.
        Money allocated = c.ratio == 0 ? 0 : 2000000;
        EXPECT_EQ(amount(13, allocated_wages), allocated);
        EXPECT_EQ(line(ny_wages), allocated + 50000) << c.total << " " << c.off_each;
    }
}

TEST_F(WageAllocation, WholeDollarOptionRoundsTheAllocatedWages)
{
    WholeDollarOption whole('Y');
    enter(wages_to_allocate, 1000000);
    days(total_days, 3);
    days(days_outside, 2);  // a third: 3,333.00 of 10,000.00
    recalculate_return();
    make_current(worksheet);
    EXPECT_EQ(amount(13, allocation_ratio), 3333);
    EXPECT_EQ(amount(13, allocated_wages), 333300);
    EXPECT_EQ(line(ny_wages), 333300);
}

// ------------------------------------------------------- the real program

TEST(NonresidentE2E, TypedWagesShowTheAllocatedTaxUnderTheForm)
{
    e2e::Session session;
    // N starts a nonresident return; page 2 opens on the filing status and
    // page 3 on the two columns of the wages line. Moving between lines
    // does not recalculate: F4 does, then four pages on to the allocation.
    e2e::RunResult r =
        session.run("1N<PgDn>1<PgDn>30000<Tab>10000<Tab><F4><dump><PgDn><PgDn><PgDn><PgDn><dump>");
    // Each <dump> in the keys adds one screen. Both must be there before they are indexed, and the
    // program's error output is shown if they are not.
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    // the tax of 1,533.00 on the federal basis, a third of it allocated
    const e2e::Screen& income = r.screens[0];
    EXPECT_EQ(income.text(24, 4, 24), "TAX =          510.95") << income.all();
    EXPECT_EQ(income.text(24, 25, 50), "  BALANCE DUE =     510.95") << income.all();
    const e2e::Screen& taxes = r.screens[1];
    EXPECT_EQ(taxes.text(5, 69, 76), "   33.33") << taxes.all();
    EXPECT_EQ(taxes.text(6, 69, 76), "  510.95") << taxes.all();
}

}  // namespace
