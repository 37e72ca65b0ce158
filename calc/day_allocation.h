// The days-worked allocation of wages that the wage allocation worksheet and
// the NYC and Yonkers nonresident earnings taxes share: days in the period
// less the days not worked give the days worked, those less the days worked
// outside give the days worked inside, and their ratio allocates the wages.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "calc/calc.h"

// Day counts are 16-bit: sums wrap as 16-bit numbers do, and a negative
// difference becomes 0.
int16_t days_sum(std::initializer_list<int16_t> days);
int16_t days_difference(int16_t a, int16_t b);

// The thirteen consecutive lines of one days worksheet of form, from
// first_line: wages to allocate, total days, five kinds of days not worked,
// their total, days worked, days worked outside, days worked inside, the
// ratio and the allocated wages. The form's record is current. Returns the
// allocated wages.
Money allocate_wages_by_days(int form, int first_line);
