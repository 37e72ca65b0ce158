// Typing into one entry line. The field's text is taken from the screen, so
// the user always edits what is shown; the characters a line accepts follow
// its type letter, and the text becomes the line's value when it is left.
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int msg_support_present = 29;

bool is_digit(int key) { return key >= '0' && key <= '9'; }


bool changes_text(int key)
{
    return key == key::backspace || key == key::del || key == key::ctrl_end;
}

bool accepted(char letter, int key, int key_class)
{
    switch (letter) {
    case 'A':
    case 'B': return key_class >= 1 && key_class <= 4;
    case 'Y': return key == 'Y' || key == 'N' || key == 'y' || key == 'n';
    case '$':
    case 'Z':
    case 'X': return is_digit(key) || key == '$' || key == '.' || key == '-';
    case '%':
    case '@': return is_digit(key) || key == '.';
    default: return is_digit(key);
    }
}

void draw_field(const LineDef& line, uint8_t attribute)
{
    video.current_attribute = attribute;
    put_char(line.row, line.column - 1, ' ');
    put_text(line.row, line.column, input_state.edit_buffer);
    put_char(line.row, line.column + line.width, ' ');
}

// Trailing "_" and blanks from position from on become blanks.
void blank_trailing(int from)
{
    char* b = input_state.edit_buffer;
    for (int k = input_state.edit_width - 1; k >= from && (b[k] == '_' || b[k] == ' '); --k)
        b[k] = ' ';
}

// A 16-bit decimal conversion: leading blanks, a sign, digits; wraps at 16
// bits as the 16-bit library did.
int16_t decimal_16(const char* text)
{
    while (*text == ' ') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    uint16_t v = 0;
    for (; is_digit(*text); ++text)
        v = static_cast<uint16_t>(v * 10u + static_cast<unsigned>(*text - '0'));
    if (negative) v = static_cast<uint16_t>(0u - v);
    return static_cast<int16_t>(v);
}

void store_value(const LineDef& line)
{
    // The shared blank of unbound program-screen lines is never written.
    if (!line.value || line.value == blank_value) return;
    char* b = input_state.edit_buffer;
    const char letter = type_letter(line.type_byte);
    switch (letter) {
    case '$':
    case '%':
    case '@':
    case 'X':
    case 'Z': {
        normalise_amount(letter);
        int32_t v = parse_amount(b, letter);
        std::memcpy(line.value, &v, sizeof v);
        break;
    }
    case 'N': {
        right_justify();
        int32_t v = parse_amount(b, letter);
        std::memcpy(line.value, &v, sizeof v);
        break;
    }
    case 'I': {
        blank_trailing(1);
        right_justify();
        int16_t v = decimal_16(b);
        std::memcpy(line.value, &v, sizeof v);
        break;
    }
    case 'B':
    case 'Y': *static_cast<char*>(line.value) = b[0]; break;
    default: {  // "A": the text and its NUL
        blank_trailing(0);
        std::memcpy(line.value, b, static_cast<std::size_t>(input_state.edit_width) + 1);
        break;
    }
    }
}

}  // namespace

// A tax form's calculated line carries "C" three columns left of its field
// until F9 overrides it ("O"): what is typed there would be calculated away.
bool calculated_line(const LineDef& line)
{
    constexpr int mark_offset = 3;
    if (forms.current_form == 0 || line.column <= mark_offset) return false;
    return read_screen_char(line.row, line.column - mark_offset) == 'C';
}

void refuse_calculated_line()
{
    platform::bell();
    show_text_message("Calculated line: press F9 to type your own amount");
}

void keep_line_being_typed()
{
    const LineDef* line = input_state.editing;
    if (line == nullptr || !input_state.editing_changed) return;
    input_state.editing = nullptr;
    shell.return_saved = 0;
    store_value(*line);
}

