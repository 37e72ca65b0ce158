// The minimum income tax (form 3): tax preference items in a federal and a
// New York column, less their deductions and a specific deduction, less the
// regular tax that offsets them, taxed at 6 % for the state and 2.85 % for
// New York City residents. The regular tax is read from the main form and,
// for its credits, from the credits attachment's lines as the attachment's
// last run carried them.
#include "calc/calc.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int minimum_tax_form = 3;
constexpr int nonresident_form = 11;

enum Line : int {
    resident_box = 0, nonresident_box = 1,
    preferences_federal = 16, preferences_ny = 17,
    estate_trust_preferences_federal = 18, estate_trust_preferences_ny = 19,
    total_preferences_federal = 20, total_preferences_ny = 21,
    modification_items_federal = 22, modification_items_ny = 23,
    distributed_items_federal = 24, distributed_items_ny = 25,
    other_deductions_federal = 26, other_deductions_ny = 27,
    leased_property_deduction_federal = 28, total_deductions_federal = 32, total_deductions_ny = 33,
    net_preferences_federal = 34, net_preferences_ny = 35,
    specific_deduction = 36, preferences_over_deduction = 37, regular_tax_offset = 38,
    preferences_over_tax = 39, net_operating_loss_reduction = 40, minimum_taxable_income = 41,
    state_minimum_tax = 42, city_minimum_tax = 43,
};

// The preference items: lines 2 to 15, federal column on even lines.
constexpr int first_preference = 2;
// Lines 4 to 7 (two items in both columns) are also deductions: 28 to 31.
constexpr int first_repeated_item = 4;
constexpr int repeated_items = 4;

constexpr Money specific_deduction_separate = 250000;
constexpr Money specific_deduction_other = 500000;
constexpr int32_t state_rate = 600;
constexpr int32_t city_rate = 285;

Money get(int line) { return amount(minimum_tax_form, line); }
void set(int line, Money value) { set_amount(minimum_tax_form, line, value); }

// Column sums in the order the form adds them.
Money preferences(int column)
{
    return sum_amounts({get(8 + column), get(4 + column), get(6 + column), get(first_preference + column),
                        get(12 + column), get(14 + column), get(10 + column)});
}

Money deductions(int column)
{
    return sum_amounts({get(distributed_items_federal + column), get(other_deductions_federal + column),
                        get(modification_items_federal + column),
                        get(leased_property_deduction_federal + column),
                        get(leased_property_deduction_federal + 2 + column)});
}

// The regular tax after the credits that come before the minimum tax.
Money regular_tax_offset_amount()
{
    const CarriedValues& c = carried_values;
    int64_t tax = int64_t{c.attach_line_14} + main_money(mv::state_tax);
    for (Money credit : {c.attach_line_1, c.attach_line_0, main_money(mv::percentage_credit), c.attach_line_3,
                         c.attach_line_5, c.attach_line_2, main_money(mv::property_tax_credit)})
        tax -= credit;
    return tax > 0 ? amount_in_range(tax) : 0;
}

}  // namespace

void calculate_minimum_tax(int list_index)
{
    (void)list_index;
    swap_work_area(minimum_tax_form);
    bool nonresident = return_list.list[0].form == nonresident_form;
    set_character(minimum_tax_form, resident_box, nonresident ? ' ' : 'X');
    set_character(minimum_tax_form, nonresident_box, nonresident ? 'X' : ' ');

    set(preferences_federal, preferences(0));
    set(preferences_ny, preferences(1));
    set(total_preferences_federal, sum_amounts({get(preferences_federal), get(estate_trust_preferences_federal)}));
    set(total_preferences_ny, sum_amounts({get(preferences_ny), get(estate_trust_preferences_ny)}));
    for (int i = 0; i < repeated_items; ++i)
        set(leased_property_deduction_federal + i, get(first_repeated_item + i));
    set(total_deductions_federal, deductions(0));
    set(total_deductions_ny, deductions(1));
    set(net_preferences_federal, difference_not_below_zero(get(total_preferences_federal), get(total_deductions_federal)));
    set(net_preferences_ny, difference_not_below_zero(get(total_preferences_ny), get(total_deductions_ny)));

    // Without a filing status there is no specific deduction and no tax yet.
    char status = main_char(mv::filing_status);
    if (!filing_status_valid(status)) {
        for (int line : {specific_deduction, preferences_over_deduction, regular_tax_offset,
                         preferences_over_tax, minimum_taxable_income, state_minimum_tax, city_minimum_tax})
            set(line, 0);
        carried_values.min_tax_state = 0;
        carried_values.min_tax_city = 0;
        return;
    }

    set(specific_deduction, status == '3' ? specific_deduction_separate : specific_deduction_other);
    set(preferences_over_deduction, difference_not_below_zero(get(net_preferences_ny), get(specific_deduction)));
    set(regular_tax_offset, regular_tax_offset_amount());
    set(preferences_over_tax, difference_not_below_zero(get(preferences_over_deduction), get(regular_tax_offset)));
    set(minimum_taxable_income, difference_not_below_zero(get(preferences_over_tax), get(net_operating_loss_reduction)));

    set(state_minimum_tax, percent_of(get(minimum_taxable_income), state_rate));
    set(city_minimum_tax,
        main_char(mv::nyc_resident) == 'Y' ? percent_of(get(minimum_taxable_income), city_rate) : 0);

    carried_values.min_tax_state = get(state_minimum_tax);
    carried_values.min_tax_city = get(city_minimum_tax);
}
