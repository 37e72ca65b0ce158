// The credit for income taxed elsewhere (form 9). The return's federal
// income is set beside the part of it another state or city taxed; the
// credit is the New York tax in the proportion of that income, at most the
// tax paid there. A second part does the same for a Canadian province's
// tax, net of the federal benefit for it. Both results go to the credits
// attachment through the carried values.
#include <algorithm>

#include "calc/calc.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int credit_form = 9;

enum Line : int {
    income_total_federal = 32, income_total_other = 33, adjustments_federal = 34,
    adjustments_other = 35, agi_federal = 36, agi_other = 37, ny_modifications = 38, ny_agi = 39,
    agi_other_state = 40, lump_sum_ny = 41, lump_sum_other = 42, ny_income = 43,
    other_state_income = 44, tax_paid_elsewhere = 46, ny_tax_measured = 47, income_ratio = 48,
    proportional_tax = 49, credit_other_state = 50,
    province_tax = 52, federal_foreign_credit = 53, federal_deduction = 54, federal_benefit = 55,
    province_tax_net = 56, federal_credit_recaptured = 57, province_tax_adjusted = 58,
    federal_credit_carried = 59, province_tax_allowed = 60, province_ny_tax = 61,
    province_income_ratio = 62, province_proportional_tax = 63, province_limited_credit = 64,
    recaptured_copy = 65, carried_copy = 66, recapture_net = 67, province_credit_adjusted = 68,
    earlier_credit_refunded = 69, province_credit_net = 70, province_credit = 71, credit_addback = 72,
};

// The main value block's federal income items: form 1's lines 23 to 37,
// then 39. They go to the even lines 0 to 30; the odd lines beside them
// hold the other jurisdiction's amounts.
constexpr int income_items[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 39};
constexpr int income_item_count = 16;

// The main form's additions to federal adjusted gross income.
constexpr int first_addition = 44;
constexpr int second_addition = 45;
constexpr int third_addition = 47;

Money get(int line) { return amount(credit_form, line); }
void set(int line, Money value) { set_amount(credit_form, line, value); }

// Steps 1 to 4: the two incomes compared.
void incomes()
{
    int64_t other = 0;
    for (int i = 0; i < income_item_count; ++i) {
        set(2 * i, main_amount(income_items[i]));
        other += get(2 * i + 1);
    }
    set(income_total_federal, main_money(mv::income_total));
    set(adjustments_federal, main_money(mv::income_adjustments));
    set(agi_federal, main_money(mv::federal_agi));

    set(income_total_other, amount_in_range(other));
    set(agi_other, difference_not_below_zero(get(income_total_other), get(adjustments_other)));

    set(ny_modifications, amount_in_range(int64_t{main_amount(third_addition)} - main_money(mv::subtractions_total) +
                                          main_amount(first_addition) + main_amount(second_addition)));
    set(ny_agi, sum_amounts({get(ny_modifications), get(agi_federal)}));
    set(agi_other_state, get(agi_other));
    set(ny_income, sum_amounts({get(ny_agi), get(lump_sum_ny)}));
    set(other_state_income, sum_amounts({get(agi_other_state), get(lump_sum_other)}));
}

// The New York tax the credit is measured against.
Money ny_tax()
{
    int64_t tax = int64_t{carried_values.attach_line_14} + main_money(mv::state_tax) -
                  main_money(mv::percentage_credit) - main_money(mv::household_credit);
    return amount_in_range(tax);
}

// Step 7: the province's tax, net of the federal benefit for it.
void province_part()
{
    if (get(province_tax) <= 0) {
        for (int line = federal_foreign_credit; line <= credit_addback; ++line) set(line, 0);
        return;
    }
    set(federal_benefit, sum_amounts({get(federal_deduction), get(federal_foreign_credit)}));
    set(province_tax_net, difference_not_below_zero(get(province_tax), get(federal_benefit)));
    set(province_tax_adjusted, sum_amounts({get(province_tax_net), get(federal_credit_recaptured)}));
    set(province_tax_allowed, difference_not_below_zero(get(province_tax_adjusted), get(federal_credit_carried)));
    compute_amount(credit_form, province_ny_tax, get(ny_tax_measured));

    set(province_income_ratio, ratio_of(get(other_state_income), get(ny_income)));
    set(province_proportional_tax, percent_of(get(province_ny_tax), get(province_income_ratio)));
    set(province_limited_credit, std::min(get(province_tax_allowed), get(province_tax_net)));
    set(province_limited_credit, std::min(get(province_proportional_tax), get(province_limited_credit)));

    set(recaptured_copy, get(federal_credit_recaptured));
    set(carried_copy, get(federal_credit_carried));
    set(recapture_net, difference_not_below_zero(get(recaptured_copy), get(carried_copy)));
    set(province_credit_adjusted, sum_amounts({get(recapture_net), get(province_limited_credit)}));
    set(province_credit_net, difference_not_below_zero(get(province_credit_adjusted), get(earlier_credit_refunded)));
    set(province_credit, std::min(get(province_limited_credit), get(province_credit_net)));
    set(credit_addback, difference_not_below_zero(get(earlier_credit_refunded), get(province_credit_adjusted)));
}

}  // namespace

void calculate_other_state_credit(int list_index)
{
    (void)list_index;
    swap_work_area(credit_form);
    incomes();

    // Without a filing status there is no New York tax yet, so no credit.
    bool calculable = filing_status_valid(main_char(mv::filing_status));
    compute_amount(credit_form, ny_tax_measured, calculable ? ny_tax() : 0);
    set(income_ratio, ratio_of(get(other_state_income), get(ny_income)));
    set(proportional_tax, percent_of(get(ny_tax_measured), get(income_ratio)));
    set(credit_other_state, std::min(get(proportional_tax), get(tax_paid_elsewhere)));

    province_part();

    if (!calculable) {
        for (int line : {credit_other_state, province_credit, credit_addback}) set(line, 0);
    }
    carried_values.credit9_first = sum_amounts({get(province_credit), get(credit_other_state)});
    carried_values.credit9_second = get(credit_addback);
}
