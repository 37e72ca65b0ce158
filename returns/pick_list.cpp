// The pick list of return files: sixteen rows a page of mark, name, date,
// time and description beside the instructions of the caller's mode; the
// user marks files, pages, jumps by first letter and accepts with Enter.
#include <cstring>

#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

// Page of form 0 that holds the list itself; the instructions come from another page of the same
// form, picked by mode.
constexpr int list_page = 8;
// A row is five consecutive lines in the order mark, name, date, time, description. The offsets
// used in draw_list_page, show_cursor_name and show_mark rely on that order.
constexpr int fields_per_row = 5;
constexpr int pager_row = 22;
constexpr int pgup_column = 11;
constexpr int pgdn_column = 17;
constexpr int label_help = 1;
constexpr int label_new_directory = 3;
constexpr int label_return = 4;

// What a mode changes: the instructions drawn beside the list, and whether
// more than one file may be marked.
struct PickMode {
    char letter;
    int instruction_page;
    // When false, the marking keys are ignored and Enter alone picks the cursor's file, so one
    // mark at most comes back.
    bool several;
};
constexpr PickMode pick_modes[] = {
    {'C', 18, false}, {'D', 20, true}, {'O', 19, true},
    {'R', 21, true},  {'M', 9, false}, {'P', 23, true},
};

const PickMode& mode_of(char letter)
{
    for (const PickMode& m : pick_modes)
        if (m.letter == letter) return m;
    // An unlisted letter gets the entry of 'C': page 18 and a single pick.
    return pick_modes[0];
}

char no_text[] = "";

// Where the pick list is: the caller's list and marks, the page and the
// cursor.
struct PickView {
    int count;
    char mode;
    char* marks;
    // Both top and cursor index the whole list, so the cursor's screen row is cursor - top. The
    // key handling keeps the cursor within the rows that start at top.
    int top = 0;
    int cursor = 0;
};

// The first of a visible row's lines, -1 when the page lacks the row.
int row_first_line(int row)
{
    const FormEntry& screen = forms.form_table[0];
    // Row 2 starts 10 lines after the page's first line. The next page's first line is the end
    // mark: a row that would run past it counts as lacking.
    int base = screen.page_first_line[list_page] + row * fields_per_row;
    if (base + fields_per_row > screen.page_first_line[list_page + 1]) return -1;
    return base;
}

LineDef* row_fields(int row)
{
    const int base = row_first_line(row);
    return base < 0 ? nullptr : &forms.line_defs[base];
}

void pick_key_bar()
{
    clear_screen_keys();
    keys.fkey_labels[1] = label_help;
    keys.fkey_labels[3] = label_new_directory;
    keys.fkey_labels[10] = label_return;
    keys.page_keys_accepted = 0;
    draw_key_bar();
}

void draw_list_page(PickView& view)
{
    select_form(0);
    bool descriptions = settings.show_descriptions == 'Y';
    for (int row = 0; row < pick_rows_per_page; ++row) {
        const int base = row_first_line(row);
        // A page may start at any entry, not just at multiples of the page size, because a move
        // off the page starts the new one at the cursor.
        int k = view.top + row;
        PickRow& shown = return_directory.pick_rows[row];
        if (k < view.count) {
            if (descriptions) {
                read_return_description(k, row, view.mode);
            } else {
                // The row buffers are reused from page to page, so without blanks a description
                // left by an earlier page would show beside this file.
                std::memset(shown.description, ' ', description_width);
                shown.description[description_width] = 0;
            }
            const ReturnDirEntry& entry = return_directory.return_dir[k];
            format_entry_date(entry.date, shown.date, sizeof shown.date);
            format_entry_time(entry.time, shown.time, sizeof shown.time);
            if (base < 0) continue;
            char* name = return_directory.return_dir[k].name;
            bind_screen_line(base, &view.marks[k], 'B', 1);
            bind_screen_line(base + 1, name, 'A', sizeof(ReturnDirEntry::name));
            bind_screen_line(base + 2, shown.date, 'A', sizeof shown.date);
            bind_screen_line(base + 3, shown.time, 'A', sizeof shown.time);
            bind_screen_line(base + 4, shown.description, 'A', sizeof shown.description);
        } else {
            // Marks beyond the list are blanked. With the last entries at the top, k can run past
            // the array, and the test keeps the terminator and what follows it untouched.
            if (k < max_directory_entries) view.marks[k] = ' ';
            if (base < 0) continue;
            bind_screen_line(base, no_text, 'B', 1);
            // Rows after the last file are bound to empty text, or they would go on showing the
            // files of the page before.
            for (int f = 1; f < fields_per_row; ++f) bind_screen_line(base + f, no_text);
        }
    }
    draw_page(0, list_page, 1);
    draw_page(0, mode_of(view.mode).instruction_page, 1);
}

