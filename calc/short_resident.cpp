// The short resident return (form 15).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_short_resident(int list_index)
{
    (void)list_index;
}
