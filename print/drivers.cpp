// The printer description: printer names, the driver file of each printer
// type and its 15 control strings in a pool of 200 bytes, the codes set by
// hand, and the user's set-up string.
#include <cstring>

#include "print/print.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int msg_no_driver = 32;
constexpr int min_code_room = 6;  // each string takes at least this much of the pool
constexpr int driver_line_size = 512;

struct PrinterType {
    char type;
    const char* name;
    const char* driver_file;
};

// Any type outside the table is the last row.
constexpr PrinterType printer_types[] = {
    {'1', "Epson 9-pin", "EPSON9.DRV"}, {'2', "Epson 24-pin", "EPSON24.DRV"},
    {'3', "IBM 9-pin", "IBM9.DRV"},     {'4', "IBM 24-pin", "IBM24.DRV"},
    {'5', "HP Laserjet", "HP.DRV"},     {'6', "HP Deskjet", "HP.DRV"},
};
constexpr int type_count = sizeof printer_types / sizeof printer_types[0];

const PrinterType& type_row(char type)
{
    for (const PrinterType& row : printer_types)
        if (row.type == type) return row;
    return printer_types[type_count - 1];
}

// Appends a string to the pool as code k; a string that does not fit is
// dropped and the code keeps what it had.
void define_code(int k, const uint8_t* bytes, int length)
{
    PrintState& s = print_state;
    int room = length + 1 < min_code_room ? min_code_room : length + 1;
    if (k < 0 || k >= driver_code_count || s.code_pool_used + room > driver_pool_size) return;
    uint8_t* at = s.code_pool + s.code_pool_used;
    std::memset(at, 0, static_cast<std::size_t>(room));
    std::memcpy(at, bytes, static_cast<std::size_t>(length));
    s.code_start[k] = static_cast<int16_t>(s.code_pool_used);
    s.code_pool_used += room;
}

int code_length(int k)
{
    const uint8_t* code = driver_code(k);
    int n = 0;
    while (code[n] != 0) ++n;
    return n;
}

}  // namespace

const char* printer_name(char type) { return type_row(type).name; }

bool hp_printer() { return settings.printer_type == '5' || settings.printer_type == '6'; }

int printer_port_number()
{
    const char p = settings.printer_port;
    return p >= '1' && p <= '4' ? p - '1' : 3;  // shown as LPT4 too
}

const uint8_t* driver_code(int k)
{
    static const uint8_t empty[1] = {0};
    if (k < 0 || k >= driver_code_count) return empty;
    const int start = print_state.code_start[k];
    if (start < 0 || start >= driver_pool_size) return empty;
    return print_state.code_pool + start;
}

void empty_driver_codes()
{
    std::memset(print_state.code_pool, 0, sizeof print_state.code_pool);
    print_state.code_pool_used = 0;
    for (int16_t& start : print_state.code_start) start = -1;
}

void apply_driver_line(const char* line, std::size_t length)
{
    if (length < 2) return;
    const char key = line[0];
    const char* equals = static_cast<const char*>(std::memchr(line, '=', length));
    if (equals == nullptr) return;
    // Other keys hold lists of numbers that are not used.
    if (key < 'A' || key > 'O') return;
    std::size_t at = static_cast<std::size_t>(equals - line) + 1;
    while (at < length && line[at] == ' ') ++at;
    if (at < length && line[at] == '"') ++at;
    const std::size_t start = at;
    // The string ends at a double quote, the line's end or a zero byte.
    while (at < length && line[at] != '"' && line[at] != '\0') ++at;
    int count = static_cast<int>(at - start);
    if (count > driver_pool_size) count = driver_pool_size;
    define_code(key - 'A', reinterpret_cast<const uint8_t*>(line + start), count);
}

