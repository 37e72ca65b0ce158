// The statement total (form 7).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_statement(int list_index)
{
    (void)list_index;
}
