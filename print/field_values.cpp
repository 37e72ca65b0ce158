// The texts printed for values: one line of the active form by its value
// class, amounts with thousands separators, the named fields that print
// files ask for (names, address, ratios, sums) and the taxpayers' joint name.
#include <cstdio>
#include <cstring>

#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

// Room for a full field text and its terminator, so one part read into such a buffer can fill the
// whole field.
constexpr int work_size = field_text_size + 1;

// A bounded text being built: appends stop at the capacity.
struct Text {
    // The buffer must hold capacity + 1 bytes: the terminator goes to out[length], and length may
    // equal capacity.
    char* out;
    int capacity;  // characters, without the terminator
    int length = 0;
    // A negative n takes the text up to its zero byte; otherwise at most n characters are taken.
    // What does not fit is dropped without notice, and the text stays terminated.
    void add(const char* s, int n = -1)
    {
        for (int i = 0; (n < 0 || i < n) && s[i] != '\0' && length < capacity; ++i) out[length++] = s[i];
        out[length] = '\0';
    }
    void add_char(char c)
    {
        if (length < capacity) out[length++] = c;
        out[length] = '\0';
    }
    // A part after a joining text; an empty part takes no joint, and the
    // joint needs a part before it, so blank fields print blank.
    void join(const char* joint, const char* part)
    {
        if (part[0] == '\0') return;
        if (length > 0) add(joint);
        add(part);
    }
    void trim()
    {
        while (length > 0 && out[length - 1] == ' ') --length;
        out[length] = '\0';
    }
};

// The one buffer that both format_print_value and named_print_field return. Each call overwrites
// the text of the call before, so a result must be used or copied before the next value is asked
// for.
char* field() { return print_state.field_text; }

void set_field(const char* text)
{
    copy_bounded(field(), text, field_text_size);
    field()[field_text_size] = '\0';
}

// The main form is taken from the first entry of the return list. Only 1, 11 and 15 count; with
// another form there the lines are looked up as those of form 1.
int main_form()
{
    const int f = return_list.list[0].form;
    return f == 1 || f == 11 || f == 15 ? f : 1;
}

// A main-form line's value as stored: text of an "A" line, the character of
// a "B" or "Y" line; empty when the line does not exist.
void main_text(int line, char* out, int size)
{
    out[0] = '\0';
    const int n = main_form();
    const int offset = bound_offset(n, line);
    // From here a line of a type other than "A", "B" or "Y" also leaves the text empty, so callers
    // cannot tell a numeric line from a missing or blank one.
    if (offset < 0) return;
    const char letter = bound_letter(n, line);
    const char* value = reinterpret_cast<const char*>(forms.main_values + offset);
    if (letter == 'A') {
        int width = bound_width(n, line);
        // The stored text may fill its whole width without a zero byte, so the copy is bounded by
        // the width as well as by the room in out.
        if (width > size - 1) width = size - 1;
        int k = 0;
        while (k < width && value[k] != '\0') {
            out[k] = value[k];
            ++k;
        }
        out[k] = '\0';
    } else if (letter == 'B' || letter == 'Y') {
        out[0] = value[0];
        out[1] = '\0';
    }
}

void main_trimmed(int line, char* out, int size)
{
    main_text(line, out, size);
    trim_trailing_blanks(out);
}

bool main_blank(int line)
{
    char text[work_size];
    main_trimmed(line, text, sizeof text);
    return text[0] == '\0';
}

// Gives a zero character for a missing line, which matches none of the letters or digits callers
// compare it with.
char main_char(int line)
{
    char text[work_size];
    main_text(line, text, sizeof text);
    return text[0];
}

// The value class of a line's type byte, as return files store it.
char value_class(uint8_t type_byte)
{
    // Only the low four bits choose the class: 0x15 has the code 5 and gives '$'. Codes 9 to 15
    // have no letter here and become 'X'.
    static const char letters[] = "ABYIN$%Z@";
    const int code = type_byte & 0x0F;
    return code <= 8 ? letters[code] : 'X';
}

