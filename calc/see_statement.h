// The description lines of the main returns that give way to "See Statement"
// when their amount line has a statement (or the user's override) behind it.
#pragma once

// The text a description line takes, blank-padded to the 20-character field.
constexpr const char see_statement_text[] = "See Statement";

// When amount_line of form has a non-zero link byte, description_line (the
// 20-character text line just before it) becomes "See Statement".
void mark_see_statement(int form, int description_line, int amount_line);
