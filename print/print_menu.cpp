// The print menu and the printer setup screens: printer type, control codes
// set by hand, port and set-up string, and the print options. All of them
// are program screens of the second program-screen file.
#include <cstring>

#include "print/print.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

// Page numbers index page_first_line of form 0, so they must agree with the page order of the
// second program-screen file.
constexpr int menu_page = 2;
constexpr int setup_page = 3;
constexpr int type_page = 4;
constexpr int codes_page = 5;
constexpr int setup_string_page = 7;
constexpr int options_page = 8;
constexpr int port_page = 9;
constexpr int msg_invalid_value = 2;
constexpr int msg_hp_codes = 18;
constexpr int label_help = 1;
constexpr int label_return = 4;
constexpr int area_top = 3, area_left = 12, area_bottom = 22, area_right = 78;

struct MenuTexts {
    char printer[16];
    char modes[32];
    char codes[16];
    char port[8];
    char setup[24];
    // Holds rows 3 to 22 and columns 12 to 78 at two bytes a position: 20 * 67 * 2 = 2680 bytes.
    // Saving and restoring must pass the same four area constants.
    uint8_t saved_area[(area_bottom - area_top + 1) * (area_right - area_left + 1) * 2];
};
// Lives outside the functions because bound screen lines keep pointing into these texts while a
// page is drawn and read.
MenuTexts menu_texts;

int first_line(int page) { return forms.form_table[0].page_first_line[page]; }
int line_count(int page) { return forms.form_table[0].page_first_line[page + 1] - first_line(page); }

// Points entry k of a page at a variable of the kind and size given; a text
// line wider than the variable is narrowed to it, and a line of another
// kind shows blanks. Nothing when the page lacks the line.
void bind(int page, int k, void* value, char kind, std::size_t size)
{
    // An entry past the end of the page would otherwise rebind a line belonging to the next page.
    if (k >= line_count(page)) return;
    bind_screen_line(first_line(page) + k, value, kind, size);
}

// Taking the array by reference keeps its size N, the terminator's byte included; a plain pointer
// would lose it.
template <std::size_t N>
void bind_text(int page, int k, char (&text)[N])
{
    bind(page, k, text, 'A', N);
}

void bind_char(int page, int k, char& c) { bind(page, k, &c, 'B', 1); }

// Points every line of the page back at blank_value, so that no line keeps the address of a
// variable that is gone or no longer on show.
void unbind(int page)
{
    for (int k = 0; k < line_count(page); ++k) forms.screen_set.line_defs[first_line(page) + k].value = blank_value;
}

// Starts from a cleared key set and a zero end_of_screen_key, so a screen that needs an extra key
// or an ending key must set it after this call. Without with_q, the letter Q stays free for typing
// into a field.
void screen_keys(bool with_q)
{
    clear_screen_keys();
    keys.fkey_labels[1] = label_help;
    keys.fkey_labels[10] = label_return;
    add_screen_key(key::enter);
    add_screen_key(key::esc);
    if (with_q) {
        add_screen_key('Q');
        add_screen_key('q');
    }
    keys.page_keys_accepted = 0;
    shell.end_of_screen_key = 0;
    draw_key_bar();
}

void draw_window_page(int page)
{
    select_form(0);
    video.current_attribute = colours.attr_window_text;
    draw_page(0, page, 1);
}

bool leaves(int k) { return k == key::esc || k == 'Q' || k == 'q' || k == key::f10; }

// Copies the settings into the shared texts. A changed setting shows only once this has run again
// and the page is redrawn.
void fill_menu_texts()
{
    MenuTexts& t = menu_texts;
    copy_bounded(t.printer, printer_name(settings.printer_type), sizeof t.printer - 1);
    const char m = settings.main_form_mode;
    const char o = settings.other_form_mode;
    // Any main mode other than 1, 2 or 3 shows as Graphic, and any other-form mode other than 1 or
    // 2 as Laser. The longest pair, "Data Only; Substitute", takes 21 characters and a terminator,
    // within the 32 bytes.
    std::strcpy(t.modes, m == '1' ? "Draft; " : m == '2' ? "Data Only; " : m == '3' ? "Laser; " : "Graphic; ");
    std::strcat(t.modes, o == '1' ? "Substitute" : o == '2' ? "Data Only" : "Laser");
    std::strcpy(t.codes, hp_printer() ? "N/A" : settings.code_source == 'D' ? "Default Codes" : "Manually Set");
    std::strcpy(t.port, "LPT1");
    // Only the digit is replaced: port number 2 turns "LPT1" into "LPT3".
    t.port[3] = static_cast<char>('1' + printer_port_number());
    // At most 20 characters are shown here; the setting itself keeps its full length.
    copy_bounded(t.setup, settings.setup_string, 20);
    // A display field, not an entry: a blank string shows as nothing.
    trim_trailing_blanks(t.setup);
}

// A choice read from a menu page: the digit or letter of an item, or a
// leaving key; F1 shows help and reads again.
int read_menu_choice(int page)
{
    for (;;) {
        keys.remembered_choice = 0;
        const int k = pick_choice(page);
        if (k != key::f1) return k;
        show_help_screen();
        // Help has taken over the screen, so the page is drawn again before the next key is read.
        draw_window_page(page);
    }
}