int32_t read_int32(const void* value)
{
    int32_t v;
    // Values lie at byte offsets in shared storage, so they are copied out rather than read
    // through an int32_t pointer, which would need alignment.
    std::memcpy(&v, value, sizeof v);
    return v;
}

int active_line_count()
{
    const FormEntry& entry = forms.form_table[forms.current_form];
    const int pages = entry.page_count <= max_page_number ? entry.page_count : max_page_number;
    // The entry after the last page holds the first line past the form, which serves as the line
    // count. Limiting pages first keeps the index at max_page_number + 1 or below.
    return entry.page_first_line[pages + 1];
}

// A line of the active form, or nullptr when it has none or no value.
const LineDef* active_line(int line)
{
    // The form number is tested before active_line_count is called, because that call looks up the
    // current form's table entry.
    if (forms.current_form <= 0 || line < 0 || line >= active_line_count()) return nullptr;
    const LineDef& def = forms.line_defs[line];
    return def.value ? &def : nullptr;
}

// The 32-bit amount of a numeric line of the active form; 0 otherwise.
int32_t active_amount(int line)
{
    const LineDef* def = active_line(line);
    if (def == nullptr) return 0;
    const char letter = type_letter(def->type_byte);
    // These classes hold text, a single character or a 16-bit number, so reading four bytes as an
    // amount would take in bytes that are not theirs.
    if (letter == 'A' || letter == 'B' || letter == 'Y' || letter == 'I') return 0;
    return read_int32(def->value);
}

void yname(Text& t)
{
    char part[work_size];
    main_trimmed(1, part, sizeof part);
    t.add(part);
    main_trimmed(0, part, sizeof part);
    t.join(", ", part);
}

void sname(Text& t)
{
    char part[work_size];
    main_trimmed(main_blank(4) ? 1 : 4, part, sizeof part);
    t.add(part);
    main_trimmed(3, part, sizeof part);
    t.join(", ", part);
}

bool spouse_has_own_last_name()
{
    if (main_blank(4)) return false;
    char last[work_size], spouse_last[work_size];
    main_trimmed(1, last, sizeof last);
    main_trimmed(4, spouse_last, sizeof spouse_last);
    // The comparison is exact after trailing blanks are removed, so a difference in upper and
    // lower case already counts as a different name.
    return std::strcmp(last, spouse_last) != 0;
}

// The sum of two amount lines of the active form, formatted as an amount.
void estimate_sum(Text& t, int first)
{
    char buffer[work_size];
    format_fixed(active_amount(first) + active_amount(first + 1), buffer, 9, 2);
    insert_thousands(buffer, sizeof buffer);
    t.add(buffer);
}

// The D214 rate, a percentage in hundredths, as a fraction of three places:
// 4.50 gives .045. Outside 1.00 to 9.99 the same rule holds (0.50 gives
// .005, 12.34 gives .123, 100.00 gives 1.000); the digits are cut, not
// rounded.
void rate_fraction(Text& t, int32_t value)
{
    if (value == 0) return;
    long long thousandths = static_cast<long long>(value) / 10;
    // The sign comes from the value before division: -5 is cut to 0 thousandths but still prints
    // as "-.000".
    if (value < 0) t.add_char('-');
    if (thousandths < 0) thousandths = -thousandths;
    char buffer[32];
    const long long whole = thousandths / 1000;
    if (whole > 0) std::snprintf(buffer, sizeof buffer, "%lld.%03lld", whole, thousandths % 1000);
    else std::snprintf(buffer, sizeof buffer, ".%03lld", thousandths % 1000);
    t.add(buffer);
}

// The forms whose rate line D214 prints, and the line.
struct RateLine {
    int form;
    int line;
};
constexpr RateLine rate_lines[] = {{2, 11}, {12, 11}, {14, 10}, {13, 16}, {4, 62}, {9, 23}};

