// The return summary (Alt-T): thirteen key amounts of the main form on one
// read-only page of the third program-screen file, taken from the main
// value block at the places of the return's main form.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "calc/calc.h"
#include "editor/editor.h"
#include "forms/forms.h"
#include "screen/screen.h"

namespace {

constexpr int summary_page = 9;
constexpr int summary_rows = 13;

// The amounts the page's lines point at while it is shown.
Money summary_values[summary_rows];

// Sums and differences of amounts held to the range of an amount, as the
// calculations hold theirs: amounts near the limit must not wrap round.
Money total(std::initializer_list<int64_t> terms)
{
    int64_t sum = 0;
    for (int64_t term : terms) sum += term;
    return static_cast<Money>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void resident_rows(Money* v)
{
    using namespace mv;
    v[0] = main_money(federal_agi);
    v[1] = total({amount(1, 44), amount(1, 45), -int64_t{main_money(subtractions_total)}});
    v[2] = main_money(ny_agi);
    v[3] = amount(1, 73);
    v[4] = amount(1, 78);
    v[5] = main_money(taxable_income);
    v[6] = total({main_money(state_tax), main_money(attachment_other_taxes)});
    v[7] = total({main_money(nyc_tax), main_money(nyc_nonresident_tax), main_money(attachment_city_taxes),
                  main_money(yonkers_surcharge), main_money(yonkers_nonresident_tax),
                  main_money(other_local_amount)});
    v[8] = total({main_money(percentage_credit), main_money(household_credit),
                  main_money(attachment_credits), main_money(nyc_household_credit)});
    v[10] = main_money(penalty);
}

void short_rows(Money* v)
{
    v[0] = amount(15, 30);
    v[1] = total({amount(15, 31), -int64_t{amount(15, 33)}, -int64_t{amount(15, 34)}});
    v[2] = total({v[1], amount(15, 30)});
    v[3] = amount(15, 35);
    v[4] = amount(15, 37);
    v[5] = amount(15, 39);
    v[6] = amount(15, 40);
    v[7] = total({amount(15, 50), amount(15, 53), amount(15, 55), amount(15, 56)});
    v[8] = total({amount(15, 43), amount(15, 47), amount(15, 51)});
    v[10] = 0;
}

void nonresident_rows(Money* v)
{
    using namespace mv;
    v[0] = main_money(federal_agi);
    v[1] = total({amount(11, 69), amount(11, 70), -int64_t{main_money(subtractions_total)}});
    v[2] = main_money(ny_agi);
    v[3] = amount(11, 98);
    v[4] = amount(11, 103);
    v[5] = main_money(taxable_income);
    v[6] = amount(11, 116);
    v[7] = amount(11, 125);
    v[8] = amount(11, 117);
    v[10] = main_money(penalty);
}

// 1 when the return has a main form and the rows were computed.
int compute_summary(Money* v)
{
    switch (return_list.list[0].form) {
    case 1: resident_rows(v); break;
    case 15: short_rows(v); break;
    case 11: nonresident_rows(v); break;
    default: return 0;
    }
    v[9] = main_money(mv::total_payments);
    v[11] = main_money(mv::overpaid);
    v[12] = main_money(mv::balance_due);
    return 1;
}

}  // namespace

void return_summary()
{
    clear_screen_keys();
    keys.fkey_labels[10] = 4;
    keys.page_keys_accepted = 0;
    switch_screen_file("NYSCRN3.S91");
    activate_form(0);
    if (compute_summary(summary_values)) {
        const FormEntry& screen = forms.form_table[0];
        int first = screen.page_first_line[summary_page];
        int end = screen.page_first_line[summary_page + 1];
        for (int r = 0; r < summary_rows && first + r < end; ++r)
            bind_screen_line(first + r, &summary_values[r], '$', sizeof summary_values[r]);
    }
    draw_key_bar();
    draw_page(0, summary_page, 1);
    wait_key();
    read_key(false);
    switch_screen_file("NYSCRN1.S91");
    activate_form(0);
}
