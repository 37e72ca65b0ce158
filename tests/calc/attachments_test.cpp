// The credits and other taxes attachments (forms 2 and 12), the minimum
// income tax (form 3) and the credit for income taxed elsewhere (form 9):
// their own lines, what they hand to the main forms and to each other
// through the carried values, and the paths through a whole recalculation.
#include <gtest/gtest.h>

#include <cstdint>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/e2e/harness.h"
#include "tests/support/return_fixture.h"

namespace {

// Set in forms.form_links for a form number and line, this keeps calculation from replacing the
// amount there. The tests make the copy current first, set the mark, then the amount, and expect
// that amount back after calculating.
constexpr uint8_t override_mark = 0x80;

// Lines of forms 2 and 12 that the two share.
enum AttachmentLine : int {
    // These values are line indexes passed as plain ints to type() and line(). Forms 2 and 12
    // agree up to 18 and then part: total other taxes is 19 on form 2 but 25 on form 12, hence the
    // r_ and n_ prefixes below.
    resident_credit = 0, lump_sum_resident_credit = 1, accumulation_distribution_credit = 2,
    investment_credit = 3, solar_wind_credit = 4, mortgage_recording_credit = 5, total_credits = 6,
    accumulation_distribution_tax = 7, trust_tax_credit = 8, accumulation_tax_net = 9,
    min_income_tax = 10, investment_credit_addback = 11, other_state_taxes = 12,
    resident_credit_addback = 13, lump_sum_tax = 14, main_credits = 15, main_state_tax = 16,
    unused_credits = 17, lump_sum_tax_net = 18,
};

// Form 2's lines from 19.
enum ResidentAttachmentLine : int {
    // Valid for form 2 alone. The same numbers mean other lines on form 12, so an r_ name in a
    // NonresidentAttachment test would compile and read the wrong line.
    r_total_other_taxes = 19, r_nyc_accumulation_tax = 20, r_nyc_min_income_tax = 21,
    r_other_city_taxes = 22, r_nyc_lump_sum_tax = 23, r_main_nyc_household_credit = 24,
    r_main_nyc_tax = 25, r_unused_city_credit = 26, r_nyc_lump_sum_tax_net = 27,
    r_total_city_taxes = 28,
};

// Form 12's lines from 19.
enum NonresidentAttachmentLine : int {
    n_main_income_percentage = 19, n_allocated_lump_sum_tax = 20, n_main_allocated_reduction = 21,
    n_main_allocated_tax = 22, n_unused_allocated_credits = 23, n_allocated_lump_sum_tax_net = 24,
    n_total_other_taxes = 25, n_nyc_accumulation_tax = 26, n_nyc_min_income_tax = 27,
    n_other_city_taxes = 28, n_nyc_lump_sum_tax = 29, n_nyc_household_credit = 30, n_nyc_tax = 31,
    n_unused_city_credit = 32, n_nyc_lump_sum_tax_net = 33, n_total_city_taxes = 34,
};

// Form 11's own lines the nonresident attachment reads and writes.
constexpr int nr_credits_attachment = 106;
// Held in hundredths of a percent: 5000 is 50 %, which turns a net lump-sum tax of 500.00 into an
// allocated 250.00.
constexpr int nr_income_percentage = 115;
constexpr int nr_allocated_tax = 116;
constexpr int nr_allocated_tax_reduction = 117;
constexpr int nr_other_state_taxes = 119;
constexpr int nr_city_taxes = 122;

// Form 1's line the resident attachment hangs on, and its wages.
constexpr int resident_attachment_line = 87;
constexpr int resident_wages = 23;

// Form 3's lines.
enum MinimumTaxLine : int {
    resident_box = 0, nonresident_box = 1, preferences_federal = 16, preferences_ny = 17,
    estate_trust_federal = 18, estate_trust_ny = 19, total_preferences_federal = 20,
    total_preferences_ny = 21, modification_items_federal = 22, modification_items_ny = 23,
    distributed_items_federal = 24, other_deductions_ny = 27, deduction_copies = 28,
    total_deductions_federal = 32, total_deductions_ny = 33, net_preferences_federal = 34,
    net_preferences_ny = 35, specific_deduction = 36, preferences_over_deduction = 37,
    regular_tax_offset = 38, preferences_over_tax = 39, net_operating_loss_reduction = 40,
    minimum_taxable_income = 41, state_minimum_tax = 42, city_minimum_tax = 43,
};

// Form 9's lines.
enum CreditLine : int {
    wages_other = 1, income_total_federal = 32, income_total_other = 33, adjustments_federal = 34,
    adjustments_other = 35, agi_federal = 36, agi_other = 37, ny_modifications = 38, ny_agi = 39,
    agi_other_state = 40, lump_sum_ny = 41, lump_sum_other = 42, ny_income = 43,
    other_state_income = 44, tax_paid_elsewhere = 46, ny_tax_measured = 47, income_ratio = 48,
    proportional_tax = 49, credit_other_state = 50, province_tax = 52, federal_foreign_credit = 53,
    federal_deduction = 54, federal_benefit = 55, province_tax_net = 56,
    federal_credit_recaptured = 57, province_tax_adjusted = 58, federal_credit_carried = 59,
    province_tax_allowed = 60, province_ny_tax = 61, province_income_ratio = 62,
    province_proportional_tax = 63, province_limited_credit = 64, recaptured_copy = 65,
    carried_copy = 66, recapture_net = 67, province_credit_adjusted = 68,
    earlier_credit_refunded = 69, province_credit_net = 70, province_credit = 71,
    credit_addback = 72,
};

// The main form's income items as form 1 numbers them.
constexpr int income_items[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 39};

// ------------------------------------------------------------ fixtures

// A resident return with the credits attachment on form 1.
class ResidentAttachment : public fixture::ReturnFixture {
protected:
    // The copy number attach() returned, not a form number. Copy 0 is the main form, and
    // make_current() takes these copy numbers.
    int attachment = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
        // Needed by the tests that attach form 3 or form 9: without a valid filing status those
        // forms give no tax and no credit.
        set_main_char(mv::filing_status, '1');
        // The arguments are the form, the copy it hangs under and the line of that copy it hangs
        // on.
        attachment = attach(2, 0, resident_attachment_line);
    }
    void type(int line, Money value)
    {
        // set_amount() names a form and a line but no copy, so the attachment has to be current.
        // Tests switch to other copies in between, and selecting it on every call keeps them
        // independent of that.
        make_current(attachment);
        set_amount(2, line, value);
    }
    Money line(int l)
    {
        // Leaves the attachment current as a side effect. A test that then wants lines of form 3
        // or form 9 must make that copy current again.
        make_current(attachment);
        return amount(2, l);
    }
    void calculate()
    {
        // Calculates the attachment and, as the tests with forms 3 and 9 show, the forms hanging
        // on it, but not the main form. Main values a test sets by hand therefore stay as inputs.
        make_current(attachment);
        calculate_form(attachment);
    }
};

