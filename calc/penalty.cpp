// The underpayment of estimated tax penalty (form 10).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_underpayment_penalty(int list_index)
{
    (void)list_index;
}
