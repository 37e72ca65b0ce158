// The worksheet for New York adjusted gross income over 100,000 dollars
// (form 16) as the main returns keep it.
#pragma once

#include "calc/calc.h"

// Adds form 16 to the return when the income is above 100,000.00 and the
// return has none; deletes it when the income is 100,000.00 or less and the
// return has it, then makes the definition that was resident before current
// again with its first copy.
void keep_high_income_worksheet(Money ny_agi_for_tax);
