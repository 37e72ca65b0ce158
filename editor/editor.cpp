// The form editor: one copy of a tax form shown page by page, its lines
// typed and checked, and the keys that reach the rest of the program. The
// editor calls itself for supporting forms; each level keeps its own state.
#include <cstdint>
#include <cstring>

#include "calc/calc.h"
#include "editor/editor_state.h"
#include "editor/editor.h"
#include "forms/forms.h"
#include "screen/screen.h"
#include "settings/settings.h"

EditorHooks editor_hooks;

namespace {

constexpr int statement_total_line = 1;
constexpr int status_row = 24;
constexpr int message_columns = 53;
constexpr int title_area_left = 9;  // after "Tabulon", up to the clock
constexpr int title_area_right = 65;

bool is_main_form(int n) { return n == 1 || n == 11 || n == 15; }

bool entry_holds(int k, int form, int copy)
{
    return k >= 0 && k <= return_list.last_form_index && return_list.list[k].form == form &&
           return_list.list[k].copy_number == copy;
}

// Deleting or adding forms in a nested level renumbers the list: the copy
// is found again by its form and copy number before its chain is
// recalculated.
void find_entry_again(EditorLevel& level)
{
    if (!entry_holds(level.entry, level.form, level.copy))
        level.entry = find_copy(level.form, level.copy);
}

// A nested level may have deleted this copy (or renumbered it, as deleting
// an earlier copy does): this level then has nothing left to edit.
bool copy_still_in_return(const EditorLevel& level)
{
    return entry_holds(level.entry, level.form, level.copy) ||
           entry_holds(find_copy(level.form, level.copy), level.form, level.copy);
}

// The status line: the page and the page count at the right of row 24.
void draw_page_status(int page, int page_count)
{
    char number[8];
    video.current_attribute = colours.attr_status;
    put_text(status_row, 69, "PG ");
    put_text(status_row, 72, format_int(static_cast<int16_t>(page), number, 2));
    put_text(status_row, 74, " of ");
    put_text(status_row, 78, format_int(static_cast<int16_t>(page_count), number, 2));
}

bool area_blank(const uint8_t* cells, int count)
{
    for (int i = 0; i < count; ++i)
        if (cells[2 * i] != ' ' && cells[2 * i] != 0) return false;
    return true;
}

}  // namespace

void editor_redraw(EditorLevel& level)
{
    level.redraw = 0;
    // A message an action has just shown stays until the next key: the
    // redraw puts it back over the summary.
    uint8_t message[message_columns * 2];
    bool keep_message = message_showing != 0;
    if (keep_message) {
        save_window(status_row, 1, status_row, message_columns, message);
        keep_message = !area_blank(message, message_columns);
    }

    find_entry_again(level);
    recalculate_chain(level.entry);

    video.current_attribute = colours.attr_blank;
    if (level.clear) clear_window(0, 1, 1, 25, 80);
    set_editor_keys();
    select_form(0);
    // The frame is drawn under a cleared page only: redrawing it over a
    // page whose texts stay (F4, F9) would cover the form's own heading on
    // the frame's rows.
    video.current_attribute = colours.attr_screen_text;
    if (level.clear) draw_page(0, 1, 1);

    select_form(level.form);
    draw_page(level.form, level.page, level.clear);
    level.clear = 1;

    const FormEntry& entry = forms.form_table[level.form];
    const char* title = entry.title ? entry.title : "";
    int length = static_cast<int>(std::strlen(title));
    // The title takes the place of the heading's middle text.
    video.current_attribute = colours.attr_blank;
    clear_window(0, 1, title_area_left, 1, title_area_right);
    video.current_attribute = colours.attr_screen_bright;
    put_text(1, (80 - length) / 2, title);
    draw_page_status(level.page, entry.page_count);
    show_tax_summary();
    if (keep_message) {
        restore_window(status_row, 1, status_row, message_columns, message);
        message_showing = 1;
    }
}

