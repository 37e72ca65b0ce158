// The options file "RE91.OPT": the settings as lettered text lines, read at
// start-up (and from the federal program's "fed91.opt") and written at exit.
//
// Each line is its letter followed at once by its data. Text lines hold the
// setting unchanged, trailing blanks included; D, E, F, J, S and V hold
// characters at fixed positions. A damaged file never writes past a
// setting: a text longer than its setting is cut at the setting's width, a
// fixed-layout line that is too short sets only the positions it has, and a
// colour number that is not 0 to 15 keeps the colour it replaces.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "screen/screen.h"
#include "settings/options_text.h"
#include "settings/settings.h"

namespace {

constexpr std::size_t line_buffer_size = 256;  // the file's lines are at most 112 characters
constexpr int colour_count = 10;
constexpr int code_tables = 5;
constexpr int codes_per_table = 11;
constexpr int32_t large_work_disk = 2000000;

constexpr const char* options_file_name = "RE91.OPT";
constexpr const char* line_order = "ABCDEFGHIJKLMNOPQRSTUVX";

struct TextLine {
    char letter;
    char* setting;
    std::size_t size;
};

const TextLine text_lines[] = {
    {'A', settings.federal_directory, sizeof settings.federal_directory},
    {'B', settings.data_directory, sizeof settings.data_directory},
    {'C', settings.work_directory, sizeof settings.work_directory},
    {'G', settings.setup_string, sizeof settings.setup_string},
    {'H', settings.left_margin_text, sizeof settings.left_margin_text},
    {'I', settings.top_offset_text, sizeof settings.top_offset_text},
    {'K', settings.p_text_11a, sizeof settings.p_text_11a},
    {'L', settings.p_text_30b, sizeof settings.p_text_30b},
    {'M', settings.p_text_30c, sizeof settings.p_text_30c},
    {'N', settings.p_text_20, sizeof settings.p_text_20},
    {'O', settings.p_text_10, sizeof settings.p_text_10},
    {'P', settings.p_text_11b, sizeof settings.p_text_11b},
    {'Q', settings.p_text_6, sizeof settings.p_text_6},
    {'R', settings.p_text_12, sizeof settings.p_text_12},
    {'T', settings.p_text_2, sizeof settings.p_text_2},
    {'U', settings.p_text_30a, sizeof settings.p_text_30a},
    {'X', settings.federal_program_directory, sizeof settings.federal_program_directory},
};

char* const d_settings[] = {
    &settings.print_selection, &settings.main_form_mode, &settings.pause_each_page,
    &settings.spare_option_4,  &settings.other_form_mode, &settings.spare_option_6,
    &settings.rule_codes,      &settings.spare_option_8, &settings.spare_option_9,
    &settings.print_to_file,   &settings.forms_data_file, &settings.copies,
    &settings.collate,
};
char* const f_settings[] = {
    &settings.whole_dollars,
    &settings.directory_sort,
    &settings.show_descriptions,
    &settings.auto_advance,
};
char* const s_settings[] = {&settings.printer_type, &settings.printer_port};

const TextLine* find_text_line(char letter) {
    for (const TextLine& line : text_lines)
        if (line.letter == letter) return &line;
    return nullptr;
}

// Positions 1 to n of the data into single-character settings, as far as
// the data goes.
template <std::size_t N>
void read_positions(char* const (&targets)[N], const char* data, std::size_t length) {
    for (std::size_t i = 0; i < N && i < length; ++i) *targets[i] = data[i];
}

void read_colour_line(const char* data, std::size_t length) {
    for (int i = 0; i < colour_count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * 2;
        if (at + 2 > length) break;
        int value = 0;
        if (!parse_colour_text(data + at, 2, value)) continue;
        settings.colour_numbers[i][0] = data[at];
        settings.colour_numbers[i][1] = data[at + 1];
        settings.colour_numbers[i][2] = '\0';
    }
    derive_colours();
}

void read_codes_line(const char* data, std::size_t length) {
    if (length >= 1) settings.code_source = data[0];
    std::size_t at = 1;
    for (int i = 0; i < codes_per_table; ++i) {
        for (int table = 0; table < code_tables; ++table, at += 2) {
            if (at + 2 > length) continue;  // a short line keeps the codes it lacks
            settings.manual_codes[table][i] = static_cast<int16_t>(text_value(data + at, 2));
        }
    }
}

void apply_line(const char* line) {
    const char letter = line[0];
    const char* data = line + 1;
    const std::size_t length = std::strlen(data);
    if (const TextLine* text = find_text_line(letter)) {
        set_text_setting(text->setting, text->size, data);
        if (letter == 'H')
            settings.left_margin = static_cast<int16_t>(
                text_value(settings.left_margin_text, std::strlen(settings.left_margin_text)));
        if (letter == 'I')
            settings.top_offset = static_cast<int16_t>(
                text_value(settings.top_offset_text, std::strlen(settings.top_offset_text)));
        return;
    }
    switch (letter) {
    case 'D': read_positions(d_settings, data, length); break;
    case 'E': read_colour_line(data, length); break;
    case 'F': read_positions(f_settings, data, length); break;
    case 'J':
        if (length >= 1) settings.p_mark = data[0];
        break;
    case 'S': read_positions(s_settings, data, length); break;
    case 'V': read_codes_line(data, length); break;
    default: break;  // other letters (W among them) are not ours
    }
}

// A single-character setting goes out as itself; one never set (NUL) goes
// out as a blank, so the fixed positions after it stay in place.
char position_char(char setting) { return setting == '\0' ? ' ' : setting; }

template <std::size_t N>
void append_positions(char*& out, char* const (&sources)[N]) {
    for (char* source : sources) *out++ = position_char(*source);
}

// The colour numbers the file gets: under --mono the file's own, unless
// the user chose other colours than the monochrome ones during the run.
using ColourNumbers = char[colour_count][3];
const ColourNumbers& written_colours() {
    if (!shell.colours_kept) return settings.colour_numbers;
    for (int i = 0; i < colour_count; ++i)
        if (std::strcmp(settings.colour_numbers[i], mono_colour_number(i)) != 0)
            return settings.colour_numbers;
    return shell.kept_colour_numbers;
}

// The data of one line, letter first, into buffer (line_buffer_size bytes).
void compose_line(char letter, char* buffer) {
    char* out = buffer;
    *out++ = letter;
    if (const TextLine* text = find_text_line(letter)) {
        const std::size_t length = strnlen(text->setting, text->size - 1);
        std::memcpy(out, text->setting, length);
        out += length;
    } else {
        switch (letter) {
        case 'D': append_positions(out, d_settings); break;
        case 'E':
            for (int i = 0; i < colour_count; ++i) {
                const char* number = written_colours()[i];
                const std::size_t length = strnlen(number, 2);
                *out++ = length > 0 ? number[0] : ' ';
                *out++ = length > 1 ? number[1] : ' ';
            }
            break;
        case 'F': append_positions(out, f_settings); break;
        case 'J': *out++ = position_char(settings.p_mark); break;
        case 'S': append_positions(out, s_settings); break;
        case 'V':
            *out++ = position_char(settings.code_source);
            for (int i = 0; i < codes_per_table; ++i) {
                for (int table = 0; table < code_tables; ++table) {
                    // A longer number (negative, or 100 and more) keeps only
                    // its first two characters.
                    char number[16];
                    format_int(settings.manual_codes[table][i], number, 2);
                    *out++ = number[0];
                    *out++ = number[1];
                }
            }
            break;
        default: break;
        }
    }
    *out++ = '\n';
    *out = '\0';
}

// Closes a stream and gives back its memory; false when a write or the close
// failed.
bool finish_stream(platform::dos::Stream* stream) {
    const bool closed = stream->close();
    delete stream;
    return closed;
}

}  // namespace

