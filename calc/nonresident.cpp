// The nonresident and part-year resident return (form 11). Every income line
// has a federal and a New York column. The tax is figured on the federal
// amounts as if all of them were New York income, then multiplied by the
// income percentage, New York over federal adjusted gross income. A
// nonresident's city and Yonkers taxes come only from the nonresident
// earnings tax forms. The supporting forms whose results the return needs
// are calculated from here, at the step that needs them.
#include <algorithm>

#include "calc/calc.h"
#include "calc/high_income.h"
#include "calc/return_steps.h"
#include "calc/see_statement.h"
#include "forms/forms.h"

namespace {

constexpr int nonresident_form = 11;

// Supporting forms run from the nonresident return.
constexpr int nyc_earnings_form = 5;
constexpr int yonkers_earnings_form = 6;
constexpr int estimated_payments_form = 8;
constexpr int penalty_form = 10;
constexpr int credits_attachment_form = 12;
constexpr int next_year_form = 14;
constexpr int high_income_form = 16;
constexpr int limitation_form = 17;

// Form 11's lines.
enum Line : int {
    filing_status = 18, dependent_answer = 20, exemption_count = 28,
    refund_income = 35, last_income_item = 57,
    income_total = 62, ny_income_total = 63, adjustments = 65, ny_adjustments = 66,
    federal_agi = 67, ny_federal_agi = 68, addition_1 = 69, addition_2 = 70, addition_3 = 72,
    income_with_additions = 73, refund_subtraction = 74, social_security_subtraction = 75,
    us_bond_interest = 76, pension_exclusion = 77, other_subtractions = 79,
    subtractions_total = 80, ny_agi = 81,
    itemized_federal = 90, itemized_subtraction = 91, itemized_after_subtraction = 92,
    itemized_additions = 93, itemized_before_adjustment = 94, itemized_adjustment_line = 95,
    ny_itemized_deduction = 96, ny_agi_for_tax = 97, deduction_used = 98, standard_box = 99,
    itemized_box = 100, income_after_deduction = 101, dependent_count = 102,
    dependent_exemptions_line = 103, taxable_income = 104, state_tax = 105,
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

// The federal items are lines 29, 31, ..., 57 and 60; each New York amount
// is the line after its federal amount.
constexpr int federal_items[] = {29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 60};

// Description lines and the amount lines they describe.
struct DescribedLine {
    int description;
    int amount;
};
constexpr DescribedLine described_lines[] = {{59, 60}, {64, 65}, {71, 72}, {78, 79}};

constexpr char blank = ' ';
constexpr char checked = 'X';

Money get(int line) { return amount(nonresident_form, line); }
void set(int line, Money value) { set_amount(nonresident_form, line, value); }
void compute(int line, Money value) { compute_amount(nonresident_form, line, value); }
void mark(int line, char value) { set_character(nonresident_form, line, value); }

// Steps 1 to 9: residence, income in both columns, additions and
// subtractions.
void new_york_agi(char status)
{
    // No residence lines on this return: supporting forms that ask see none.
    set_main_char(mv::yonkers_resident, blank);
    set_main_char(mv::nyc_resident, blank);
    for (const DescribedLine& d : described_lines)
        mark_see_statement(nonresident_form, d.description, d.amount);
    if (character(nonresident_form, dependent_answer) != 'Y') mark(dependent_answer, 'N');
    if (status != '3') {
        set_count(nonresident_form, spouse_exemptions, 0);
        set(spouse_income, 0);
    }

    int64_t federal = 0;
    int64_t new_york = 0;
    for (int line : federal_items) {
        federal += get(line);
        new_york += get(line + 1);
    }
    set(income_total, amount_in_range(federal));
    set(ny_income_total, amount_in_range(new_york));
    set(federal_agi, difference_not_below_zero(get(income_total), get(adjustments)));
    set(ny_federal_agi, difference_not_below_zero(get(ny_income_total), get(ny_adjustments)));
    set(income_with_additions,
        sum_amounts({get(federal_agi), get(addition_1), get(addition_2), get(addition_3)}));

    compute(refund_subtraction, get(refund_income));
    set(social_security_subtraction, get(last_income_item));
    set(subtractions_total, sum_amounts({get(social_security_subtraction), get(refund_subtraction),
                                         get(us_bond_interest), get(pension_exclusion),
                                         get(other_subtractions)}));
    set(ny_agi, difference_not_below_zero(get(income_with_additions), get(subtractions_total)));
}

// Steps 10 to 18: the deduction and the taxable income.
void taxable(char status, char dependent)
{
    if (return_has_form(limitation_form)) run_supporting_calculation(limitation_form);
    set(itemized_after_subtraction,
        difference_not_below_zero(get(itemized_federal), get(itemized_subtraction)));
    set(itemized_before_adjustment, sum_amounts({get(itemized_after_subtraction), get(itemized_additions)}));
    set(itemized_adjustment_line, itemized_adjustment(status, get(ny_agi), get(itemized_before_adjustment)));
    set(ny_itemized_deduction,
        difference_not_below_zero(get(itemized_before_adjustment), get(itemized_adjustment_line)));
    set(ny_agi_for_tax, get(ny_agi));

    // The larger of the two; on a tie the standard amount, which is the same.
    compute(deduction_used, std::max(standard_deduction(status, dependent), get(ny_itemized_deduction)));
    // The boxes follow the amount even when the user set it.
    bool itemizing = get(ny_itemized_deduction) == get(deduction_used);
    mark(itemized_box, itemizing ? checked : blank);
    mark(standard_box, itemizing ? blank : checked);

    set(income_after_deduction, difference_not_below_zero(get(ny_agi_for_tax), get(deduction_used)));
    set(dependent_exemptions_line,
        dependent_exemptions(status, dependent, count(nonresident_form, dependent_count)));
    compute(taxable_income, difference_not_below_zero(get(income_after_deduction), get(dependent_exemptions_line)));
}

// Steps 19 to 27: the tax on the federal basis, its credits, and the share
// of it that the income percentage allocates to New York.
void state_tax_allocated(char status, char dependent)
{
    Money income = get(ny_agi_for_tax);
    keep_high_income_worksheet(income);
    if (income <= high_income_floor)
        set(state_tax, compute_tax(get(taxable_income), 'T', status));
    else
        calculate_high_income_tax(forms.form_table[high_income_form].first_copy);

    Money household_income = sum_amounts({get(federal_agi), get(spouse_income)});
    int household_exemptions = count(nonresident_form, exemption_count) + count(nonresident_form, spouse_exemptions);
    compute(household_credit, state_household_credit(household_income, household_exemptions, status, dependent));

    bool has_attachment = return_has_form(credits_attachment_form);
    if (has_attachment) run_supporting_calculation(credits_attachment_form);

    Money credit = percent_of(get(percentage_credit_base), 2000);
    Money tax = get(state_tax);
    if (has_attachment) {
        Money limit = difference(difference(tax, carried_values.attach_line_1), carried_values.attach_line_0);
        credit = std::max<Money>(std::min(credit, limit), 0);
    } else {
        credit = std::min(credit, tax);
    }
    // Without a filing status there is neither tax nor credit yet: a
    // negative credit would otherwise make a tax.
    if (!filing_status_valid(status)) credit = 0;
    set(percentage_credit, credit);
    set(credits, sum_amounts({get(percentage_credit), get(household_credit)}));
    set(tax_after_credits, difference_not_below_zero(tax, get(credits)));

    // Not capped: New York income above the federal gives more than 100 %.
    set(income_percentage, ratio_of(get(ny_federal_agi), get(federal_agi)));
    set(allocated_tax, percent_of(get(tax_after_credits), get(income_percentage)));
    set(allocated_tax_after_reduction, difference_not_below_zero(get(allocated_tax), get(allocated_tax_reduction)));
    set(state_tax_total, sum_amounts({get(allocated_tax_after_reduction), get(other_state_taxes)}));
}

// Steps 28 to 35: the city and Yonkers taxes, the total tax, payments, the
// refund or balance due, the penalty and next year's estimate.
void local_taxes_and_payments()
{
    if (return_has_form(nyc_earnings_form)) set(nyc_nonresident_tax, nyc_earnings_tax_total());
    if (return_has_form(yonkers_earnings_form)) set(yonkers_nonresident_tax, yonkers_earnings_tax_total());
    if (return_has_form(estimated_payments_form)) run_supporting_calculation(estimated_payments_form);

    set(local_taxes_total, sum_amounts({get(nyc_nonresident_tax), get(city_amount),
                                        get(yonkers_nonresident_tax), get(local_amount)}));
    set(total_tax, sum_amounts({get(local_taxes_total), get(added_tax), get(state_tax_total)}));
    set(total_payments, sum_amounts({get(state_withheld), get(city_withheld), get(yonkers_withheld),
                                     get(estimated_payments)}));

    Money paid = get(total_payments);
    Money tax = get(total_tax);
    if (paid > tax) {
        Money over = difference(paid, tax);
        set(overpaid, over);
        set(applied_to_estimate, std::min(get(applied_to_estimate), over));
        set(refund, difference(over, get(applied_to_estimate)));
        set(balance_due, 0);
    } else {
        set(applied_to_estimate, 0);
        set(refund, 0);
        set(overpaid, 0);
        set(balance_due, difference(tax, paid));
    }
    if (return_has_form(penalty_form)) run_supporting_calculation(penalty_form);
    mark(penalty_box, get(penalty) > 0 ? checked : blank);
    if (return_has_form(next_year_form)) run_supporting_calculation(next_year_form);
}

}  // namespace

void calculate_nonresident(int list_index)
{
    (void)list_index;
    char status = character(nonresident_form, filing_status);
    new_york_agi(status);
    char dependent = character(nonresident_form, dependent_answer);
    taxable(status, dependent);
    state_tax_allocated(status, dependent);
    local_taxes_and_payments();
}