// A nonresident return with its credits attachment.
class NonresidentAttachment : public fixture::ReturnFixture {
protected:
    // The copy number of form 12, used in the same way as in the resident fixture.
    int attachment = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(11);
        set_main_char(mv::filing_status, '1');
        // Hangs on form 11's own credits line. Totals are therefore looked up with amount(11, ...)
        // rather than through the mv:: values the resident tests use.
        attachment = attach(12, 0, nr_credits_attachment);
    }
    void type(int line, Money value)
    {
        // Selects the form 12 copy first, because a test may have left form 9 or form 3 current.
        make_current(attachment);
        set_amount(12, line, value);
    }
    Money line(int l)
    {
        make_current(attachment);
        return amount(12, l);
    }
    void calculate()
    {
        make_current(attachment);
        calculate_form(attachment);
    }
};

// ------------------------------------------------ the resident attachment

TEST_F(ResidentAttachment, TotalsGoBackToTheMainForm)
{
    // Every credit occupies a decimal place of its own, so the total 65432100 shows at a glance
    // which amount was dropped or counted twice. The other taxes (6543) and city taxes (321) work
    // the same way.
    type(resident_credit, 100);
    type(lump_sum_resident_credit, 2000);
    type(accumulation_distribution_credit, 30000);
    type(investment_credit, 400000);
    type(solar_wind_credit, 5000000);
    type(mortgage_recording_credit, 60000000);
    type(accumulation_distribution_tax, 70000);
    type(trust_tax_credit, 80000);  // more than the tax: the difference is 0
    type(min_income_tax, 3);
    type(investment_credit_addback, 40);
    type(other_state_taxes, 500);
    type(resident_credit_addback, 6000);
    type(r_nyc_accumulation_tax, 1);
    type(r_nyc_min_income_tax, 20);
    type(r_other_city_taxes, 300);
    calculate();

    EXPECT_EQ(line(total_credits), 65432100);
    EXPECT_EQ(main_money(mv::attachment_credits), 65432100);
    // 700.00 less 800.00 is held at zero. A negative result would have reduced the other taxes
    // below 6543.
    EXPECT_EQ(line(accumulation_tax_net), 0);
    EXPECT_EQ(line(r_total_other_taxes), 6543);
    EXPECT_EQ(main_money(mv::attachment_other_taxes), 6543);
    EXPECT_EQ(line(r_total_city_taxes), 321);
    EXPECT_EQ(main_money(mv::attachment_city_taxes), 321);

    EXPECT_EQ(carried_values.attach_line_0, 100);
    EXPECT_EQ(carried_values.attach_line_1, 2000);
    EXPECT_EQ(carried_values.attach_line_2, 30000);
    EXPECT_EQ(carried_values.attach_line_3, 400000);
    EXPECT_EQ(carried_values.attach_line_5, 60000000);
    EXPECT_EQ(carried_values.attach_line_14, 0);

    // With the trust credit down to 200.00, 700.00 - 200.00 = 500.00 now joins the other taxes:
    // 6543 + 50000 = 56543. The lines typed earlier still hold their amounts.
    type(trust_tax_credit, 20000);
    calculate();
    EXPECT_EQ(line(accumulation_tax_net), 50000);
    EXPECT_EQ(line(r_total_other_taxes), 56543);
}

TEST_F(ResidentAttachment, CreditsTheTaxCannotUseReduceTheLumpSumTax)
{
    // One set of inputs and the results expected from it, in cents. Unused is the credits less the
    // state tax, and net is the lump-sum tax less unused, neither going below zero.
    struct Case {
        Money lump_sum;
        Money main_credits;
        Money state_tax;
        Money unused;
        Money net;
    };
    const Case cases[] = {
        {100000, 250000, 200000, 50000, 50000},   // part of the credits unused
        {100000, 500000, 200000, 300000, 0},      // more unused than the tax: not below zero
        {100000, 150000, 200000, 0, 100000},      // the tax takes every credit
        {-10000, 250000, 200000, 50000, 0},       // a negative lump-sum tax still takes the limit
    };
    for (const Case& c : cases) {
        // The sums 350000, 600000, 250000 and 240000 differ, so a failure message identifies its
        // case.
        SCOPED_TRACE(c.lump_sum + c.main_credits);
        // The main form is not calculated here, so these two amounts reach the attachment exactly
        // as set.
        set_main_money(mv::total_credits, c.main_credits);
        set_main_money(mv::state_tax, c.state_tax);
        type(lump_sum_tax, c.lump_sum);
        calculate();
        EXPECT_EQ(line(main_credits), c.main_credits);
        EXPECT_EQ(line(main_state_tax), c.state_tax);
        EXPECT_EQ(line(unused_credits), c.unused);
        // First case: 2,500.00 of credits against 2,000.00 of tax leaves 500.00 unused, and
        // 1,000.00 - 500.00 = 500.00 remains.
        EXPECT_EQ(line(lump_sum_tax_net), c.net);
        EXPECT_EQ(line(r_total_other_taxes), c.net);
        // The amount carried on is the lump-sum tax as typed, before the unused credits reduce it,
        // and a negative one is passed on unchanged.
        EXPECT_EQ(carried_values.attach_line_14, c.lump_sum);
    }

    // no lump-sum tax: the four lines are cleared, whatever they held
    type(lump_sum_tax, 0);
    // The last case left 250000, 200000 and 50000 in the first three lines, so the zeros below
    // prove real clearing.
    calculate();
    for (int l : {main_credits, main_state_tax, unused_credits, lump_sum_tax_net}) EXPECT_EQ(line(l), 0) << l;
}

