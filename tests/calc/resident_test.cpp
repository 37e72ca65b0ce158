// The resident return (form 1): income to New York adjusted gross income,
// the deduction, the state, city and Yonkers taxes, credits and payments,
// and the supporting forms it reads or keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "screen/screen.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/e2e/harness.h"
#include "tests/support/return_fixture.h"

namespace {

// Form 1 lines the tests type into or read besides the shared fields.
constexpr int wages = 23;
constexpr int other_income_description = 38;
constexpr int other_income = 39;
constexpr int adjustments_description = 41;
constexpr int pension_exclusion = 52;
constexpr int ny_itemized_deduction = 71;
constexpr int deduction_used = 73;
constexpr int tax_after_credits = 90;
// Stored in forms.main_links at a line's number to say the user's value stands, so the calculation
// leaves that line alone. The same array also holds small numbers for an attached form, such as 5
// for a statement, and 0 where nothing is linked.
constexpr uint8_t override_mark = 0x80;

// Each test starts with an empty form 1 as entry 0 of the return list and works through these
// short helpers, which read and write form 1 whichever form is current. Amounts are in cents, so
// 3000000 is 30,000.00.
class ResidentReturn : public fixture::ReturnFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because new_return(1) builds on the state it prepares.
        ReturnFixture::SetUp();
        new_return(1);
    }
    void status(char s) { set_character(1, mv::filing_status, s); }
    void type(int line, Money value) { set_amount(1, line, value); }
    Money line(int l) { return amount(1, l); }
    void calculate()
    {
        // Attaching or reading another form can leave that form current, so the main form, entry
        // 0, is made current before it is calculated.
        make_current(0);
        calculate_form(0);
    }
    // Replaces whatever link the line had and leaves its value untouched; the tests type the value
    // to be kept separately.
    void mark_override(int l) { forms.main_links[l] = override_mark; }
};

// With nothing but wages every income total stays at 30,000.00, and the standard deduction of
// 6,000.00 leaves 24,000.00 taxable. No payments are typed, so the whole tax becomes the balance
// due. The dependent answer is filled in as N although nobody typed it, and a last index of 0
// shows that no supporting form was attached.
TEST_F(ResidentReturn, SingleWageEarnerOwesTheTableTax)
{
    status('1');
    type(wages, 3000000);
    recalculate_return();
    EXPECT_EQ(line(mv::income_total), 3000000);
    EXPECT_EQ(line(mv::federal_agi), 3000000);
    EXPECT_EQ(line(mv::ny_agi), 3000000);
    EXPECT_EQ(line(mv::ny_agi_for_tax), 3000000);
    EXPECT_EQ(line(deduction_used), 600000);
    EXPECT_EQ(main_char(mv::standard_box), 'X');
    EXPECT_EQ(main_char(mv::itemized_box), ' ');
    EXPECT_EQ(line(mv::taxable_income), 2400000);
    // 24,000.00 is taxed as 24,025.00: 1,533.21875, truncated, then to dollars
    EXPECT_EQ(line(mv::state_tax), 153300);
    EXPECT_EQ(line(mv::household_credit), 0);
    EXPECT_EQ(line(mv::total_state_tax), 153300);
    EXPECT_EQ(line(mv::total_tax), 153300);
    EXPECT_EQ(line(mv::balance_due), 153300);
    EXPECT_EQ(line(mv::overpaid), 0);
    EXPECT_EQ(main_char(mv::dependent_answer), 'N');
    EXPECT_EQ(return_list.last_form_index, 0);
}

TEST_F(ResidentReturn, IncomeAdditionsAndSubtractions)
{
    status('1');
    for (int l = 23; l <= 37; ++l) type(l, 100000);  // 1,000.00 on each of the fifteen
    type(other_income, 50000);
    type(mv::income_adjustments, 150000);
    type(44, 10000);
    type(45, 20000);
    type(47, 30000);
    type(51, 5000);
    type(54, 7000);
    calculate();
    // Fifteen items of 1,000.00 and the other income of 500.00 make 15,500.00. The adjustments of
    // 1,500.00 then leave 14,000.00.
    EXPECT_EQ(line(mv::income_total), 1550000);
    EXPECT_EQ(line(mv::federal_agi), 1400000);
    EXPECT_EQ(line(mv::income_with_additions), 1460000);
    EXPECT_EQ(line(49), 100000);  // the refunds, line 26
    EXPECT_EQ(line(50), 100000);  // the last income item, line 37
    EXPECT_EQ(line(mv::subtractions_total), 212000);
    EXPECT_EQ(line(mv::ny_agi), 1248000);

    // adjustments above the income stop at zero
    type(mv::income_adjustments, 2000000);
    calculate();
    EXPECT_EQ(line(mv::federal_agi), 0);
    // This total has its own floor: 0 plus additions of 600.00 less subtractions of 2,120.00 would
    // be -1,520.00.
    EXPECT_EQ(line(mv::ny_agi), 0);
}

