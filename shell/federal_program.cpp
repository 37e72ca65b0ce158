// The federal program screen and the hand-off: the user confirms or edits
// the federal program's directory, the settings are written, and the
// federal program takes this program's place.
#include "forms/forms.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

constexpr const char* federal_screen_file = "NYSCRN3.S91";
constexpr const char* menu_screen_file = "NYSCRN1.S91";
constexpr const char* federal_program_name = "FED91.EXE";
constexpr int federal_page = 7;
constexpr int label_return = 4;
constexpr int path_size = 40;
constexpr int msg_not_enough_memory = 4;
constexpr int msg_federal_not_found = 17;
// What a failed program execution reports.
constexpr int exec_file_not_found = 2;
constexpr int exec_not_enough_memory = 8;
constexpr int exec_bad_format = 11;

void bind_directory_line()
{
    const FormEntry& slot = forms.form_table[0];
    const int first = slot.page_first_line[federal_page];
    if (slot.page_first_line[federal_page + 1] <= first) return;
    bind_screen_line(first, settings.federal_program_directory, 'A', sizeof settings.federal_program_directory);
}

void set_federal_keys()
{
    clear_screen_keys();
    keys.fkey_labels[10] = label_return;
    add_screen_key(key::enter);
    add_screen_key(key::esc);
    shell.end_of_screen_key = 0;
    keys.page_keys_accepted = 0;
}

}  // namespace

void run_federal_program()
{
    write_options();
    cursor_off(0);
    char path[path_size + 1];
    make_path(path, sizeof path, settings.federal_program_directory, federal_program_name, "");
    // Comes back only when the federal program could not start.
    const int failure = platform::exec_program(path);
    cursor_off(1);
    if (failure == exec_file_not_found || failure == exec_bad_format)
        show_message(msg_federal_not_found);
    else if (failure == exec_not_enough_memory)
        show_message(msg_not_enough_memory);
}

void federal_screen()
{
    select_form(0);
    switch_screen_file(federal_screen_file);
    activate_form(0);
    bind_directory_line();
    video.current_attribute = colours.attr_blank;
    set_federal_keys();
    for (;;) {
        draw_key_bar();
        select_form(0);
        video.current_attribute = colours.attr_window_text;
        draw_page(0, federal_page, 1);
        const int key = screen_input(0, federal_page);
        if (key == key::esc || key == key::f10) break;
        if (key == key::enter) {
            run_federal_program();
            // The message of a failed start stays; the keys are this screen's.
            set_federal_keys();
        }
    }
    switch_screen_file(menu_screen_file);
    activate_form(0);
}
