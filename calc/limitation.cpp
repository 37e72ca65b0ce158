// The limitation worksheet (form 17): limits the amount the resident and
// nonresident returns subtract from their itemized deductions.
#include "calc/calc.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int worksheet_form = 17;

enum Line : int {
    limited_deductions = 0, income_taxes = 1, other_deductions = 2, federal_reduction = 3,
    eighty_percent = 4, excess_reduction = 5, limited_subtraction = 6,
};

// Rates given to percent_of count hundredths of a percent, so 8000 stands for 80 %.
constexpr int32_t eighty_percent_rate = 8000;

Money get(int line) { return amount(worksheet_form, line); }
void set(int line, Money value) { set_amount(worksheet_form, line, value); }

}  // namespace

// Each step reads a line stored by an earlier one, so the order matters. With deductions of
// 10,000.00, income taxes of 4,000.00 and a federal reduction of 5,000.00, the lines become
// 6,000.00, 4,800.00, 200.00 and 3,800.00.
void calculate_limitation_worksheet(int list_index)
{
    (void)list_index;
    // Must precede every get and set here, because form 17's lines live in the shared work area.
    swap_work_area(worksheet_form);
    set(other_deductions, difference_not_below_zero(get(limited_deductions), get(income_taxes)));
    set(eighty_percent, percent_of(get(other_deductions), eighty_percent_rate));
    set(excess_reduction, difference_not_below_zero(get(federal_reduction), get(eighty_percent)));
    set(limited_subtraction, difference_not_below_zero(get(income_taxes), get(excess_reduction)));
    set_main_money(mv::itemized_subtraction, get(limited_subtraction));
}
