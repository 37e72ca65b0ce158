// The text of a line's value as printing gives it, and exactly as its field
// holds it (amounts with their cents whatever the display settings, a
// character the keyboard would not type as it is); the keys that type a
// value and whether they give the field back; the caption of a line from
// the fixed texts beside it; and the code page 437 texts of the return as
// UTF-8.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "batch/batch.h"
#include "settings/settings.h"

namespace batch {

namespace {

std::string trim(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The fixed texts of one row of a page as the screen shows them.
std::string page_row_text(int form, int page, int row)
{
    std::string text(81, ' ');
    const FormEntry& entry = forms.form_table[form];
    for (int i = entry.page_first_text[page]; i < entry.page_first_text[page + 1] && i <= max_table_records; ++i) {
        const TextItem& item = forms.text_items[i];
        if (text_row(item) != row || !item.text) continue;
        int column = item.column;
        const unsigned char* t = reinterpret_cast<const unsigned char*>(item.text);
        if (*t == '@') continue;  // a box
        auto put = [&](unsigned char c) {
            if (column >= 1 && column <= 80) text[static_cast<std::size_t>(column)] = static_cast<char>(c);
            ++column;
        };
        for (; *t; ++t) {
            if (*t == '<') {
                if (!t[1] || !t[2]) break;
                for (int k = 0; k < t[1]; ++k) put(t[2]);
                t += 2;
            } else if (*t >= 0x7F && *t <= 0xAF) {
                for (const char* w = expand_word(*t); *w; ++w) put(static_cast<unsigned char>(*w));
            } else {
                put(*t);
            }
        }
    }
    return text;
}

}  // namespace

namespace {

// The words of a row's text between two columns: leaders and field rules
// are no part of them, runs of blanks become one.
std::string words_between(const std::string& row, int from, int to)
{
    std::string out;
    for (int k = from; k < to && k < static_cast<int>(row.size()); ++k) {
        char c = row[static_cast<std::size_t>(k)];
        if (c == '_') c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A caption without its leader dots and the line number printed again at
// its end ("1 Wages, salaries, tips, etc. ........ 1").
std::string without_leaders(std::string text)
{
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // A run of two or more dots, blanks between them taken in.
        if (text[k] == '.') {
            std::size_t end = k;
            int dots = 0;
            while (end < text.size() && (text[end] == '.' || text[end] == ' ')) dots += text[end++] == '.';
            if (dots >= 2) {
                while (!out.empty() && out.back() == ' ') out.pop_back();
                out += ' ';
                k = end - 1;
                continue;
            }
        }
        out += text[k];
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == ':')) out.pop_back();
    // The number the caption starts with, printed again at its end.
    const std::size_t first_space = out.find(' ');
    const std::size_t last_space = out.rfind(' ');
    if (first_space != std::string::npos && last_space != first_space &&
        out.compare(last_space + 1, std::string::npos, out, 0, first_space) == 0) {
        out.resize(last_space);
        while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    }
    return out;
}

bool row_has_field(int form, int page, int row)
{
    const FormEntry& entry = forms.form_table[form];
    for (int j = entry.page_first_line[page]; j < entry.page_first_line[page + 1] && j <= max_table_records; ++j)
        if (forms.line_defs[j].row == row && forms.line_defs[j].width > 0) return true;
    return false;
}

// The heading over a field's column: the words right above it on the
// rows of the page that hold no field, up to the nearest row that does
// ("New York State amount").
std::string column_heading(int form, int page, const LineDef& line)
{
    std::string heading;
    // Rows 1 and 2 hold the clock and the page's title.
    for (int row = line.row - 1; row >= 3; --row) {
        if (row_has_field(form, page, row)) {
            if (!heading.empty()) break;
            continue;
        }
        const std::string text = page_row_text(form, page, row);
        int from = line.column;
        int to = line.column + line.width;
        if (to > static_cast<int>(text.size())) to = static_cast<int>(text.size());
        bool any = false;
        for (int k = from; k < to; ++k) any = any || text[static_cast<std::size_t>(k)] != ' ';
        if (!any) {
            if (!heading.empty()) break;
            continue;
        }
        // Widened to the whole words, stopping at a gap of two blanks.
        auto blank = [&](int k) {
            return k < 0 || k >= static_cast<int>(text.size()) || text[static_cast<std::size_t>(k)] == ' ';
        };
        while (from > 1 && !(blank(from - 1) && blank(from - 2))) --from;
        while (to < static_cast<int>(text.size()) && !(blank(to) && blank(to + 1))) ++to;
        const std::string words = words_between(text, from, to);
        heading = heading.empty() ? words : words + " " + heading;
    }
    return heading;
}

// The caption written before a line's field on its row, from the end of
// the field before it.
std::string own_caption(int form, int page, int line_index)
{
    const LineDef& line = forms.line_defs[line_index];
    int from = 1;
    const FormEntry& entry = forms.form_table[form];
    for (int j = entry.page_first_line[page]; j < entry.page_first_line[page + 1] && j <= max_table_records; ++j) {
        const LineDef& other = forms.line_defs[j];
        if (other.row == line.row && other.column < line.column && other.column + other.width > from)
            from = other.column + other.width;
    }
    const int to = line.column;
    if (to <= from) return std::string();
    std::string row = page_row_text(form, page, line.row);
    // A calculated line's "C" three places left of its field marks the
    // line; it is not a word of its caption.
    const int mark = line.column - 3;
    if (mark >= from && row[static_cast<std::size_t>(mark)] == 'C' && row[static_cast<std::size_t>(mark) - 1] == ' ')
        row[static_cast<std::size_t>(mark)] = ' ';
    return without_leaders(words_between(row, from, to));
}

}  // namespace

std::string line_caption(int form, int line_index)
{
    if (form < 1 || form >= form_count) return std::string();
    const int page = page_of_line(form, line_index);
    if (page < 1 || page > max_page_number) return std::string();
    const LineDef& line = forms.line_defs[line_index];
    std::string caption = own_caption(form, page, line_index);
    // A row of two columns (federal and New York amounts): each field is
    // named by the row's caption and its column's heading.
    const FormEntry& entry = forms.form_table[form];
    int before = -1;
    bool column_after = false;
    for (int j = entry.page_first_line[page]; j < entry.page_first_line[page + 1] && j <= max_table_records; ++j) {
        const LineDef& other = forms.line_defs[j];
        if (j == line_index || other.row != line.row || other.width == 0) continue;
        if (other.column < line.column && (before < 0 || other.column > forms.line_defs[before].column)) before = j;
        if (other.column > line.column && own_caption(form, page, j).empty()) column_after = true;
    }
    if (caption.empty() && before >= 0) {
        // The caption of the row, from the first field of it.
        int first = before;
        while (first >= 0 && own_caption(form, page, first).empty()) {
            int earlier = -1;
            for (int j = entry.page_first_line[page]; j < entry.page_first_line[page + 1] && j <= max_table_records; ++j) {
                const LineDef& other = forms.line_defs[j];
                if (other.row == line.row && other.width > 0 && other.column < forms.line_defs[first].column &&
                    (earlier < 0 || other.column > forms.line_defs[earlier].column))
                    earlier = j;
            }
            first = earlier;
        }
        const std::string row_caption = first >= 0 ? own_caption(form, page, first) : std::string();
        const std::string heading = column_heading(form, page, line);
        if (!row_caption.empty() && !heading.empty()) caption = row_caption + " (" + heading + ")";
    } else if (!caption.empty() && column_after) {
        const std::string heading = column_heading(form, page, line);
        if (!heading.empty()) caption += " (" + heading + ")";
    }
    return utf8_from_cp437(caption);
}

std::string utf8_from_cp437(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 32 && c < 127) out += static_cast<char>(c);
        else out += platform::cp437_utf8(c);
    }
    return out;
}

