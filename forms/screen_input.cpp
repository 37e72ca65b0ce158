// Filling in the entry lines of a program screen (setup screens, dialogs,
// the calculator): the lines are edited like a tax form's, a few kinds of
// field only program screens have are checked, and the first key that is
// not navigation goes back to the screen that asked.
#include <algorithm>
#include <cstring>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int msg_invalid_value = 2;
constexpr int msg_bad_path = 24;
constexpr int key_alt_f1 = 226;
// The longest directory a setup screen edits, with room to complete it.
constexpr int max_directory_text = edit_buffer_size;

bool screen_file_is(const char* name) { return std::strcmp(forms.screen_file_name, name) == 0; }

char first_char(const LineDef& line)
{
    const char* value = static_cast<const char*>(line.value);
    return value ? value[0] : ' ';
}

int refuse(int message)
{
    show_message(message);
    return 0;
}

int check_directory(const LineDef& line)
{
    char* value = static_cast<char*>(line.value);
    if (!value || value == blank_value) return 1;
    char path[max_directory_text];
    int width = line.width;
    if (width > max_directory_text - 4) width = max_directory_text - 4;
    int length = 0;
    while (length < width && value[length]) {
        path[length] = value[length];
        ++length;
    }
    path[length] = 0;
    trim_trailing_blanks(path);
    length = static_cast<int>(std::strlen(path));
    if (length == 0) return 1;

    char drive = path[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    if (drive < 'A' || drive > 'Z') return refuse(msg_bad_path);
    if (length == 1) std::strcat(path, ":\\");
    else if (length == 2) std::strcat(path, "\\");
    else if (length > 3 && !platform::dos::directory_exists(path)) return refuse(msg_bad_path);

    // Back into the field, blank-padded to its width as the setup screens
    // keep their texts.
    int k = 0;
    for (; k < line.width && path[k]; ++k) value[k] = path[k];
    for (; k < line.width; ++k) value[k] = ' ';
    value[line.width] = 0;
    return 1;
}

// A colour number: 0 to 15, each of its two places a digit, "_" or blank.
int check_colour(const LineDef& line)
{
    const char* value = static_cast<const char*>(line.value);
    if (!value) return 1;
    // Only a text line of two places has a second character to read.
    const bool two_places = type_letter(line.type_byte) == 'A' && line.width >= 2;
    char text[3] = {value[0], value[0] && two_places ? value[1] : '\0', 0};
    for (int k = 0; k < 2; ++k) {
        char c = text[k];
        if (!(c >= '0' && c <= '9') && c != '_' && c != ' ' && c != 0)
            return refuse(msg_invalid_value);
    }
    const char* p = text;
    while (*p == ' ') ++p;
    int number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) number = number * 10 + (*p - '0');
    return number <= 15 ? 1 : refuse(msg_invalid_value);
}

// A number of up to three places typed as text: blanks and "_" around
// the digits, a minus in front when the number may be negative.
bool is_number_text(const LineDef& line, bool may_be_negative)
{
    const char* value = static_cast<const char*>(line.value);
    if (!value) return true;
    int k = 0;
    const int end = static_cast<int>(strnlen(value, line.width));
    while (k < end && (value[k] == ' ' || value[k] == '_')) ++k;
    if (k < end && value[k] == '-' && may_be_negative) ++k;
    const int digits_from = k;
    while (k < end && value[k] >= '0' && value[k] <= '9') ++k;
    const bool signed_without_digits = k == digits_from && digits_from > 0 && value[k - 1] == '-';
    while (k < end && (value[k] == ' ' || value[k] == '_')) ++k;
    return k == end && !signed_without_digits;
}

// The ten print options, each held to its own values: the two print
// modes, the yes/no answers, a number of copies, the margin and the offset.
int check_print_option(const LineDef& line, int field)
{
    const char c = first_char(line);
    bool ok = true;
    switch (field) {
    case 0:
    case 1: ok = c >= '1' && c <= '3'; break;
    case 3: ok = c >= '1' && c <= '9'; break;  // no copies at all prints nothing
    case 7: ok = is_number_text(line, false); break;
    case 8: ok = is_number_text(line, true); break;
    default: ok = c == 'Y' || c == 'N'; break;
    }
    return ok ? 1 : refuse(msg_invalid_value);
}

}  // namespace

int check_screen_field(int line_index, int page)
{
    const LineDef& line = forms.line_defs[line_index];
    const int first =
        forms.form_table[0].page_first_line[page < 0 || page > max_page_number ? 0 : page];
    if (line.code && std::strcmp(line.code, "DIR") == 0 && type_letter(line.type_byte) == 'A')
        return check_directory(line);
    if (screen_file_is("NYSCRN3.S91") && page == 3 && line_index == first + 6) {
        char c = first_char(line);
        return (c >= '1' && c <= '4') ? 1 : refuse(msg_invalid_value);
    }
    if (screen_file_is("NYSCRN3.S91") && page == 4 && line_index >= first && line_index < first + 10)
        return check_colour(line);
    if (screen_file_is("NYSCRN2.S91") && page == 8 && line_index >= first && line_index < first + 10)
        return check_print_option(line, line_index - first);
    return 1;
}