void build_manual_codes()
{
    // The pool is laid out again, so building the codes any number of times
    // never runs it over: codes 0 to 10 from the tables, then 11 to 14 as
    // they were.
    uint8_t kept[driver_code_count - manual_code_count][driver_pool_size];
    int kept_length[driver_code_count - manual_code_count];
    for (int k = manual_code_count; k < driver_code_count; ++k) {
        const int i = k - manual_code_count;
        kept_length[i] = print_state.code_start[k] < 0 ? -1 : code_length(k);
        if (kept_length[i] > 0) std::memcpy(kept[i], driver_code(k), static_cast<std::size_t>(kept_length[i]));
    }
    empty_driver_codes();
    for (int k = 0; k < manual_code_count; ++k) {
        uint8_t bytes[manual_code_bytes];
        int n = 0;
        while (n < manual_code_bytes) {
            const uint8_t b = static_cast<uint8_t>(settings.manual_codes[n][k] & 0xFF);
            if (b == 0) break;
            bytes[n++] = b;
        }
        define_code(k, bytes, n);
    }
    for (int k = manual_code_count; k < driver_code_count; ++k) {
        const int i = k - manual_code_count;
        if (kept_length[i] >= 0) define_code(k, kept[i], kept_length[i]);
    }
}

void load_driver()
{
    const char* name = type_row(settings.printer_type).driver_file;
    platform::dos::Stream* file = platform::dos::open_stream(name, "r");
    if (file == nullptr) {
        char on_b[20];
        make_path(on_b, sizeof on_b, "B:", name, "");
        file = platform::dos::open_stream(on_b, "r");
    }
    empty_driver_codes();
    if (file == nullptr) {
        show_message(msg_no_driver);
    } else {
        ++print_state.driver_file_reads;
        // Lines end at a line feed (a carriage return before it is dropped);
        // a last line without one counts too; a longer line is cut.
        char line[driver_line_size];
        std::size_t length = 0;
        for (;;) {
            const int c = file->get();
            if (c < 0 || c == '\n') {
                if (length > 0 && line[length - 1] == '\r' && c == '\n') --length;
                apply_driver_line(line, length);
                length = 0;
                if (c < 0) break;
                continue;
            }
            if (length < sizeof line) line[length++] = static_cast<char>(c);
        }
        file->close();
        delete file;
    }
    if (settings.code_source == 'D') {
        for (int k = 0; k < manual_code_count; ++k) {
            const uint8_t* code = driver_code(k);
            bool ended = false;
            for (int b = 0; b < manual_code_bytes; ++b) {
                // Nothing past a code's terminator is read: it may be the end
                // of the pool.
                if (!ended && code[b] == 0) ended = true;
                const int value = ended ? 0 : code[b];
                settings.manual_codes[b][k] = static_cast<int16_t>(value >= 128 ? value - 256 : value);
            }
        }
    } else {
        build_manual_codes();
    }
}

void reset_printer_codes()
{
    // Codes set by hand last one run: the driver file of the printer type
    // the options name gives the codes (also when the file had no code line).
    settings.code_source = 'D';
    load_driver();
    std::memset(settings.manual_codes, 0, sizeof settings.manual_codes);
}

void parse_setup_string()
{
    PrintState& s = print_state;
    s.printer_setup_length = 0;
    const char* text = settings.setup_string;
    const std::size_t length = strnlen(text, sizeof settings.setup_string - 1);
    std::size_t i = 0;
    auto put = [&](int b) {
        if (s.printer_setup_length < setup_bytes_size - 1)
            s.printer_setup_bytes[s.printer_setup_length++] = static_cast<uint8_t>(b);
    };
    while (i < length) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (c != '\\') {
            put(static_cast<uint8_t>(c));
            ++i;
            continue;
        }
        // A number: every character up to the next blank is a digit.
        int value = 0;
        ++i;
        while (i < length && text[i] != ' ') {
            value = ((value * 10 + (static_cast<uint8_t>(text[i]) - '0')) % 256 + 256) % 256;
            ++i;
        }
        put(value);
    }
    if (s.printer_setup_length > 0) s.printer_setup_bytes[s.printer_setup_length++] = 13;
}