// The cap is 40,000.00 for status 2 and 20,000.00 for the other four. The pairs lie on, just above
// and just below it, and a negative entry passes through unchanged because there is no lower
// limit.
TEST_F(ResidentReturn, PensionExclusionIsCappedByStatus)
{
    struct Case {
        char status;
        Money entered;
        Money kept;
    };
    const Case cases[] = {
        {'2', 4500000, 4000000}, {'2', 3999999, 3999999}, {'1', 4500000, 2000000},
        {'3', 2000001, 2000000}, {'4', 2000000, 2000000}, {'5', 4000000, 2000000},
        {'1', -50000, -50000},
    };
    for (const Case& c : cases) {
        status(c.status);
        // The calculation writes the capped amount back into the typed line, so the entry has to
        // be typed again for each case.
        type(pension_exclusion, c.entered);
        calculate();
        EXPECT_EQ(line(pension_exclusion), c.kept) << "status " << c.status << " entered " << c.entered;
    }
}

// The larger of the itemized and the standard deduction is used, and the X moves to the box of the
// one chosen. The cases run on the same return, so each also shows that the box marked by the case
// before is cleared.
TEST_F(ResidentReturn, ItemizedDeductionUsedFromTheStandardAmountUp)
{
    struct Case {
        Money itemized;
        Money used;
        char standard_box;
        char itemized_box;
    };
    const Case cases[] = {
        {600000, 600000, ' ', 'X'},  // equal: itemized
        {599999, 600000, 'X', ' '},
        {750000, 750000, ' ', 'X'},
    };
    status('1');
    type(wages, 4000000);
    for (const Case& c : cases) {
        type(mv::itemized_federal, c.itemized);
        calculate();
        EXPECT_EQ(line(ny_itemized_deduction), c.itemized);
        EXPECT_EQ(line(deduction_used), c.used) << c.itemized;
        EXPECT_EQ(main_char(mv::standard_box), c.standard_box) << c.itemized;
        EXPECT_EQ(main_char(mv::itemized_box), c.itemized_box) << c.itemized;
        EXPECT_EQ(line(mv::taxable_income), 4000000 - c.used);
    }

    // an overridden deduction keeps its value and the boxes as they were
    mark_override(deduction_used);
    type(deduction_used, 100000);
    // Without the override an itemized amount of zero would bring back the standard deduction and
    // its box. The X left by the last case must therefore survive, and 40,000.00 less the typed
    // 1,000.00 gives the taxable 39,000.00.
    type(mv::itemized_federal, 0);
    calculate();
    EXPECT_EQ(line(deduction_used), 100000);
    EXPECT_EQ(main_char(mv::itemized_box), 'X');
    EXPECT_EQ(line(mv::taxable_income), 3900000);
}

TEST_F(ResidentReturn, ItemizedSubtractionAdditionAndAdjustment)
{
    status('1');
    type(mv::itemized_federal, 1000000);
    type(mv::itemized_subtraction, 1200000);
    type(68, 30000);
    calculate();
    EXPECT_EQ(line(67), 0);  // not below zero
    EXPECT_EQ(line(mv::itemized_before_adjustment), 30000);

    // above the threshold the adjustment reduces the itemized deduction
    type(wages, 12500000);
    // With the subtraction cleared the deduction before adjustment is 10,000.00 plus 300.00, so
    // there is something to reduce.
    type(mv::itemized_subtraction, 0);
    calculate();
    Money before = line(mv::itemized_before_adjustment);
    // The expected value comes from the same function with the form's own New York income and
    // deduction. The test thus pins which amounts the form hands over, not the size of the result.
    Money adjustment = itemized_adjustment('1', line(mv::ny_agi), before);
    // Guards the next two checks, which an adjustment of zero would pass without showing anything.
    EXPECT_GT(adjustment, 0);
    EXPECT_EQ(line(70), adjustment);
    EXPECT_EQ(line(ny_itemized_deduction), before - adjustment);
}

