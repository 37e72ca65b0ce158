// The tax computation for New York adjusted gross income over 100,000 dollars (form 16).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_high_income_tax(int list_index)
{
    (void)list_index;
}
