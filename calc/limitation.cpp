// The limitation worksheet (form 17).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_limitation_worksheet(int list_index)
{
    (void)list_index;
}
