// The credit for income taxed elsewhere (form 9).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_other_state_credit(int list_index)
{
    (void)list_index;
}
