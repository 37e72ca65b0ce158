// Small text rules shared by the settings code: how a setting's text is
// stored and how its numbers are read.
#pragma once

#include <cstddef>

// Copies at most size - 1 characters of text (and stops at its end) into a
// setting of size bytes, then terminates it.
void set_text_setting(char* setting, std::size_t size, const char* text);

// A colour number: one or two digits, blanks around them allowed, 0 to 15.
// False (value untouched) for anything else.
bool parse_colour_text(const char* text, std::size_t length, int& value);

// A signed decimal number of at most length characters: leading blanks
// skipped, an optional sign, then digits; no digits give 0.
int text_value(const char* text, std::size_t length);

// The monochrome display's colour number of index 0 to 9, as two digits.
const char* mono_colour_number(int index);