void printer_type_screen()
{
    screen_keys(true);
    draw_window_page(type_page);
    for (;;) {
        const int k = read_menu_choice(type_page);
        if (leaves(k)) return;
        if (k >= '1' && k <= '6') {
            settings.printer_type = static_cast<char>(k);
            // The question matters only when codes were set by hand; answering no leaves the
            // source at M.
            if (settings.code_source == 'M') {
                // The type is chosen: its list goes, and the question opens
                // over the setup screen alone.
                fill_menu_texts();
                draw_window_page(setup_page);
                if (ask_yes_no("Shall I reset printer codes to default values?", true))
                    settings.code_source = 'D';
            }
            // Reached on either answer, but not when the user leaves the list without choosing, so
            // the loaded driver changes only along with a choice of type.
            load_driver();
            return;
        }
        show_message(msg_invalid_value);
    }
}

void control_codes_screen()
{
    // The fields edit this copy, and the settings change only after the user confirms. The memcpy
    // both ways relies on manual_codes having the same layout, byte position first and code
    // second.
    int16_t edited[manual_code_bytes][manual_code_count];
    std::memcpy(edited, settings.manual_codes, sizeof edited);
    for (int k = 0; k < manual_code_count; ++k)
        for (int b = 0; b < manual_code_bytes; ++b)
            bind(codes_page, k * manual_code_bytes + b, &edited[b][k], 'I', sizeof edited[b][k]);
    screen_keys(true);
    draw_window_page(codes_page);
    for (;;) {
        const int k = screen_input(0, codes_page);
        if (k == key::f1) {
            show_help_screen();
            draw_window_page(codes_page);
            continue;
        }
        // Keys that do not leave, Enter among them, go back to input with the edits kept.
        if (!leaves(k)) continue;
        if (ask_yes_no("Are you sure you want to change control codes?")) {
            std::memcpy(settings.manual_codes, edited, sizeof edited);
            settings.code_source = 'M';
            build_manual_codes();
        }
        break;
    }
    // The lines point into the local table, so each way out of the loop must pass here before the
    // function returns.
    unbind(codes_page);
}

void port_screen()
{
    screen_keys(true);
    draw_window_page(port_page);
    for (;;) {
        const int k = read_menu_choice(port_page);
        if (leaves(k)) return;
        if (k >= '1' && k <= '4') {
            // Stored as the digit typed, 1 to 4, while printer_port_number counts from 0 to 3.
            settings.printer_port = static_cast<char>(k);
            return;
        }
        show_message(msg_invalid_value);
    }
}

void setup_string_screen()
{
    // Bound to the setting itself with no copy to put back, so Esc and F10 end the entry just as
    // Enter does.
    bind_text(setup_string_page, 0, settings.setup_string);
    screen_keys(false);
    // Has to follow screen_keys, which zeroes this key; it is zeroed again after the loop so that
    // later screens do not inherit it.
    shell.end_of_screen_key = key::enter;
    draw_window_page(setup_string_page);
    for (;;) {
        const int k = screen_input(0, setup_string_page);
        if (k == key::f1) {
            show_help_screen();
            draw_window_page(setup_string_page);
            continue;
        }
        if (k == key::enter || k == key::esc || k == key::f10) break;
    }
    shell.end_of_screen_key = 0;
    unbind(setup_string_page);
}

// Leading blanks, an optional sign, digits up to the first other character.
int16_t text_number(const char* text)
{
    int at = 0;
    while (text[at] == ' ') ++at;
    bool negative = false;
    // The index moves past the sign whether it is plus or minus; only a minus sets the flag.
    if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
    int value = 0;
    while (text[at] >= '0' && text[at] <= '9' && value < 10000) value = value * 10 + (text[at++] - '0');
    return static_cast<int16_t>(negative ? -value : value);
}

}  // namespace

// Returns '1' after a sub-screen has run, which asks print_menu to restore the window and open
// this menu afresh with new texts and keys. A blank means the user left.
int printer_setup_menu()
{
    fill_menu_texts();
    bind_text(setup_page, 0, menu_texts.printer);
    bind_text(setup_page, 1, menu_texts.codes);
    bind_text(setup_page, 2, menu_texts.port);
    bind_text(setup_page, 3, menu_texts.setup);
    screen_keys(true);
    draw_window_page(setup_page);
    int result = ' ';
    for (bool done = false; !done;) {
        const int k = read_menu_choice(setup_page);
        switch (k) {
        case '1': printer_type_screen(); result = '1'; done = true; break;
        case '2':
            if (hp_printer()) {
                show_message(msg_hp_codes);
                // Leaves only the switch: the menu stays open, since the HP types do not take
                // codes set by hand.
                break;
            }
            control_codes_screen();
            result = '1';
            done = true;
            break;
        case '3': port_screen(); result = '1'; done = true; break;
        case '4': setup_string_screen(); result = '1'; done = true; break;
        default:
            if (leaves(k)) done = true;
            else show_message(msg_invalid_value);
            break;
        }
    }
    unbind(setup_page);
    return result;
}

