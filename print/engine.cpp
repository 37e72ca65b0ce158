// The print engine: one form of the return printed by interpreting its
// print file. Sections "1" and "2" are assembled into lines of 80 columns
// (plus the control bytes inserted into them); section "4" passes its bytes
// through. Every argument and name is read within the file and every text
// is placed within the 199-character print line: a field that would reach
// past the line's end is cut there.
#include <cstring>

#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

constexpr int msg_no_print_file = 40;
constexpr int msg_no_laser_forms = 41;
constexpr int max_name = 32;        // longer names are read past and match nothing
constexpr int max_image_name = 64;
constexpr int column_limit = 1000;  // a column beyond every line, so it cannot overflow

// The bytes of a print file, from a stream or from memory.
struct Source {
    platform::dos::Stream* stream = nullptr;
    const uint8_t* bytes = nullptr;
    std::size_t count = 0;
    std::size_t at = 0;
    int get()
    {
        if (stream != nullptr) return stream->get();
        return at < count ? bytes[at++] : -1;
    }
};

PrintState& s = print_state;

bool on_paper() { return settings.forms_data_file != 'Y'; }
bool to_file() { return settings.print_to_file == 'Y'; }
bool passed_through() { return s.section == '4'; }

char section_of_mode(char mode) { return mode == '3' ? '2' : mode; }

void place_char(char c)
{
    if (s.print_column >= 0 && s.print_column < print_line_size) s.print_line[s.print_column] = c;
    if (s.print_column < column_limit) ++s.print_column;
}

// Text at the column, or straight to the output in section "4".
void place_text(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        if (passed_through()) send_print_byte(static_cast<uint8_t>(*p));
        else place_char(*p);
    }
}

void send_driver_code(int k)
{
    for (const uint8_t* b = driver_code(k); *b != 0; ++b) {
        if (passed_through()) {
            send_print_byte(*b);
            continue;
        }
        // Inserted at the column: the rest of the line moves right and its
        // last character is lost. At the line's end there is no room.
        if (s.print_column < 0 || s.print_column >= print_line_size) continue;
        std::memmove(s.print_line + s.print_column + 1, s.print_line + s.print_column,
                     static_cast<std::size_t>(print_line_size - s.print_column - 1));
        s.print_line[s.print_column] = static_cast<char>(*b);
        ++s.print_column;
        ++s.control_shift;
    }
}

// The first 80 + control_shift characters (up to a zero byte), then the
// line end; the line is blank again.
void send_assembled_line()
{
    int length = 80 + s.control_shift;
    if (length > print_line_size) length = print_line_size;
    char line[print_line_size + 1];
    std::memcpy(line, s.print_line, static_cast<std::size_t>(length));
    line[length] = '\0';
    send_print_line(line);
    clear_print_line();
}

void line_end()
{
    if (s.section == '1') {
        send_assembled_line();
    } else if (s.section == '2') {
        const int before = s.data_line_count++;
        if (before < settings.top_offset) clear_print_line();
        else send_assembled_line();
    } else if (s.section == '4') {
        end_print_line();
    }
    s.control_shift = 0;
    s.print_column = 0;
}

void set_column(int c)
{
    int column;
    if (s.print_mode == '3') {
        column = settings.left_margin + s.control_shift + c - 3;
    } else if (s.section == '2') {
        column = settings.left_margin + s.control_shift + c - 1;
    } else if (s.section == '1') {
        column = s.control_shift + c - 1;
    } else {
        send_print_byte(13);
        for (int i = 1; i < c; ++i) send_print_byte(' ');
        return;
    }
    if (column < 0) column = 0;
    if (column > column_limit) column = column_limit;
    s.print_column = column;
}

void show_at(int row, int column, const char* text)
{
    video.current_attribute = colours.attr_screen_text;
    put_text(row, column, text);
}

const char* printed_title()
{
    const char* title = forms.form_table[s.printing_form].title;
    return title != nullptr ? title : "";
}