int type_line_text(int line_index, const char* text)
{
    const LineDef& line = forms.line_defs[line_index];
    uint8_t link = forms.line_links ? forms.line_links[line_index] : 0;
    if (link >= 1 && link <= 127) {
        show_message(msg_support_present);
        return type_refused;
    }
    const char letter = type_letter(line.type_byte);
    int width = line.width;
    if (width > edit_buffer_size - 1) width = edit_buffer_size - 1;
    const int length = static_cast<int>(std::strlen(text));
    if (length > width) return type_too_long;
    // Typing from the first place blanks the field first; each character
    // then goes where the cursor stands, as the keyboard puts it.
    input_state.edit_width = width;
    fill_edit_buffer("", width);
    for (int k = 0; k < length; ++k) {
        int key = static_cast<unsigned char>(text[k]);
        int key_class = classify_key(key);
        if (key_class < 1 || key_class > 4 || !accepted(letter, key, key_class)) return type_bad_character;
        char c = static_cast<char>(key);
        if (letter == 'Y' && c >= 'a') c = static_cast<char>(c - 'a' + 'A');
        input_state.edit_buffer[k] = c;
    }
    input_state.line_changed = 1;
    shell.return_saved = 0;
    store_value(line);
    return type_stored;
}

int input_line(int line_index)
{
    const LineDef& line = forms.line_defs[line_index];
    const char letter = type_letter(line.type_byte);
    int width = line.width;
    if (width > edit_buffer_size - 1) width = edit_buffer_size - 1;

    input_state.edit_width = width;
    for (int k = 0; k < width; ++k) {
        uint8_t c = read_screen_char(line.row, line.column + k);
        input_state.edit_buffer[k] = c == 0 ? ' ' : static_cast<char>(c);
    }
    input_state.edit_buffer[width] = 0;
    cursor_off(0);

    int position = 0;
    bool modified = false;
    int result = 0;
    input_state.editing = &line;
    input_state.editing_changed = 0;
    for (;;) {
        if (width != 0) {
            draw_field(line, line_bright(line) ? colours.attr_selection : colours.attr_key_label);
            set_cursor(line.row, line.column + position);
        }
        wait_key();
        int key = read_key(true);
        int key_class = classify_key(key);
        if (key_class == -1) {
            result = -key;
            break;
        }
        if (key_class == 5) {
            result = key;
            break;
        }
        uint8_t link = forms.line_links ? forms.line_links[line_index] : 0;
        if (link >= 1 && link <= 127) {
            show_message(msg_support_present);
            continue;
        }
        if (width == 0) continue;
        if (calculated_line(line) && (accepted(letter, key, key_class) || changes_text(key))) {
            refuse_calculated_line();
            continue;
        }

        if (accepted(letter, key, key_class)) {
            char c = static_cast<char>(key);
            if (letter == 'Y' && c >= 'a') c = static_cast<char>(c - 'a' + 'A');
            if (position == 0) fill_edit_buffer("", width);
            if (input_state.insert_mode == 1) insert_char(c, position);
            else input_state.edit_buffer[position] = c;
            modified = true;
            input_state.editing_changed = 1;
            if (position == width - 1 && settings.auto_advance == 'Y') {
                result = key::tab;
                break;
            }
            position = cursor_right(position);
            continue;
        }
        switch (key) {
        case key::backspace: position = rub_out(position); break;
        case key::left: position = cursor_left(position); break;
        case key::right: position = cursor_right(position); break;
        case key::ins:
            input_state.insert_mode = static_cast<uint8_t>(toggle_insert(input_state.insert_mode));
            break;
        case key::del: delete_char(position); break;
        case key::ctrl_end: clear_to_end(position); break;
        default: platform::bell(); continue;
        }
        modified = true;
        input_state.editing_changed = 1;
    }

    input_state.editing = nullptr;
    input_state.line_changed = modified ? 1 : 0;
    if (modified) {
        shell.return_saved = 0;
        store_value(line);
    }
    if (width != 0)
        draw_field(line, line_bright(line) ? colours.attr_window_bright : colours.attr_entry);
    cursor_off(1);
    return result;
}
