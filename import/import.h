// Priming the state return from a federal return file (".R91"): the fixed
// tables of which federal line feeds which state line, the withholding sums
// kept by state and locality, and the import itself.
#pragma once

#include <cstdint>

#include "screen/screen.h"

// ------------------------------------------------------------ the tables

// One entry of a priming table. Entries go in ascending order of federal
// form and line; an entry of federal form 99 or more ends the table.
struct FederalMapping {
    int16_t federal_form;
    uint16_t federal_line;
    char value_class;     // A, B, Y, I, $ or a withholding class S, W, T, L, U
    uint16_t state_form;
    uint16_t state_line;
    bool adds;            // add to the line instead of replacing it
};
constexpr int16_t mapping_end_form = 99;

// The table of a main form (1, 11 or 15); nullptr for any other form.
const FederalMapping* mapping_table(int main_form);
// Its entries before the end mark.
int mapping_size(int main_form);
// Scans from the start and stops at the first entry of a higher federal
// form; nullptr when the table has no entry for the line.
const FederalMapping* find_mapping(const FederalMapping* table, int federal_form, int federal_line);

// ------------------------------------------------------ withholding sums

constexpr int place_size = 9;  // a locality; a state code uses 2 of it

// What one import keeps while it reads: the federal form of the lines
// being read, the current state code or locality (one text shared by both),
// and the four sums.
struct ImportState {
    int federal_form = 0;
    char place[place_size + 1] = "";
    Money state_wages = 0;
    Money state_withheld = 0;
    Money city_withheld = 0;
    Money yonkers_withheld = 0;
    // A message to show again once the return is recalculated (a form the
    // full list could not take), 0 for none.
    int deferred_message = 0;
};
extern ImportState import_state;
void reset_import_state();

// A withholding line of class S (state code), L (locality), W (state
// wages), T (state tax) or U (local tax) with its value bytes; false when
// the value is too short for its class.
bool take_withholding(char value_class, const uint8_t* value, int size);
// Adds to a sum without leaving the range of Money.
Money add_money(Money sum, int32_t value);

// ------------------------------------------------------------ the import

// F3 and the editor menu: the user picks a federal return of the federal
// directory and the state return is primed from it. 1 primed; 27 cancelled,
// no federal file found, or the import failed.
int prime_from_federal();
// Reads federal_directory\return_file_name.R91 into the return in memory
// and recalculates it; 1 imported, 0 failed (a message was shown).
int import_federal_return();
