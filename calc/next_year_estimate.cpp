// The next-year estimated tax worksheet (form 14).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_next_year_estimate(int list_index)
{
    (void)list_index;
}