TEST_F(ResidentAttachment, CityCreditTheCityTaxCannotUseReducesTheCityLumpSumTax)
{
    // On form 2 the city credit and city tax are copied from the main form. 40.00 - 15.00 leaves
    // 25.00 unused, the lump-sum tax of 100.00 falls to 75.00, and the 0.05 of other city taxes
    // makes 75.05.
    set_main_money(mv::nyc_household_credit, 4000);
    set_main_money(mv::nyc_tax, 1500);
    type(r_nyc_lump_sum_tax, 10000);
    type(r_other_city_taxes, 5);
    calculate();
    EXPECT_EQ(line(r_main_nyc_household_credit), 4000);
    EXPECT_EQ(line(r_main_nyc_tax), 1500);
    EXPECT_EQ(line(r_unused_city_credit), 2500);
    EXPECT_EQ(line(r_nyc_lump_sum_tax_net), 7500);
    EXPECT_EQ(line(r_total_city_taxes), 7505);
    EXPECT_EQ(main_money(mv::attachment_city_taxes), 7505);

    type(r_nyc_lump_sum_tax, 0);
    calculate();
    for (int l : {r_main_nyc_household_credit, r_main_nyc_tax, r_unused_city_credit, r_nyc_lump_sum_tax_net})
        EXPECT_EQ(line(l), 0) << l;
    // The other city tax does not depend on the lump-sum block and survives its clearing.
    EXPECT_EQ(line(r_total_city_taxes), 5);
}

TEST_F(ResidentAttachment, WithoutMinimumTaxFormTheTypedTaxesStay)
{
    // Leftover results of a minimum tax calculation. With no form 3 attached they must not
    // displace what the user typed.
    carried_values.min_tax_state = 11111;
    carried_values.min_tax_city = 22222;
    type(min_income_tax, 700);
    type(r_nyc_min_income_tax, 80);
    calculate();
    EXPECT_EQ(line(min_income_tax), 700);
    EXPECT_EQ(line(r_nyc_min_income_tax), 80);
    EXPECT_EQ(main_money(mv::attachment_other_taxes), 700);
    EXPECT_EQ(main_money(mv::attachment_city_taxes), 80);
}

TEST_F(ResidentAttachment, MinimumTaxFormFillsBothTaxLines)
{
    int minimum = attach(3, attachment, min_income_tax);
    set_amount(3, 3, 1500000);  // 15,000.00 of New York preferences
    set_main_char(mv::nyc_resident, 'Y');
    // A typed amount without the override mark: the attached form replaces it, unlike in the test
    // before.
    type(min_income_tax, 700);
    calculate();
    // 15,000.00 less the specific deduction of 5,000.00, at 6 % and 2.85 %
    EXPECT_EQ(line(min_income_tax), 60000);
    EXPECT_EQ(line(r_nyc_min_income_tax), 28500);
    EXPECT_EQ(main_money(mv::attachment_other_taxes), 60000);
    EXPECT_EQ(main_money(mv::attachment_city_taxes), 28500);
    // line() left the attachment current, so form 3's copy has to be selected before its lines are
    // read.
    make_current(minimum);
    EXPECT_EQ(amount(3, state_minimum_tax), 60000);
}

TEST_F(ResidentAttachment, OtherStateCreditFillsTheCreditAndItsAddBack)
{
    int credit = attach(9, attachment, resident_credit);
    make_current(credit);
    // 10,000.00 out of a main income of 40,000.00 gives the ratio of 25 %. The 1,000.00 paid
    // elsewhere is above the resulting 500.00 and does not limit the credit.
    set_amount(9, wages_other, 1000000);
    set_amount(9, tax_paid_elsewhere, 100000);
    set_amount(9, province_tax, 10000);
    set_amount(9, earlier_credit_refunded, 50000);  // more than the province credit: an add-back
    // Set directly because the main form is not calculated in this test. Without an adjusted gross
    // income the ratio, and with it the credit, would be zero.
    set_main_money(mv::income_total, 4000000);
    set_main_money(mv::federal_agi, 4000000);
    set_main_money(mv::state_tax, 200000);
    calculate();
    // a quarter of the New York tax of 2,000.00; the province credit is
    // all refunded before, so its add-back is 500.00 - 100.00
    EXPECT_EQ(line(resident_credit), 50000);
    EXPECT_EQ(line(resident_credit_addback), 40000);
    EXPECT_EQ(line(total_credits), 50000);
    EXPECT_EQ(line(r_total_other_taxes), 40000);
    EXPECT_EQ(carried_values.attach_line_0, 50000);

    // an overridden add-back keeps the user's amount
    make_current(attachment);
    // The mark covers this one line: the add-back keeps 12.34 while the credit line beside it is
    // still filled from form 9.
    forms.form_links[2][resident_credit_addback] = override_mark;
    set_amount(2, resident_credit_addback, 1234);
    calculate();
    EXPECT_EQ(line(resident_credit_addback), 1234);
    EXPECT_EQ(line(resident_credit), 50000);
}

