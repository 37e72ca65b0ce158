// "See Statement" on the description lines of the main returns: an amount
// fed by a statement or overridden by the user no longer matches what was
// described beside it, so the description points at the detail instead.
#include "calc/see_statement.h"

#include "calc/calc.h"

void mark_see_statement(int form, int description_line, int amount_line)
{
    // set_text pads to the line's width and ends the field with its NUL.
    if (linked(form, amount_line)) set_text(form, description_line, see_statement_text);
}
