// The editor's list of every form the program supports (F8), from which
// forms are added or opened, and Alt-R's going to one of the return's forms.
#include "editor/editor.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {
// "PG n of m" of the editor on row 24.
constexpr int page_status_row = 24;
constexpr int page_status_column = 69;

constexpr int all_forms_page = 17;
constexpr int all_forms_first_row = 3;  // the page's fourth text item
char blank_text[] = " ";

char* title_of(int n)
{
    const char* title = (n >= 0 && n < form_count) ? forms.form_table[n].title : nullptr;
    return const_cast<char*>(title ? title : "");
}

// The rows of page 17 become the forms the program has, in display order.
void build_all_forms_rows(int first, int end)
{
    form_lists.form_list_count = 0;
    int row = first;
    for (uint8_t n : display_order) {
        if (row >= end) break;
        const FormEntry& entry = forms.form_table[n];
        if (entry.def_offset == 0) continue;
        TextItem& item = forms.text_items[row++];
        int style = entry.copy_count > 0 ? 3 : 2;
        item.text = title_of(n);
        item.row_byte = static_cast<uint8_t>((item.row_byte & 0x1F) | 0x20 | (style << 6));
        form_lists.form_list[form_lists.form_list_count++] = n;
    }
    for (; row < end; ++row) {
        TextItem& item = forms.text_items[row];
        item.text = blank_text;
        item.row_byte = static_cast<uint8_t>((item.row_byte & 0x1F) | (2 << 6));
    }
}

// A chosen form of the list: added to the return, or one of its copies
// opened.
void open_listed_form(int f)
{
    const FormEntry& entry = forms.form_table[f];
    if (entry.copy_count == 0) {
        int message = can_add_form(f);
        if (message != 0) {
            show_message(message);
            return;
        }
        if (add_form_for_user(f)) edit_form(find_copy(f, 1));
        return;
    }
    if (entry.max_copies == 1) {
        edit_form(find_copy(f, 1));
        return;
    }
    int chosen;
    if (can_add_form(f) != 0) {
        list_all_copies(f);
        chosen = choose_copy(f, -1, 0, entry.copy_count - 1);
    } else {
        AttachPlace place = find_attachment(f);
        activate_form(place.parent);
        int parent_entry = find_copy(place.parent, 1);
        select_copy(place.parent, parent_entry);
        chosen = open_support(parent_entry, place.line1);
    }
    if (chosen >= 1) edit_form(chosen);
}

}  // namespace

void go_to_form(int editing_form)
{
    if (return_forms_list(24) != key::enter) return;
    int row = 0;
    while (row < form_lists.form_list_count && form_lists.row_marks[row] != '+') ++row;
    if (row == 0 || row >= form_lists.form_list_count) return;
    edit_form(form_lists.form_list[row]);
    activate_form(editing_form);
}

void all_forms_list(int editing_form)
{
    int remembered = 0;
    for (;;) {
        form_list_key_bar();
        add_screen_key(key::enter);
        add_screen_key(key::esc);
        shell.end_of_screen_key = 0;
        draw_key_bar();
        // The form's page number is not the list's.
        video.current_attribute = colours.attr_blank;
        clear_window(0, page_status_row, page_status_column, page_status_row, platform::screen_columns);
        activate_form(0);
        const FormEntry& screen = forms.form_table[0];
        int first = screen.page_first_text[all_forms_page] + all_forms_first_row;
        int end = screen.page_first_text[all_forms_page + 1];
        build_all_forms_rows(first, end);
        video.current_attribute = colours.attr_window_text;
        draw_page(0, all_forms_page, 1);
        keys.remembered_choice = static_cast<int16_t>(remembered);
        int chosen = pick_item(all_forms_page);
        if (chosen < 0) break;
        remembered = chosen;
        int row = chosen - first;
        if (row < 0 || row >= form_lists.form_list_count) continue;
        open_listed_form(form_lists.form_list[row]);
        activate_form(editing_form);
    }
    activate_form(editing_form);
}