TEST_F(ResidentAttachment, WholeReturnCarriesTheCreditAndTaxesToTheTotal)
{
    // Here the main form's totals come from its own calculation, so wages are enough and no main
    // totals are set by hand.
    set_amount(1, resident_wages, 3000000);  // state tax 1,533.00
    int credit = attach(9, attachment, resident_credit);
    make_current(credit);
    set_amount(9, wages_other, 1500000);
    set_amount(9, tax_paid_elsewhere, 100000);
    type(investment_credit_addback, 10000);
    recalculate_return();

    // half of the tax is the credit: 766.50, less than the 1,000.00 paid
    make_current(0);
    EXPECT_EQ(main_money(mv::state_tax), 153300);
    EXPECT_EQ(main_money(mv::attachment_credits), 76650);
    EXPECT_EQ(main_money(mv::total_credits), 76650);
    EXPECT_EQ(main_money(mv::attachment_other_taxes), 10000);
    // 1,533.00 - 766.50 + 100.00 = 866.50. The add-back typed on the attachment raises the tax
    // after the credit has lowered it.
    EXPECT_EQ(main_money(mv::total_state_tax), 153300 - 76650 + 10000);
    EXPECT_EQ(main_money(mv::total_tax), 153300 - 76650 + 10000);
    EXPECT_EQ(line(resident_credit), 76650);

    // the same return calculated again gives the same values
    recalculate_return();
    make_current(0);
    // The second pass starts from the main and carried values the first one left. Were the credit
    // taken off the tax it is measured on, it would shrink with each pass.
    EXPECT_EQ(main_money(mv::total_tax), 153300 - 76650 + 10000);
    EXPECT_EQ(line(resident_credit), 76650);
}

// --------------------------------------------- the nonresident attachment

TEST_F(NonresidentAttachment, TotalsGoToTheNonresidentReturnsOwnLines)
{
    // Credits: 20.00 + 3.00 = 23.00. Other taxes: 40.00 + (9.00 - 4.00) = 45.00. City taxes: 0.10
    // + 0.20 + 0.30 = 0.60.
    type(lump_sum_resident_credit, 2000);
    type(solar_wind_credit, 300);
    type(other_state_taxes, 4000);
    type(accumulation_distribution_tax, 900);
    type(trust_tax_credit, 400);
    type(n_nyc_accumulation_tax, 10);
    type(n_other_city_taxes, 20);
    type(n_nyc_min_income_tax, 30);
    calculate();
    EXPECT_EQ(line(total_credits), 2300);
    // line() has just made the attachment current, yet form 11 is read without selecting copy 0.
    EXPECT_EQ(amount(11, nr_allocated_tax_reduction), 2300);
    EXPECT_EQ(line(accumulation_tax_net), 500);
    EXPECT_EQ(line(n_total_other_taxes), 4500);
    EXPECT_EQ(amount(11, nr_other_state_taxes), 4500);
    EXPECT_EQ(line(n_total_city_taxes), 60);
    EXPECT_EQ(amount(11, nr_city_taxes), 60);
    // the resident return's credit lines are left alone
    EXPECT_EQ(main_money(mv::attachment_other_taxes), 0);
    EXPECT_EQ(carried_values.attach_line_1, 2000);
}

TEST_F(NonresidentAttachment, LumpSumTaxIsAllocatedAndReducedByUnusedCredits)
{
    set_main_money(mv::attachment_credits, 200000);
    set_main_money(mv::state_tax, 150000);
    set_amount(11, nr_income_percentage, 5000);
    set_amount(11, nr_allocated_tax, 20000);
    type(lump_sum_tax, 100000);
    type(lump_sum_resident_credit, 30000);  // the allocated-tax reduction
    calculate();
    EXPECT_EQ(line(main_credits), 200000);
    EXPECT_EQ(line(main_state_tax), 150000);
    // 2,000.00 of credits less 1,500.00 of tax.
    EXPECT_EQ(line(unused_credits), 50000);
    EXPECT_EQ(line(lump_sum_tax_net), 50000);
    EXPECT_EQ(line(n_main_income_percentage), 5000);
    // The percentage applies to the net amount, not to the typed tax: 50 % of 500.00 is 250.00.
    EXPECT_EQ(line(n_allocated_lump_sum_tax), 25000);
    EXPECT_EQ(line(n_main_allocated_reduction), 30000);
    EXPECT_EQ(line(n_main_allocated_tax), 20000);
    // The same rule a second time, on the allocated amounts: a reduction of 300.00 against a tax
    // of 200.00 leaves 100.00 unused, and 250.00 - 100.00 = 150.00 is what enters the other taxes.
    EXPECT_EQ(line(n_unused_allocated_credits), 10000);
    EXPECT_EQ(line(n_allocated_lump_sum_tax_net), 15000);
    EXPECT_EQ(line(n_total_other_taxes), 15000);

    // without the lump-sum tax lines 15 to 24 are cleared
    type(lump_sum_tax, 0);
    calculate();
    // Relies on the enumerators running from 15 to 24 without a gap, across both enums.
    for (int l = main_credits; l <= n_allocated_lump_sum_tax_net; ++l) EXPECT_EQ(line(l), 0) << l;
}

