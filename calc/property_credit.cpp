// The real property tax credit (form 4).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_property_credit(int list_index)
{
    (void)list_index;
}
