// The NYC and Yonkers nonresident earnings taxes, per copy (forms 5 and 6).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_nyc_earnings_tax(int list_index)
{
    (void)list_index;
}

void calculate_yonkers_earnings_tax(int list_index)
{
    (void)list_index;
}
