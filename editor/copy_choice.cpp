// F6 and the copies list: opening a line's supporting form, and choosing
// among the copies of a form (program screen 12): the copies on a line,
// then "Unused" rows for the copies still free. Also the descriptions the
// copies of forms 5, 6 and 7 show in the lists, and a statement's heading
// line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "editor/editor.h"
#include "forms/forms.h"
#include "screen/screen.h"

// Rows in copy_choice hold return-list indexes rather than copy numbers, and the listing, drawing
// and choosing steps all share them. Rows below its count are existing copies; rows from there up
// to last_row stand for copies that could still be made. One of the listing functions must
// therefore fill copy_choice before choose_copy runs, as open_support does. Picking an existing
// row yields its list index, while picking a free one goes through create_supporting_form.
// Descriptions are kept at a fixed width, so that they can be compared and drawn as columns.
CopyChoiceState copy_choice;

namespace {

constexpr int copies_page = 12;
constexpr int description_width = 20;
const char unused_text[] = "Unused";
char empty_text[] = "";

// A negative entry lifts the parent test, so every copy of form c is listed. Otherwise a copy must
// match the parent's form and copy number, and either of its two parent lines may be the one asked
// for. Index 0 is never listed.
int list_copies(int c, int entry, int line)
{
    copy_choice.count = 0;
    const ReturnForm* parent = entry >= 0 ? &return_list.list[entry] : nullptr;
    for (int i = 1; i <= return_list.last_form_index && i < max_return_forms; ++i) {
        const ReturnForm& r = return_list.list[i];
        if (r.form != c) continue;
        if (parent && (r.parent_form != parent->form || r.parent_copy != parent->copy_number ||
                       (r.parent_line != line && r.parent_line2 != line)))
            continue;
        copy_choice.rows[copy_choice.count++] = static_cast<uint8_t>(i);
    }
    return copy_choice.count;
}

// Copies whose descriptions are the same (two NYC-203s of one person) are
// told apart in the list by their copy numbers.
bool description_shared(int row)
{
    const char* own = return_list.list[copy_choice.rows[row]].description;
    for (int other = 0; other < copy_choice.count; ++other)
        if (other != row && std::strncmp(return_list.list[copy_choice.rows[other]].description, own,
                                         description_width) == 0)
            return true;
    return false;
}

// Each row has its own static buffer, because a page binds several row texts before drawing them;
// one shared buffer would make them all show the last text. A pointer stays good until the same
// row is numbered again.
const char* numbered_description(int row)
{
    static char texts[max_return_forms][description_width + 1];
    const ReturnForm& copy = return_list.list[copy_choice.rows[row]];
    char number[8];
    std::snprintf(number, sizeof number, " #%d", copy.copy_number);
    char* text = texts[row];
    copy_bounded(text, copy.description, description_width);
    trim_trailing_blanks(text);
    // A blank description leaves nothing to put the number after, so the row reads "Copy 3"
    // instead.
    if (text[0] == 0) {
        std::snprintf(text, description_width + 1, "Copy %d", copy.copy_number);
        return text;
    }
    // The description gives way to the number, never the reverse. Copy 2 needs 3 characters for "
    // #2", leaving 17, so "Spouse's NYC-203" (16) stays whole; copy 100 needs 5, leaving 15, and
    // the last letter is cut.
    const int room = description_width - static_cast<int>(std::strlen(number));
    if (static_cast<int>(std::strlen(text)) > room) text[room] = 0;
    std::strcat(text, number);
    return text;
}

// The text of a row: a copy's description, "Unused" or nothing.
const char* row_text_of(int row, int last_row)
{
    if (row < copy_choice.count)
        return description_shared(row) ? numbered_description(row)
                                       : return_list.list[copy_choice.rows[row]].description;
    if (row <= last_row) return unused_text;
    return empty_text;
}

void draw_copies(int c, int top, int cursor, int last_row)
{
    activate_form(0);
    const FormEntry& screen = forms.form_table[0];
    int first = screen.page_first_line[copies_page];
    int end = screen.page_first_line[copies_page + 1];
    if (first < end) bind_screen_line(first, forms.form_table[c].title ? forms.form_table[c].title : "");
    // Rows past last_row are bound too, to an empty text, so a short last page does not keep the
    // rows of the page before.
    for (int i = 1; i <= copies_per_page && first + i < end; ++i)
        bind_screen_line(first + i, row_text_of(top + i - 1, last_row));
    draw_page(0, copies_page, 1);
    video.current_attribute = colours.attr_window_text;
    if (top > 0) put_text(22, 22, "PGUP");
    if (top + copies_per_page <= last_row) put_text(22, 28, "PGDN");
    // The extra 1 skips the title, which takes the screen's first line. A cursor of -1 means there
    // is no row to highlight.
    int line = first + 1 + (cursor - top);
    if (cursor >= 0 && line < end) {
        const LineDef& def = forms.line_defs[line];
        char shown[description_width + 3];
        const char* text = row_text_of(cursor, last_row);
        int width = def.width < description_width ? def.width : description_width;
        // The highlight is one blank wider than the field on each side, hence the start at column
        // - 1 and the 3 extra bytes: two blanks and the terminator.
        shown[0] = ' ';
        int k = 0;
        for (; k < width && text[k]; ++k) shown[1 + k] = text[k];
        for (; k < width; ++k) shown[1 + k] = ' ';
        shown[1 + width] = ' ';
        shown[2 + width] = 0;
        video.current_attribute = colours.attr_selection;
        put_text(def.row, def.column - 1, shown);
    }
}

void copies_key_bar()
{
    clear_screen_keys();
    keys.fkey_labels[1] = 1;
    keys.fkey_labels[10] = 4;
    keys.page_keys_accepted = 0;
    draw_key_bar();
}

}  // namespace

