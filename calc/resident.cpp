// The resident return (form 1): federal income through the New York
// additions and subtractions to New York adjusted gross income, the
// standard or itemized deduction, the state tax and its credits, the New
// York City and Yonkers taxes, the payments, and the refund or balance due.
// The supporting forms whose results it needs are calculated from here, at
// the step that needs them.
#include <algorithm>

#include "calc/calc.h"
#include "calc/high_income.h"
#include "calc/return_steps.h"
#include "calc/see_statement.h"
#include "forms/forms.h"

namespace {

constexpr int resident_form = 1;

// Supporting forms run from the resident return.
constexpr int credits_attachment_form = 2;
constexpr int property_credit_form = 4;
constexpr int estimated_payments_form = 8;
constexpr int penalty_form = 10;
constexpr int next_year_form = 14;
constexpr int limitation_form = 17;
constexpr int high_income_form = 16;
constexpr int nyc_earnings_form = 5;
constexpr int yonkers_earnings_form = 6;

// Form 4's line with the credit the return takes.
constexpr int property_credit_result_line = 68;

// The federal income items: lines 23 to 37, then 39 (38 describes 39).
constexpr int income_items[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 39};

// Description lines and the amount lines they describe.
struct DescribedLine {
    int description;
    int amount;
};
constexpr DescribedLine described_lines[] = {{38, 39}, {41, 42}, {46, 47}, {53, 54}};

// Other entered lines that the calculation reads.
constexpr int other_additions_1 = 44;
constexpr int other_additions_2 = 45;
constexpr int other_additions_3 = 47;
constexpr int social_security_subtraction = 50;
constexpr int us_bond_interest = 51;
constexpr int pension_exclusion = 52;
constexpr int other_subtractions = 54;
constexpr int refund_subtraction = 49;
constexpr int itemized_after_subtraction = 67;
constexpr int itemized_additions = 68;
constexpr int itemized_adjustment_line = 70;
constexpr int ny_itemized_deduction = 71;
constexpr int deduction_used = 73;
constexpr int income_after_deduction = 76;
constexpr int dependent_exemptions_line = 78;
constexpr int tax_after_credits = 90;

// The pension exclusion is capped per return: twice the single cap for a
// joint return.
constexpr Money pension_exclusion_cap = 2000000;
constexpr Money pension_exclusion_cap_joint = 4000000;

Money get(int line) { return amount(resident_form, line); }
void set(int line, Money value) { set_amount(resident_form, line, value); }
void compute(int line, Money value) { compute_amount(resident_form, line, value); }
bool linked_line(int line) { return linked(resident_form, line); }
bool answered_yes(int line) { return character(resident_form, line) == 'Y'; }

// Federal income through the additions and subtractions to New York
// adjusted gross income.
void new_york_agi(char status)
{
    for (const DescribedLine& d : described_lines)
        mark_see_statement(resident_form, d.description, d.amount);
    if (character(resident_form, mv::dependent_answer) != 'Y')
        set_character(resident_form, mv::dependent_answer, 'N');

    int64_t income = 0;
    for (int line : income_items) income += get(line);
    set(mv::income_total, amount_in_range(income));
    set(mv::federal_agi, difference_not_below_zero(get(mv::income_total), get(mv::income_adjustments)));
    set(mv::income_with_additions, sum_amounts({get(mv::federal_agi), get(other_additions_1),
                                                get(other_additions_2), get(other_additions_3)}));

    compute(refund_subtraction, get(mv::refund_income));
    set(social_security_subtraction, get(mv::last_income_item));
    Money cap = status == '2' ? pension_exclusion_cap_joint : pension_exclusion_cap;
    if (get(pension_exclusion) > cap) set(pension_exclusion, cap);
    set(mv::subtractions_total,
        sum_amounts({get(refund_subtraction), get(social_security_subtraction), get(us_bond_interest),
                     get(pension_exclusion), get(other_subtractions)}));
    set(mv::ny_agi, difference_not_below_zero(get(mv::income_with_additions), get(mv::subtractions_total)));
}

// The itemized or standard deduction and the taxable income.
void taxable_income(char status, char dependent)
{
    if (return_has_form(limitation_form)) run_supporting_calculation(limitation_form);
    set(itemized_after_subtraction,
        difference_not_below_zero(get(mv::itemized_federal), get(mv::itemized_subtraction)));
    set(mv::itemized_before_adjustment, sum_amounts({get(itemized_after_subtraction), get(itemized_additions)}));

    if (status != '3') {
        set_count(resident_form, mv::spouse_exemptions, 0);
        set(mv::spouse_income, 0);
    }

    set(itemized_adjustment_line,
        itemized_adjustment(status, get(mv::ny_agi), get(mv::itemized_before_adjustment)));
    set(ny_itemized_deduction,
        difference_not_below_zero(get(mv::itemized_before_adjustment), get(itemized_adjustment_line)));
    set(mv::ny_agi_for_tax, get(mv::ny_agi));

    if (!linked_line(deduction_used)) {
        Money standard = standard_deduction(status, dependent);
        Money itemized = get(ny_itemized_deduction);
        bool itemizing = itemized >= standard;
        set(deduction_used, itemizing ? itemized : standard);
        set_character(resident_form, mv::standard_box, itemizing ? ' ' : 'X');
        set_character(resident_form, mv::itemized_box, itemizing ? 'X' : ' ');
    }
    set(income_after_deduction, difference_not_below_zero(get(mv::ny_agi_for_tax), get(deduction_used)));
    set(dependent_exemptions_line,
        dependent_exemptions(status, dependent, count(resident_form, mv::dependent_count)));
    compute(mv::taxable_income, difference_not_below_zero(get(income_after_deduction), get(dependent_exemptions_line)));
}

// The state tax (from the schedule or the high-income worksheet), its
// credits and the other state taxes.
void state_tax(char status, char dependent)
{
    Money income = get(mv::ny_agi_for_tax);
    keep_high_income_worksheet(income);
    if (income <= high_income_floor)
        set(mv::state_tax, compute_tax(get(mv::taxable_income), 'T', status));
    else
        calculate_high_income_tax(forms.form_table[high_income_form].first_copy);

    Money household_income = sum_amounts({get(mv::federal_agi), get(mv::spouse_income)});
    int household_exemptions = count(resident_form, mv::exemption_count) + count(resident_form, mv::spouse_exemptions);
    compute(mv::household_credit, state_household_credit(household_income, household_exemptions, status, dependent));

    if (return_has_form(property_credit_form)) {
        run_supporting_calculation(property_credit_form);
        swap_work_area(property_credit_form);
        set(mv::property_tax_credit, amount(property_credit_form, property_credit_result_line));
    }
    bool has_attachment = return_has_form(credits_attachment_form);
    if (has_attachment) run_supporting_calculation(credits_attachment_form);

    Money credit = percent_of(get(mv::percentage_credit_base), 2000);
    Money tax = get(mv::state_tax);
    if (has_attachment) {
        Money limit = difference(difference(tax, carried_values.attach_line_1), carried_values.attach_line_0);
        credit = std::max<Money>(std::min(credit, limit), 0);
    } else {
        credit = std::min(credit, tax);
    }
    // Without a filing status there is neither tax nor credit yet: a
    // negative credit would otherwise make a tax.
    if (!filing_status_valid(status)) credit = 0;
    set(mv::percentage_credit, credit);
    set(mv::total_credits,
        sum_amounts({get(mv::percentage_credit), get(mv::attachment_credits), get(mv::household_credit)}));
    set(tax_after_credits, difference_not_below_zero(tax, get(mv::total_credits)));
    set(mv::total_state_tax, sum_amounts({get(tax_after_credits), get(mv::attachment_other_taxes)}));
}

// The New York City and Yonkers taxes and the total tax.
void local_taxes(char status, char dependent)
{
    char nyc_resident = character(resident_form, mv::nyc_resident);
    compute(mv::nyc_tax, nyc_resident == 'Y' ? compute_tax(get(mv::taxable_income), 'C', status) : 0);
    Money household_income = sum_amounts({get(mv::federal_agi), get(mv::spouse_income)});
    int household_exemptions = count(resident_form, mv::exemption_count) + count(resident_form, mv::spouse_exemptions);
    compute(mv::nyc_household_credit,
            city_household_credit(household_income, household_exemptions, status, dependent, nyc_resident));
    set(mv::nyc_net_tax, difference_not_below_zero(get(mv::nyc_tax), get(mv::nyc_household_credit)));
    if (return_has_form(nyc_earnings_form)) set(mv::nyc_nonresident_tax, nyc_earnings_tax_total());

    // Not clamped: a property credit above the state tax gives a negative
    // surcharge.
    compute(mv::yonkers_surcharge,
            answered_yes(mv::yonkers_resident)
                ? percent_of(difference(get(mv::total_state_tax), get(mv::property_tax_credit)), 1500)
                : 0);
    if (return_has_form(yonkers_earnings_form)) set(mv::yonkers_nonresident_tax, yonkers_earnings_tax_total());

    set(mv::local_taxes_total,
        sum_amounts({get(mv::nyc_nonresident_tax), get(mv::attachment_city_taxes), get(mv::nyc_net_tax),
                     get(mv::other_local_amount), get(mv::yonkers_surcharge), get(mv::yonkers_nonresident_tax)}));
    set(mv::total_tax, sum_amounts({get(mv::local_taxes_total), get(mv::total_state_tax), get(mv::added_tax)}));
}

// Payments, the refund or balance due, the penalty and next year's estimate.
void payments()
{
    if (return_has_form(estimated_payments_form)) run_supporting_calculation(estimated_payments_form);
    set(mv::total_payments,
        sum_amounts({get(mv::state_withheld), get(mv::city_withheld), get(mv::property_tax_credit),
                     get(mv::yonkers_withheld), get(mv::estimated_payments)}));
    Money paid = get(mv::total_payments);
    Money tax = get(mv::total_tax);
    if (paid > tax) {
        Money overpaid = difference(paid, tax);
        set(mv::overpaid, overpaid);
        set(mv::applied_to_estimate, std::min(get(mv::applied_to_estimate), overpaid));
        set(mv::refund, difference(overpaid, get(mv::applied_to_estimate)));
        set(mv::balance_due, 0);
    } else {
        set(mv::applied_to_estimate, 0);
        set(mv::refund, 0);
        set(mv::overpaid, 0);
        set(mv::balance_due, difference(tax, paid));
    }
    if (return_has_form(penalty_form)) run_supporting_calculation(penalty_form);
    set_character(resident_form, mv::penalty_box, get(mv::penalty) > 0 ? 'X' : ' ');
    if (return_has_form(next_year_form)) run_supporting_calculation(next_year_form);
}

}  // namespace

void calculate_resident(int list_index)
{
    (void)list_index;
    char status = main_char(mv::filing_status);
    new_york_agi(status);
    // read after new_york_agi has turned anything but "Y" into "N"
    char dependent = main_char(mv::dependent_answer);
    taxable_income(status, dependent);
    state_tax(status, dependent);
    local_taxes(status, dependent);
    payments();
}
