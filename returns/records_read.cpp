// Reading a return file back into memory, record by record. The file is
// outside input: every record is checked against the form definitions
// before a byte of it is stored, a damaged file stops with "Error loading
// tax return" and leaves no half-read return behind (nothing that could be
// continued, or saved over the damaged file), and the file is only ever
// opened for reading. The file is read in large pieces through one buffer
// of fixed size, and its records are taken from there.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>

#include "calc/calc.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/return_records.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

using namespace return_records;

namespace {

constexpr int path_size = 80;
constexpr int skip_chunk = 512;
constexpr int max_body = max_record_length - length_field_size;

// The pieces the file is read in. One buffer (the writer's) serves every
// load, so a large return costs a few reads and no more memory than a small
// one.
constexpr std::size_t read_piece = file_buffer_size;

struct ReaderState {
    int handle = -1;
    int entries = 0;       // form records read so far
    int active_form = 0;   // the form the line records belong to; 0 before the first
    int active_lines = 0;  // its number of entry lines
    bool recalculate = false;
    // The file's bytes read so far and not yet taken.
    uint8_t* buffer = file_buffer;
    std::size_t position = 0;
    std::size_t filled = 0;
    long unread = -1;      // bytes of the file not read yet, by its size; -1 unknown
    bool read_failed = false;
    int record = 0;        // the record being read, from 1
};

char problem_text[120];

// A form's short name for the problem text.
const char* short_name(int f)
{
    if (f < 1 || f >= form_count || !forms.form_table[f].short_name) return "?";
    return forms.form_table[f].short_name;
}

// Notes what is wrong and gives the message number back.
int problem(int message, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(problem_text, sizeof problem_text, format, args);
    va_end(args);
    // Short names are blank-padded.
    char* out = problem_text;
    for (const char* in = problem_text; *in; ++in)
        if (!(*in == ' ' && (in[1] == ' ' || in[1] == ')' || in[1] == 0 || in[1] == ','))) *out++ = *in;
    *out = 0;
    return message;
}

// The next piece of the file into the buffer; false at its end or after a
// read error.
bool refill(ReaderState& state)
{
    if (state.read_failed || state.unread == 0) return false;
    // No more is asked for than the file holds, so its end costs no read.
    std::size_t want = read_piece;
    if (state.unread > 0) want = std::min(want, static_cast<std::size_t>(state.unread));
    int got = platform::dos::read_file(state.handle, state.buffer, static_cast<int>(want));
    state.position = 0;
    state.filled = 0;
    if (got < 0) {
        state.read_failed = true;
        return false;
    }
    if (got == 0) {
        state.unread = 0;
        return false;
    }
    state.filled = static_cast<std::size_t>(got);
    // The size told where the file ends: no read is spent to find it again.
    if (state.unread > 0) state.unread = std::max(0L, state.unread - got);
    return true;
}

// As a read of the file would: the bytes taken, fewer at its end, -1 after a
// read error.
int take(ReaderState& state, uint8_t* out, int count)
{
    int total = 0;
    while (total < count) {
        if (state.position == state.filled && !refill(state)) break;
        std::size_t piece =
            std::min(state.filled - state.position, static_cast<std::size_t>(count - total));
        std::memcpy(out + total, state.buffer + state.position, piece);
        state.position += piece;
        total += static_cast<int>(piece);
    }
    return state.read_failed ? -1 : total;
}

bool is_main_form(int n) { return n == 1 || n == 11 || n == 15; }

// What a read that came up short means: a drive fault, or a file that ends
// in the middle of a record.
int short_read_error() { return shell.disk_error_code != 255 ? msg_drive_error : msg_load_error; }

int read_header(const uint8_t* body, int size, ReaderState& state)
{
    if (size < header_length - length_field_size)
        return problem(msg_load_error, "the header, record %d, is cut short", state.record);
    const uint8_t* date = body + header_date_offset - length_field_size;
    char mark[3];
    for (int k = 0; k < 3; ++k) {
        char c = static_cast<char>(date[k]);
        mark[k] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (std::memcmp(mark, "TAX", 3) == 0) state.recalculate = true;
    const uint8_t* text = body + header_description_offset - length_field_size;
    char* description = return_file.return_description;
    int k = 0;
    for (; k < header_description_size && text[k]; ++k) description[k] = static_cast<char>(text[k]);
    for (; k < header_description_size; ++k) description[k] = ' ';
    description[header_description_size] = 0;
    return writer_ok;
}

// The block that follows the "S" record; a block cut short keeps the
// amounts it holds.
int read_carried(ReaderState& state)
{
    uint8_t block[carried_values_size];
    serialise_carried_values(carried_values, std::span<uint8_t, carried_values_size>(block));
    int got = take(state, block, carried_values_size);
    if (got > 0) deserialise_carried_values(carried_values, std::span<const uint8_t, carried_values_size>(block));
    if (got != static_cast<int>(carried_values_size))
        return problem(short_read_error(), "cut short in record %d (the carried amounts)", state.record);
    return writer_ok;
}

// A record of an older layout: the bytes after it are passed over.
int skip_old_layout(ReaderState& state)
{
    uint8_t chunk[skip_chunk];
    int left = old_layout_skip;
    while (left > 0) {
        int want = std::min(left, skip_chunk);
        int got = take(state, chunk, want);
        if (got != want) return problem(short_read_error(), "cut short in record %d (an old layout's block)", state.record);
        left -= got;
    }
    return writer_ok;
}

int read_form(const uint8_t* body, int size, ReaderState& state)
{
    const int r = state.record;
    if (size < form_record_length - length_field_size)
        return problem(msg_load_error, "the form record, record %d, is cut short", r);
    if (state.entries >= max_return_forms)
        return problem(msg_load_error, "more than %d forms (record %d)", max_return_forms, r);
    ReturnForm entry;
    decode_return_form(body + 1, entry);
    const int f = entry.form;
    if (f < 1 || f > 17) return problem(msg_load_error, "unknown form number %d in record %d", f, r);
    // Entry 0 is the return's main form, and a return has only one.
    if (is_main_form(f) != (state.entries == 0)) {
        if (state.entries == 0)
            return problem(msg_load_error, "the first form, in record %d, is form %d, not a main form", r, f);
        return problem(msg_load_error, "a second main form, form %d, in record %d", f, r);
    }
    if (entry.parent_form >= form_count)
        return problem(msg_load_error, "unknown parent form number %d in record %d", entry.parent_form, r);
    FormEntry& table = forms.form_table[f];
    if (copy_limit_reached(f))
        return problem(msg_load_error, "more copies of form %d than it may have, in record %d", f, r);
    // Copies are numbered 1, 2, ... in list order, and every form's parent
    // stands before it in the list, as the program builds every return: so
    // no two entries share a form and copy, and no chain of parents can
    // lead back to where it started (deleting such a return would never end).
    if (!is_main_form(f)) {
        if (entry.copy_number != table.copy_count + 1)
            return problem(msg_load_error, "copies of form %d out of order: copy %d in record %d after %d", f,
                           entry.copy_number, r, table.copy_count);
        const int p = entry.parent_form;
        const bool parent_read = is_main_form(p)
                                     ? return_list.list[0].form == p
                                     : p >= 1 && p <= 17 && entry.parent_copy >= 1 &&
                                           entry.parent_copy <= forms.form_table[p].copy_count;
        if (!parent_read)
            return problem(msg_load_error, "form %d copy %d in record %d: its parent, form %d copy %d, is not before it",
                           f, entry.copy_number, r, p, entry.parent_copy);
    }

    // A form this program cannot show is not taken into the list.
    if (!activate_form(f)) return problem(msg_load_error, "form %d of record %d has no definition", f, r);
    const int n = state.entries;
    entry.work_file_pos = -1;
    // The copy chain is kept by the list itself, never taken on trust from
    // the file: the last copy holds its own index, the main form 0.
    entry.next_copy = static_cast<uint8_t>(is_main_form(f) ? 0 : n);
    if (!is_main_form(f) && table.copy_count > 0)
        return_list.list[table.last_copy].next_copy = static_cast<uint8_t>(n);
    return_list.list[n] = entry;
    state.entries = n + 1;
    return_list.last_form_index = static_cast<int16_t>(n);
    state.active_form = 0;

    if (!is_main_form(f)) ++table.copy_count;
    if (table.first_copy == 0) table.first_copy = static_cast<uint8_t>(n);
    else if (!save_copy(table.last_copy)) return problem(msg_temp_storage, "the work file failed at record %d", r);
    activate_form(f);
    clear_form_values(f);
    table.last_copy = static_cast<uint8_t>(n);
    table.current_copy = static_cast<uint8_t>(n);
    state.active_form = f;
    state.active_lines = line_total(f);
    return writer_ok;
}

// Replaces the first count bytes of a little-endian number.
int32_t patch_number(int32_t value, const uint8_t* bytes, int count, int size)
{
    uint8_t image[4];
    put_u32(image, static_cast<uint32_t>(value));
    std::memcpy(image, bytes, static_cast<std::size_t>(std::min(count, size)));
    if (size == 2) return static_cast<int16_t>(get_u16(image));
    return static_cast<int32_t>(get_u32(image));
}

const char* class_name(char value_class)
{
    switch (value_class) {
    case 'A': return "a text";
    case 'B': return "a character";
    case 'Y': return "a yes/no answer";
    case 'I': return "a count";
    default: return "an amount";
    }
}

int read_line(const uint8_t* body, int size, ReaderState& state)
{
    const int r = state.record;
    if (state.active_form == 0) return problem(msg_load_error, "record %d holds a line before any form", r);
    // The form's name is only wanted for a message.
    auto name = [&] { return short_name(state.active_form); };
    if (size < line_record_overhead - length_field_size)
        return problem(msg_load_error, "the line record, record %d (form %s), is cut short", r, name());
    const int j = get_u16(body + 1);
    const uint8_t stored_type = body[3];
    const uint8_t link = body[4];
    if (j >= state.active_lines) return problem(msg_load_error, "form %s has no line %d (record %d)", name(), j, r);
    if ((link & link_index_mask) >= max_return_forms)
        return problem(msg_load_error, "record %d (form %s line %d) links to entry %d", r, name(), j, link & link_index_mask);
    LineDef& line = forms.line_defs[j];
    const char stored = value_class(stored_type);
    const char current = value_class(line.type_byte);
    const bool fixed_class = stored == 'A' || stored == 'I' || stored == 'B' || stored == 'Y';
    if (fixed_class && stored != current)
        return problem(msg_load_error, "record %d (form %s line %d) holds %s where the line takes %s", r, name(), j,
                       class_name(stored), class_name(current));

    const uint8_t* value = body + line_record_overhead - length_field_size;
    const int count = size - (line_record_overhead - length_field_size);
    if ((current == 'B' || current == 'Y') && count < 1)
        return problem(msg_load_error, "record %d (form %s line %d) has no value", r, name(), j);
    forms.line_links[j] = link;
    if (!line.value) return writer_ok;
    const int field = value_field_size(current, line.width);
    uint8_t* target = static_cast<uint8_t*>(line.value);
    switch (current) {
    case 'A':
        // A text wider than its line keeps what fits.
        std::memcpy(target, value, static_cast<std::size_t>(std::min(count, field)));
        target[line.width] = 0;
        break;
    case 'B':
    case 'Y': target[0] = value[0]; break;
    case 'I': {
        int16_t number;
        std::memcpy(&number, target, sizeof number);
        number = static_cast<int16_t>(patch_number(number, value, count, 2));
        std::memcpy(target, &number, sizeof number);
        break;
    }
    default: {
        int32_t number;
        std::memcpy(&number, target, sizeof number);
        number = patch_number(number, value, count, 4);
        std::memcpy(target, &number, sizeof number);
        break;
    }
    }
    return writer_ok;
}

// The next count bytes of the file: in the buffer where they lie whole
// there, else gathered into spare; nullptr when fewer are left (*got says
// how many, -1 after a read error).
const uint8_t* next_bytes(ReaderState& state, uint8_t* spare, int count, int* got)
{
    if (state.filled - state.position >= static_cast<std::size_t>(count)) {
        const uint8_t* at = state.buffer + state.position;
        state.position += static_cast<std::size_t>(count);
        *got = count;
        return at;
    }
    *got = take(state, spare, count);
    return *got == count ? spare : nullptr;
}

// Where a record cut short belongs, from what of it could be read.
int cut_short(const ReaderState& state, const uint8_t* spare, int got)
{
    if (got >= 3 && state.active_form != 0 && spare[0] != 'H' && spare[0] != 'F' && spare[0] != 'S')
        return problem(short_read_error(), "cut short in record %d (form %s line %d)", state.record,
                       short_name(state.active_form), get_u16(spare + 1));
    if (state.active_form != 0)
        return problem(short_read_error(), "cut short in record %d (after form %s)", state.record,
                       short_name(state.active_form));
    return problem(short_read_error(), "cut short in record %d", state.record);
}

int read_records(ReaderState& state)
{
    uint8_t spare[max_body];
    for (;;) {
        int got;
        ++state.record;
        const uint8_t* length_bytes = next_bytes(state, spare, length_field_size, &got);
        if (got == 0) return writer_ok;
        if (!length_bytes) return cut_short(state, spare, 0);
        int size = get_u16(length_bytes) - length_field_size;
        if (size < 1 || size > max_body)
            return problem(msg_load_error, "record %d is %d bytes long, outside 3 to %d", state.record,
                           size + length_field_size, max_body + length_field_size);
        const uint8_t* body = next_bytes(state, spare, size, &got);
        if (!body) return cut_short(state, spare, got);
        int result;
        switch (body[0]) {
        case 'H': result = read_header(body, size, state); break;
        case 'S': result = read_carried(state); break;
        case 'F': result = read_form(body, size, state); break;
        case 'I':
        case 'B': result = skip_old_layout(state); break;
        default: result = read_line(body, size, state); break;
        }
        if (result != writer_ok) return result;
    }
}

// The return list holds no form: no main form until one is read.
void empty_return_list()
{
    for (int n = 1; n <= 17; ++n) {
        FormEntry& entry = forms.form_table[n];
        entry.copy_count = entry.first_copy = entry.last_copy = entry.current_copy = 0;
    }
    return_list.last_form_index = 0;
    return_list.list[0] = ReturnForm{};
    return_list.list[0].work_file_pos = -1;
}

}  // namespace

const char* load_problem() { return problem_text; }

int read_return_file()
{
    empty_return_list();
    problem_text[0] = 0;

    char path[path_size];
    make_path(path, sizeof path, settings.data_directory, return_file.return_file_name, ".NY1");
    ReaderState state;
    shell.disk_error_code = 255;
    state.handle = platform::dos::open_file(path, platform::dos::open_read);
    int result = msg_drive_error;
    if (state.handle >= 0) {
        state.unread = platform::dos::file_size(state.handle);
        // The copies read go to the work file together at the end.
        defer_work_file_writes();
        result = read_records(state);
        if (!flush_work_file_writes() && result == writer_ok) result = msg_temp_storage;
        platform::dos::close_file(state.handle);
        // A return without its main form is no return.
        if (result == writer_ok && state.entries == 0) result = problem(msg_load_error, "no forms in the file");
    } else {
        problem(msg_drive_error, "it cannot be opened");
    }
    if (result != writer_ok) {
        // Part of a return is no return: the memory is emptied, so
        // "continue" finds nothing and no save can write it over the file.
        empty_return_list();
        clear_return();
        show_message(result);
        return 0;
    }
    if (state.recalculate) settle_return();
    return 1;
}