namespace {

// Form 7 shows the total of its 45 amounts in its heading.
void show_statement_total()
{
    constexpr int last_amount_line = 98;
    const FormEntry& entry = forms.form_table[statement_form];
    // The count of lines, not last_line: that wraps round on an empty definition.
    if (entry.page_first_line[entry.page_count + 1] <= last_amount_line) return;
    const int first_amounts[3] = {4, 37, 70};
    uint32_t sum = 0;  // wraps round as 32-bit register arithmetic does
    for (int block = 0; block < 3; ++block)
        for (int i = 0; i < 15; ++i) {
            const void* value = forms.line_defs[first_amounts[block] + 2 * i].value;
            if (!value) continue;
            int32_t amount_value;
            std::memcpy(&amount_value, value, sizeof amount_value);
            sum += static_cast<uint32_t>(amount_value);
        }
    const int32_t total = static_cast<int32_t>(sum);
    LineDef& line = forms.line_defs[statement_total_line];
    if (line.value) std::memcpy(line.value, &total, sizeof total);
    char buffer[160];
    video.current_attribute = colours.attr_entry;
    format_fixed(total, buffer, line.width, 2);
    // Like every field, the total takes its width and no more.
    if (std::strlen(buffer) > static_cast<std::size_t>(line.width)) fill_text(buffer, '*', line.width);
    put_text(line.row, line.column, buffer);
}

}  // namespace

void set_editor_keys()
{
    clear_screen_keys();
    const int16_t labels[11] = {0, 1, 5, 22, 8, 9, 7, 21, 6, 10, 4};
    for (int i = 1; i <= 10; ++i) keys.fkey_labels[i] = labels[i];
    add_screen_key(key::esc);
    add_screen_key(key::alt_t);
    for (int k = key::alt_1; k <= key::alt_equals; ++k) add_screen_key(k);
    add_screen_key(key::alt_d);
    add_screen_key('+');
    add_screen_key(key::alt_f);
    add_screen_key(key::alt_s);
    add_screen_key(key::alt_r);
    keys.page_keys_accepted = 1;
    draw_key_bar();
}

int edit_form(int entry)
{
    if (entry < 0 || entry > return_list.last_form_index) return 0;
    EditorLevel level;
    level.entry = entry;
    level.form = return_list.list[entry].form;

    video.current_attribute = colours.attr_blank;
    clear_window(0, 1, 1, 25, 80);
    if (!activate_form(level.form)) return 0;
    if (!is_main_form(level.form) && forms.form_table[level.form].current_copy == 0)
        clear_form_values(level.form);
    select_copy(level.form, entry);
    if (level.form == statement_form) set_statement_heading(entry);

    level.copy = return_list.list[entry].copy_number;
    level.page = 1;
    level.line = first_entry_line(level.form, 1);

    for (;;) {
        // Another page is drawn on a cleared screen, also when the key that
        // moved there changed the line it left.
        if (!line_on_page(level.form, level.page, level.line)) {
            level.redraw = 1;
            level.clear = 1;
            level.page = page_of_line(level.form, level.line);
        }
        if (level.redraw) {
            if (!copy_still_in_return(level)) return 0;
            editor_redraw(level);
        }

        // A message cleared by the next key gives the summary its place back.
        set_message_line_filler(show_tax_summary);
        int key = input_line(level.line);
        set_message_line_filler(nullptr);
        if (key != -key::f1 && !check_line(level.form, level.line)) continue;
        if (level.form == statement_form) show_statement_total();
        if (key < 0) key = -key;
        bool changed = input_state.line_changed != 0;
        if (act_on_editor_key(level, key) == EditorStep::leave) return 0;
        // A changed value shows in the form's calculated lines and the tax
        // summary when the user moves on, not only at the next page.
        if (changed && !level.redraw) {
            level.redraw = 1;
            level.clear = 0;
        }
    }
}

EditorStep leave_editor(EditorLevel& level)
{
    find_entry_again(level);
    recalculate_chain(level.entry);
    describe_copy(level.form, level.entry);
    if (!is_main_form(level.form) || shell.return_saved == 1) return EditorStep::leave;
    if (ask_yes_no("OK to quit without saving tax return?", true)) {
        clear_message_line();
        return EditorStep::leave;
    }
    select_form(level.form);
    level.redraw = 1;
    return EditorStep::stay;
}
