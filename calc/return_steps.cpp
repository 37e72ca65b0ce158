// The steps the main returns share (see return_steps.h).
#include "calc/return_steps.h"

#include <algorithm>

#include "forms/forms.h"

namespace {

// Adds and subtracts amounts in 64 bits, then clamps the result, and lets a main form run
// supporting forms. The earnings tax totals read carried per-copy results, so they leave the work
// area alone.
constexpr int nyc_earnings_form = 5;
constexpr int yonkers_earnings_form = 6;

Money copies_total(int form, const Money (&per_copy)[carried_copy_slots])
{
    // Slot 0 is never summed, so the highest usable copy number is one less than the slot count.
    int copies = std::clamp<int>(forms.form_table[form].copy_count, 0, carried_copy_slots - 1);
    int64_t total = 0;
    for (int c = 1; c <= copies; ++c) total += per_copy[c];
    return amount_in_range(total);
}

}  // namespace

Money amount_in_range(int64_t value)
{
    return static_cast<Money>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

Money sum_amounts(std::initializer_list<Money> amounts)
{
    // Clamping waits until the end, so a later negative amount can still offset a passing excess.
    int64_t total = 0;
    for (Money a : amounts) total += a;
    return amount_in_range(total);
}

Money difference(Money a, Money b) { return amount_in_range(int64_t{a} - b); }

Money difference_not_below_zero(Money a, Money b) { return std::max<Money>(difference(a, b), 0); }

bool return_has_form(int n)
{
    // The range tests come first because they guard the table index.
    return n > 0 && n < form_count && forms.form_table[n].copy_count != 0;
}

void run_supporting_calculation(int n)
{
    if (n < 2 || n > 17 || n == 11 || n == 15 || !form_calculations[n]) return;
    // Supporting forms share one work area, so n's values must be in place before its calculation
    // runs.
    swap_work_area(n);
    form_calculations[n](forms.form_table[n].first_copy);
}

Money nyc_earnings_tax_total()
{
    return copies_total(nyc_earnings_form, carried_values.nyc203_tax);
}

Money yonkers_earnings_tax_total()
{
    return copies_total(yonkers_earnings_form, carried_values.y203_tax);
}
