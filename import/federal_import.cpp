// Reading a federal return file into the state return in memory. The file
// is written by another program and read only: every record is bounded by
// its length before a byte of it is used, a value never reaches past the
// state line it goes into, and a damaged record stops the import with
// "Error loading tax return" while the lines copied before it stay.
#include <cstdint>
#include <cstring>

#include "calc/calc.h"
#include "forms/forms.h"
#include "import/import.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

using platform::dos::Stream;

constexpr int min_record_length = 2;    // a length field and nothing else
constexpr int max_record_length = 258;
constexpr int max_body = max_record_length - 2;
constexpr int carried_skip = 4980;      // bytes after an "S" record
constexpr int old_layout_skip = 3960;   // bytes after an "I" or "B" record
constexpr int line_fields = 5;          // type letter, line index, type byte, link byte
constexpr int header_fields = 39;       // type letter, date, time, description
constexpr int description_at = 14;      // in the record body, after the type letter
constexpr int description_size = 25;
constexpr int msg_drive_error = 10;
constexpr int msg_load_error = 28;
constexpr int msg_list_full = 16;
constexpr int no_error = 0;
constexpr int path_size = 80;
constexpr int itemized_answer_line = 19;  // the same field in the three main forms

bool is_main_form(int n) { return n == 1 || n == 11 || n == 15; }

// A short read is a drive fault when one was recorded, else a file that
// ends inside a record.
int short_read_error() { return shell.disk_error_code != 255 ? msg_drive_error : msg_load_error; }

bool read_bytes(Stream* stream, uint8_t* out, int count)
{
    for (int k = 0; k < count; ++k) {
        int c = stream->get();
        if (c < 0) return false;
        out[k] = static_cast<uint8_t>(c);
    }
    return true;
}

bool skip_bytes(Stream* stream, int count)
{
    for (int k = 0; k < count; ++k)
        if (stream->get() < 0) return false;
    return true;
}

uint16_t u16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

void take_description(const uint8_t* text)
{
    char* description = return_file.return_description;
    int k = 0;
    for (; k < description_size && text[k]; ++k) description[k] = static_cast<char>(text[k]);
    for (; k < description_size; ++k) description[k] = ' ';
    description[description_size] = 0;
}

// The state form of an entry made current, added first (with its missing
// parents) when the return has none; false when the return cannot hold it.
bool make_target_current(int s)
{
    if (s < 1 || s >= form_count) return false;
    if (is_main_form(s)) {
        if (s != return_list.list[0].form) return false;
    } else {
        if (forms.form_table[s].copy_count == 0) add_form_to_return(s);
        if (forms.form_table[s].copy_count == 0) {
            // The recalculation's status text would hide the list's message.
            if (return_list.last_form_index >= max_return_forms - 1) import_state.deferred_message = msg_list_full;
            return false;
        }
    }
    return activate_form(s) != 0;
}