TEST_F(ResidentReturn, DependentsAndSpouseLines)
{
    status('2');
    type(wages, 3000000);
    set_count(1, mv::dependent_count, 2);
    set_count(1, mv::spouse_exemptions, 3);
    type(mv::spouse_income, 500000);
    calculate();
    // Two dependents at 1,000.00 each.
    EXPECT_EQ(line(78), 200000);
    // 9,500.00 is the standard deduction for status 2, so 18,500.00 stays taxable.
    EXPECT_EQ(line(mv::taxable_income), 3000000 - 950000 - 200000);
    // the spouse's lines are only for married filing separately
    EXPECT_EQ(main_count(mv::spouse_exemptions), 0);
    EXPECT_EQ(line(mv::spouse_income), 0);

    status('3');
    // Typed again because the calculation under status 2 has just cleared both spouse lines.
    set_count(1, mv::spouse_exemptions, 3);
    type(mv::spouse_income, 500000);
    set_character(1, mv::dependent_answer, 'Y');
    calculate();
    EXPECT_EQ(main_count(mv::spouse_exemptions), 3);
    EXPECT_EQ(line(mv::spouse_income), 500000);
    EXPECT_EQ(line(78), 0);  // a dependent has no dependent exemptions
    EXPECT_EQ(main_char(mv::dependent_answer), 'Y');
}

// Follows a small income through both household credits. State: 121.00 less 45.00 is 76.00. City:
// 75.9275 becomes 76.00, less 10.00 is 66.00. Together they make the total of 142.00.
TEST_F(ResidentReturn, LowIncomeCityResidentWithHouseholdCredits)
{
    status('1');
    type(wages, 900000);
    set_count(1, mv::exemption_count, 1);
    set_character(1, mv::nyc_resident, 'Y');
    calculate();
    EXPECT_EQ(line(mv::taxable_income), 300000);
    EXPECT_EQ(line(mv::state_tax), 12100);         // 3,025.00 at 4 %
    EXPECT_EQ(line(mv::household_credit), 4500);   // income up to 20,000.00
    EXPECT_EQ(line(mv::total_credits), 4500);
    EXPECT_EQ(line(tax_after_credits), 7600);
    EXPECT_EQ(line(mv::total_state_tax), 7600);
    EXPECT_EQ(line(mv::nyc_tax), 7600);            // 3,025.00 at 2.51 %
    EXPECT_EQ(line(mv::nyc_household_credit), 1000);
    EXPECT_EQ(line(mv::nyc_net_tax), 6600);
    EXPECT_EQ(line(mv::local_taxes_total), 6600);
    EXPECT_EQ(line(mv::total_tax), 14200);

    // no longer a city resident: no city tax and no city credit
    set_character(1, mv::nyc_resident, 'N');
    calculate();
    EXPECT_EQ(line(mv::nyc_tax), 0);
    EXPECT_EQ(line(mv::nyc_household_credit), 0);
    // The state part of 76.00 is all that remains. The city lines are set back to zero and do not
    // keep the amounts of the earlier calculation.
    EXPECT_EQ(line(mv::total_tax), 7600);
}

// The credit is 20 % of the base, up to the state tax. A base of 605.00 gives exactly 121.00, and
// one of 1,000.00 would give 200.00 but is cut to the same 121.00.
TEST_F(ResidentReturn, PercentageCreditIsLimitedByTheTax)
{
    status('1');
    type(wages, 900000);  // state tax 121.00
    struct Case {
        Money base;
        Money credit;
    };
    const Case cases[] = {{20000, 4000}, {60500, 12100}, {100000, 12100}, {0, 0}};
    for (const Case& c : cases) {
        type(mv::percentage_credit_base, c.base);
        calculate();
        EXPECT_EQ(line(mv::percentage_credit), c.credit) << c.base;
    }
}

