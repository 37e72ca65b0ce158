// The minimum income tax (form 3).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_minimum_tax(int list_index)
{
    (void)list_index;
}