// The cursor row's name, highlighted with a blank either side, or back as
// the page draws it.
void show_cursor_name(const PickView& view, bool highlighted)
{
    LineDef* fields = row_fields(view.cursor - view.top);
    // An empty list stops here, since cursor 0 is not below count 0.
    if (!fields || view.cursor >= view.count) return;
    const LineDef& name_line = fields[1];
    const char* name = return_directory.return_dir[view.cursor].name;
    int length = static_cast<int>(std::strlen(name));
    if (highlighted) {
        // Room for the name, a blank on either side and the terminator: a name of 3 characters
        // fills 5 places and ends at text[5].
        char text[sizeof(ReturnDirEntry::name) + 2];
        text[0] = ' ';
        std::memcpy(text + 1, name, static_cast<std::size_t>(length));
        text[length + 1] = ' ';
        text[length + 2] = 0;
        video.current_attribute = colours.attr_selection;
        // Starting one column early puts the leading blank there and leaves the name in its own
        // column.
        put_text(name_line.row, name_line.column - 1, text);
        return;
    }
    video.current_attribute = colours.attr_window_text;
    // The two blanks lie outside the name's field, so they are put back in the window's colour
    // before the name gets its own.
    put_char(name_line.row, name_line.column - 1, ' ');
    put_char(name_line.row, name_line.column + length, ' ');
    video.current_attribute = line_bright(name_line) ? colours.attr_window_bright : colours.attr_entry;
    put_text(name_line.row, name_line.column, name);
}

void show_mark(const PickView& view)
{
    LineDef* fields = row_fields(view.cursor - view.top);
    if (!fields) return;
    const LineDef& mark_line = fields[0];
    video.current_attribute = line_bright(mark_line) ? colours.attr_window_bright : colours.attr_entry;
    put_char(mark_line.row, mark_line.column, static_cast<uint8_t>(view.marks[view.cursor]));
}

void show_pager(const PickView& view)
{
    video.current_attribute = colours.attr_window_text;
    if (view.top > 0) put_text(pager_row, pgup_column, "PGUP");
    // With 20 files and 16 rows, PGDN shows at top 0 (16 < 20) but not at top 16.
    if (view.top + pick_rows_per_page < view.count) put_text(pager_row, pgdn_column, "PGDN");
}

bool any_marked(const char* marks, int count)
{
    for (int k = 0; k < count; ++k)
        if (marks[k] == '+') return true;
    return false;
}

// Moves keep the cursor on the page by starting the page at it.
bool move_down(PickView& view)
{
    // True for an empty list as well, so the cursor stays at 0.
    if (view.cursor + 1 >= view.count) return false;
    ++view.cursor;
    // The result tells the caller whether the page must be drawn again. With 16 rows, going down
    // from 15 at top 0 gives cursor and top 16 and returns true.
    if (view.cursor < view.top + pick_rows_per_page) return false;
    view.top = view.cursor;
    return true;
}

bool move_up(PickView& view)
{
    if (view.cursor <= 0) return false;
    --view.cursor;
    if (view.cursor >= view.top) return false;
    view.top = view.cursor;
    return true;
}

// The next name starting with c after the cursor, wrapping round; else the
// first name starting above c; else the cursor stays.
int find_by_letter(const PickView& view, char c)
{
    const ReturnDirEntry* list = return_directory.return_dir;
    for (int k = view.cursor + 1; k < view.count; ++k)
        if (list[k].name[0] == c) return k;
    // Includes the cursor's own entry, so a letter that only this name starts with leaves the
    // cursor in place.
    for (int k = 0; k <= view.cursor && k < view.count; ++k)
        if (list[k].name[0] == c) return k;
    // Compared unsigned, so that characters above 127 count as higher than the letters.
    for (int k = 0; k < view.count; ++k)
        if (static_cast<unsigned char>(list[k].name[0]) > static_cast<unsigned char>(c)) return k;
    return view.cursor;
}

