// What the main returns' calculations share: sums and differences of line
// amounts that cannot overflow, the test for a supporting form in the
// return, running a supporting form's calculation from the main form, and
// the totals of the NYC and Yonkers nonresident earnings tax copies.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "calc/calc.h"

// Amounts are not checked for overflow; a sum or difference beyond the
// 32-bit range is held at the nearest end of the range, never left undefined.
Money amount_in_range(int64_t value);
Money sum_amounts(std::initializer_list<Money> amounts);
Money difference(Money a, Money b);
// a - b, not below zero.
Money difference_not_below_zero(Money a, Money b);

// New York adjusted gross income above this takes the tax from the
// worksheet for incomes over 100,000 dollars (form 16).
constexpr Money high_income_floor = 10000000;

// The return has form n: its copy count in the form table is not 0.
bool return_has_form(int n);
// Runs the calculation of single-copy supporting form n on its values (its
// record is brought into the WorkArea first). Nothing when n has none.
void run_supporting_calculation(int n);
// The sums of the per-copy results of the copies of forms 5 and 6 in the
// return (copies 1 to the copy count, as far as the carried slots go).
Money nyc_earnings_tax_total();
Money yonkers_earnings_tax_total();
