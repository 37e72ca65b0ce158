// The tax computation for New York adjusted gross income over 100,000
// dollars (form 16). Between 100,000.00 and 150,000.00 the benefit of the
// lower brackets is taken back in proportion to the income above 100,000.00;
// above 150,000.00 the whole taxable income is taxed at the top rate. The
// worksheet's tax replaces the schedule tax of the main return.
#include <cstdio>

#include "calc/calc.h"
#include "calc/float_convert.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int worksheet_form = 16;

// Form 16's lines.
enum Line : int {
    agi = 0, taxable = 1, flat_tax = 2, schedule_tax = 3, tax_difference = 4,
    income_over_floor = 5, fraction_text = 6, recaptured = 7, recapture_tax = 8,
    flat_taxable = 9, flat_rate_tax = 10,
};

constexpr Money high_income_ceiling = 15000000;
constexpr Money recapture_range = high_income_ceiling - high_income_floor;
constexpr float top_rate = 0.07875f;
// One fifty-thousandth of a dollar per cent of income above the floor.
constexpr float fraction_per_cent = 0.0000002f;
constexpr const char no_fraction[] = "          ";

void set(int line, Money value) { set_amount(worksheet_form, line, value); }

// The recapture lines 0 to 8 cleared.
void clear_recapture_lines()
{
    for (int line : {flat_tax, taxable, agi, income_over_floor, tax_difference, schedule_tax,
                     recapture_tax, recaptured})
        set(line, 0);
    set_text(worksheet_form, fraction_text, no_fraction);
}

// taxable x the top rate in single precision, truncated to the cent.
Money at_top_rate(Money taxable_income)
{
    float product = single_product(static_cast<float>(taxable_income), top_rate);
    return round_to_dollars(truncate_to_int32(product));
}

}  // namespace

void calculate_high_income_tax(int list_index)
{
    (void)list_index;
    swap_work_area(worksheet_form);
    Money income = main_money(mv::ny_agi_for_tax);
    Money taxable_income = main_money(mv::taxable_income);

    char status = main_char(mv::filing_status);
    bool calculable = filing_status_valid(status);
    if (income < high_income_floor || !calculable) {
        clear_recapture_lines();
        set(flat_taxable, 0);
        set(flat_rate_tax, 0);
        // Without a filing status there is no tax yet, whatever the income.
        if (!calculable && income >= high_income_floor) set_main_money(mv::state_tax, 0);
        return;
    }
    if (income > high_income_ceiling) {
        clear_recapture_lines();
        set(flat_taxable, taxable_income);
        Money tax = at_top_rate(taxable_income);
        set(flat_rate_tax, tax);
        set_main_money(mv::state_tax, tax);
        return;
    }

    set(agi, income);
    set(taxable, taxable_income);
    Money flat = at_top_rate(taxable_income);
    set(flat_tax, flat);
    Money scheduled = compute_tax(taxable_income, 'T', status);
    set(schedule_tax, scheduled);
    Money gap = difference_not_below_zero(flat, scheduled);
    set(tax_difference, gap);
    Money over = difference_not_below_zero(income, high_income_floor);
    if (over > recapture_range) over = recapture_range;
    set(income_over_floor, over);

    float fraction = single_product(static_cast<float>(over), fraction_per_cent);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%10.4f", static_cast<double>(fraction));
    set_text(worksheet_form, fraction_text, shown);
    volatile float shifted = fraction + 0.00005f;
    int32_t rate = truncate_to_int32(single_product(shifted, 10000.0f));

    Money recapture = percent_of(gap, rate);
    set(recaptured, recapture);
    Money tax = round_to_dollars(sum_amounts({recapture, scheduled}));
    set(recapture_tax, tax);
    set_main_money(mv::state_tax, tax);
    set(flat_taxable, 0);
    set(flat_rate_tax, 0);
}

void keep_high_income_worksheet(Money ny_agi_for_tax)
{
    bool present = return_has_form(worksheet_form);
    if (ny_agi_for_tax > high_income_floor) {
        // A calculation shows no message: with the list full the worksheet
        // is not attached, and its tax is still computed.
        bool list_full = return_list.last_form_index >= max_return_forms - 1;
        if (!present && !list_full) add_form_to_return(worksheet_form);
        return;
    }
    if (!present) return;
    int resident = forms.resident_form;
    delete_entry(forms.form_table[worksheet_form].first_copy);
    compact_list();
    if (resident > 0 && resident < form_count) {
        activate_form(resident);
        select_copy(resident, forms.form_table[resident].first_copy);
    }
}
