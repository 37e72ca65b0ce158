// Print jobs: the return in memory printed from the form editor, or the
// marked saved returns printed from the main menu, form by form in the
// fixed print order, with copies collated or not. A job opens its output
// once and closes it at its end.
#include <cstring>

#include "calc/calc.h"
#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int statements_item = 0;  // the place of the attaching statements
constexpr uint8_t print_order[] = {15, 1, 11, 2, 12, 9, 3, 4, 13, 5, 6, 10, statements_item,
                                   8, 16, 17, 7, 14};

PrintState& s = print_state;

int find_entry(int form, int copy)
{
    for (int k = 0; k <= return_list.last_form_index && k < max_return_forms; ++k)
        if (return_list.list[k].form == form && return_list.list[k].copy_number == copy) return k;
    return -1;
}

// Every statement not printed before this item prints once per run.
int statements_step(int repeats)
{
    uint8_t before[max_return_forms];
    std::memcpy(before, s.entry_printed, sizeof before);
    for (int r = 0; r < repeats; ++r) {
        for (int k = 0; k < max_return_forms; ++k)
            if (return_list.list[k].form == statement_form) s.entry_printed[k] = before[k];
        print_statements();
        if (print_output_failed()) return 27;
    }
    return 1;
}

int form_step(int form, int repeats)
{
    const int copies = forms.form_table[form].copy_count;
    for (int c = 1; c <= copies; ++c) {
        const int k = find_entry(form, c);
        if (k < 0 || s.entry_selected[k] != '+' || s.entry_printed[k]) continue;
        s.rule_flag = false;
        for (int r = 0; r < repeats; ++r) {
            select_print_class(form);
            if (print_form(k) == 27) return 27;
        }
        s.entry_printed[k] = 1;
    }
    return 1;
}

// The marks of the job's first pass: every form, or the ones the user
// marks on the list of the return's forms; 27 when the user left it.
int choose_forms()
{
    FormListState& list = form_lists;
    if (settings.print_selection == '2') {
        const int key = return_forms_list(13);
        if (key == key::esc || key == key::f10) return 27;
        return 1;
    }
    list.form_list_count = list_return_forms(list.form_list, max_return_forms) + 1;
    std::memset(list.row_marks, settings.print_selection == '1' ? '+' : ' ', sizeof list.row_marks);
    return 1;
}

struct KeptOptions {
    char print_selection, main_form_mode, other_form_mode, rule_codes, print_to_file;
    int16_t top_offset, left_margin;
};

KeptOptions keep_options()
{
    return KeptOptions{settings.print_selection, settings.main_form_mode, settings.other_form_mode,
                       settings.rule_codes,      settings.print_to_file,  settings.top_offset,
                       settings.left_margin};
}

void put_back(const KeptOptions& kept)
{
    settings.print_selection = kept.print_selection;
    settings.main_form_mode = kept.main_form_mode;
    settings.other_form_mode = kept.other_form_mode;
    settings.rule_codes = kept.rule_codes;
    settings.print_to_file = kept.print_to_file;
    settings.top_offset = kept.top_offset;
    settings.left_margin = kept.left_margin;
}

}  // namespace

bool laser_mode_without_hp_printer()
{
    // Data for a forms program is never laser: the job makes both modes "2".
    if (settings.forms_data_file == 'Y') return false;
    return (settings.main_form_mode == '3' || settings.other_form_mode == '3') && !hp_printer();
}

namespace {

// Said before the printer is looked at, so the user mends the setup first.
bool refuse_laser_job()
{
    if (!laser_mode_without_hp_printer()) return false;
    show_text_message(laser_needs_hp_text);
    return true;
}

}  // namespace

int print_return()
{
    int copies;
    if (settings.forms_data_file == 'Y') {
        copies = 1;
        settings.print_to_file = 'Y';
        settings.main_form_mode = '2';
        settings.other_form_mode = '2';
        settings.rule_codes = 'N';
    } else {
        copies = settings.copies >= '0' && settings.copies <= '9' ? settings.copies - '0' : 1;
    }
    // Form images are PCL: only the HP types can print them.
    if (refuse_laser_job()) return 27;
    const int passes = settings.collate == 'N' ? copies : 1;
    const int repeats = settings.collate == 'Y' ? copies : 1;

    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 0) {
            clear_message_line();
            if (choose_forms() == 27) return 27;
            if (!open_print_output()) return 27;
            start_return_output();
        }
        std::memset(s.entry_selected, ' ', sizeof s.entry_selected);
        std::memset(s.entry_printed, 0, sizeof s.entry_printed);
        for (int r = 0; r < form_lists.form_list_count && r < max_return_forms; ++r) {
            const int k = form_lists.form_list[r];
            if (k < max_return_forms) s.entry_selected[k] = form_lists.row_marks[r];
        }
        build_joint_name();
        for (uint8_t item : print_order) {
            const int result =
                item == statements_item ? statements_step(repeats) : form_step(item, repeats);
            if (result == 27) return 27;
        }
    }
    return 1;
}

void print_current_return()
{
    settings.spare_option_4 = 'N';
    parse_setup_string();
    print_return();
    close_print_output();
}

void print_from_editor()
{
    const int chosen = print_menu();
    if (chosen == key::esc || chosen == key::f10) return;
    if (refuse_laser_job() || !check_printer_ready()) return;
    char* name = return_file.return_file_name;
    bool blank = true;
    for (int i = 0; i < 8 && name[i] != '\0'; ++i)
        if (name[i] != ' ') blank = false;
    if (blank) std::memcpy(name, "TAX     ", 9);
    print_current_return();
}

int print_saved_returns()
{
    char* marks = return_directory.pick_marks;
    const int count = read_return_directory(settings.data_directory, ".NY1");
    if (count == 0) return 0;
    const int picked = return_pick_list(count, 'P', marks);
    if (picked == key::esc || picked == key::f10 || picked == key::f3) return 1;

    // The list's frame reaches row 23, below what the print menu clears.
    video.current_attribute = colours.attr_blank;
    clear_window(0, 3, 1, 23, platform::screen_columns);
    settings.spare_option_4 = 'N';
    if (print_menu() == key::f10) return 1;
    if (refuse_laser_job()) {
        keep_message_over_redraw();
        return 1;
    }
    if (!check_printer_ready()) return 1;

    const KeptOptions kept = keep_options();
    // The names are taken first: loading a return may read the directory.
    char names[max_directory_entries][sizeof return_directory.return_dir[0].name];
    int marked = 0;
    for (int k = 0; k < count && k < max_directory_entries; ++k)
        if (marks[k] == '+') copy_bounded(names[marked++], return_directory.return_dir[k].name, 8);
    for (int m = 0; m < marked; ++m) {
        parse_setup_string();
        clear_return();
        char name[9];
        std::snprintf(name, sizeof name, "%-8.8s", names[m]);
        std::memcpy(return_file.return_file_name, name, sizeof name);
        prepare_work_file('2');
        if (!read_return_file()) continue;
        // Printed with the figures a save would write.
        settle_return();
        const int result = print_return();
        if (settings.print_to_file == 'Y') close_print_output();
        else flush_print_output();
        if (result == 27) break;
    }
    // The port's job is the whole batch.
    close_print_output();
    // Where the virtual printer put the batch stays in sight over the menu.
    keep_message_over_redraw();
    put_back(kept);
    return 1;
}