bool cp437_from_utf8(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        std::size_t n = 1;
        if (c >= 0xF0) n = 4, code = c & 0x07;
        else if (c >= 0xE0) n = 3, code = c & 0x0F;
        else if (c >= 0xC0) n = 2, code = c & 0x1F;
        else if (c >= 0x80) return false;
        if (i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        if (code >= 32 && code < 127) {
            out += static_cast<char>(code);
            continue;
        }
        int byte = platform::cp437_from_unicode(code);
        if (byte < 0) return false;
        out += static_cast<char>(byte);
    }
    return true;
}

std::string value_text(int line_index)
{
    const LineDef& line = forms.line_defs[line_index];
    if (!line.value) return std::string();
    std::string text = format_print_value(line_index);
    if (type_letter(line.type_byte) == 'A') {
        // A text keeps its leading blanks; the trailing ones only fill it.
        while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.pop_back();
        return utf8_from_cp437(text);
    }
    return utf8_from_cp437(trim(text));
}

namespace {

int32_t read_i32(const void* at)
{
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// -1,234.56 (or without the separators); "" for zero, as an empty field.
std::string decimal_text(int32_t value, int decimals, bool thousands)
{
    if (value == 0) return std::string();
    uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    std::string digits = std::to_string(v);
    while (static_cast<int>(digits.size()) <= decimals) digits.insert(digits.begin(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (thousands && i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    if (decimals > 0) out += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    return (value < 0 ? "-" : "") + out;
}

// A number of the text, scaled to the given decimals: digits with an
// optional sign, thousands separators and at most that many decimals.
bool parse_decimal(const std::string& text, int decimals, int64_t& out)
{
    std::string t = trim(text);
    if (t.empty()) {
        out = 0;
        return true;
    }
    bool negative = false;
    std::size_t k = 0;
    if (t[0] == '-') negative = true, k = 1;
    int64_t value = 0;
    int after_point = -1;
    bool any = false;
    for (; k < t.size(); ++k) {
        char c = t[k];
        if (c == ',' && after_point < 0) continue;
        if (c == '.' && after_point < 0) {
            after_point = 0;
            continue;
        }
        if (c < '0' || c > '9') return false;
        if (after_point >= 0 && ++after_point > decimals) return false;
        value = value * 10 + (c - '0');
        any = true;
        if (value > 10000000000LL) return false;
    }
    if (!any) return false;
    for (int d = after_point < 0 ? 0 : after_point; d < decimals; ++d) value *= 10;
    out = negative ? -value : value;
    return true;
}

}  // namespace

std::string printed_line(const LineDef& line)
{
    // Codes that check a line rather than name it.
    static const char* const check_codes[] = {"EE", "mm", "dd", "MDY", "DT1", "DT2", "X", "T",
                                              "1-2", "1-3", "1-4", "UP", "P4", "F1"};
    if (!line.code || !line.code[0]) return std::string();
    for (const char* code : check_codes)
        if (std::strcmp(code, line.code) == 0) return std::string();
    return utf8_from_cp437(line.code);
}

std::string line_place(int line_index)
{
    std::string place = "line " + std::to_string(line_index);
    if (line_index < 0 || line_index > max_table_records) return place;
    const std::string printed = printed_line(forms.line_defs[line_index]);
    return printed.empty() ? place : place + " (printed " + printed + ")";
}

std::string held_text(int line_index)
{
    const LineDef& line = forms.line_defs[line_index];
    if (!line.value) return std::string();
    const char cls = return_records::value_class(line.type_byte);
    switch (cls) {
    case 'A': return value_text(line_index);
    case 'B': {
        const char c = *static_cast<const char*>(line.value);
        return c == ' ' || c == 0 ? std::string() : utf8_from_cp437(std::string(1, c));
    }
    case 'Y': {
        const char c = *static_cast<const char*>(line.value);
        if (c == 'Y') return "YES";
        if (c == 'N') return "NO";
        if (c == '_' || c == 0) return std::string();
        return utf8_from_cp437(std::string(1, c));
    }
    case 'I': {
        int16_t v;
        std::memcpy(&v, line.value, sizeof v);
        return v == 0 ? std::string() : std::to_string(v);
    }
    case 'N': return decimal_text(read_i32(line.value), 0, false);
    case '%':
    case '@': return decimal_text(read_i32(line.value), 2, false);
    default: return decimal_text(read_i32(line.value), 2, true);  // $, Z and X: cents
    }
}

bool held_value(int line_index, const std::string& text, std::vector<uint8_t>& bytes, std::string& error)
{
    const LineDef& line = forms.line_defs[line_index];
    const char cls = return_records::value_class(line.type_byte);
    bytes.assign(static_cast<std::size_t>(return_records::value_field_size(cls, line.width)), 0);
    std::string held;
    if (!cp437_from_utf8(text, held)) {
        error = "\"" + text + "\" holds a character the program cannot show";
        return false;
    }
    int64_t number = 0;
    switch (cls) {
    case 'A':
        if (held.size() > line.width) {
            error = "\"" + text + "\" is longer than the line's " + std::to_string(line.width) + " places";
            return false;
        }
        std::memset(bytes.data(), ' ', line.width);
        std::memcpy(bytes.data(), held.data(), held.size());
        bytes[line.width] = 0;
        return true;
    case 'B':
    case 'Y':
        if (cls == 'Y' && (held == "YES" || held == "NO")) held = held.substr(0, 1);
        if (held.empty()) held = cls == 'Y' ? "_" : " ";
        if (held.size() != 1) {
            error = "\"" + text + "\" is not one character";
            return false;
        }
        bytes[0] = static_cast<uint8_t>(held[0]);
        return true;
    case 'I':
        if (!parse_decimal(held, 0, number) || number < INT16_MIN || number > INT16_MAX) {
            error = "\"" + text + "\" is not a whole number the line can hold";
            return false;
        }
        {
            const int16_t v = static_cast<int16_t>(number);
            std::memcpy(bytes.data(), &v, sizeof v);
        }
        return true;
    default: {
        const int decimals = cls == 'N' ? 0 : 2;
        if (!parse_decimal(held, decimals, number) || number < INT32_MIN || number > INT32_MAX) {
            error = "\"" + text + "\" is not an amount the line can hold";
            return false;
        }
        const int32_t v = static_cast<int32_t>(number);
        std::memcpy(bytes.data(), &v, sizeof v);
        return true;
    }
    }
}

std::string keys_for(char letter, const std::string& text)
{
    std::string out;
    switch (letter) {
    case '$':
    case 'Z':
    case 'X':
        for (char c : text)
            if (c != ',') out += c;
        return out;
    case 'Y':
        if (text == "YES" || text == "yes") return "Y";
        if (text == "NO" || text == "no") return "N";
        return text;
    default: return text;
    }
}

bool types_back(int form, int line_index)
{
    const LineDef& line = forms.line_defs[line_index];
    if (!line.value || line.width == 0) return false;
    const char cls = return_records::value_class(line.type_byte);
    const std::size_t size = static_cast<std::size_t>(return_records::value_field_size(cls, line.width));
    std::vector<uint8_t> held(size);
    std::memcpy(held.data(), line.value, size);
    const uint8_t saved = shell.return_saved;
    std::string keys;
    bool same = cp437_from_utf8(keys_for(type_letter(line.type_byte), held_text(line_index)), keys) &&
                type_line_text(line_index, keys.c_str()) == type_stored && check_line(form, line_index) &&
                std::memcmp(held.data(), line.value, size) == 0;
    std::memcpy(line.value, held.data(), size);
    shell.return_saved = saved;
    clear_last_message();
    return same;
}

}  // namespace batch
