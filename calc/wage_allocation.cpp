// The nonresident wage allocation (form 13).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_wage_allocation(int list_index)
{
    (void)list_index;
}