int32_t work_area_rate()
{
    for (const RateLine& r : rate_lines) {
        // The rate is read only while the work area holds one of the listed forms. For any other
        // form the result is 0, which rate_fraction turns into an empty field.
        if (forms.work_area_form != r.form) continue;
        const int offset = bound_offset(r.form, r.line);
        if (offset < 0 || offset + 4 > work_area_size) return 0;
        const char letter = bound_letter(r.form, r.line);
        if (letter == 'A' || letter == 'B' || letter == 'Y' || letter == 'I') return 0;
        return read_int32(forms.work_area + offset);
    }
    return 0;
}

void nonresident_percentage(Text& t)
{
    const int offset = bound_offset(11, 115);
    if (offset < 0 || offset + 4 > main_values_size) return;
    const int32_t value = read_int32(forms.main_values + offset);
    if (value == 0) return;
    char buffer[work_size];
    format_fixed(value, buffer, 6, 2);
    const int length = static_cast<int>(std::strlen(buffer));
    // Blanks after the first character become zeros so that none is left behind the moved point: "
    // 5.00" turns into " 05.00", and then into " .0500".
    for (int i = 1; i < 6 && i < length; ++i)
        if (buffer[i] == ' ') buffer[i] = '0';
    // The point moves two places to the left.
    char* point = std::strchr(buffer, '.');
    if (point == nullptr) {
        t.add(buffer);
        return;
    }
    const int at = static_cast<int>(point - buffer);
    char moved[work_size];
    int n = 0;
    for (int i = 0; i < length; ++i) {
        // The new point goes in front of the second character before the old one, and the old one
        // is skipped: "100.00" has its point at 3 and becomes "1.0000". With fewer than two
        // characters before the point, the new one goes to the front.
        if (i == at - 2 || (at < 2 && i == 0)) moved[n++] = '.';
        if (i != at) moved[n++] = buffer[i];
    }
    moved[n] = '\0';
    t.add(moved);
}

}  // namespace

void insert_thousands(char* text, std::size_t size)
{
    int n = static_cast<int>(strnlen(text, size - 1));
    // For whole dollars the last two characters are cut before grouping, but the point stays:
    // "1234.56" becomes "1,234.".
    if (settings.whole_dollars == 'Y') n = n >= 2 ? n - 2 : 0;
    // Built from the right into a reversed buffer.
    char reversed[2 * work_size];
    int length = 0;
    int digits = 0;
    for (int i = n - 1; i >= 0 && length < static_cast<int>(sizeof reversed) - 1; --i) {
        const char c = text[i];
        // The point restarts the count, so decimals do not belong to a group of three:
        // "1234567.89" gives "1,234,567.89". A sign or blank is copied before the comma test, so
        // "-123.00" gets no comma after its minus.
        if (c == '.' || c == ' ' || c == '-') {
            reversed[length++] = c;
            digits = 0;
            continue;
        }
        // A comma is written only once a fourth digit turns up, never ahead of the leading digit.
        if (digits == 3) {
            reversed[length++] = ',';
            digits = 0;
        }
        reversed[length++] = c;
        ++digits;
    }
    while (length < n + 1 && length < static_cast<int>(sizeof reversed) - 1) reversed[length++] = ' ';
    // The text can grow, so size must be that of the whole buffer, not of the text. Padding to n +
    // 1 characters gives short amounts the column that a first comma takes in longer ones: "
    // 999.00" and "1234.56" both come out 8 wide.
    const int keep = length < static_cast<int>(size) - 1 ? length : static_cast<int>(size) - 1;
    // The leftmost characters are kept when the text must be cut.
    for (int i = 0; i < keep; ++i) text[i] = reversed[length - 1 - i];
    text[keep] = '\0';
}