TEST_F(NonresidentAttachment, CityLumpSumTaxAfterTheUnusedCityCredit)
{
    type(n_nyc_lump_sum_tax, 10000);
    // On form 12 the city credit and city tax are typed, not copied from the main form: 30.00 -
    // 10.00 = 20.00 unused, and 100.00 - 20.00 = 80.00 remains.
    type(n_nyc_household_credit, 3000);
    type(n_nyc_tax, 1000);
    calculate();
    EXPECT_EQ(line(n_unused_city_credit), 2000);
    EXPECT_EQ(line(n_nyc_lump_sum_tax_net), 8000);
    EXPECT_EQ(amount(11, nr_city_taxes), 8000);

    // Taking the lump-sum tax away also clears the typed credit and tax, so entering it again
    // means typing them again.
    type(n_nyc_lump_sum_tax, 0);
    calculate();
    for (int l : {n_nyc_household_credit, n_nyc_tax, n_unused_city_credit, n_nyc_lump_sum_tax_net})
        EXPECT_EQ(line(l), 0) << l;
}

TEST_F(NonresidentAttachment, OverriddenAddBackSurvivesTheOtherStateCredit)
{
    int credit = attach(9, attachment, resident_credit);
    make_current(credit);
    // The return has no income, so the ratio and the province credit are zero, and the whole
    // refund of 300.00 becomes the add-back.
    set_amount(9, province_tax, 10000);
    set_amount(9, earlier_credit_refunded, 30000);
    calculate();
    // no New York tax yet: the refunded credit is all added back
    EXPECT_EQ(line(resident_credit_addback), 30000);

    make_current(attachment);
    forms.form_links[12][resident_credit_addback] = override_mark;
    set_amount(12, resident_credit_addback, 777);
    calculate();
    EXPECT_EQ(line(resident_credit_addback), 777);
    // The override protects the attachment's line, not the carried value: form 9 still reports
    // 300.00 while the total below uses the user's 7.77.
    EXPECT_EQ(carried_values.credit9_second, 30000);
    EXPECT_EQ(line(n_total_other_taxes), 777);
}

TEST_F(NonresidentAttachment, MinimumTaxMarksTheNonresidentBox)
{
    int minimum = attach(3, attachment, min_income_tax);
    set_amount(3, 3, 1000000);
    calculate();
    make_current(minimum);
    EXPECT_EQ(character(3, resident_box), ' ');
    EXPECT_EQ(character(3, nonresident_box), 'X');
    // 10,000.00 less the specific deduction of 5,000.00, at 6 %, is 300.00.
    EXPECT_EQ(line(min_income_tax), 30000);
    // no city residence on a nonresident return
    EXPECT_EQ(line(n_nyc_min_income_tax), 0);
}

// ---------------------------------------------------- the minimum income tax

class MinimumTax : public fixture::ReturnFixture {
protected:
    // Copy number of form 3, which hangs on the attachment rather than on the main form.
    int form = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
        set_main_char(mv::filing_status, '1');
        // Without this answer the city minimum tax stays zero.
        set_main_char(mv::nyc_resident, 'Y');
        int attachment = attach(2, 0, resident_attachment_line);
        form = attach(3, attachment, min_income_tax);
    }
    void type(int line, Money value)
    {
        make_current(form);
        set_amount(3, line, value);
    }
    Money line(int l)
    {
        make_current(form);
        return amount(3, l);
    }
    void calculate()
    {
        // Starts at form 3, so the attachment above it is not calculated. That is why tests put
        // the attachment's credits into carried_values by hand.
        make_current(form);
        calculate_form(form);
    }
};

TEST_F(MinimumTax, PreferencesLessDeductionsAndRegularTax)
{
    // Even lines are federal, odd ones New York: 30,000.00 + 6,000.00 = 36,000.00 and 20,000.00 +
    // 5,000.00 = 25,000.00.
    type(2, 3000000);
    type(3, 2000000);
    type(4, 600000);
    type(5, 500000);
    type(estate_trust_ny, 100000);
    type(modification_items_ny, 200000);
    type(net_operating_loss_reduction, 100000);
    set_main_money(mv::state_tax, 300000);
    set_main_money(mv::percentage_credit, 50000);
    carried_values.attach_line_0 = 20000;
    carried_values.attach_line_1 = 10000;
    carried_values.attach_line_2 = 1000;
    carried_values.attach_line_3 = 2000;
    carried_values.attach_line_5 = 3000;
    carried_values.attach_line_14 = 40000;
    calculate();

    EXPECT_EQ(character(3, resident_box), 'X');
    EXPECT_EQ(character(3, nonresident_box), ' ');
    EXPECT_EQ(line(preferences_federal), 3600000);
    EXPECT_EQ(line(preferences_ny), 2500000);
    EXPECT_EQ(line(total_preferences_federal), 3600000);
    EXPECT_EQ(line(total_preferences_ny), 2600000);
    EXPECT_EQ(line(deduction_copies), 600000);
    EXPECT_EQ(line(deduction_copies + 1), 500000);
    EXPECT_EQ(line(total_deductions_federal), 600000);
    EXPECT_EQ(line(total_deductions_ny), 700000);
    EXPECT_EQ(line(net_preferences_federal), 3000000);
    EXPECT_EQ(line(net_preferences_ny), 1900000);
    EXPECT_EQ(line(specific_deduction), 500000);
    // 26,000.00 - 7,000.00 = 19,000.00, less the specific deduction of 5,000.00.
    EXPECT_EQ(line(preferences_over_deduction), 1400000);
    // 400.00 + 3,000.00 - 100.00 - 200.00 - 500.00 - 20.00 - 30.00 - 10.00
    EXPECT_EQ(line(regular_tax_offset), 254000);
    EXPECT_EQ(line(preferences_over_tax), 1146000);
    // 14,000.00 - 2,540.00 - 1,000.00 = 10,460.00, taxed at 6 % (627.60) and 2.85 % (298.11).
    EXPECT_EQ(line(minimum_taxable_income), 1046000);
    EXPECT_EQ(line(state_minimum_tax), 62760);
    EXPECT_EQ(line(city_minimum_tax), 29811);
    // The two taxes are also left in carried_values, besides form 3's own lines.
    EXPECT_EQ(carried_values.min_tax_state, 62760);
    EXPECT_EQ(carried_values.min_tax_city, 29811);
}