TEST_F(ResidentReturn, PercentageCreditWithTheAttachmentLeavesRoomForItsCredits)
{
    status('1');
    type(wages, 900000);  // state tax 121.00
    // The arguments are the form, the entry it hangs on and the line of that entry it supports;
    // the result is the new form's own entry number.
    int attachment = attach(2, 0, 87);
    make_current(attachment);
    set_amount(2, 0, 3000);
    set_amount(2, 1, 5000);
    carried_values.attach_line_0 = 3000;
    carried_values.attach_line_1 = 5000;
    type(mv::percentage_credit_base, 100000);
    calculate();
    // 20 % of 1,000.00 is 200.00, but of the tax of 121.00 the attachment's 50.00 and 30.00 leave
    // room for 41.00.
    EXPECT_EQ(line(mv::percentage_credit), 12100 - 5000 - 3000);

    // attachment credits above the tax leave no 20 % credit, never a negative one
    make_current(attachment);
    set_amount(2, 1, 20000);
    carried_values.attach_line_1 = 20000;
    calculate();
    // 121.00 less 200.00 and 30.00 is below zero, so the limit itself is floored before it is
    // applied.
    EXPECT_EQ(line(mv::percentage_credit), 0);
}

// Payments are set against the tax of 1,533.00. An excess is split between the amount applied to
// next year's estimate and the refund: 1,833.00 withheld leaves 300.00, and 100.00 applied leaves
// 200.00 to refund.
TEST_F(ResidentReturn, RefundOrBalanceDue)
{
    struct Case {
        Money withheld;
        Money applied;
        Money overpaid, refund, kept_applied, balance_due;
    };
    // the tax is 1,533.00
    const Case cases[] = {
        {153300, 0, 0, 0, 0, 0},                 // equal: nothing either way
        {183300, 50000, 30000, 0, 30000, 0},     // applied limited to the overpayment
        {183300, 10000, 30000, 20000, 10000, 0},
        {100000, 10000, 0, 0, 0, 53300},         // a balance due clears the applied amount
    };
    status('1');
    type(wages, 3000000);
    for (const Case& c : cases) {
        type(mv::state_withheld, c.withheld);
        // The calculation may lower or clear this typed line, so it is entered afresh for each
        // case.
        type(mv::applied_to_estimate, c.applied);
        calculate();
        EXPECT_EQ(line(mv::total_payments), c.withheld);
        EXPECT_EQ(line(mv::overpaid), c.overpaid) << c.withheld;
        EXPECT_EQ(line(mv::refund), c.refund) << c.withheld;
        EXPECT_EQ(line(mv::applied_to_estimate), c.kept_applied) << c.withheld;
        EXPECT_EQ(line(mv::balance_due), c.balance_due) << c.withheld;
    }
}

// Each amount is double the one before, so leaving out or repeating a single line gives a sum
// other than 31.00. Without income there is no tax, and all of it is refunded.
TEST_F(ResidentReturn, PaymentsAddEveryLine)
{
    status('1');
    type(mv::state_withheld, 100);
    type(mv::city_withheld, 200);
    type(mv::property_tax_credit, 400);
    type(mv::yonkers_withheld, 800);
    type(mv::estimated_payments, 1600);
    calculate();
    EXPECT_EQ(line(mv::total_payments), 3100);
    EXPECT_EQ(line(mv::overpaid), 3100);
    EXPECT_EQ(line(mv::refund), 3100);
}

TEST_F(ResidentReturn, YonkersSurcharge)
{
    struct Case {
        Money wages_typed;
        Money property_credit;
        char resident;
        Money surcharge;
    };
    const Case cases[] = {
        {3000000, 0, 'Y', 22995},    // 15 % of 1,533.00
        {3000000, 3300, 'Y', 22500},  // of 1,533.00 less the property credit
        {0, 50000, 'Y', -7500},       // a credit above the tax: a negative surcharge
        {3000000, 0, 'N', 0},
    };
    status('1');
    for (const Case& c : cases) {
        type(wages, c.wages_typed);
        type(mv::property_tax_credit, c.property_credit);
        set_character(1, mv::yonkers_resident, c.resident);
        calculate();
        EXPECT_EQ(line(mv::yonkers_surcharge), c.surcharge) << c.wages_typed << " " << c.property_credit;
        // With no other local tax typed the total equals the surcharge, and a negative one passes
        // into it unchanged.
        EXPECT_EQ(line(mv::local_taxes_total), c.surcharge);
    }
}

// Every line has its own decimal digit, so the sums show which lines were counted. The added tax
// is missing from the local total of 11.11 and appears in the total tax of 111.11.
TEST_F(ResidentReturn, LocalTaxesAndTotalTax)
{
    status('1');
    type(mv::attachment_city_taxes, 1);
    type(mv::other_local_amount, 10);
    type(mv::nyc_nonresident_tax, 100);
    type(mv::yonkers_nonresident_tax, 1000);
    type(mv::added_tax, 10000);
    calculate();
    EXPECT_EQ(line(mv::local_taxes_total), 1111);
    EXPECT_EQ(line(mv::total_tax), 11111);
}

