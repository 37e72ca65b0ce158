// The short resident return (form 15): a few income items, the standard
// deduction only, the state tax with the 20 % credit and the household
// credit, the New York City and Yonkers taxes and the payments. Its lines
// share the main value block with the other main forms but mean their own
// shorter sequence; only the real property tax credit and next year's
// estimate are calculated from here.
#include "calc/calc.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int short_form = 15;
constexpr int property_credit_form = 4;
constexpr int nyc_earnings_form = 5;
constexpr int yonkers_earnings_form = 6;
constexpr int next_year_form = 14;
constexpr int property_credit_result_line = 68;

// Form 15's lines.
enum Line : int {
    filing_status = 18, dependent_answer = 20, exemption_count = 22,
    first_income_item = 23, refund_income = 26, last_income_item = 27,
    income_total = 28, adjustments = 29, agi = 30, addition = 31, agi_with_addition = 32,
    refund_subtraction = 33, further_subtraction = 34, standard = 35, dependent_count = 36,
    dependent_amount = 37, deductions_total = 38, taxable = 39, state_tax = 40,
    percentage_credit_base = 42, percentage_credit = 43, tax_after_credit = 44,
    spouse_income = 45, spouse_exemptions = 46, household_credit = 47, net_state_tax = 48,
    nyc_resident = 49, nyc_tax = 50, nyc_household_credit = 51, nyc_net_tax = 52,
    nyc_nonresident_tax = 53, yonkers_resident = 54, yonkers_surcharge = 55,
    yonkers_nonresident_tax = 56, local_taxes = 57, state_and_local = 58, added_tax = 59,
    total_tax = 60, property_tax_credit = 61, state_withheld = 62, city_withheld = 63,
    yonkers_withheld = 64, total_payments = 65, overpaid = 66, balance_due = 67,
};

Money get(int line) { return amount(short_form, line); }
void set(int line, Money value) { set_amount(short_form, line, value); }
void compute(int line, Money value) { compute_amount(short_form, line, value); }
int16_t number(int line) { return count(short_form, line); }

}  // namespace

void calculate_short_resident(int list_index)
{
    (void)list_index;
    if (character(short_form, dependent_answer) != 'Y') set_character(short_form, dependent_answer, 'N');
    char status = character(short_form, filing_status);
    char dependent = character(short_form, dependent_answer);
    if (status != '3') {
        set_count(short_form, spouse_exemptions, 0);
        set(spouse_income, 0);
    }

    int64_t income = 0;
    for (int line = first_income_item; line <= last_income_item; ++line) income += get(line);
    set(income_total, amount_in_range(income));
    set(agi, difference_not_below_zero(get(income_total), get(adjustments)));
    set(agi_with_addition, sum_amounts({get(agi), get(addition)}));
    set(refund_subtraction, get(refund_income));
    set(standard, standard_deduction(status, dependent));
    set(dependent_amount, dependent_exemptions(status, dependent, number(dependent_count)));
    set(deductions_total,
        sum_amounts({get(standard), get(dependent_amount), get(refund_subtraction), get(further_subtraction)}));
    compute(taxable, difference_not_below_zero(get(agi_with_addition), get(deductions_total)));
    set(state_tax, compute_tax(get(taxable), 'T', status));

    // Not limited by the tax: the tax after the credit is clamped instead.
    // Without a filing status there is no credit yet.
    set(percentage_credit, filing_status_valid(status) ? percent_of(get(percentage_credit_base), 2000) : 0);
    Money household_income = sum_amounts({get(agi), get(spouse_income)});
    int household_exemptions = number(exemption_count) + number(spouse_exemptions);
    compute(household_credit, state_household_credit(household_income, household_exemptions, status, dependent));
    set(tax_after_credit, difference_not_below_zero(get(state_tax), get(percentage_credit)));
    set(net_state_tax, difference_not_below_zero(get(tax_after_credit), get(household_credit)));

    char city = character(short_form, nyc_resident);
    compute(nyc_tax, city == 'Y' ? compute_tax(get(taxable), 'C', status) : 0);
    compute(nyc_household_credit,
            city_household_credit(household_income, household_exemptions, status, dependent, city));
    set(nyc_net_tax, difference_not_below_zero(get(nyc_tax), get(nyc_household_credit)));
    if (return_has_form(nyc_earnings_form)) set(nyc_nonresident_tax, nyc_earnings_tax_total());

    if (return_has_form(property_credit_form)) {
        run_supporting_calculation(property_credit_form);
        swap_work_area(property_credit_form);
        set(property_tax_credit, amount(property_credit_form, property_credit_result_line));
    }
    // Not clamped: a property credit above the state tax gives a negative
    // surcharge.
    compute(yonkers_surcharge,
            character(short_form, yonkers_resident) == 'Y'
                ? percent_of(difference(get(net_state_tax), get(property_tax_credit)), 1500)
                : 0);
    if (return_has_form(yonkers_earnings_form)) set(yonkers_nonresident_tax, yonkers_earnings_tax_total());

    set(local_taxes,
        sum_amounts({get(yonkers_surcharge), get(yonkers_nonresident_tax), get(nyc_net_tax), get(nyc_nonresident_tax)}));
    set(state_and_local, sum_amounts({get(local_taxes), get(net_state_tax)}));
    set(total_tax, sum_amounts({get(state_and_local), get(added_tax)}));
    set(total_payments, sum_amounts({get(state_withheld), get(city_withheld), get(property_tax_credit),
                                     get(yonkers_withheld)}));
    Money paid = get(total_payments);
    Money tax = get(total_tax);
    if (paid > tax) {
        set(overpaid, difference(paid, tax));
        set(balance_due, 0);
    } else {
        set(overpaid, 0);
        set(balance_due, difference(tax, paid));
    }
    if (return_has_form(next_year_form)) run_supporting_calculation(next_year_form);
}