TEST_F(MinimumTax, SpecificDeductionAndCityTaxByTheMainAnswers)
{
    // The main form's two answers and what they lead to. Status 3 has half the deduction:
    // 10,000.00 - 2,500.00 = 7,500.00 gives 450.00 and 213.75.
    struct Case {
        char status;
        char nyc;
        Money specific;
        Money state_tax;
        Money city_tax;
    };
    // 10,000.00 of New York preferences
    const Case cases[] = {
        {'1', 'Y', 500000, 30000, 14250},
        {'3', 'Y', 250000, 45000, 21375},
        {'2', 'N', 500000, 30000, 0},
        {'5', ' ', 500000, 30000, 0},
        {' ', 'Y', 0, 0, 0},  // no filing status yet: no tax
        {'9', 'Y', 0, 0, 0},
    };
    type(3, 1000000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        set_main_char(mv::filing_status, c.status);
        set_main_char(mv::nyc_resident, c.nyc);
        calculate();
        EXPECT_EQ(line(specific_deduction), c.specific);
        // An unknown status has a deduction of zero, so the tax must be suppressed separately.
        // Otherwise the full 10,000.00 would be taxed at 600.00.
        EXPECT_EQ(line(state_minimum_tax), c.state_tax);
        EXPECT_EQ(line(city_minimum_tax), c.city_tax);
        // For the blank status this also shows that the carried 300.00 of the case before is
        // overwritten.
        EXPECT_EQ(carried_values.min_tax_state, c.state_tax);
        EXPECT_EQ(carried_values.min_tax_city, c.city_tax);
    }
}

TEST_F(MinimumTax, DifferencesNeverGoBelowZero)
{
    type(3, 100000);
    type(other_deductions_ny, 900000);       // deductions above the preferences
    set_main_money(mv::percentage_credit, 999999);  // credits above the tax
    set_main_money(mv::state_tax, 1000);
    calculate();
    EXPECT_EQ(line(net_preferences_ny), 0);
    EXPECT_EQ(line(preferences_over_deduction), 0);
    // The credits exceed the tax by far. A negative offset would be subtracted later and so raise
    // the taxable amount.
    EXPECT_EQ(line(regular_tax_offset), 0);
    EXPECT_EQ(line(minimum_taxable_income), 0);
    EXPECT_EQ(line(state_minimum_tax), 0);

    // the regular tax above the preferences leaves none either
    type(other_deductions_ny, 0);
    type(3, 2000000);
    set_main_money(mv::percentage_credit, 0);
    set_main_money(mv::state_tax, 2000000);
    calculate();
    // 20,000.00 - 5,000.00 = 15,000.00, and the regular tax of 20,000.00 is larger.
    EXPECT_EQ(line(preferences_over_deduction), 1500000);
    EXPECT_EQ(line(preferences_over_tax), 0);
    EXPECT_EQ(line(state_minimum_tax), 0);
}

TEST_F(MinimumTax, ExtremeAmountsNeitherWrapNorCrash)
{
    // Seven federal and seven New York lines at the largest amount: the sums must stop at
    // INT32_MAX instead of wrapping to a negative one.
    for (int l = 2; l <= 15; ++l) type(l, INT32_MAX);
    set_main_money(mv::state_tax, INT32_MIN);
    // This one is subtracted, and the negation of INT32_MIN does not fit in 32 bits. The offset is
    // therefore checked for its sign, not for an exact amount.
    carried_values.attach_line_0 = INT32_MIN;
    carried_values.attach_line_14 = INT32_MIN;
    calculate();
    EXPECT_EQ(line(preferences_federal), INT32_MAX);
    EXPECT_EQ(line(preferences_ny), INT32_MAX);
    EXPECT_GE(line(regular_tax_offset), 0);
    EXPECT_GE(line(state_minimum_tax), 0);
}

TEST_F(MinimumTax, WholeDollarOptionRoundsTheTaxes)
{
    WholeDollarOption whole('Y');
    type(3, 1000050);  // 10,000.50 - 5,000.00: 300.03 and 142.51
    calculate();
    EXPECT_EQ(line(state_minimum_tax), 30000);
    // 2.85 % of 5,000.50 is 142.51, which rounds up to 143.00, while the state tax of 300.03
    // rounds down.
    EXPECT_EQ(line(city_minimum_tax), 14300);
}

// ------------------------------------------- the credit for tax elsewhere

class OtherStateCredit : public fixture::ReturnFixture {
protected:
    // Copy number of form 9, attached where the attachment expects its resident credit.
    int form = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
        set_main_char(mv::filing_status, '1');
        int attachment = attach(2, 0, resident_attachment_line);
        form = attach(9, attachment, resident_credit);
    }
    void type(int line, Money value)
    {
        make_current(form);
        set_amount(9, line, value);
    }
    Money line(int l)
    {
        make_current(form);
        return amount(9, l);
    }
    void calculate()
    {
        // Calculates form 9 alone, so results are read from its own lines and from credit9_first
        // and credit9_second.
        make_current(form);
        calculate_form(form);
    }
    // 50,000.00 of federal income, 1,000.00 of additions and 3,000.00 of
    // subtractions, a state tax of 3,000.00.
    void main_return()
    {
        // Wages and totals are both set because the main form is not calculated and would not add
        // them up. New York income becomes 50,000.00 + 1,000.00 - 3,000.00 = 48,000.00.
        set_amount(1, resident_wages, 5000000);
        set_main_money(mv::income_total, 5000000);
        set_main_money(mv::federal_agi, 5000000);
        set_amount(1, 44, 100000);
        set_main_money(mv::subtractions_total, 300000);
        set_main_money(mv::state_tax, 300000);
    }
};

