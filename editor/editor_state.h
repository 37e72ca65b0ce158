// The state of one level of the form editor and the key table that acts on
// it. The editor calls itself for supporting forms; every level keeps its
// own EditorLevel on its stack.
#pragma once

#include <cstdint>

struct EditorLevel {
    int entry = 0;  // list index of the copy being edited
    int form = 0;   // its form number
    int copy = 0;   // its copy number: finds the entry again when the list changed
    int page = 1;
    int line = 0;   // current line index of the form's definition
    int redraw = 1; // recalculate and draw before the next input
    int clear = 1;  // 1: clear the screen and draw the fixed texts; 0: values only
};

// What a key's action tells the editor loop.
enum class EditorStep { stay, leave };

using EditorKeyAction = EditorStep (*)(EditorLevel& level, int key);

// One row of the key table: the codes first to last share one action.
struct EditorKey {
    int first;
    int last;
    EditorKeyAction act;
};

extern const EditorKey editor_keys[];
extern const int editor_key_count;

// Finds the key in the table and runs its action; a key the table does not
// hold beeps.
EditorStep act_on_editor_key(EditorLevel& level, int key);

// Recalculates the chain of the entry and draws the page (values only
// when clear is 0), the title, the page status and the tax summary.
void editor_redraw(EditorLevel& level);

// F10 and Esc: recalculates and leaves, asking first on the main form of a
// changed return.
EditorStep leave_editor(EditorLevel& level);

// The actions the pop-up menu shares with the function keys.
EditorStep editor_all_forms(EditorLevel& level);
EditorStep editor_go_to_form(EditorLevel& level);
EditorStep editor_summary(EditorLevel& level);
EditorStep editor_calculator(EditorLevel& level);
// 1 when the edited form was deleted.
int editor_delete_forms(EditorLevel& level);
void editor_save(EditorLevel& level);
void editor_print(EditorLevel& level);
// After a print job, which walked every copy: the edited copy is current again.
void editor_after_print(EditorLevel& level);
void editor_prime(EditorLevel& level);
void editor_setup(EditorLevel& level);
void editor_file_manager(EditorLevel& level);

// The pop-up menu (F5): 1 when the edited form was deleted from it.
int popup_menu(EditorLevel& level);