void set_text_setting(char* setting, std::size_t size, const char* text) {
    if (size == 0) return;
    std::size_t length = 0;
    while (length + 1 < size && text[length] != '\0') {
        setting[length] = text[length];
        ++length;
    }
    setting[length] = '\0';
}

int text_value(const char* text, std::size_t length) {
    std::size_t at = 0;
    while (at < length && text[at] == ' ') ++at;
    bool negative = false;
    if (at < length && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    int value = 0;
    // Settings texts are a few characters; the bound keeps junk from
    // overflowing.
    while (at < length && text[at] >= '0' && text[at] <= '9' && value < 100000000) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    return negative ? -value : value;
}

void choose_work_file_mode() {
    // Different drives for data and work keep the work file open whatever
    // their size; on one small drive (a diskette) it is opened per access.
    auto drive_of = [](const char* directory) {
        const char c = directory[0];
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    };
    const char data_drive = drive_of(settings.data_directory);
    const char work_drive = drive_of(settings.work_directory);
    if (data_drive != work_drive || disk_capacity(work_drive) >= large_work_disk)
        shell.work_file_mode = '2';
    else
        shell.work_file_mode = '1';
}

void read_options(platform::dos::Stream* stream) {
    char line[line_buffer_size];
    while (read_text_line(line, sizeof line, stream)) apply_line(line);
    shell.options_read_failed = stream->failed() ? 1 : 0;
    finish_stream(stream);
    choose_work_file_mode();
}

// An options file that is there but cannot be read holds settings this run
// never saw: it is left as it is rather than replaced by the defaults.
static bool options_file_unreadable() {
    if (shell.options_unreadable) return true;
    return platform::dos::file_exists(options_file_name) &&
           !platform::dos::file_readable(options_file_name);
}

void use_mono_for_this_run() {
    std::memcpy(shell.kept_colour_numbers, settings.colour_numbers, sizeof shell.kept_colour_numbers);
    shell.colours_kept = true;
    apply_mono_colours();
}

bool write_options() {
    if (options_file_unreadable()) return true;
    // A file that already says all this (as a run that changed no setting
    // leaves it) is not written again: the bytes on the disk are the same.
    std::string text;
    char composed[line_buffer_size];
    for (const char* letter = line_order; *letter != '\0'; ++letter) {
        compose_line(*letter, composed);
        for (const char* c = composed; *c != '\0'; ++c) {
            if (*c == '\n') text += '\r';
            text += *c;
        }
    }
    if (platform::dos::file_holds(options_file_name, text.data(), text.size())) return true;
    // Under a temporary name, on the disk before it takes the old file's
    // place in one step: a kill or a failure at any moment leaves the old
    // file or the new one.
    platform::dos::DurableFile file;
    return file.begin(options_file_name) && file.write(text.data(), text.size()) && file.sync() &&
           (file.commit() || file.placed());
}