TEST_F(OtherStateCredit, CopiesTheMainFormsIncome)
{
    // Sixteen different amounts, 1.00 to 16.00, reveal a swapped or skipped item. They add up to
    // the 136.00 set as the income total.
    for (int i = 0; i < 16; ++i) set_amount(1, income_items[i], 100 * (i + 1));
    set_main_money(mv::income_total, 13600);
    set_main_money(mv::income_adjustments, 600);
    set_main_money(mv::federal_agi, 13000);
    set_amount(1, 44, 10);
    set_amount(1, 45, 20);
    set_amount(1, 47, 40);
    set_main_money(mv::subtractions_total, 5);
    // The other state's column gets 1 to 16, which total 136. Less adjustments of 100 that leaves
    // 36.
    for (int i = 0; i < 16; ++i) type(2 * i + 1, i + 1);
    type(adjustments_other, 100);
    calculate();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(line(2 * i), 100 * (i + 1)) << i;
    EXPECT_EQ(line(income_total_federal), 13600);
    EXPECT_EQ(line(adjustments_federal), 600);
    EXPECT_EQ(line(agi_federal), 13000);
    EXPECT_EQ(line(income_total_other), 136);
    EXPECT_EQ(line(agi_other), 36);
    EXPECT_EQ(line(ny_modifications), 65);
    EXPECT_EQ(line(ny_agi), 13065);
    EXPECT_EQ(line(agi_other_state), 36);

    // adjustments above the other income leave no adjusted gross income
    type(adjustments_other, 1000);
    calculate();
    EXPECT_EQ(line(agi_other), 0);
}

TEST_F(OtherStateCredit, CreditIsTheProportionalTaxAtMostTheTaxPaid)
{
    main_return();
    // 12,000.00 of 48,000.00 is the ratio 2500, a quarter.
    type(wages_other, 1200000);
    // The tax paid and the credit it allows. The second case sits exactly on the limit, the third
    // above it, and the last shows that no tax paid gives no credit.
    struct Case {
        Money paid;
        Money credit;
    };
    // a quarter of the New York tax of 3,000.00 is 750.00
    const Case cases[] = {{60000, 60000}, {75000, 75000}, {100000, 75000}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid);
        type(tax_paid_elsewhere, c.paid);
        calculate();
        EXPECT_EQ(line(ny_modifications), -200000);
        EXPECT_EQ(line(ny_income), 4800000);
        EXPECT_EQ(line(other_state_income), 1200000);
        EXPECT_EQ(line(ny_tax_measured), 300000);
        EXPECT_EQ(line(income_ratio), 2500);
        EXPECT_EQ(line(proportional_tax), 75000);
        EXPECT_EQ(line(credit_other_state), c.credit);
        EXPECT_EQ(carried_values.credit9_first, c.credit);
        // This carried value is the add-back, which arises from the province part alone.
        EXPECT_EQ(carried_values.credit9_second, 0);
    }
}

TEST_F(OtherStateCredit, NewYorkTaxMeasuredUnlessTheUserTypedIt)
{
    main_return();
    set_main_money(mv::percentage_credit, 20000);
    set_main_money(mv::household_credit, 5000);
    carried_values.attach_line_14 = 1000;
    type(wages_other, 2500000);
    type(lump_sum_ny, 200000);
    type(lump_sum_other, 100000);
    type(tax_paid_elsewhere, 999999);
    calculate();
    // 3,000.00 - 200.00 - 50.00 + 10.00 = 2,760.00: the two main-form credits come off and the
    // carried lump-sum tax is added.
    EXPECT_EQ(line(ny_tax_measured), 276000);
    EXPECT_EQ(line(ny_income), 5000000);
    EXPECT_EQ(line(other_state_income), 2600000);
    // The lump sums count on both sides: (25,000.00 + 1,000.00) / (48,000.00 + 2,000.00) is 52 %,
    // and 52 % of 2,760.00 is 1,435.20.
    EXPECT_EQ(line(income_ratio), 5200);
    EXPECT_EQ(line(proportional_tax), 143520);

    make_current(form);
    forms.form_links[9][ny_tax_measured] = override_mark;
    set_amount(9, ny_tax_measured, 100000);
    calculate();
    EXPECT_EQ(line(ny_tax_measured), 100000);
    // The typed 1,000.00 replaces the measured tax in the following steps too: 52 % of it is
    // 520.00.
    EXPECT_EQ(line(proportional_tax), 52000);
}

TEST_F(OtherStateCredit, NoNewYorkIncomeGivesNoCredit)
{
    // No main income is set, so the ratio has a zero denominator. It must come out as zero
    // although other-state income and tax paid are present.
    set_main_money(mv::state_tax, 300000);
    type(wages_other, 1000000);
    type(tax_paid_elsewhere, 50000);
    calculate();
    EXPECT_EQ(line(ny_income), 0);
    EXPECT_EQ(line(income_ratio), 0);
    EXPECT_EQ(line(proportional_tax), 0);
    EXPECT_EQ(line(credit_other_state), 0);
    EXPECT_EQ(carried_values.credit9_first, 0);
}