// Copies of the earnings tax forms hand over their tax in slots numbered from 1, and copy_count
// decides how many slots are added. Two copies of form 5 give 10.00 plus 25.00, one copy of form 6
// gives 7.00, and the local total is 42.00.
TEST_F(ResidentReturn, EarningsTaxCopiesAreSummed)
{
    status('1');
    attach(5, 0, mv::nyc_nonresident_tax);
    attach(5, 0, mv::nyc_nonresident_tax);
    attach(6, 0, mv::yonkers_nonresident_tax);
    carried_values.nyc203_tax[1] = 1000;
    carried_values.nyc203_tax[2] = 2500;
    carried_values.y203_tax[1] = 700;
    carried_values.y203_tax[2] = 99999;  // no second copy of form 6
    calculate();
    EXPECT_EQ(line(mv::nyc_nonresident_tax), 3500);
    EXPECT_EQ(line(mv::yonkers_nonresident_tax), 700);
    EXPECT_EQ(line(mv::local_taxes_total), 4200);

    // without copies the lines keep their last values
    forms.form_table[5].copy_count = 0;
    forms.form_table[6].copy_count = 0;
    // The slots are emptied too, so a line that was summed again would fall to zero. The old 35.00
    // shows that it was left alone, which lets an amount typed without a form stand.
    carried_values.nyc203_tax[1] = 0;
    carried_values.y203_tax[1] = 0;
    calculate();
    EXPECT_EQ(line(mv::nyc_nonresident_tax), 3500);
    EXPECT_EQ(line(mv::yonkers_nonresident_tax), 700);
}

TEST_F(ResidentReturn, OverriddenLinesKeepTheUsersValues)
{
    status('1');
    type(wages, 3000000);
    set_character(1, mv::nyc_resident, 'Y');
    set_character(1, mv::yonkers_resident, 'Y');
    // The lines cover a copied amount, the taxable income, a credit and the local taxes, each of
    // which the calculation would otherwise fill.
    const int overridden[] = {49, mv::taxable_income, mv::household_credit, mv::nyc_tax,
                              mv::nyc_household_credit, mv::yonkers_surcharge};
    for (int l : overridden) {
        mark_override(l);
        // Adding the line number makes each value different, so a value that lands on the wrong
        // line is noticed.
        type(l, 12300 + l);
    }
    calculate();
    for (int l : overridden) EXPECT_EQ(line(l), 12300 + l) << "line " << l;
    // the taxes come from the overridden taxable income
    EXPECT_EQ(line(mv::state_tax), compute_tax(12300 + mv::taxable_income, 'T', '1'));
}

// Any link on the amount's line, the override mark as well as an attached statement, replaces the
// description beside it. Amounts 42 and 54 have no link and keep the typed words. The texts are
// padded with blanks to 20 characters.
TEST_F(ResidentReturn, DescriptionsOfLinkedAmountsSayStatement)
{
    const struct {
        int description;
        int amount;
    } pairs[] = {{38, 39}, {41, 42}, {46, 47}, {53, 54}};
    for (const auto& p : pairs) set_text(1, p.description, "My own words");
    forms.main_links[other_income] = override_mark;
    forms.main_links[47] = 5;  // a statement attached
    calculate();
    EXPECT_STREQ(text(1, other_income_description), "See Statement       ");
    EXPECT_STREQ(text(1, 46), "See Statement       ");
    EXPECT_STREQ(text(1, adjustments_description), "My own words        ");
    EXPECT_STREQ(text(1, 53), "My own words        ");
}

