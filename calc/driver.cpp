// The calculation driver: the whole return in two passes, the chain from an
// edited form up to the main form, the dispatch by form number, and the
// result summary under a form.
#include <cstring>

#include "calc/calc.h"
#include "forms/forms.h"
#include "screen/screen.h"

const FormCalculation form_calculations[19] = {
    nullptr,
    calculate_resident,
    calculate_credits_attachment,
    calculate_minimum_tax,
    calculate_property_credit,
    calculate_nyc_earnings_tax,
    calculate_yonkers_earnings_tax,
    calculate_statement,
    calculate_estimated_payments,
    calculate_other_state_credit,
    calculate_underpayment_penalty,
    calculate_nonresident,
    calculate_nonresident_attachment,
    calculate_wage_allocation,
    calculate_next_year_estimate,
    calculate_short_resident,
    calculate_high_income_tax,
    calculate_limitation_worksheet,
    nullptr,
};

namespace {

constexpr int total_tax_line = 105;
constexpr int overpaid_line = 112;
constexpr int balance_due_line = 115;

bool is_main_form(int n) { return n == 1 || n == 11 || n == 15; }

void make_current(int k)
{
    int n = return_list.list[k].form;
    select_form(n);
    select_copy(n, k);
}

}  // namespace

Money main_amount(int form1_line)
{
    int offset = bound_offset(1, form1_line);
    if (offset < 0) return 0;
    Money value;
    std::memcpy(&value, forms.main_values + offset, sizeof value);
    return value;
}

void calculate_form(int list_index)
{
    if (list_index < 0 || list_index > return_list.last_form_index) return;
    int n = return_list.list[list_index].form;
    if (n < 0 || n >= 19 || !form_calculations[n]) return;
    form_calculations[n](list_index);
}

void recalculate_return()
{
    video.current_attribute = static_cast<uint8_t>(colours.attr_message | 8);
    clear_window(0, 24, 1, 24, 54);
    put_text(24, 4, "Calculating...");
    // A calculation may add or delete forms (the main return keeps its
    // worksheet for high incomes): the list's length is read afresh.
    for (int i = return_list.last_form_index; i >= 0; --i) {
        if (i > return_list.last_form_index) continue;
        make_current(i);
        calculate_form(i);
    }
    for (int i = 1; i <= return_list.last_form_index; ++i) {
        make_current(i);
        calculate_form(i);
    }
    video.current_attribute = colours.attr_blank;
    clear_window(0, 24, 1, 24, 54);
}

void recalculate_chain(int list_index)
{
    if (list_index < 0 || list_index > return_list.last_form_index) return;
    // The entry is found again by form and copy afterwards: a calculation
    // that deletes a form moves the entries behind it.
    int form = return_list.list[list_index].form;
    int copy = return_list.list[list_index].copy_number;
    int k = list_index;
    // A chain is at most as long as the list; a damaged parent link cannot
    // make it loop.
    for (int steps = 0; steps < max_return_forms && k >= 0 && k <= return_list.last_form_index; ++steps) {
        const ReturnForm& entry = return_list.list[k];
        make_current(k);
        calculate_form(k);
        if (is_main_form(entry.form)) break;
        k = is_main_form(entry.parent_form) ? 0 : find_copy(entry.parent_form, entry.parent_copy);
    }
    int again = list_index;
    if (again > return_list.last_form_index || return_list.list[again].form != form ||
        return_list.list[again].copy_number != copy)
        again = is_main_form(form) ? 0 : find_copy(form, copy);
    if (again >= 0 && again <= return_list.last_form_index && return_list.list[again].form == form)
        make_current(again);
}

void show_tax_summary()
{
    clear_window(0, 24, 1, 24, 53);
    video.current_attribute = colours.attr_message;
    char buffer[24];
    put_text(24, 4, "TAX = ");
    put_text(24, 15, format_fixed(main_amount(total_tax_line), buffer, 10, 2));
    Money overpaid = main_amount(overpaid_line);
    if (overpaid > 0) {
        put_text(24, 25, "  OVERPAID = ");
        put_text(24, 38, format_fixed(overpaid, buffer, 10, 2));
    } else {
        put_text(24, 25, "  BALANCE DUE = ");
        put_text(24, 41, format_fixed(main_amount(balance_due_line), buffer, 10, 2));
    }
}
