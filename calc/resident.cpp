// The resident return (form 1).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_resident(int list_index)
{
    (void)list_index;
}