void page_start(char p)
{
    s.control_shift = 0;
    s.print_column = 0;
    s.data_line_count = 0;
    s.page_line_count = 1;
    video.current_attribute = colours.attr_blank;
    clear_window(0, 3, 1, 22, 80);
    const char page_char[2] = {p != '\0' ? p : ' ', '\0'};
    if (settings.pause_each_page == 'Y') {
        flush_print_output();
        show_at(11, 26, "Ready to print PAGE ");
        show_at(11, 46, page_char);
        show_at(11, 48, "of ");
        show_at(11, 51, printed_title());
        show_at(13, 26, "Strike any when when ready...");
        wait_key();
        read_key(false);
        video.current_attribute = colours.attr_blank;
        clear_window(0, 11, 1, 13, 80);
    }
    show_at(9, 26, "Working on file:");
    show_at(9, 44, return_file.return_file_name);
    show_at(11, 26, to_file() ? "Building page " : "Printing page ");
    show_at(11, 40, page_char);
    show_at(11, 42, "of ");
    show_at(11, 45, printed_title());
    // A named field may have made another form current on an earlier page
    // (its definition too): the printed form's lines are the active ones again.
    if (s.printing_form > 0 && (forms.current_form != s.printing_form ||
                                forms.resident_form != s.printing_form))
        activate_form(s.printing_form);
    if (on_paper())
        for (int i = 0; i < s.printer_setup_length; ++i) send_print_byte(s.printer_setup_bytes[i]);
    if (s.section == '2' && settings.top_offset < 0)
        for (int i = 0; i < -settings.top_offset; ++i) end_print_line();
    if (hp_printer() && s.print_mode != '3' && on_paper()) {
        send_driver_code(0);
        send_driver_code(10);
    }
}

void page_end()
{
    if (s.section == '1' || s.section == '2') {
        send_assembled_line();
        s.print_column = 0;
    }
    if (on_paper()) send_print_byte(12);
    else end_print_line();
    s.control_shift = 0;
    s.data_line_count = 0;
}

// Reads a name up to "*" (or the end of the file); false at the end.
bool read_name(Source& in, char* name, int size)
{
    int length = 0;
    for (;;) {
        const int b = in.get();
        if (b < 0) {
            name[length] = '\0';
            return false;
        }
        if (b == '*') break;
        if (length < size - 1) name[length++] = static_cast<char>(b);
    }
    name[length] = '\0';
    return true;
}

void form_image(const char* name)
{
    if (!on_paper()) {
        send_print_byte('\\');
        send_print_byte('\\');
        for (const char* p = name; *p != '\0'; ++p) send_print_byte(static_cast<uint8_t>(*p));
        end_print_line();
        return;
    }
    if (s.print_mode != '3') return;
    char path[128];
    make_path(path, sizeof path, settings.laser_directory, name, ".HP");
    int handle = platform::dos::open_file(path, platform::dos::open_read);
    if (handle < 0) {
        make_path(path, sizeof path, "B:", name, ".HP");
        handle = platform::dos::open_file(path, platform::dos::open_read);
    }
    if (handle < 0) {
        show_message(msg_no_laser_forms);
        return;
    }
    uint8_t buffer[4096];
    for (;;) {
        const int n = platform::dos::read_file(handle, buffer, sizeof buffer);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) send_print_byte(buffer[i]);
        if (print_output_failed()) break;
    }
    platform::dos::close_file(handle);
}

// The first character of a line's value in the active form.
int first_value_char(int line)
{
    const FormEntry& entry = forms.form_table[forms.current_form];
    const int pages = entry.page_count <= max_page_number ? entry.page_count : max_page_number;
    if (forms.current_form <= 0 || line >= entry.page_first_line[pages + 1]) return -1;
    const LineDef& def = forms.line_defs[line];
    return def.value != nullptr ? *static_cast<const uint8_t*>(def.value) : -1;
}

// One byte of the section being printed, with its arguments; false when
// the file ended inside the arguments.
bool interpret(int b, Source& in)
{
    if (b >= 127 && b <= 175) {
        place_text(expand_word(static_cast<uint8_t>(b)));
        return true;
    }
    switch (b) {
    case 220:
        if (passed_through()) send_print_byte(13);
        s.print_column = 0;
        return true;
    case 221: line_end(); return true;
    case 223: {
        const int c = in.get();
        if (c < 0) return false;
        set_column(c);
        return true;
    }
    case 225:
    case 243: {
        const int k = in.get();
        if (k < 0) return false;
        place_text(format_print_value(k));
        return true;
    }
    case 226: {
        const int k = in.get();
        const int ignored = in.get();
        const int ch = in.get();
        if (k < 0 || ignored < 0 || ch < 0) return false;
        if (first_value_char(k) == ch) place_text("X");
        return true;
    }
    case 227: {
        char name[max_name + 1];
        if (!read_name(in, name, sizeof name)) return false;
        place_text(named_print_field(name, s.printing_entry));
        return true;
    }
    case 228: {
        const int p = in.get();
        if (p < 0) return false;
        page_start(static_cast<char>(p));
        return true;
    }
    case 229: send_driver_code(11); return true;
    case 230: send_driver_code(12); return true;
    case 231: send_driver_code(8); return true;
    case 232: send_driver_code(9); return true;
    case 233: send_driver_code(4); return true;
    case 234: send_driver_code(5); return true;
    case 235: send_driver_code(6); return true;
    case 236: send_driver_code(0); return true;
    case 237: send_driver_code(1); return true;
    case 238:
        if (settings.rule_codes == 'Y' || s.section == '4') {
            send_driver_code(2);
            s.rule_flag = true;
        }
        return true;
    case 239:
        if (settings.rule_codes == 'Y' || s.section == '4') {
            send_driver_code(3);
            s.rule_flag = false;
        }
        return true;
    case 240: page_end(); return true;
    case 241:
        if (on_paper())
            for (int k : {0, 12, 3, 5, 9, 10}) send_driver_code(k);
        return true;
    case 242: {
        int ch = in.get();
        const int n = in.get();
        if (ch < 0 || n < 0) return false;
        if (s.rule_flag && ch == ' ' && settings.printer_type >= '1' && settings.printer_type <= '4')
            ch = '_';
        for (int i = 0; i <= n; ++i) {
            if (passed_through()) send_print_byte(static_cast<uint8_t>(ch));
            else place_char(static_cast<char>(ch));
        }
        return true;
    }
    case 244: {
        char name[max_image_name + 1];
        if (!read_name(in, name, sizeof name)) return false;
        form_image(name);
        return true;
    }
    case 255: return true;
    case 222:
    case 224:
    case 245:
    case 246:
    case 247:
    case 248:
    case 249:
    case 250:
    case 251:
    case 252:
    case 253:
    case 254: send_print_byte(static_cast<uint8_t>(b)); return true;
    default: break;
    }
    // A literal character.
    if (passed_through()) send_print_byte(static_cast<uint8_t>(b));
    else place_char(static_cast<char>(b));
    return true;
}

