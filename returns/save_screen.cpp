// The save screen: the directory, file name and description of the return,
// edited over the heading; F2, or Enter on the last line, saves.
#include <cstdint>
#include <cstring>

#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int heading_page = 1;
constexpr int save_page = 4;
constexpr int save_fields = 3;
constexpr int label_help = 1;
constexpr int label_go = 2;
constexpr int label_return = 4;
constexpr char end_key = '+';

struct Field {
    char* value;
    int capacity;  // bytes of the variable, terminator included
};

// Points the screen's three lines at the variables they edit; a line wider
// than its variable is narrowed to it. 0 when the screen has no such lines.
int bind_fields(const Field (&fields)[save_fields])
{
    const FormEntry& slot = forms.form_table[0];
    const int first = slot.page_first_line[save_page];
    if (slot.page_first_line[save_page + 1] - first < save_fields) return 0;
    for (int k = 0; k < save_fields; ++k)
        bind_screen_line(first + k, fields[k].value, 'A', static_cast<std::size_t>(fields[k].capacity));
    return 1;
}

void unbind_fields()
{
    const int first = forms.form_table[0].page_first_line[save_page];
    for (int k = 0; k < save_fields; ++k) forms.screen_set.line_defs[first + k].value = blank_value;
}

void set_save_keys()
{
    clear_screen_keys();
    keys.fkey_labels[1] = label_help;
    keys.fkey_labels[2] = label_go;
    keys.fkey_labels[10] = label_return;
    add_screen_key(key::esc);
    keys.page_keys_accepted = 0;
    shell.end_of_screen_key = end_key;
}

void draw_save_screen()
{
    set_save_keys();
    draw_key_bar();
    select_form(0);
    video.current_attribute = colours.attr_screen_text;
    draw_page(0, heading_page, 1);
    video.current_attribute = colours.attr_window_text;
    draw_page(0, save_page, 1);
}

// What the save screen covers, kept while it is shown: a question asked
// while saving (the replace question reaches below the save screen) is
// taken away with it when the screen is drawn again.
constexpr int under_top = 3, under_bottom = 22;
constexpr int under_size = (under_bottom - under_top + 1) * platform::screen_columns * 2;

void draw_heading_again()
{
    select_form(0);
    video.current_attribute = colours.attr_blank;
    clear_window(0, 3, 1, 22, platform::screen_columns);
    video.current_attribute = colours.attr_screen_text;
    draw_page(0, heading_page, 1);
}

// A bare drive letter or drive becomes the drive's root.
void complete_directory(char* directory, int capacity)
{
    trim_trailing_blanks(directory);
    std::size_t length = std::strlen(directory);
    if (length == 1 && capacity > 3) std::strcat(directory, ":\\");
    else if (length == 2 && capacity > 3) std::strcat(directory, "\\");
}

}  // namespace

int save_return()
{
    char kept_name[sizeof return_file.return_file_name];
    std::memcpy(kept_name, return_file.return_file_name, sizeof kept_name);
    copy_bounded(return_file.save_directory, settings.data_directory,
                 static_cast<int>(sizeof return_file.save_directory) - 1);
    return_file.save_directory[sizeof return_file.save_directory - 1] = 0;

    const int kept_form = forms.current_form;
    const int16_t kept_end_key = shell.end_of_screen_key;
    activate_form(0);
    const Field fields[save_fields] = {
        {return_file.save_directory, static_cast<int>(sizeof return_file.save_directory) - 2},
        {return_file.return_file_name, static_cast<int>(sizeof return_file.return_file_name)},
        {return_file.return_description, static_cast<int>(sizeof return_file.return_description)},
    };
    if (!bind_fields(fields)) return 0;

    uint8_t under_save_screen[under_size];
    save_window(under_top, 1, under_bottom, platform::screen_columns, under_save_screen);
    int saved = 0;
    bool done = false;
    bool redraw = true;
    bool drawn = false;
    while (!done) {
        if (redraw) {
            if (drawn) restore_window(under_top, 1, under_bottom, platform::screen_columns, under_save_screen);
            draw_save_screen();
            drawn = true;
        }
        redraw = false;
        int key = screen_input(0, save_page, true);
        switch (key) {
        case key::esc:
        case key::f10: done = true; break;
        case end_key:
        case key::f2:
            complete_directory(return_file.save_directory, sizeof return_file.save_directory);
            if (write_return_file()) {
                saved = 1;
                done = true;
            } else {
                redraw = true;
            }
            break;
        case key::f1:
            // Help covers the screen: it is drawn again afterwards.
            show_help_screen();
            redraw = true;
            break;
        default: platform::bell(); break;
        }
    }

    activate_form(0);
    unbind_fields();
    shell.end_of_screen_key = kept_end_key;
    draw_heading_again();
    if (saved && std::memcmp(kept_name, return_file.return_file_name, sizeof kept_name) != 0)
        return_file.directory_stale = 1;
    select_form(kept_form);
    return saved;
}
