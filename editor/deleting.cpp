// Deleting forms from the editor: the user marks forms in the list of the
// return's forms, each marked form goes with everything attached to it, and
// the return is recalculated.
#include "calc/calc.h"
#include "editor/editor.h"
#include "returns/returns.h"
#include "screen/screen.h"

namespace {

constexpr int delete_page = 11;
constexpr int message_columns = 53;

bool entry_free(int i) { return return_list.list[i].form == 0; }

}  // namespace

int delete_forms_from_editor(int form, int copy, int entry)
{
    describe_copy(form, entry);
    if (delete_forms() == -1) {
        // The recalculation writes its status on the message line; a
        // refusal shown by the delete list must still be there afterwards.
        uint8_t message[message_columns * 2];
        bool keep = message_showing != 0;
        if (keep) save_window(24, 1, 24, message_columns, message);
        settle_return();
        if (keep) {
            restore_window(24, 1, 24, message_columns, message);
            message_showing = 1;
        }
    }
    if (entry > return_list.last_form_index || return_list.list[entry].form != form ||
        return_list.list[entry].copy_number != copy)
        return 1;
    activate_form(form);
    return 0;
}

int delete_forms()
{
    if (return_forms_list(delete_page) != key::enter) return -2;
    delete_marked();
    return -1;
}

void delete_marked()
{
    int count = form_lists.form_list_count;
    if (count > 0 && form_lists.row_marks[0] == '+') {
        show_message(9);
        return;
    }
    bool marked = false;
    for (int row = 0; row < count; ++row)
        if (form_lists.row_marks[row] == '+') marked = true;
    if (!marked) return;
    if (!ask_yes_no("Are you sure you want to delete tax form(s)?", true)) return;
    bool deleted = false;
    for (int row = 1; row < count; ++row) {
        int k = form_lists.form_list[row];
        if (form_lists.row_marks[row] != '+' || k <= 0 || k > return_list.last_form_index) continue;
        if (entry_free(k)) continue;
        show_status("Deleting forms...");
        delete_entry(k);
        deleted = true;
    }
    if (deleted) {
        compact_list();
        clear_message_line();
    }
}