bool is_letter_or_digit(int key)
{
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9');
}

}  // namespace

// Returns 0 on Enter with the choice in marks, otherwise the key that ended the list: Esc, F10 or
// F3. On F3 pick_return_files reads the directory and calls again.
int return_pick_list(int count, char mode, char* marks)
{
    if (count > max_directory_entries) count = max_directory_entries;
    if (count < 0) count = 0;
    // Marks of an earlier pick are wiped, so only this run's choice is found afterwards. The
    // caller's array needs max_directory_entries + 1 characters, the last for the terminator.
    std::memset(marks, ' ', max_directory_entries);
    marks[max_directory_entries] = 0;
    PickView view{count, mode, marks};
    const bool several = mode_of(mode).several;

    cursor_off(1);
    pick_key_bar();
    video.current_attribute = colours.attr_blank;
    clear_window(0, 3, 1, 22, platform::screen_columns);
    bool redraw = true;
    for (;;) {
        if (redraw) draw_list_page(view);
        redraw = false;
        // Comes after the page is drawn, since drawing shows the name in its plain colours.
        show_cursor_name(view, true);
        show_pager(view);

        wait_key();
        int key = read_key(false);
        // The highlight has to go before the key is handled, because show_cursor_name works from
        // view.cursor, which may be about to move.
        if (key != key::enter) show_cursor_name(view, false);

        int before = view.top;
        switch (key) {
        case key::enter:
            // The cursor's file is taken only when nothing is marked: with files 2 and 5 marked
            // and the cursor on 7, just 2 and 5 are returned.
            if (!any_marked(marks, count) && view.cursor < count) marks[view.cursor] = '+';
            return 0;
        case key::esc:
        case key::f10:
            return key;
        case key::f3:
            return_file.directory_stale = 1;
            return key::f3;
        case key::f1:
            show_help_screen();
            video.current_attribute = colours.attr_blank;
            clear_window(0, 3, 1, 22, platform::screen_columns);
            redraw = true;
            break;
        case ' ':
        case '+':
        case '-':
            if (!several || view.cursor >= count) break;
            if (key == '+') marks[view.cursor] = '+';
            else if (key == '-') marks[view.cursor] = ' ';
            else marks[view.cursor] = marks[view.cursor] == ' ' ? '+' : ' ';
            // The mark is drawn before move_down, while the cursor is still on its row. Stepping
            // on lets a repeated key mark a run of files.
            show_mark(view);
            redraw = move_down(view);
            break;
        case key::tab:
        case key::down: redraw = move_down(view); break;
        case key::shift_tab:
        case key::up: redraw = move_up(view); break;
        case key::home:
            view.top = 0;
            view.cursor = 0;
            break;
        case key::end:
            // Without this an empty list would put the cursor at -1.
            if (count == 0) break;
            // The page changes only if the last file is not on it. With 20 files and 16 rows, End
            // at top 0 makes 19 the top; at top 4 the page stays.
            if (count - 1 >= view.top + pick_rows_per_page) view.top = count - 1;
            view.cursor = count - 1;
            break;
        case key::pgup:
            if (view.top > 0) {
                // Stops at the first file: with 16 rows, top 20 goes to 4 and top 10 to 0.
                view.top = view.top > pick_rows_per_page ? view.top - pick_rows_per_page : 0;
                view.cursor = view.top;
            }
            break;
        case key::pgdn:
            if (view.top + pick_rows_per_page < count) {
                view.top += pick_rows_per_page;
                view.cursor = view.top;
            }
            break;
        default:
            if (!is_letter_or_digit(key)) break;
            // Small letters are looked up as capitals; find_by_letter itself compares exactly.
            if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
            view.cursor = find_by_letter(view, static_cast<char>(key));
            if (view.cursor < view.top || view.cursor >= view.top + pick_rows_per_page)
                view.top = view.cursor;
            break;
        }
        // Home, End, the page keys and the letter jump change top without setting redraw, so the
        // change is caught here.
        if (view.top != before) redraw = true;
    }
}
