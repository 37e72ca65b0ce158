// Typing into one entry line. The field's text is taken from the screen, so
// the user always edits what is shown; the characters a line accepts follow
// its type letter, and the text becomes the line's value when it is left,
// unless the value is past what the line takes (its field, and the range of
// its value), which is refused with the largest value named.
#include <cstdint>
#include <cstring>
#include <string>

#include "forms/forms.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

// Shown when a line's link byte is 1 to 127, both for keys typed in input_line and for text passed
// to type_line_text. A byte of 128 or more has bit 7 set and does not block typing.
constexpr int msg_support_present = 29;

bool is_digit(int key) { return key >= '0' && key <= '9'; }


// The keys that alter the text without being characters of it. input_line refuses them, like
// accepted characters, on a calculated line, while the cursor keys and Ins still work there.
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

// The blanks at column - 1 and column + width frame the field in its own colour, so a field at
// column 10 of width 5 colours columns 9 to 15. The edit buffer must end in NUL at the field's
// width, or the text would run past it.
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
    // Works from the last place backwards and stops at the first other character: with from 1,
    // "5___" becomes "5   ", while place 0 is left as it is even if it holds a filler.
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
    // Unsigned arithmetic keeps the wrap well defined: "40000" comes back as -25536 and "70000" as
    // 4464. Text without a digit after the blanks and sign gives 0.
    uint16_t v = 0;
    for (; is_digit(*text); ++text)
        v = static_cast<uint16_t>(v * 10u + static_cast<unsigned>(*text - '0'));
    if (negative) v = static_cast<uint16_t>(0u - v);
    return static_cast<int16_t>(v);
}

// The largest value a line takes, in the units it stores (cents for amounts,
// hundredths for percentages, whole numbers for "N" and "I"): what its field
// can show, and never beyond the range of the value (32 bits, 16 for "I").
// Whole-dollar lines store cents too, counted here in whole dollars. A
// negative value gives one place of the field to its sign.
int64_t largest_value(char letter, int width, bool negative = false)
{
    const int64_t range = letter == 'I' ? INT16_MAX : letter == 'X' ? INT32_MAX / 100 : INT32_MAX;
    if (width <= 0) return range;  // no field to show it: the value's range alone
    int64_t shown = 1;
    const int digits = (letter == 'N' || letter == 'I' ? width : width - 1) - (negative ? 1 : 0);
    for (int k = 0; k < digits && shown <= INT32_MAX; ++k) shown *= 10;
    shown -= 1;
    return shown < range ? shown : range;
}

// The typed text's value without wrapping (as parse_amount reads it), or
// -1 when it runs past anything a line could take.
int64_t typed_magnitude(const char* text, char letter)
{
    constexpr int64_t beyond = int64_t{1} << 40;
    int64_t value = 0;
    int64_t scale = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '*') return -1;  // the text did not fit its field
        if (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            scale = scale * 10;
            if (value > beyond || scale > beyond) return -1;
        } else if (*p == '.') {
            scale = 1;
        }
    }
    if (letter == 'X') return value;  // whole dollars: the point is last
    if (letter == '$' || letter == '%' || letter == 'Z' || letter == '@') {
        if (scale <= 1) value *= 100;
        else if (scale < 100) value *= scale;
        else value /= scale / 100;
    }
    return value;
}

bool number_letter(char letter)
{
    return letter == '$' || letter == '%' || letter == '@' || letter == 'X' || letter == 'Z' || letter == 'N' ||
           letter == 'I';
}

// Whether the text in the edit buffer, once completed as leaving the line
// completes it, is a value the line takes. The buffer is left as it was.
bool typed_value_fits(const LineDef& line)
{
    const char letter = type_letter(line.type_byte);
    if (!number_letter(letter)) return true;
    char kept[edit_buffer_size];
    std::memcpy(kept, input_state.edit_buffer, sizeof kept);
    if (letter == 'N' || letter == 'I') {
        blank_trailing(1);
        right_justify();
    } else {
        normalise_amount(letter);
    }
    const int64_t magnitude = typed_magnitude(input_state.edit_buffer, letter);
    std::memcpy(input_state.edit_buffer, kept, sizeof kept);
    return magnitude >= 0 && magnitude <= largest_value(letter, input_state.edit_width);
}