namespace {

// What a line's value takes: 'A' text, 'C' one character, 'I' 16 bits, 'L'
// 32 bits.
char storage_class(char letter)
{
    switch (letter) {
    case 'A': return 'A';
    case 'B':
    case 'Y': return 'C';
    case 'I': return 'I';
    default: return 'L';
    }
}

std::size_t storage_size(char storage)
{
    switch (storage) {
    case 'C': return 1;
    case 'I': return 2;
    default: return 4;
    }
}

}  // namespace

namespace {

// The bytes of a line's value, kept while the line is typed into.
struct ValueCopy {
    char bytes[edit_buffer_size + 1];
    std::size_t size = 0;
    void take(const LineDef& line)
    {
        size = 0;
        if (!line.value || line.value == blank_value) return;
        const char storage = storage_class(type_letter(line.type_byte));
        size = storage == 'A' ? std::min<std::size_t>(line.width + 1u, sizeof bytes)
                              : storage_size(storage);
        std::memcpy(bytes, line.value, size);
    }
    void put_back(const LineDef& line) const
    {
        if (size > 0 && line.value && line.value != blank_value) std::memcpy(line.value, bytes, size);
    }
};

// A line that cannot hold its variable: drawn as blanks, never stored into.
int refuse_line(LineDef& def)
{
    def.value = nullptr;
    def.type_byte = static_cast<uint8_t>(def.type_byte | 0x80);  // protected
    return 0;
}

}  // namespace

int bind_screen_line(int line, void* value, char kind, std::size_t size)
{
    if (line < 0 || line >= max_table_records) return 0;
    LineDef& def = forms.screen_set.line_defs[line];
    const char storage = storage_class(type_letter(def.type_byte));
    const bool fits = value != nullptr && storage == storage_class(kind) &&
                      (storage == 'A' ? size >= 1 : size >= storage_size(storage));
    if (!fits) return refuse_line(def);
    if (storage == 'A' && def.width + 1u > size) def.width = static_cast<uint8_t>(size - 1);
    def.value = value;
    return 1;
}

int bind_screen_line(int line, const char* text)
{
    if (line < 0 || line >= max_table_records) return 0;
    LineDef& def = forms.screen_set.line_defs[line];
    if (text == nullptr || storage_class(type_letter(def.type_byte)) != 'A') return refuse_line(def);
    // Drawing stops at the terminator and the width is kept, so a shorter
    // text than the line still clears what the line showed before.
    def.type_byte = static_cast<uint8_t>(def.type_byte | 0x80);
    def.value = const_cast<char*>(text);
    return 1;
}

int screen_input(int n, int page, bool esc_cancels)
{
    select_form(n);
    int line = first_entry_line(n, page);
    for (;;) {
        if (!line_on_page(n, page, line)) {
            page = page_of_line(n, line);
            video.current_attribute = colours.attr_blank;
            clear_window(0, 3, 1, 22, 80);
            draw_page(n, page, 1);
        }
        ValueCopy before;
        before.take(forms.line_defs[line]);
        int key = input_line(line);
        const bool cancelled = esc_cancels && (key == -key::esc || key == -key::f10);
        const bool unchecked =
            key == -key::f1 || key == -key_alt_f1 || key == -key::alt_1 || cancelled;
        if (!unchecked && !check_screen_field(line, page)) {
            // A refused choice or number never stays in the setting: the
            // field shows again what it held. A path stays to be corrected.
            const LineDef& def = forms.line_defs[line];
            if (!(def.code && std::strcmp(def.code, "DIR") == 0)) {
                before.put_back(def);
                draw_page(n, page, 0);
            }
            continue;
        }
        switch (key) {
        case key::tab:
        case key::enter:
            line = next_line(n, page, line);
            if (line == forms.form_table[n].page_first_line[std::clamp(page, 0, max_page_number)] &&
                shell.end_of_screen_key != 0)
                return shell.end_of_screen_key;
            break;
        case key::shift_tab:
        case key::up: line = previous_line(n, page, line); break;
        case key::down: line = next_row_line(n, page, line); break;
        case key::home: line = first_entry_line(n, page); break;
        case key::end: line = last_entry_line(n, page); break;
        case key::pgdn: line = next_page_line(n, page); break;
        case key::pgup: line = previous_page_line(n, page); break;
        default: return key < 0 ? -key : key;
        }
    }
}
