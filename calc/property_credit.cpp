// The real property tax credit (form 4): a refundable credit for the part
// of real property tax, or of rent counted as tax, above a share of
// household gross income, up to a maximum that falls as the income rises.
// Households above 18,000.00 of income, dependents and the other
// disqualified households get none. The resident returns copy its result
// (line 68) into their property tax credit line.
#include "calc/property_credit.h"

#include <algorithm>
#include <initializer_list>

#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int property_form = 4;
constexpr int resident_form = 1;
constexpr int short_form = 15;

enum Line : int {
    age_box = 3, six_months_no = 7, full_year_no = 9, exempt_yes = 10,
    dependent_yes = 12, dependent_no = 13, lot_rent_yes = 16, lot_rent_no = 17,
    property_taxes = 18, special_assessments = 19, lot_rent_tax = 20, total_property_taxes = 21,
    rent_paid = 22, excluded_rent_percent = 23, excluded_rent = 24, adjusted_rent = 25,
    rent_as_tax = 26,
    federal_agi = 52, ny_additions = 53, social_security = 54, pensions = 55,
    public_assistance = 56, other_income = 57, members_income = 58, household_income = 59,
    tax_counted = 60, income_used = 61, income_percentage_line = 62, tax_threshold = 63,
    excess_tax = 64, excess_share = 65, maximum_credit = 66, computed_credit = 67,
    property_tax_credit = 68,
};

// The resident return's three additions to federal adjusted gross income.
constexpr int resident_additions[] = {44, 45, 47};
// The short resident return's adjusted gross income and its addition.
constexpr int short_form_agi = 30;
constexpr int short_form_addition = 31;

constexpr char checked = 'X';
constexpr char blank = ' ';

// At most half of the rent is excluded; a quarter of the rest counts as
// tax, unless that quarter is above 1,350.00, when none of it counts.
constexpr int32_t max_excluded_rent_percent = 5000;
constexpr int32_t rent_tax_share = 2500;
constexpr Money max_rent_as_tax = 135000;

constexpr Money max_household_income = 1800000;

// A lot-rent tax takes a quarter of the excess, other households half.
constexpr int32_t lot_rent_excess_share = 2500;
constexpr int32_t excess_share_rate = 5000;

struct PercentageRow {
    Money below;
    int32_t percentage;
};
constexpr PercentageRow percentage_rows[] = {
    {300100, 350}, {500100, 400}, {700100, 450}, {900100, 500},
    {1100100, 550}, {1400100, 600}, {1800100, 650},
};

constexpr Money credit_step_income = 100000;
constexpr Money older_base = 37500;
constexpr Money older_step = 1700;
constexpr Money other_base = 7500;
constexpr Money other_step = 200;

Money get(int line) { return amount(property_form, line); }
void set(int line, Money value) { set_amount(property_form, line, value); }
bool is_checked(int line) { return character(property_form, line) == checked; }
void mark(int line, bool on) { set_character(property_form, line, on ? checked : blank); }

void no_credit(std::initializer_list<int> lines)
{
    for (int line : lines) set(line, 0);
}

}  // namespace

int32_t income_percentage(Money income)
{
    for (const PercentageRow& row : percentage_rows)
        if (income < row.below) return row.percentage;
    return 0;
}

Money maximum_property_credit(Money income, char age_box_answer)
{
    bool older = age_box_answer == checked;
    Money base = older ? older_base : other_base;
    Money step = older ? older_step : other_step;
    // An income of a whole number of thousands still belongs to the
    // thousand below it.
    if (income > 0) income -= 1;
    int64_t steps = income / credit_step_income;
    return round_to_dollars(amount_in_range(base - steps * step));
}

void calculate_property_credit(int list_index)
{
    (void)list_index;
    swap_work_area(property_form);
    bool dependent = main_char(mv::dependent_answer) == 'Y';
    mark(dependent_yes, dependent);
    mark(dependent_no, !dependent);

    // Dependents and the disqualified households get no credit.
    if (is_checked(six_months_no) || is_checked(full_year_no) || is_checked(exempt_yes) ||
        is_checked(dependent_yes)) {
        no_credit({tax_counted, income_used, income_percentage_line, tax_threshold, excess_tax, excess_share,
                   maximum_credit, property_tax_credit, computed_credit});
        return;
    }

    set(total_property_taxes, sum_amounts({get(special_assessments), get(lot_rent_tax), get(property_taxes)}));
    bool lot_rent = get(lot_rent_tax) != 0;
    mark(lot_rent_no, !lot_rent);
    mark(lot_rent_yes, lot_rent);

    if (get(excluded_rent_percent) > max_excluded_rent_percent) set(excluded_rent_percent, max_excluded_rent_percent);
    set(excluded_rent, percent_of(get(rent_paid), get(excluded_rent_percent)));
    set(adjusted_rent, difference(get(rent_paid), get(excluded_rent)));
    set(rent_as_tax, percent_of(get(adjusted_rent), rent_tax_share));
    if (get(rent_as_tax) > max_rent_as_tax) set(rent_as_tax, 0);

    if (return_list.list[0].form == resident_form) {
        set(federal_agi, main_money(mv::federal_agi));
        set(ny_additions, sum_amounts({amount(resident_form, resident_additions[0]),
                                       amount(resident_form, resident_additions[1]),
                                       amount(resident_form, resident_additions[2])}));
    } else {
        set(federal_agi, amount(short_form, short_form_agi));
        set(ny_additions, amount(short_form, short_form_addition));
    }
    set(household_income, sum_amounts({get(social_security), get(pensions), get(federal_agi), get(ny_additions),
                                       get(members_income), get(public_assistance), get(other_income)}));
    set(income_used, get(household_income));
    compute_amount(property_form, tax_counted, sum_amounts({get(rent_as_tax), get(total_property_taxes)}));

    // Nor do households above the income limit, nor a return without a
    // filing status yet.
    if (get(income_used) > max_household_income || !filing_status_valid(main_char(mv::filing_status))) {
        no_credit({excess_tax, tax_threshold, income_percentage_line, computed_credit, maximum_credit, excess_share,
                   property_tax_credit});
        return;
    }

    set(income_percentage_line, income_percentage(get(income_used)));
    set(tax_threshold, percent_of(get(income_used), get(income_percentage_line)));
    set(excess_tax, difference_not_below_zero(get(tax_counted), get(tax_threshold)));
    set(excess_share, percent_of(get(excess_tax), is_checked(lot_rent_yes) ? lot_rent_excess_share : excess_share_rate));
    set(maximum_credit, maximum_property_credit(get(income_used), character(property_form, age_box)));
    set(computed_credit, std::min(get(excess_share), get(maximum_credit)));
    // A credit the user typed is kept when it is not above the credit figured.
    if (linked(property_form, property_tax_credit))
        set(property_tax_credit, std::min(get(property_tax_credit), get(computed_credit)));
    else
        set(property_tax_credit, get(computed_credit));
}