TEST_F(ResidentReturn, FilingStatusOutsideOneToFiveIsNotCalculable)
{
    // Blank, the neighbours of 1 and 5, a stray character and a zero byte. All run on the same
    // return, so the inputs are typed again each time.
    const char statuses[] = {' ', '0', '6', '_', '\0'};
    for (char s : statuses) {
        status(s);
        type(wages, 5000000);
        type(mv::itemized_federal, 0);
        type(mv::percentage_credit_base, 100000);
        set_count(1, mv::exemption_count, 2);
        set_character(1, mv::nyc_resident, 'Y');
        set_character(1, mv::yonkers_resident, 'Y');
        calculate();
        const int zero_lines[] = {deduction_used, mv::state_tax, mv::percentage_credit,
                                  mv::household_credit, mv::nyc_tax, mv::nyc_household_credit,
                                  mv::yonkers_surcharge, mv::total_tax, mv::balance_due};
        for (int l : zero_lines) EXPECT_EQ(line(l), 0) << "status '" << s << "' line " << l;
        // No standard deduction exists for such a status and nothing is itemized, so the whole
        // income stays taxable, yet no tax is charged on it.
        EXPECT_EQ(line(mv::taxable_income), 5000000);
    }
}

// A credit base typed before the filing status gives no credit, so no tax,
// whichever its sign; with a status a negative base still adds to the tax.
TEST_F(ResidentReturn, PercentageCreditWaitsForTheFilingStatus)
{
    struct Case {
        char status;
        bool with_attachment;
        Money base;
        Money credit;
        Money total_tax;
    };
    // With status 1: a state tax of 121.00 less the credit and the household
    // credit of 45.00. The attachment, once there, stays for the later cases.
    const Case cases[] = {
        {' ', false, 100000, 0, 0},      {' ', false, -100000, 0, 0}, {'7', false, -100000, 0, 0},
        {'1', false, -100000, -20000, 27600}, {' ', true, -100000, 0, 0},
    };
    type(wages, 900000);
    for (const Case& c : cases) {
        // Attached once at most, since a second copy of form 2 would change the return for the
        // later cases.
        if (c.with_attachment && forms.form_table[2].copy_count == 0) attach(2, 0, 87);
        status(c.status);
        type(mv::percentage_credit_base, c.base);
        calculate();
        // For status 1 a base of -1,000.00 gives -200.00, and taking that away raises the tax:
        // 121.00 plus 200.00 less 45.00 is 276.00.
        EXPECT_EQ(line(mv::percentage_credit), c.credit) << "status '" << c.status << "' base " << c.base;
        EXPECT_EQ(line(mv::total_tax), c.total_tax) << "status '" << c.status << "' base " << c.base;
    }
}

// Fifteen incomes at the top of the range must stop at INT32_MAX, where a plain 32-bit sum would
// overflow. Taking away INT32_MIN as an adjustment pushes the same way. Beyond the income total
// the test asks for signs, not exact amounts.
TEST_F(ResidentReturn, TypedExtremesNeitherCrashNorWrap)
{
    status('2');
    for (int l = 23; l <= 37; ++l) type(l, INT32_MAX);
    type(mv::income_adjustments, INT32_MIN);
    set_count(1, mv::dependent_count, -5);
    set_count(1, mv::exemption_count, INT16_MAX);
    set_character(1, mv::nyc_resident, 'Y');
    set_character(1, mv::yonkers_resident, 'Y');
    calculate();
    EXPECT_EQ(line(mv::income_total), INT32_MAX);
    EXPECT_GE(line(mv::federal_agi), 0);
    EXPECT_GE(line(mv::state_tax), 0);
    EXPECT_GT(line(mv::total_tax), 0);
}

// The calculation writes into lines it also reads, such as capped or cleared entries, so repeating
// it must not move any byte of the main form.
TEST_F(ResidentReturn, RecalculationGivesTheSameValuesEveryTime)
{
    status('4');
    type(wages, 4567891);
    type(mv::itemized_federal, 812345);
    type(mv::percentage_credit_base, 45678);
    set_count(1, mv::exemption_count, 3);
    set_count(1, mv::dependent_count, 2);
    set_character(1, mv::nyc_resident, 'Y');
    set_character(1, mv::yonkers_resident, 'Y');
    type(mv::state_withheld, 300000);
    calculate();
    // A copy is needed because the next calculation overwrites main_values in place.
    std::vector<uint8_t> first(forms.main_values, forms.main_values + main_values_size);
    calculate();
    calculate();
    std::vector<uint8_t> third(forms.main_values, forms.main_values + main_values_size);
    EXPECT_EQ(first, third);
}