TEST_F(OtherStateCredit, ProvincePartWithItsRecaptureAndRefund)
{
    main_return();
    type(wages_other, 1200000);
    type(tax_paid_elsewhere, 60000);
    type(province_tax, 50000);
    type(federal_foreign_credit, 5000);
    type(federal_deduction, 5000);
    type(federal_credit_recaptured, 2000);
    type(federal_credit_carried, 1000);
    calculate();
    // 50.00 + 50.00 of federal benefit cuts the province tax of 500.00 to 400.00. Adding the 20.00
    // recaptured and taking off the 10.00 carried gives 420.00 and 410.00.
    EXPECT_EQ(line(federal_benefit), 10000);
    EXPECT_EQ(line(province_tax_net), 40000);
    EXPECT_EQ(line(province_tax_adjusted), 42000);
    EXPECT_EQ(line(province_tax_allowed), 41000);
    EXPECT_EQ(line(province_ny_tax), 300000);
    EXPECT_EQ(line(province_income_ratio), 2500);
    EXPECT_EQ(line(province_proportional_tax), 75000);
    // The 400.00 left after the federal benefit is below the proportional 750.00, so it sets the
    // credit. The net recapture of 10.00 then raises it to 410.00.
    EXPECT_EQ(line(province_limited_credit), 40000);
    EXPECT_EQ(line(recaptured_copy), 2000);
    EXPECT_EQ(line(carried_copy), 1000);
    EXPECT_EQ(line(recapture_net), 1000);
    EXPECT_EQ(line(province_credit_adjusted), 41000);
    EXPECT_EQ(line(province_credit_net), 41000);
    EXPECT_EQ(line(province_credit), 40000);
    EXPECT_EQ(line(credit_addback), 0);
    // The two parts together: 600.00 for the other state and 400.00 for the province.
    EXPECT_EQ(carried_values.credit9_first, 100000);
    EXPECT_EQ(carried_values.credit9_second, 0);

    // credit refunded earlier takes the province credit and more: an add-back
    type(earlier_credit_refunded, 50000);
    calculate();
    EXPECT_EQ(line(province_credit_net), 0);
    EXPECT_EQ(line(province_credit), 0);
    // 410.00 less the 500.00 refunded is 90.00 short. The shortfall becomes the add-back, and the
    // credit itself stops at zero.
    EXPECT_EQ(line(credit_addback), 9000);
    EXPECT_EQ(carried_values.credit9_first, 60000);
    EXPECT_EQ(carried_values.credit9_second, 9000);

    // a typed New York tax of the second part is kept
    make_current(form);
    forms.form_links[9][province_ny_tax] = override_mark;
    set_amount(9, province_ny_tax, 80000);
    type(earlier_credit_refunded, 0);
    calculate();
    // A quarter of the typed 800.00 is 200.00, now below the 400.00 of net province tax, so the
    // proportional amount becomes the limit.
    EXPECT_EQ(line(province_proportional_tax), 20000);
    EXPECT_EQ(line(province_limited_credit), 20000);
}

TEST_F(OtherStateCredit, NoProvinceTaxClearsTheSecondPart)
{
    main_return();
    for (int l = federal_foreign_credit; l <= credit_addback; ++l) type(l, 12345);
    for (Money province : {Money{0}, Money{-100}}) {
        SCOPED_TRACE(province);
        type(province_tax, province);
        calculate();
        // The typed province tax itself is left alone, even when negative.
        EXPECT_EQ(line(province_tax), province);
        for (int l = federal_foreign_credit; l <= credit_addback; ++l) EXPECT_EQ(line(l), 0) << l;
        EXPECT_EQ(carried_values.credit9_second, 0);
    }
}

TEST_F(OtherStateCredit, NoFilingStatusYetGivesNoCredit)
{
    main_return();
    // Together with the income, the taxes paid and the refund, this makes both a credit and an
    // add-back possible, so the zeros below come from the filing status.
    carried_values.attach_line_14 = 50000;
    type(wages_other, 1200000);
    type(tax_paid_elsewhere, 60000);
    type(province_tax, 10000);
    type(earlier_credit_refunded, 50000);
    // A blank and the characters just outside 1 to 5.
    for (char status : {' ', '0', '6'}) {
        SCOPED_TRACE(status);
        set_main_char(mv::filing_status, status);
        calculate();
        EXPECT_EQ(line(credit_other_state), 0);
        EXPECT_EQ(line(province_credit), 0);
        EXPECT_EQ(line(credit_addback), 0);
        EXPECT_EQ(carried_values.credit9_first, 0);
        EXPECT_EQ(carried_values.credit9_second, 0);
    }
}

// ------------------------------------------------------- the real program

// A credit typed on the attachment, opened with F6 on line 87 of the
// resident return (the sixth entry line of page 7), shows in its total, in
// the return's credits and in the tax under both forms.
TEST(AttachmentScreen, TypedCreditReducesTheTaxShownUnderBothForms)
{
    // Drives the program by keystrokes and compares captured screens, so key handling and drawing
    // are covered along with the arithmetic.
    e2e::Session session;
    e2e::RunResult r = session.run(
        "11<PgDn><PgDn>30000<Tab><PgDn><PgDn><PgDn><PgDn><Tab><Tab><Tab><Tab><Tab><F6>"
        "<Tab>200<Tab><F4><dump><F10><dump>");
    // Two dumps are requested. Stopping here when one is absent keeps the indexing below within
    // the vector.
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    const e2e::Screen& attachment = r.screens[0];
    EXPECT_EQ(attachment.text(15, 63, 76), "C       200.00") << attachment.all();
    // Wages of 30,000.00 give a tax of 1,533.00, as in the whole-return test, and the 200.00
    // credit leaves 1,333.00.
    EXPECT_EQ(attachment.text(24, 4, 24), "TAX =         1333.00") << attachment.all();
    // Taken after F10 has gone back to the resident return, where the credit must appear as a
    // carried total.
    const e2e::Screen& credits = r.screens[1];
    EXPECT_EQ(credits.text(12, 64, 77), "C       200.00") << credits.all();
    EXPECT_EQ(credits.text(14, 64, 77), "C      1333.00") << credits.all();
    EXPECT_EQ(credits.text(24, 25, 50), "  BALANCE DUE =    1333.00") << credits.all();
}

}  // namespace
