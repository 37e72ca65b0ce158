// The text of a line's value as printing gives it (two decimals and
// thousands separators for amounts, whole dollars with a point, YES and
// NO, texts as stored), without the blanks that align it in its field; the
// caption of a line from the fixed texts beside it; and the code page 437
// texts of the return as UTF-8.
#include <cstring>
#include <string>

#include "forms/forms.h"
#include "print/print.h"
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

std::string line_caption(int form, int line_index)
{
    if (form < 1 || form >= form_count) return std::string();
    const LineDef& line = forms.line_defs[line_index];
    const int page = page_of_line(form, line_index);
    if (page < 1 || page > max_page_number) return std::string();
    // From the end of the field before it on the row to its own start.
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
    std::string raw = row.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    // Leaders and field rules are no part of the words; runs of blanks
    // become one.
    std::string out;
    for (char c : raw) {
        if (c == '_') c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == ':')) out.pop_back();
    return utf8_from_cp437(out);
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

}  // namespace batch
