// The nonresident and part-year resident return (form 11).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_nonresident(int list_index)
{
    (void)list_index;
}