// 2147483647 as "2,147,483,647"; with decimals 2 as "21,474,836.47".
std::string grouped(int64_t value, int decimals)
{
    std::string digits = std::to_string(value);
    while (static_cast<int>(digits.size()) <= decimals) digits.insert(0, "0");
    const std::size_t point = digits.size() - static_cast<std::size_t>(decimals);
    std::string whole = digits.substr(0, point);
    for (int k = static_cast<int>(whole.size()) - 3; k > 0; k -= 3) whole.insert(static_cast<std::size_t>(k), ",");
    return decimals > 0 ? whole + "." + digits.substr(point) : whole;
}

void show_largest_value(char letter, int width, bool negative = false)
{
    const int64_t largest = largest_value(letter, width, negative);
    const char* end = negative ? "Smallest" : "Largest";
    const std::string sign = negative ? "-" : "";
    std::string text;
    if (letter == 'N' || letter == 'I') text = std::string(end) + " number for this line: " + sign + grouped(largest, 0);
    else if (letter == '%' || letter == '@')
        text = std::string(end) + " percentage for this line: " + sign + grouped(largest, 2);
    else if (letter == 'X') text = std::string(end) + " amount for this line: " + sign + grouped(largest, 0);
    else text = std::string(end) + " amount for this line: " + sign + grouped(largest, 2);
    platform::bell();
    show_text_message(text.c_str());
}

// Takes its text from the shared edit buffer, not from an argument, so edit_buffer and edit_width
// must still belong to this line when it is called. The type letter decides how many bytes are
// written: four for amounts and N, two for I, one for B and Y, and the width plus one for text.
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
        // A count is shown with "_" in its unused places and the editor picks its text up from the
        // screen, so those fillers must become blanks again before the number is moved right and
        // converted.
        blank_trailing(1);
        right_justify();
        int16_t v = decimal_16(b);
        std::memcpy(line.value, &v, sizeof v);
        break;
    }
    case 'B':
    // These lines hold a single character with no NUL after it; draw_page likewise reads just
    // value[0].
    case 'Y': *static_cast<char*>(line.value) = b[0]; break;
    default: {  // "A": the text and its NUL
        blank_trailing(0);
        // The storage behind a text line needs one byte more than its width: a line of width 8
        // gets 9 bytes, the last being the NUL.
        std::memcpy(line.value, b, static_cast<std::size_t>(input_state.edit_width) + 1);
        break;
    }
    }
}

}  // namespace

bool line_takes_value(const LineDef& line, int64_t value)
{
    const char letter = type_letter(line.type_byte);
    if (!number_letter(letter)) return true;
    int width = line.width;
    if (width > edit_buffer_size - 1) width = edit_buffer_size - 1;
    int64_t magnitude = value < 0 ? -value : value;
    if (letter == 'X') magnitude /= 100;  // whole dollars, kept in cents
    if (magnitude <= largest_value(letter, width, value < 0)) return true;
    show_largest_value(letter, width, value < 0);
    return false;
}

// A tax form's calculated line carries "C" three columns left of its field
// until F9 overrides it ("O"): what is typed there would be calculated away.
bool calculated_line(const LineDef& line)
{
    // The mark is read back from the screen, so the answer holds only while the line's page is
    // displayed. A field in column 3 or less has no room for a mark and counts as not calculated.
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
    if (!typed_value_fits(*line)) return;  // the line keeps what it held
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
    if (!typed_value_fits(line)) {
        show_largest_value(letter, width);
        return type_refused;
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
    // What the line showed, for a value it refuses.
    char shown[edit_buffer_size];
    std::memcpy(shown, input_state.edit_buffer, sizeof shown);
    cursor_off(0);

    int position = 0;
    bool modified = false;
    input_state.editing = &line;
    input_state.editing_changed = 0;

    // Edits the buffer until a key that leaves the line; returns that key.
    auto type_until_leaving = [&]() -> int {
        for (;;) {
            if (width != 0) {
                draw_field(line, line_bright(line) ? colours.attr_selection : colours.attr_key_label);
                set_cursor(line.row, line.column + position);
            }
            wait_key();
            int key = read_key(true);
            int key_class = classify_key(key);
            if (key_class == -1) return -key;
            if (key_class == 5) return key;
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
                if (position == width - 1 && settings.auto_advance == 'Y') return key::tab;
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
    };

    int result = type_until_leaving();
    // A value past what the line takes is refused as typed: the line shows
    // what it held again, a message names the largest value, and the cursor
    // stays on the line.
    while (modified && !typed_value_fits(line)) {
        std::memcpy(input_state.edit_buffer, shown, sizeof shown);
        modified = false;
        input_state.editing_changed = 0;
        position = 0;
        show_largest_value(letter, width);
        result = type_until_leaving();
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
