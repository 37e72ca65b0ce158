// The setup menu and its three screens: directories and editing choices,
// screen colours, and the texts of the preparer's print fields. The screens
// edit the settings in place; they reach the options file at exit or
// before the hand-off to the federal program.
#include <cstring>

#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

SetupState setup_state;

void reset_setup_state() { setup_state = SetupState{}; }

namespace {

constexpr const char* setup_screen_file = "NYSCRN3.S91";
constexpr const char* menu_screen_file = "NYSCRN1.S91";
constexpr int heading_page = 1;
constexpr int menu_page = 2;
constexpr int directories_page = 3;
constexpr int colours_page = 4;
constexpr int print_fields_page = 5;
constexpr int label_help = 1;
constexpr int label_return = 4;
constexpr int menu_top = 3, menu_left = 1, menu_bottom = menu_top + saved_menu_rows - 1,
              menu_right = menu_left + saved_menu_columns - 1;

// A setting an entry line edits: a text of capacity bytes (terminator
// included), or one character (capacity 1).
struct Binding {
    char* value;
    int capacity;
};

template <std::size_t N>
Binding text_of(char (&setting)[N])
{
    return {setting, static_cast<int>(N)};
}
Binding char_of(char& setting) { return {&setting, 1}; }

// Points the page's entry lines, in order, at the settings; a text line
// wider than its setting is narrowed to it. A page with fewer lines binds
// what it has; a line of another kind shows blanks and takes no input.
void bind_page(int page, const Binding* bindings, int count)
{
    const FormEntry& slot = forms.form_table[0];
    const int first = slot.page_first_line[page];
    const int lines = slot.page_first_line[page + 1] - first;
    for (int k = 0; k < count && k < lines; ++k) {
        const Binding& b = bindings[k];
        bind_screen_line(first + k, b.value, b.capacity > 1 ? 'A' : 'B', static_cast<std::size_t>(b.capacity));
    }
}

void set_screen_keys()
{
    clear_screen_keys();
    keys.fkey_labels[1] = label_help;
    keys.fkey_labels[10] = label_return;
    add_screen_key(key::esc);
    keys.page_keys_accepted = 0;
}

// The frame the three setup screens share: the page's lines are edited
// until Esc or F10; any other key that ends input is a request for help.
void run_setup_screen(int page, const Binding* bindings, int count)
{
    bind_page(page, bindings, count);
    video.current_attribute = colours.attr_blank;
    clear_window(0, 3, 1, 22, platform::screen_columns);
    set_screen_keys();
    shell.end_of_screen_key = 0;
    for (;;) {
        draw_key_bar();
        select_form(0);
        video.current_attribute = colours.attr_screen_text;
        draw_page(0, heading_page, 1);
        video.current_attribute = colours.attr_window_text;
        draw_page(0, page, 1);
        int key = screen_input(0, page);
        if (key == key::esc || key == key::f10) return;
        show_help_screen();
    }
}

void upper_case(char* text)
{
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

// Two directories name the same place: letter case and trailing blanks
// do not count.
bool same_directory(const char* a, const char* b)
{
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    std::size_t la = std::strlen(a), lb = std::strlen(b);
    while (la > 0 && a[la - 1] == ' ') --la;
    while (lb > 0 && b[lb - 1] == ' ') --lb;
    if (la != lb) return false;
    for (std::size_t k = 0; k < la; ++k)
        if (upper(a[k]) != upper(b[k])) return false;
    return true;
}
}  // namespace

void directory_setup()
{
    char kept[sizeof settings.work_directory];
    std::memcpy(kept, settings.work_directory, sizeof kept);
    const Binding bindings[] = {
        text_of(settings.data_directory),   text_of(settings.federal_directory),
        text_of(settings.work_directory),   char_of(settings.whole_dollars),
        char_of(settings.auto_advance),     char_of(settings.show_descriptions),
        char_of(settings.directory_sort),
    };
    run_setup_screen(directories_page, bindings, static_cast<int>(std::size(bindings)));

    upper_case(settings.work_directory);
    upper_case(settings.data_directory);
    upper_case(settings.federal_directory);
    return_file.directory_stale = 1;
    // A work directory that cannot take the work file is not kept.
    if (!same_directory(settings.work_directory, kept) && !move_work_file())
        std::memcpy(settings.work_directory, kept, sizeof kept);
    choose_work_file_mode();
    const bool was_open = shell.work_file_handle > 0;
    if (was_open) {
        platform::dos::close_file(shell.work_file_handle);
        shell.work_file_handle = -1;
    }
    if (shell.work_file_mode == '2' && was_open) {
        int handle = platform::dos::open_or_create(shell.work_file_name);
        shell.work_file_handle = static_cast<int16_t>(handle > 0 ? handle : -1);
    }
}

void colour_setup()
{
    // The frame colour comes before the window colours on the screen.
    const int order[] = {1, 2, 3, 4, 5, 6, 10, 7, 8, 9};
    Binding bindings[std::size(order)];
    for (std::size_t k = 0; k < std::size(order); ++k)
        bindings[k] = text_of(settings.colour_numbers[order[k] - 1]);
    run_setup_screen(colours_page, bindings, static_cast<int>(std::size(bindings)));
    derive_colours();
}

void print_fields_setup()
{
    const Binding bindings[] = {
        char_of(settings.p_mark),       text_of(settings.p_text_30b), text_of(settings.p_text_30a),
        text_of(settings.p_text_30c),   text_of(settings.p_text_20),  text_of(settings.p_text_2),
        text_of(settings.p_text_10),    text_of(settings.p_text_11b), text_of(settings.p_text_11a),
        text_of(settings.p_text_12),    text_of(settings.p_text_6),
    };
    run_setup_screen(print_fields_page, bindings, static_cast<int>(std::size(bindings)));
}

void setup_menu()
{
    set_screen_keys();
    switch_screen_file(setup_screen_file);
    shell.end_of_screen_key = 0;
    activate_form(0);
    for (;;) {
        // The setup screens set their own keys: the menu's come back.
        set_screen_keys();
        draw_key_bar();
        select_form(0);
        video.current_attribute = colours.attr_window_text;
        draw_page(0, menu_page, 1);
        save_window(menu_top, menu_left, menu_bottom, menu_right, setup_state.saved_menu);
        keys.remembered_choice = setup_state.setup_choice;
        int key = pick_choice(menu_page);
        // The next pass highlights the item after the one just used.
        setup_state.setup_choice = static_cast<int16_t>(next_choice(menu_page, keys.remembered_choice));
        bool leave = false;
        switch (key) {
        case '1':
            directory_setup();
            restore_window(menu_top, menu_left, menu_bottom, menu_right, setup_state.saved_menu);
            break;
        case '2':
            colour_setup();
            restore_window(menu_top, menu_left, menu_bottom, menu_right, setup_state.saved_menu);
            break;
        case '3':
            print_fields_setup();
            restore_window(menu_top, menu_left, menu_bottom, menu_right, setup_state.saved_menu);
            break;
        case '4': break;
        case key::esc:
        case 'Q':
        case 'q':
        case key::f10: leave = true; break;
        case key::f1:
            // The key bar offers help here as on every menu.
            show_help_screen();
            restore_window(menu_top, menu_left, menu_bottom, menu_right, setup_state.saved_menu);
            break;
        default: show_message(2); break;
        }
        if (leave) break;
    }
    switch_screen_file(menu_screen_file);
    setup_state.setup_choice = 0;
    activate_form(0);
}
