// The estimated tax payments (form 8).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_estimated_payments(int list_index)
{
    (void)list_index;
}
