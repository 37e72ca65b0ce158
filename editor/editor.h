// The form editor: one copy of a tax form page by page and the keys that
// reach the rest of the program, the pop-up menu, the calculator, F6 and
// the copies list, deleting forms, the form lists and the return summary.
#pragma once

#include <cstdint>

#include "forms/forms.h"

// The form editor on one entry of the return list.
int edit_form(int entry);

// What the editor reaches on the floor above it: the setup menu (Alt-S),
// handed in by start-up. Without it Alt-S does nothing.
struct EditorHooks {
    void (*setup_menu)() = nullptr;
};
extern EditorHooks editor_hooks;

// ------------------------------------------------------- editor and calculator

// The editor's function-key bar and the keys it accepts, drawn on row 25.
void set_editor_keys();
// F9: turns the override of a calculated line on or off (the line carries
// a "C" or an "O" three columns left of its field).
void override_line(int line);

// The pop-up calculator. Amounts in cents; the result stays within limits.
constexpr int calculator_entry_width = 10;
constexpr int32_t calculator_result_high = 99999999;
constexpr int32_t calculator_result_low = -9999999;
struct CalculatorState {
    int32_t memory = 0;
    int32_t result = 0;
    char entry[calculator_entry_width + 1] = "          ";
    char operation = ' ';  // waiting for the next entry; blank: start from 0 with "+"
    int32_t transfer = 0;  // handed back to the line
};
// One step: the entry (dollars) applied to the result; the entry is cleared.
void apply_operation(char operation, char* entry, int32_t& result);
// 1 when the user transferred the result (F9), else 0.
int calculator(int32_t& transfer);
// The editor's "+": the calculator, its result stored by the line's type.
void calculate_into_line(int form, int line);

// ------------------------------------------------- F6, copies and deleting

// F6 on a line of entry: the list index to edit, -1 none (message shown),
// -2 nothing created or chosen.
int open_support(int entry, int line);

// The copies choose_copy offers before its "Unused" rows.
struct CopyChoiceState {
    uint8_t rows[max_return_forms];
    int count = 0;
};
extern CopyChoiceState copy_choice;
// Fills copy_choice with the copies of c attached to a line of entry, or
// (entry < 0) with every copy of c; returns their number.
int list_attached_copies(int c, int entry, int line);
int list_all_copies(int c);
// The user picks a row of copy_choice (rows 0 to last_row); -1 when left.
int choose_copy(int c, int k, int line, int last_row);
void describe_copy(int form, int entry);
void set_statement_heading(int entry);

// Deleting forms the user marks in the list of the return's forms.
int delete_forms_from_editor(int form, int copy, int entry);
int delete_forms();
void delete_marked();

// ------------------------------------------------- form lists and summary

void all_forms_list(int editing_form);
void go_to_form(int editing_form);
void return_summary();