const char* format_print_value(int line_index)
{
    char* out = field();
    out[0] = '\0';
    const LineDef* def = active_line(line_index);
    if (def == nullptr) return out;
    int w = def->width;
    if (w > field_text_size - 4) w = field_text_size - 4;  // room for a comma and a sign
    const char letter = value_class(def->type_byte);
    const void* value = def->value;
    char buffer[2 * work_size];
    switch (letter) {
    case 'A': {
        const char* text = static_cast<const char*>(value);
        int k = 0;
        // Text shorter than the width is filled with blanks, so what follows on the print line
        // keeps its column.
        while (k < w && text[k] != '\0') {
            buffer[k] = text[k];
            ++k;
        }
        while (k < w) buffer[k++] = ' ';
        buffer[k] = '\0';
        break;
    }
    case 'B':
        buffer[0] = *static_cast<const char*>(value);
        buffer[1] = '\0';
        break;
    case 'Y': {
        const char c = *static_cast<const char*>(value);
        std::strcpy(buffer, c == 'Y' ? "YES" : c == 'N' ? "NO" : "  ");
        break;
    }
    case 'I': {
        int16_t v;
        std::memcpy(&v, value, sizeof v);
        format_int(v, buffer, w);
        break;
    }
    case '$':
        format_fixed(read_int32(value), buffer, w, 2);
        insert_thousands(buffer, sizeof buffer);
        break;
    case '%':
    case '@': format_fixed(read_int32(value), buffer, w, 2); break;
    case 'X': {
        const int32_t v = read_int32(value);
        format_dollars(v, buffer, w);
        const int length = static_cast<int>(std::strlen(buffer));
        const int at = length >= 4 ? length - 4 : 0;
        // Opens a gap before the last four characters, moving the terminator too: "1234." becomes
        // "1,234.". Smaller amounts get a blank there, so both cases grow by one column.
        std::memmove(buffer + at + 1, buffer + at, static_cast<std::size_t>(length - at + 1));
        buffer[at] = v > 99999 || v < -99999 ? ',' : ' ';
        break;
    }
    case 'Z': {
        const int32_t v = read_int32(value);
        if (v == 0) {
            // A zero shows "0." with blanks for the decimals. With w = 9 that is 6 blanks and 4
            // characters, 10 in all, the width insert_thousands gives a 9-character text when
            // cents are kept.
            const int lead = w >= 3 ? w - 3 : 0;
            fill_text(buffer, ' ', lead);
            std::strcpy(buffer + lead, "0.  ");
        } else {
            format_fixed(v, buffer, w, 2);
            insert_thousands(buffer, sizeof buffer);
        }
        break;
    }
    default: format_fixed(read_int32(value), buffer, w, 0); break;
    }
    set_field(buffer);
    return out;
}

void build_joint_name()
{
    char* out = print_state.joint_name;
    Text t{out, joint_name_size};
    out[0] = '\0';
    char part[work_size];
    main_trimmed(0, part, sizeof part);
    t.add(part);
    t.trim();
    char last[work_size];
    main_trimmed(1, last, sizeof last);
    if (!main_blank(3)) {
        if (spouse_has_own_last_name()) {
            t.add(" ");
            t.add(last);
            t.trim();
        }
        t.add(" & ");
        main_trimmed(3, part, sizeof part);
        t.add(part);
        // Trimming after each part removes the joining blank when that part was empty.
        t.trim();
        t.add(" ");
        if (main_blank(4)) {
            t.add(last);
        } else {
            main_trimmed(4, part, sizeof part);
            t.add(part);
        }
        t.trim();
    } else {
        t.add(" ");
        t.add(last);
        t.trim();
    }
}