// The fields are bound straight to the settings, so edits take effect without a confirming step,
// and each leaving key and F2 end the screen alike.
void print_options_screen()
{
    bind_char(options_page, 0, settings.main_form_mode);
    bind_char(options_page, 1, settings.other_form_mode);
    bind_char(options_page, 2, settings.rule_codes);
    bind_char(options_page, 3, settings.copies);
    bind_char(options_page, 4, settings.collate);
    bind_char(options_page, 5, settings.print_to_file);
    bind_char(options_page, 6, settings.pause_each_page);
    bind_text(options_page, 7, settings.left_margin_text);
    bind_text(options_page, 8, settings.top_offset_text);
    bind_char(options_page, 9, settings.forms_data_file);
    // What the screen opened with, field by field.
    struct Option {
        char* value;
        std::size_t size;
    };
    // The order must match the bind calls above, because one index serves as both the page entry
    // and the place in this table.
    const Option options[] = {
        {&settings.main_form_mode, 1},  {&settings.other_form_mode, 1},
        {&settings.rule_codes, 1},      {&settings.copies, 1},
        {&settings.collate, 1},         {&settings.print_to_file, 1},
        {&settings.pause_each_page, 1}, {settings.left_margin_text, sizeof settings.left_margin_text},
        {settings.top_offset_text, sizeof settings.top_offset_text}, {&settings.forms_data_file, 1},
    };
    constexpr int option_count = sizeof options / sizeof options[0];
    // A row as long as both number texts together has room for either one, and so for the largest
    // option.
    char kept[option_count][sizeof settings.left_margin_text + sizeof settings.top_offset_text];
    for (int k = 0; k < option_count; ++k) std::memcpy(kept[k], options[k].value, options[k].size);
    screen_keys(true);
    add_screen_key(key::f2);
    draw_window_page(options_page);
    for (;;) {
        const int k = screen_input(0, options_page);
        if (k == key::f1) {
            show_help_screen();
            draw_window_page(options_page);
            continue;
        }
        if (leaves(k) || k == key::f2) break;
    }
    // Help leaves a field unchecked and input starts again on the first
    // field: a wrong value left behind that way gives way to the one the
    // screen opened with.
    for (int k = 0; k < option_count && k < line_count(options_page); ++k)
        if (!check_screen_field(first_line(options_page) + k, options_page))
            std::memcpy(options[k].value, kept[k], options[k].size);
    // Converted after the check loop, so that a text just put back also sets the number the print
    // job uses.
    settings.left_margin = text_number(settings.left_margin_text);
    settings.top_offset = text_number(settings.top_offset_text);
    unbind(options_page);
}

// Returns F2 when a print choice was made and F10 for every other ending, Esc and Q included;
// print_saved_returns tests for F10 alone. A form 0 without the menu page gives F10 too.
int print_menu()
{
    // The screens edit the options, never the return: what line input
    // records as a change here leaves the return as saved as it was.
    const uint8_t kept_saved = shell.return_saved;
    switch_screen_file("NYSCRN2.S91");
    activate_form(0);
    int result = key::f10;
    if (forms.form_table[0].page_count >= menu_page) {
        video.current_attribute = colours.attr_blank;
        clear_window(0, area_top, 1, area_bottom, 80);
        for (bool done = false; !done;) {
            // Filled on every pass, so the type and modes changed in a sub-screen appear when the
            // menu is drawn again.
            fill_menu_texts();
            bind_text(menu_page, 0, menu_texts.printer);
            bind_text(menu_page, 1, menu_texts.modes);
            screen_keys(true);
            draw_window_page(menu_page);
            const int k = read_menu_choice(menu_page);
            switch (k) {
            case '1':
                save_window(area_top, area_left, area_bottom, area_right, menu_texts.saved_area);
                // The area is saved once, before the first opening, and restored between rounds,
                // so each new setup menu opens over the same print menu.
                while (printer_setup_menu() == '1')
                    restore_window(area_top, area_left, area_bottom, area_right, menu_texts.saved_area);
                restore_window(area_top, area_left, area_bottom, area_right, menu_texts.saved_area);
                break;
            case '2':
                save_window(area_top, area_left, area_bottom, area_right, menu_texts.saved_area);
                print_options_screen();
                restore_window(area_top, area_left, area_bottom, area_right, menu_texts.saved_area);
                break;
            case '3':
                // With '1', choose_forms marks every form of the return; with '2' it opens the
                // list for the user to mark.
                settings.print_selection = '1';
                result = key::f2;
                done = true;
                break;
            case '4':
                settings.print_selection = '2';
                result = key::f2;
                done = true;
                break;
            default:
                if (leaves(k)) done = true;
                else show_message(msg_invalid_value);
                break;
            }
        }
        // Comes before the screen file is switched back, because the line numbers are looked up in
        // the form 0 that is active at the time.
        unbind(menu_page);
    }
    // Every ending comes through here: a return from inside the loop would leave the second screen
    // file active and the saved flag changed.
    switch_screen_file("NYSCRN1.S91");
    activate_form(0);
    shell.return_saved = kept_saved;
    return result;
}