int16_t clamp_count(int32_t value)
{
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

// The value into line k of the current form by the entry's class. A line
// of another kind than the class, or without a field, takes nothing.
// false when the value is too short for its class.
bool store_value(const FederalMapping& entry, const uint8_t* value, int count)
{
    const int s = entry.state_form;
    const int k = entry.state_line;
    // The count of lines, not last_line: that wraps round on an empty definition.
    const FormEntry& table = forms.form_table[s];
    if (k >= table.page_first_line[table.page_count + 1] || k > max_table_records) return true;
    LineDef& line = forms.line_defs[k];
    if (!line.value) return true;
    const char letter = type_letter(line.type_byte);
    switch (entry.value_class) {
    case 'A': {
        if (letter != 'A') return true;
        // Cut at the line's width, ended at the federal text's terminator
        // or at the record's end, blank-padded as the state's texts are.
        char* text = static_cast<char*>(line.value);
        const int width = line.width;
        int n = 0;
        for (; n < width && n < count && value[n] != 0; ++n) text[n] = static_cast<char>(value[n]);
        for (; n < width; ++n) text[n] = ' ';
        text[width] = 0;
        return true;
    }
    case 'B':
    case 'Y':
        if (count < 1) return false;
        if (letter == 'B' || letter == 'Y') *static_cast<char*>(line.value) = static_cast<char>(value[0]);
        return true;
    case 'I': {
        if (count < 2) return false;
        if (letter != 'I') return true;
        int16_t number = static_cast<int16_t>(u16(value));
        if (entry.adds) {
            int16_t old = 0;
            std::memcpy(&old, line.value, sizeof old);
            number = clamp_count(static_cast<int32_t>(old) + number);
        }
        std::memcpy(line.value, &number, sizeof number);
        return true;
    }
    default: {
        if (count < 4) return false;
        if (letter == 'A' || letter == 'B' || letter == 'Y' || letter == 'I') return true;
        int32_t number = static_cast<int32_t>(static_cast<uint32_t>(u16(value)) |
                                              (static_cast<uint32_t>(u16(value + 2)) << 16));
        if (entry.adds) {
            int32_t old = 0;
            std::memcpy(&old, line.value, sizeof old);
            number = add_money(old, number);
        }
        std::memcpy(line.value, &number, sizeof number);
        return true;
    }
    }
}

bool is_withholding_class(char c) { return c == 'S' || c == 'L' || c == 'W' || c == 'T' || c == 'U'; }

// A line record of the current federal form; false when it is damaged.
bool take_line(const uint8_t* body, int size)
{
    if (size < line_fields) return false;
    const int federal_line = u16(body + 1);
    const uint8_t* value = body + line_fields;
    const int count = size - line_fields;
    const FederalMapping* entry =
        find_mapping(mapping_table(return_list.list[0].form), import_state.federal_form, federal_line);
    if (!entry) return true;
    if (!make_target_current(entry->state_form)) return true;
    if (is_withholding_class(entry->value_class)) return take_withholding(entry->value_class, value, count);
    return store_value(*entry, value, count);
}

// Every record of the file in turn; the message of the first damage, or
// no_error.
int read_records(Stream* stream)
{
    uint8_t body[max_body];
    for (;;) {
        int low = stream->get();
        if (low < 0) return no_error;  // the end of the file between records
        int high = stream->get();
        if (high < 0) return short_read_error();
        const int length = low | (high << 8);
        if (length < min_record_length || length > max_record_length) return msg_load_error;
        const int size = length - 2;
        // A record of only its length holds no type letter: nothing to take.
        if (size == 0) continue;
        if (!read_bytes(stream, body, size)) return short_read_error();
        switch (body[0]) {
        case 'H':
            if (size < header_fields) return msg_load_error;
            take_description(body + description_at);
            break;
        case 'S':
            if (!skip_bytes(stream, carried_skip)) return short_read_error();
            break;
        case 'I':
        case 'B':
            if (!skip_bytes(stream, old_layout_skip)) return short_read_error();
            break;
        case 'F':
            if (size < 2) return msg_load_error;
            import_state.federal_form = body[1];
            break;
        default:
            if (!take_line(body, size)) return msg_load_error;
            break;
        }
    }
}

void store_sums()
{
    set_amount(11, 30, import_state.state_wages);
    set_main_money(mv::state_withheld, import_state.state_withheld);
    set_main_money(mv::city_withheld, import_state.city_withheld);
    set_main_money(mv::yonkers_withheld, import_state.yonkers_withheld);
}

// Form 17's line 1 follows the itemized subtraction of the main form.
void fill_limitation_worksheet()
{
    constexpr int worksheet = 17;
    if (forms.form_table[worksheet].copy_count == 0) return;
    const int previous = forms.work_area_form;
    swap_work_area(worksheet);
    set_amount(worksheet, 1, main_money(mv::itemized_subtraction));
    if (previous != 0) swap_work_area(previous);
}

void make_current_again(int form, int copy)
{
    if (form <= 0) return;
    activate_form(form);
    if (!is_main_form(form) && copy > 0) select_copy(form, copy);
}

}  // namespace

int import_federal_return()
{
    const int remembered = forms.resident_form;
    const int remembered_copy =
        remembered > 0 && remembered < form_count ? forms.form_table[remembered].current_copy : 0;
    reset_import_state();

    char path[path_size];
    make_path(path, sizeof path, settings.federal_directory, return_file.return_file_name, ".R91");
    shell.disk_error_code = 255;
    Stream* stream = platform::dos::open_stream(path, "rb");
    if (!stream) {
        show_message(msg_drive_error);
        return 0;
    }
    // Only a file that opened changes the return.
    set_main_count(mv::dependent_count, 0);
    const int error = read_records(stream);
    stream->close();
    delete stream;
    if (error != no_error) {
        make_current_again(remembered, remembered_copy);
        show_message(error);
        return 0;
    }

    store_sums();
    // The itemized answer: "X" on the federal return is a yes.
    set_character(1, itemized_answer_line, character(1, itemized_answer_line) == 'X' ? 'Y' : 'N');
    fill_limitation_worksheet();
    settle_return();
    make_current_again(remembered, remembered_copy);
    if (import_state.deferred_message != 0) show_message(import_state.deferred_message);
    return 1;
}
