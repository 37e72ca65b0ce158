// The tables of the real property tax credit (form 4): the share of
// household gross income that a household is expected to pay in real
// property tax, and the largest credit for an income.
#pragma once

#include "calc/calc.h"

// The percentage (hundredths of a percent) for a household gross income;
// 0 from 18,001.00 on.
int32_t income_percentage(Money income);
// The largest credit for a household gross income; an age box of "X" gives
// the larger table.
Money maximum_property_credit(Money income, char age_box);