// Reads the file to its end, Esc or a failed write: 27, or the last key
// pressed during printing, or 1.
int run_print_file(Source& in)
{
    const char printed = section_of_mode(s.print_mode);
    int result = 1;
    for (;;) {
        if (platform::key_waiting_while_busy()) {
            const int k = read_key(false);
            if (k == key::esc) return 27;
            result = k;
        }
        int b = in.get();
        if (b < 0) break;
        if (b == '/') {
            const int next = in.get();
            if (next == '/') {
                const int section = in.get();
                if (section < 0) break;
                s.section = static_cast<char>(section);
                continue;
            }
            if (s.section == printed) interpret('/', in);
            if (next < 0) break;
            b = next;
        }
        if (s.section != printed) continue;  // arguments there are plain bytes
        if (!interpret(b, in)) break;
        if (print_output_failed()) return 27;
    }
    return print_output_failed() ? 27 : result;
}

// The print mode of the form being printed, from its class. A mode outside
// the table prints as the menu names it: graphic for a main form, laser for
// the others.
char choose_mode(int form)
{
    if (s.print_class == 'X') {
        const char m = settings.main_form_mode;
        return m == '1' || m == '2' || m == '3' ? m : '4';
    }
    if (s.print_class == 'N' || form == 14) {
        const char m = settings.other_form_mode;
        return m == '1' || m == '2' ? m : '3';
    }
    return '1';
}

}  // namespace

int select_print_class(int form_number)
{
    if (form_number == 1 || form_number == 11 || form_number == 15) s.print_class = 'X';
    else if (form_number > 0 && form_number < form_count &&
             forms.form_table[form_number].kind_letter == 'Y')
        s.print_class = 'Y';
    else
        s.print_class = 'N';
    return 1;
}

int print_bytes(const uint8_t* bytes, std::size_t count)
{
    Source in;
    in.bytes = bytes;
    in.count = count;
    return run_print_file(in);
}

int print_form(int list_index)
{
    clear_print_line();
    if (list_index < 0 || list_index >= max_return_forms) return 27;
    const int form = return_list.list[list_index].form;
    if (form <= 0 || form >= form_count) return 27;
    activate_form(form);
    select_copy(form, list_index);
    s.printing_entry = list_index;
    s.printing_form = form;
    s.print_mode = choose_mode(form);
    const char section = section_of_mode(s.print_mode);

    char name[24] = "";
    if (section == '4') std::strcpy(name, "DOT");
    char short_name[12];
    copy_bounded(short_name, form == 13 ? "NY203ATT" : forms.form_table[form].short_name
                                                           ? forms.form_table[form].short_name
                                                           : "",
                 static_cast<int>(sizeof short_name) - 1);
    trim_trailing_blanks(short_name);
    std::strcat(name, short_name);
    std::strcat(name, ".P91");

    platform::dos::Stream* file = platform::dos::open_stream(name, "rb");
    if (file == nullptr) {
        char on_b[32];
        make_path(on_b, sizeof on_b, "B:", name, "");
        file = platform::dos::open_stream(on_b, "rb");
    }
    if (file == nullptr) {
        show_at(13, 26, "Error with    ");
        show_at(13, 40, name);
        show_message(s.print_mode == '3' ? msg_no_laser_forms : msg_no_print_file);
        return 27;
    }
    Source in;
    in.stream = file;
    const int result = run_print_file(in);
    file->close();
    delete file;
    return result;
}