// One cent decides: an income above 100,000.00 attaches form 16 to the state tax line, and exactly
// 100,000.00 removes it again.
TEST_F(ResidentReturn, HighIncomeWorksheetFollowsTheIncome)
{
    status('1');
    type(wages, 10000001);  // 100,000.01
    recalculate_return();
    // The entry number read next means something only if a copy exists, so the test stops here
    // without one.
    ASSERT_EQ(forms.form_table[16].copy_count, 1);
    int worksheet = forms.form_table[16].first_copy;
    EXPECT_EQ(return_list.list[worksheet].parent_form, 1);
    EXPECT_EQ(return_list.list[worksheet].parent_line, mv::state_tax);
    // 94,000.01 taxed from the worksheet: the schedule tax plus nothing
    // recaptured yet
    EXPECT_EQ(line(mv::state_tax), compute_tax(9400001, 'T', '1'));
    swap_work_area(16);
    EXPECT_EQ(amount(16, 0), 10000001);
    EXPECT_EQ(amount(16, 8), line(mv::state_tax));

    type(wages, 10000000);  // 100,000.00: back to the schedule, worksheet gone
    make_current(0);
    recalculate_chain(0);
    EXPECT_EQ(forms.form_table[16].copy_count, 0);
    EXPECT_EQ(return_list.last_form_index, 0);
    EXPECT_EQ(line(mv::state_tax), compute_tax(9400000, 'T', '1'));
    // The link must go with the worksheet, or the tax line would still point to a form that has
    // left the list.
    EXPECT_EQ(forms.main_links[mv::state_tax], 0);
}

TEST_F(ResidentReturn, IncomeInTheRecaptureRangeTakesTheWorksheetTax)
{
    status('1');
    type(wages, 12500000);
    recalculate_return();
    ASSERT_EQ(forms.form_table[16].copy_count, 1);
    Money taxable = line(mv::taxable_income);
    swap_work_area(16);
    EXPECT_EQ(amount(16, 1), taxable);
    EXPECT_STREQ(text(16, 6), "    0.5000");
    EXPECT_EQ(line(mv::state_tax), amount(16, 8));
    EXPECT_GT(line(mv::state_tax), compute_tax(taxable, 'T', '1'));
}

TEST_F(ResidentReturn, FullListTakesTheWorksheetTaxWithoutAttachingIt)
{
    status('1');
    type(wages, 12500000);
    // Fills every entry after the main form with a copy of it, so no place is left for the
    // worksheet.
    for (int k = 1; k < max_return_forms; ++k) return_list.list[k] = return_list.list[0];
    return_list.last_form_index = max_return_forms - 1;
    // Row 24 is blanked first, so that anything found there afterwards was written by the
    // calculation.
    clear_window(0, 24, 1, 24, 80);
    calculate();
    EXPECT_EQ(forms.form_table[16].copy_count, 0);
    EXPECT_EQ(line(mv::state_tax), 919188);  // 119,000.00 taxable, half recaptured
    // A worksheet that cannot be attached must not put a message on the screen.
    for (int c = 1; c <= 54; ++c) EXPECT_EQ(read_screen_char(24, c), ' ') << "column " << c;
}

// The editor's row 24 after a recalculation, through the real program. Page 3 of
// the resident return starts with the wages line.
TEST(ResidentReturnScreen, TaxLineFollowsTheWagesTyped)
{
    struct Case {
        const char* wages;
        const char* tax;
    };
    const Case cases[] = {
        {"30000", "   1533.00"},
        {"125000", "   9191.88"},  // from the worksheet for incomes over 100,000.00
        {"0", "          "},
    };
    e2e::Session session;
    for (const Case& c : cases) {
        // <Tab> leaves the wages field before <F4>, and <dump> comes last so that the captured
        // screen shows the result.
        e2e::RunResult r = session.run(std::string("11<PgDn><PgDn>") + c.wages + "<Tab><F4><dump>");
        // The last screen is read next, so a run without any stops here and prints the program's
        // error text.
        ASSERT_GE(r.screens.size(), 1u) << r.stderr_text;
        const e2e::Screen& s = r.last();
        EXPECT_EQ(s.text(24, 4, 9), "TAX = ") << s.all();
        EXPECT_EQ(s.text(24, 15, 24), c.tax) << c.wages;
        EXPECT_EQ(s.text(24, 25, 40), "  BALANCE DUE = ") << c.wages;
        // Nothing is withheld, so the balance due equals the tax. Both fields are ten wide and
        // right-aligned, and a zero shows as blanks.
        EXPECT_EQ(s.text(24, 41, 50), c.tax) << c.wages;
    }
}

}  // namespace