int list_attached_copies(int c, int entry, int line) { return list_copies(c, entry, line); }

int list_all_copies(int c) { return list_copies(c, -1, 0); }

// Returns the list index of the chosen copy, -1 when the user backs out, or whatever
// create_supporting_form returns for a free row. last_row is the last row that can be chosen, -1
// when there is none.
int choose_copy(int c, int k, int line, int last_row)
{
    int cursor = 0;
    copies_key_bar();
    for (;;) {
        // Whole-number division finds the first row of the cursor's page: with 10 rows to a page,
        // cursor 13 gives top 10.
        int top = cursor / copies_per_page * copies_per_page;
        draw_copies(c, top, last_row >= 0 ? cursor : -1, last_row);
        wait_key();
        int key = read_key(false);
        switch (key) {
        case key::tab:
        case key::down:
            if (cursor < last_row) ++cursor;
            break;
        case key::shift_tab:
        case key::up:
            if (cursor > 0) --cursor;
            break;
        case key::pgdn:
            cursor += copies_per_page;
            if (cursor > last_row) cursor = last_row < 0 ? 0 : last_row;
            break;
        case key::pgup:
            cursor -= copies_per_page;
            if (cursor < 0) cursor = 0;
            break;
        case key::f1:
            show_help_screen();
            // The loop redraws the rows on each turn but not the key bar, so it is set up again
            // here.
            copies_key_bar();
            break;
        case key::esc:
        case key::f10:
            return -1;
        case key::enter:
            // With no rows the cursor still stands at 0, which would otherwise count as a free row
            // and create a copy.
            if (last_row < 0) break;
            if (cursor < copy_choice.count) return copy_choice.rows[cursor];
            return create_supporting_form(c, k, line);
        default:
            break;
        }
    }
}

void describe_copy(int form, int entry)
{
    if (form <= 0 || form >= form_count || entry <= 0 || entry >= max_return_forms) return;
    if (forms.form_table[form].max_copies <= 1) return;
    if (form != 5 && form != 6 && form != statement_form) return;
    // The values read below are those of the selected copy, so the selection must come first. It
    // stays changed on return.
    select_form(form);
    select_copy(form, entry);
    char* description = return_list.list[entry].description;
    const char* text = nullptr;
    if (form == 5) text = character(5, 0) == '1' ? "Your NYC-203        " : "Spouse's NYC-203    ";
    else if (form == 6) text = character(6, 0) == '1' ? "Your Y-203          " : "Spouse's Y-203      ";
    else text = ::text(statement_form, 2);
    // The stored text is padded to exactly 20 characters plus a terminator, which the comparison
    // in description_shared relies on.
    int i = 0;
    for (; i < description_width && text[i]; ++i) description[i] = text[i];
    for (; i < description_width; ++i) description[i] = ' ';
    description[description_width] = 0;
}

void set_statement_heading(int entry)
{
    if (entry <= 0 || entry >= max_return_forms) return;
    const ReturnForm& copy = return_list.list[entry];
    const char* title = copy.parent_form < form_count ? forms.form_table[copy.parent_form].title : nullptr;
    char heading[edit_buffer_size];
    heading[0] = 0;
    select_form(statement_form);
    // The line and its label always show: a long title gives way, at a word.
    const int width = std::min<int>(forms.line_defs[0].width, edit_buffer_size - 1);
    // The 6 is the length of " Line ". With a width of 40 and the label "12", the title may take
    // 32 characters; when no room is left it is dropped entirely.
    const int room = width - 6 - static_cast<int>(strnlen(copy.line_label, sizeof copy.line_label));
    const char* shown = title ? title : "";
    copy_bounded(heading, shown, room > 0 ? word_cut_length(shown, room) : 0);
    std::size_t used = std::strlen(heading);
    copy_bounded(heading + used, " Line ", static_cast<int>(edit_buffer_size - 1 - used));
    used = std::strlen(heading);
    copy_bounded(heading + used, copy.line_label, static_cast<int>(edit_buffer_size - 1 - used));
    select_form(statement_form);
    set_text(statement_form, 0, heading);
}

// F6: the line's supporting form, a new copy of it, or the copy the user
// chooses among those on the line.
int open_support(int entry, int line)
{
    if (line < 0 || line > max_table_records) return -1;
    int c = forms.line_defs[line].support_form;
    if (c <= 0 || c >= form_count) {
        show_message(15);
        return -1;
    }
    // The low seven bits of the link give the list index of the attached copy, 0 for none; the top
    // bit is not part of the index.
    int d = forms.line_links[line] & 0x7F;
    if (d == 0) return create_supporting_form(c, entry, line);
    const FormEntry& table = forms.form_table[c];
    // A form with a single copy, or a statement, leaves nothing to choose, so the linked copy
    // opens directly.
    if (table.max_copies <= 1 || c == statement_form) return d;
    int listed = list_attached_copies(c, entry, line);
    // The last row is the copies listed plus the copies still free, less one. With at most 4
    // copies, 3 in the return and 2 of them on this line, it is 4 + 2 - 1 - 3 = 2: rows 0 and 1
    // are copies and row 2 is "Unused".
    int chosen = choose_copy(c, entry, line, table.max_copies + listed - 1 - table.copy_count);
    // A refused new copy leaves the copies list on the screen: the caller
    // redraws its form as after any other message.
    return chosen == -2 ? -1 : chosen;
}
