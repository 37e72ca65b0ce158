// The list of the return's forms in display order, with marks: Alt-R goes
// to one, the delete list and the print job's form choice mark them.
#include <cstring>

#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"

// Shows the return's forms fourteen to a page, lets the user move and mark rows, and leaves the
// choice in shared state. return_forms_list fills form_lists, then loops: draw_return_forms binds
// the lines of a page of form 0 to the visible rows and draws it, and one key changes the cursor,
// the page top or a mark. A row number indexes both form_list and row_marks, and form_list gives
// the index into return_list. The caller gets just the closing key, so it must read the marks from
// form_lists before the next call blanks them.
FormListState form_lists;

void reset_form_lists()
{
    form_lists = FormListState{};
    // Value initialisation leaves zero bytes, but an unmarked row is a blank, so the marks are
    // filled separately.
    std::memset(form_lists.row_marks, ' ', sizeof form_lists.row_marks);
}

void form_list_key_bar()
{
    clear_screen_keys();
    keys.fkey_labels[1] = 1;
    keys.fkey_labels[10] = 4;
    keys.page_keys_accepted = 0;
}

namespace {

constexpr int return_forms_page = 10;
constexpr int lines_per_row = 5;
char no_text[] = "";
// A class B line holds one character and is empty when that is a blank, so unused mark lines get
// this rather than no_text.
char blank_text[] = " ";

char* title_of(int n)
{
    const char* title = (n >= 0 && n < form_count) ? forms.form_table[n].title : nullptr;
    return const_cast<char*>(title ? title : "");
}

char* short_name_of(int n)
{
    const char* name = (n >= 0 && n < form_count) ? forms.form_table[n].short_name : nullptr;
    return const_cast<char*>(name ? name : "");
}

void draw_return_forms(int page, int top, int cursor)
{
    form_list_key_bar();
    draw_key_bar();
    activate_form(0);
    video.current_attribute = colours.attr_blank;
    clear_window(0, 3, 1, 22, 79);
    const FormEntry& screen = forms.form_table[0];
    int first = screen.page_first_line[return_forms_page];
    int end = screen.page_first_line[return_forms_page + 1];
    if (first < end)
        bind_screen_line(first, return_file.return_file_name, 'A', sizeof return_file.return_file_name);
    for (int r = 0; r < form_list_rows; ++r) {
        // The page's first line holds the file name, then each row takes five: mark, title,
        // parent's short name, line label, description. Row r = 2 starts at first + 11.
        int base = first + 1 + r * lines_per_row;
        if (base + lines_per_row > end) break;
        int row = top + r;
        LineDef* lines = &forms.line_defs[base];
        if (row < form_lists.form_list_count) {
            // Must be a reference: the lines bound below keep pointing into the list entry after
            // this pass of the loop ends.
            ReturnForm& copy = return_list.list[form_lists.form_list[row]];
            lines[0].type_byte &= 0x7F;
            bind_screen_line(base, &form_lists.row_marks[row], 'B', 1);
            bind_screen_line(base + 1, title_of(copy.form));
            bind_screen_line(base + 2, row == 0 ? no_text : short_name_of(copy.parent_form));
            if (row == 0) bind_screen_line(base + 3, no_text);
            else bind_screen_line(base + 3, copy.line_label, 'A', sizeof copy.line_label);
            bind_screen_line(base + 4, copy.description, 'A', sizeof copy.description);
        } else {
            // The top bit is set on rows past the end of the list and cleared on filled ones; the
            // value class, in the low four bits, is unaffected.
            lines[0].type_byte |= 0x80;
            bind_screen_line(base, blank_text, 'B', 1);
            for (int k = 1; k < lines_per_row; ++k) bind_screen_line(base + k, no_text);
        }
    }
    draw_page(0, 1, 1);
    draw_page(0, return_forms_page, 1);
    draw_page(0, page, 1);
    video.current_attribute = colours.attr_window_text;
    if (top > 0) put_text(22, 11, "PGUP");
    if (top + form_list_rows < form_lists.form_list_count) put_text(22, 17, "PGDN");
    // the cursor row's mark, with a blank on each side
    int mark_line = first + 1 + (cursor - top) * lines_per_row;
    if (cursor >= top && cursor < form_lists.form_list_count && mark_line < end) {
        const LineDef& def = forms.line_defs[mark_line];
        char shown[4] = {' ', form_lists.row_marks[cursor], ' ', 0};
        // Starting one column to the left keeps the mark itself in its own column.
        video.current_attribute = colours.attr_selection;
        put_text(def.row, def.column - 1, shown);
    }
}

bool any_marked()
{
    for (int row = 0; row < form_lists.form_list_count; ++row)
        if (form_lists.row_marks[row] == '+') return true;
    return false;
}

}  // namespace

int return_forms_list(int page)
{
    form_lists.form_list_count = list_return_forms(form_lists.form_list, max_return_forms) + 1;
    std::memset(form_lists.row_marks, ' ', sizeof form_lists.row_marks);
    int count = form_lists.form_list_count;
    int top = 0;
    int cursor = 0;
    for (;;) {
        draw_return_forms(page, top, cursor);
        wait_key();
        int key = read_key(false);
        switch (key) {
        case key::enter:
            // Enter with nothing marked chooses the cursor's row, while existing marks are left as
            // they are.
            if (!any_marked() && cursor < count) form_lists.row_marks[cursor] = '+';
            return key::enter;
        case key::esc:
        case key::f10:
            return key;
        case ' ':
            if (cursor < count)
                form_lists.row_marks[cursor] = form_lists.row_marks[cursor] == '+' ? ' ' : '+';
            break;
        case '+':
            if (cursor < count) form_lists.row_marks[cursor] = '+';
            break;
        case '-':
            if (cursor < count) form_lists.row_marks[cursor] = ' ';
            break;
        case key::tab:
        case key::down:
            if (cursor + 1 < count) {
                ++cursor;
                // Pages turn whole, so top stays a multiple of 14: moving down from row 13 makes
                // it 14, and moving up again makes it 0.
                if (cursor >= top + form_list_rows) top += form_list_rows;
            }
            break;
        case key::shift_tab:
        case key::up:
            if (cursor > 0) {
                --cursor;
                if (cursor < top) top = top >= form_list_rows ? top - form_list_rows : 0;
            }
            break;
        case key::pgup:
            if (top > 0) {
                top = top >= form_list_rows ? top - form_list_rows : 0;
                cursor = top;
            }
            break;
        case key::pgdn:
            // Needs at least one row beyond this page: with 15 rows top goes from 0 to 14, with 14
            // it stays.
            if (top + form_list_rows < count) {
                top += form_list_rows;
                cursor = top;
            }
            break;
        case key::f1:
            show_help_screen();
            break;
        default:
            break;
        }
    }
}
