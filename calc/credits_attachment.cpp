// The credits and other taxes attachments of the resident and nonresident returns (forms 2 and 12).
// Not calculated yet: the lines keep what was typed.
#include "calc/calc.h"

void calculate_credits_attachment(int list_index)
{
    (void)list_index;
}

void calculate_nonresident_attachment(int list_index)
{
    (void)list_index;
}
