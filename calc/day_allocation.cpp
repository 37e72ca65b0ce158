// The days-worked allocation of wages (see day_allocation.h).
#include "calc/day_allocation.h"

namespace {

// Offsets of the worksheet's lines from its first line.
enum DayLine : int {
    // Offsets 2 to 6 must stay contiguous, since the allocation loops over them as the days not
    // worked.
    wages_to_allocate = 0, total_days = 1, first_day_off = 2, last_day_off = 6,
    days_not_worked = 7, days_worked = 8, days_outside = 9, days_inside = 10,
    day_ratio = 11, allocated_wages = 12,
};

}  // namespace

int16_t days_sum(std::initializer_list<int16_t> days)
{
    int16_t total = 0;
    for (int16_t d : days) total = static_cast<int16_t>(total + d);
    return total;
}

int16_t days_difference(int16_t a, int16_t b)
{
    // The narrowing comes before the sign test, so it is the wrapped 16-bit value that decides
    // whether 0 is returned.
    int16_t d = static_cast<int16_t>(a - b);
    return d < 0 ? int16_t{0} : d;
}

Money allocate_wages_by_days(int form, int first_line)
{
    auto days = [&](int offset) { return count(form, first_line + offset); };
    int16_t off = 0;
    for (int k = first_day_off; k <= last_day_off; ++k) off = days_sum({off, days(k)});
    set_count(form, first_line + days_not_worked, off);
    set_count(form, first_line + days_worked, days_difference(days(total_days), off));
    // Reads back the days worked stored just above, so these two steps cannot be swapped.
    set_count(form, first_line + days_inside, days_difference(days(days_worked), days(days_outside)));

    // With 365 total days, 125 off and 60 outside, 180 of 240 days are inside: the ratio is 75
    // percent, and 40,000 dollars of wages allocate 30,000.
    int32_t ratio = ratio_of(days(days_inside), days(days_worked));
    set_amount(form, first_line + day_ratio, ratio);
    Money allocated = percent_of(amount(form, first_line + wages_to_allocate), ratio);
    set_amount(form, first_line + allocated_wages, allocated);
    return allocated;
}