const char* named_print_field(const char* name, int /*list_index*/)
{
    char* out = field();
    // Cleared first, so a known name with nothing to print returns an empty text.
    out[0] = '\0';
    Text t{out, field_text_size};
    char part[work_size];
    auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    auto stored = [&](int line) {
        main_text(line, part, sizeof part);
        t.add(part);
    };
    if (is("NAME")) {
        yname(t);
        if (!main_blank(3)) {
            char spouse[2 * work_size] = "";
            Text st{spouse, static_cast<int>(sizeof spouse) - 1};
            if (spouse_has_own_last_name()) {
                main_trimmed(4, part, sizeof part);
                st.add(part);
                st.add(" , ");
            }
            main_trimmed(3, part, sizeof part);
            st.add(part);
            t.join(" & ", spouse);
        }
    } else if (is("YNAME")) {
        yname(t);
    } else if (is("SNAME")) {
        sname(t);
    } else if (is("CITY")) {
        // Only what was typed: the comma goes between a city and a state,
        // the blanks before the ZIP code only after one of them.
        main_trimmed(7, part, sizeof part);
        t.add(part);
        if (!main_blank(8)) {
            if (t.length > 0) t.add(", ");
            stored(8);
        }
        if (!main_blank(9)) {
            if (t.length > 0) t.add("   ");
            stored(9);
        }
    } else if (is("CITY2")) {
        stored(14);
    } else if (is("ZIP2")) {
        stored(15);
    } else if (is("SSN")) {
        stored(2);
    } else if (is("SS2")) {
        stored(5);
    } else if (is("ADDR")) {
        stored(6);
    } else if (is("ADR2")) {
        stored(13);
    } else if (is("CTY")) {
        stored(10);
    } else if (is("C1") || is("C2")) {
        const LineDef* def = active_line(0);
        const char c = def != nullptr ? *static_cast<const char*>(def->value) : ' ';
        if (c == '1') {
            if (is("C1")) yname(t);
            else stored(2);
        } else if (c == '2') {
            if (is("C1")) sname(t);
            else stored(5);
        }
    } else if (is("D214")) {
        rate_fraction(t, work_area_rate());
    } else if (is("SCHA")) {
        // The wage allocation prints inside the main form's pages.
        activate_form(13);
        // This name adds no text; it works by switching the active form. Values the print file
        // asks for next are read from form 13, until page_start activates the printed form again.
        const FormEntry& entry = forms.form_table[13];
        if (entry.copy_count > 0 && entry.first_copy < max_return_forms) {
            select_copy(13, entry.first_copy);
            print_state.entry_printed[entry.first_copy] = 1;
        } else {
            // With no copy in the return, the values are emptied so that the allocation prints
            // blank.
            clear_form_values(13);
        }
    } else if (is("NRPCT")) {
        nonresident_percentage(t);
    } else if (is("P1")) {
        if (settings.p_mark == 'X') t.add("X");
    } else if (is("P2")) {
        t.add(settings.p_text_11a);
    } else if (is("P3")) {
        t.add(settings.p_mark == 'Y' ? settings.p_text_30b : settings.p_text_30a);
    } else if (is("P4")) {
        t.add(settings.p_text_30c);
    } else if (is("P5")) {
        // Trimming works in place, so it is done on a copy and the setting stays as it was.
        copy_bounded(part, settings.p_text_20, static_cast<int>(sizeof part) - 1);
        trim_trailing_blanks(part);
        t.add(part);
        copy_bounded(part, settings.p_text_2, static_cast<int>(sizeof part) - 1);
        trim_trailing_blanks(part);
        t.join(", ", part);
        copy_bounded(part, settings.p_text_10, static_cast<int>(sizeof part) - 1);
        trim_trailing_blanks(part);
        // The trimmed copy only tells whether the setting is blank; the text itself is added with
        // its trailing blanks.
        if (part[0] != '\0') t.join("  ", settings.p_text_10);
    } else if (is("P7")) {
        t.add(settings.p_text_11b);
    } else if (is("ES1")) {
        // Each of these names adds the given line and the one after it, here 62 and 63.
        estimate_sum(t, 62);
    } else if (is("ES2")) {
        estimate_sum(t, 67);
    } else if (is("ES3")) {
        estimate_sum(t, 71);
    } else if (is("ES4")) {
        estimate_sum(t, 75);
    } else if (is("ES5")) {
        estimate_sum(t, 79);
    } else if (is("EXEMPTS")) {
        t.add(main_char(20) == 'Y' ? " 0" : main_char(18) == '2' ? " 2" : " 1");
    } else {
        // An unknown name takes up eight blanks, unlike a known but empty field, which takes no
        // columns.
        t.add("        ");
    }
    return out;
}
