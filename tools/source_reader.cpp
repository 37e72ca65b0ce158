// Reading a form or screen source: directives, picture rows with their text
// stretches, menu items and field places, and the pairing of line
// declarations with the fields of the picture.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/re91c.h"

namespace re91c {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

struct Field {
    int row, column, length, source_line;
    bool used = false;
};

struct PendingLine {
    LineDefSrc line;
    enum { next_field, at_field, placed } placement = next_field;
    int at_row = 0, at_column = 0;
    int given_width = -1;  // width= attribute, -1 when absent
};

struct Reader {
    std::string path;
    int line_no = 0;
    Definition* def = nullptr;
    bool have_kind = false;
    PageDef* page = nullptr;
    int style = 0;
    int last_picture_row = 0;
    bool page_has_picture = false;
    std::vector<Field> fields;
    std::vector<PendingLine> pending;
};

void error(Reader& r, const std::string& message) { report_error(r.path, r.line_no, message); }

std::string char_name(uint32_t ch) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    if (ch >= 0x20) return "'" + encode_utf8(ch) + "' (" + buf + ")";
    return buf;
}

// Maps characters to code page 437 bytes for a text (texts = true) or a code.
bool to_cp437(Reader& r, const std::vector<uint32_t>& chars, bool texts, std::string& out) {
    out.clear();
    for (uint32_t ch : chars) {
        if (ch == '\t') {
            error(r, "tab character; use blanks");
            return false;
        }
        if (ch < 0x20) {
            error(r, "control character " + char_name(ch));
            return false;
        }
        const int b = unicode_to_cp437(ch);
        if (b < 0) {
            error(r, "character " + char_name(ch) + " has no code page 437 glyph");
            return false;
        }
        const uint8_t byte = static_cast<uint8_t>(b);
        if (byte == record_end) {
            error(r, "character " + char_name(ch) + " (byte 0xFF) would end the record");
            return false;
        }
        if (texts && !text_byte_allowed(byte)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            error(r, "character " + char_name(ch) + " (byte " + hex +
                         ") would be read as a dictionary word");
            return false;
        }
        out += static_cast<char>(byte);
    }
    return true;
}

bool utf8_to_cp437(Reader& r, const std::string& text, bool texts, std::string& out) {
    std::vector<uint32_t> chars;
    if (!decode_utf8(text, chars)) {
        error(r, "malformed UTF-8");
        return false;
    }
    return to_cp437(r, chars, texts, out);
}

bool parse_number(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool tokenize(Reader& r, const std::string& line, std::vector<Token>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        Token t;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"') {
                t.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    if (line[i] == '\\' && i + 1 < line.size() &&
                        (line[i + 1] == '"' || line[i + 1] == '\\')) {
                        t.text += line[i + 1];
                        i += 2;
                    } else if (line[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    } else {
                        t.text += line[i++];
                    }
                }
                if (!closed) {
                    error(r, "string without its closing quote");
                    return false;
                }
            } else {
                t.text += line[i++];
            }
        }
        out.push_back(t);
    }
    return true;
}

int frame_glyph(const TextDef& box, int row, int column) {
    const int top = box.box_edges[0], left = box.box_edges[1];
    const int bottom = box.box_edges[2], right = box.box_edges[3];
    const bool on_top = row == top, on_bottom = row == bottom;
    const bool on_left = column == left, on_right = column == right;
    if ((on_top || on_bottom) && (on_left || on_right)) {
        if (on_top) return on_left ? 0xC9 : 0xBB;
        return on_left ? 0xC8 : 0xBC;
    }
    if ((on_top || on_bottom) && column > left && column < right) return 0xCD;
    if ((on_left || on_right) && row > top && row < bottom) return 0xBA;
    return -1;
}

const TextDef* page_box(const Reader& r) {
    if (r.page && !r.page->texts.empty() && r.page->texts[0].box) return &r.page->texts[0];
    return nullptr;
}

void add_text(Reader& r, int row, int column, bool menu, const std::string& bytes) {
    TextDef t;
    t.row = row;
    t.column = column;
    t.style = r.style;
    t.menu = menu;
    t.bytes = bytes;
    t.source_line = r.line_no;
    r.page->texts.push_back(t);
}

// ------------------------------------------------------------ picture rows

void read_picture_row(Reader& r, const std::string& line) {
    if (!r.page) {
        error(r, "picture row before the first page");
        return;
    }
    const int row = (line[0] - '0') * 10 + (line[1] - '0');
    if (row < 1 || row > screen_rows) {
        error(r, "row " + std::to_string(row) + " outside 1 to 25");
        return;
    }
    if (row <= r.last_picture_row) {
        error(r, "picture row " + std::to_string(row) + " out of order (after row " +
                     std::to_string(r.last_picture_row) + ")");
        return;
    }
    r.last_picture_row = row;
    r.page_has_picture = true;

    std::vector<uint32_t> chars;
    if (!decode_utf8(line.substr(3), chars)) {
        error(r, "malformed UTF-8");
        return;
    }
    while (!chars.empty() && chars.back() == ' ') chars.pop_back();
    if (chars.size() > static_cast<std::size_t>(screen_columns)) {
        if (chars.size() == static_cast<std::size_t>(screen_columns) + 1 && chars.back() == '|') {
            chars.pop_back();
        } else {
            error(r, "picture row runs past column 80");
            return;
        }
    }
    std::string bytes;
    if (!to_cp437(r, chars, true, bytes)) return;

    const TextDef* box = page_box(r);
    std::string stretch;
    int stretch_column = 0;
    auto flush = [&]() {
        while (!stretch.empty() && stretch.back() == ' ') stretch.pop_back();
        if (!stretch.empty()) {
            add_text(r, row, stretch_column, false, stretch);
        }
        stretch.clear();
    };

    const int n = static_cast<int>(bytes.size());
    int i = 0;
    while (i < n) {
        const int column = i + 1;
        const char c = bytes[i];
        if (c == '{') {
            flush();
            int close = i + 1;
            while (close < n && bytes[close] != '}') ++close;
            if (close >= n) {
                error(r, "menu item at column " + std::to_string(column) + " without its closing }");
                return;
            }
            std::string item = bytes.substr(i + 1, close - i - 1);
            if (item.empty()) {
                error(r, "empty menu item at column " + std::to_string(column));
            } else {
                add_text(r, row, column + 1, true, item);
            }
            i = close + 1;
            continue;
        }
        if (c == '}') {
            error(r, "} at column " + std::to_string(column) + " without its {");
            return;
        }
        if (c == '_') {
            flush();
            int end = i;
            while (end < n && bytes[end] == '_') ++end;
            r.fields.push_back(Field{row, column, end - i, r.line_no});
            i = end;
            continue;
        }
        if (box && static_cast<uint8_t>(c) == frame_glyph(*box, row, column)) {
            flush();
            ++i;
            continue;
        }
        if (c == ' ' && stretch.empty()) {
            ++i;
            continue;
        }
        if (stretch.empty()) stretch_column = column;
        stretch += c;
        ++i;
    }
    flush();
}

// -------------------------------------------------------------- directives

bool need_page(Reader& r, const std::string& what) {
    if (!r.page) {
        error(r, what + " before the first page");
        return false;
    }
    return true;
}

constexpr std::size_t max_name_length = 40;

bool valid_name(const std::string& s) {
    if (s.empty() || s.size() > max_name_length) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return !(s[0] >= '0' && s[0] <= '9');
}

void finish_page(Reader& r) {
    if (!r.page) return;
    // Lines placed on a named field claim it first; the others take the
    // remaining fields in reading order.
    for (PendingLine& p : r.pending) {
        if (p.placement != PendingLine::at_field) continue;
        bool found = false;
        for (Field& f : r.fields)
            if (f.row == p.at_row && f.column == p.at_column) {
                if (f.used) break;
                f.used = true;
                found = true;
                p.line.row = f.row;
                p.line.column = f.column;
                p.line.width = f.length;
                break;
            }
        if (!found)
            report_error(r.path, p.line.source_line,
                         "no free field at row " + std::to_string(p.at_row) + " column " +
                             std::to_string(p.at_column));
    }
    std::size_t next = 0;
    for (PendingLine& p : r.pending) {
        if (p.placement != PendingLine::next_field) continue;
        while (next < r.fields.size() && r.fields[next].used) ++next;
        if (next >= r.fields.size()) {
            report_error(r.path, p.line.source_line,
                         "line declaration without a field in the page's picture");
            continue;
        }
        Field& f = r.fields[next];
        f.used = true;
        p.line.row = f.row;
        p.line.column = f.column;
        p.line.width = f.length;
    }
    for (const Field& f : r.fields)
        if (!f.used)
            report_error(r.path, f.source_line,
                         "field at row " + std::to_string(f.row) + " column " +
                             std::to_string(f.column) + " has no line declaration");
    for (PendingLine& p : r.pending) {
        if (p.placement != PendingLine::placed && p.given_width >= 0) {
            if (p.given_width == 0) {
                p.line.width = 0;
            } else if (p.given_width != p.line.width && p.line.row != 0) {
                report_error(r.path, p.line.source_line,
                             "width=" + std::to_string(p.given_width) + " but the field is " +
                                 std::to_string(p.line.width) + " wide");
            }
        }
        r.page->lines.push_back(p.line);
    }
    r.fields.clear();
    r.pending.clear();
    r.page = nullptr;
}

void directive_page(Reader& r, const std::vector<Token>& t) {
    finish_page(r);
    int n;
    if (t.size() != 2 || !parse_number(t[1].text, n)) {
        error(r, "expected: page NUMBER");
        return;
    }
    if (n > max_page_number) {
        error(r, "page " + std::to_string(n) + " outside 0 to 25");
        return;
    }
    if (r.def->is_form && n == 0) {
        error(r, "tax form pages start at 1");
        return;
    }
    if (!r.def->pages.empty() && n <= r.def->pages.back().number) {
        error(r, "page " + std::to_string(n) + " after page " +
                     std::to_string(r.def->pages.back().number) + ": pages must ascend");
        return;
    }
    PageDef p;
    p.number = n;
    p.source_line = r.line_no;
    r.def->pages.push_back(p);
    r.page = &r.def->pages.back();
    r.style = 0;
    r.last_picture_row = 0;
    r.page_has_picture = false;
}

void directive_style(Reader& r, const std::vector<Token>& t) {
    int s;
    if (t.size() != 2 || !parse_number(t[1].text, s) || s > 3) {
        error(r, "expected: style 0 to 3");
        return;
    }
    r.style = s;
}

void directive_box(Reader& r, const std::vector<Token>& t) {
    if (!need_page(r, "box")) return;
    int e[4];
    if (t.size() != 5 || !parse_number(t[1].text, e[0]) || !parse_number(t[2].text, e[1]) ||
        !parse_number(t[3].text, e[2]) || !parse_number(t[4].text, e[3])) {
        error(r, "expected: box TOP LEFT BOTTOM RIGHT");
        return;
    }
    if (!r.page->texts.empty() || r.page_has_picture) {
        error(r, "box must come before the page's texts and picture");
        return;
    }
    if (e[0] < 1 || e[2] > screen_rows || e[0] >= e[2] || e[1] < 1 || e[3] > screen_columns ||
        e[1] >= e[3]) {
        error(r, "box rows must lie in 1 to 25 and columns in 1 to 80, top above bottom, left before right");
        return;
    }
    TextDef b;
    b.row = e[0];
    b.column = e[1];
    b.style = 0;
    b.box = true;
    for (int k = 0; k < 4; ++k) b.box_edges[k] = e[k];
    b.source_line = r.line_no;
    r.page->texts.push_back(b);
}

void directive_text(Reader& r, const std::vector<Token>& t) {
    if (!need_page(r, "text")) return;
    int row, column;
    if (t.size() < 4 || !parse_number(t[1].text, row) || !parse_number(t[2].text, column) ||
        !t.back().quoted) {
        error(r, "expected: text ROW COL [style=S] [menu] \"TEXT\"");
        return;
    }
    int style = r.style;
    bool menu = false;
    for (std::size_t k = 3; k + 1 < t.size(); ++k) {
        const std::string& a = t[k].text;
        if (a == "menu") {
            menu = true;
        } else if (a.rfind("style=", 0) == 0) {
            if (!parse_number(a.substr(6), style) || style > 3) {
                error(r, "style must be 0 to 3");
                return;
            }
        } else {
            error(r, "unknown text attribute '" + a + "'");
            return;
        }
    }
    if (row < 1 || row > screen_rows) {
        error(r, "row " + std::to_string(row) + " outside 1 to 25");
        return;
    }
    if (column < 1 || column > screen_columns) {
        error(r, "column " + std::to_string(column) + " outside 1 to 80");
        return;
    }
    std::string bytes;
    if (!utf8_to_cp437(r, t.back().text, true, bytes)) return;
    if (bytes.empty()) {
        error(r, "empty text");
        return;
    }
    if (column + static_cast<int>(bytes.size()) - 1 > screen_columns) {
        error(r, "text runs past column 80");
        return;
    }
    const int saved = r.style;
    r.style = style;
    add_text(r, row, column, menu, bytes);
    r.style = saved;
}

bool is_type_letter(const std::string& s) {
    return s.size() == 1 && std::string("ABYIN$%Z@X").find(s[0]) != std::string::npos;
}

void directive_line(Reader& r, const std::vector<Token>& t) {
    if (!need_page(r, "line")) return;
    PendingLine p;
    p.line.source_line = r.line_no;
    std::size_t k = 1;
    int number;
    if (t.size() >= 5 && parse_number(t[1].text, number)) {
        int column, width;
        if (!parse_number(t[2].text, column) || !is_type_letter(t[3].text) ||
            !parse_number(t[4].text, width)) {
            error(r, "expected: line ROW COL TYPE WIDTH [attributes]");
            return;
        }
        p.placement = PendingLine::placed;
        p.line.row = number;
        p.line.column = column;
        p.line.type = t[3].text[0];
        p.line.width = width;
        k = 5;
    } else {
        if (t.size() < 2 || !is_type_letter(t[1].text) || t[1].quoted) {
            error(r, "expected: line TYPE [attributes], TYPE one of A B Y I N $ % Z @ X");
            return;
        }
        p.line.type = t[1].text[0];
        k = 2;
        if (t.size() >= 5 && t[2].text == "at" && !t[2].quoted) {
            if (!parse_number(t[3].text, p.at_row) || !parse_number(t[4].text, p.at_column)) {
                error(r, "expected: line TYPE at ROW COL [attributes]");
                return;
            }
            p.placement = PendingLine::at_field;
            k = 5;
        }
    }
    for (; k < t.size(); ++k) {
        const std::string& a = t[k].text;
        const std::size_t eq = a.find('=');
        const std::string key = a.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
        if (a == "protected") {
            p.line.is_protected = true;
        } else if (a == "bright") {
            p.line.bright = true;
        } else if (key == "support" && eq != std::string::npos) {
            if (!parse_number(value, p.line.support) || p.line.support > 254) {
                error(r, "support must be a form number 0 to 254");
                return;
            }
        } else if (key == "code" && eq != std::string::npos) {
            if (!utf8_to_cp437(r, value, false, p.line.code)) return;
            if (p.line.code.empty()) {
                error(r, "empty code");
                return;
            }
        } else if (key == "width" && eq != std::string::npos) {
            if (!parse_number(value, p.given_width)) {
                error(r, "width must be a number");
                return;
            }
        } else if (key == "name" && eq != std::string::npos) {
            if (!valid_name(value)) {
                error(r, "name must be 1 to 40 letters, digits and _, not starting with a digit");
                return;
            }
            p.line.name = value;
        } else {
            error(r, "unknown line attribute '" + a + "'");
            return;
        }
    }
    if (p.placement == PendingLine::placed && p.given_width >= 0 && p.given_width != p.line.width) {
        error(r, "width given twice");
        return;
    }
    r.pending.push_back(p);
}

void directive_kind(Reader& r, const std::vector<Token>& t) {
    if (r.have_kind) {
        error(r, "a source holds one form or screen file");
        return;
    }
    r.have_kind = true;
    r.def->source_line = r.line_no;
    if (t[0].text == "file") {
        const std::string n = t.size() == 2 ? t[1].text : "";
        if (n != "NYSCRN1.S91" && n != "NYSCRN2.S91" && n != "NYSCRN3.S91") {
            error(r, "expected: file NYSCRN1.S91, NYSCRN2.S91 or NYSCRN3.S91");
            return;
        }
        r.def->file_name = n;
        return;
    }
    int n;
    if (t.size() < 2 || t.size() > 3 || !parse_number(t[1].text, n) || n < 1 || n > form_numbers ||
        (t.size() == 3 && t[2].text != "draft")) {
        error(r, "expected: form NUMBER [draft], NUMBER 1 to 18");
        return;
    }
    r.def->is_form = true;
    r.def->form_number = n;
    r.def->draft = t.size() == 3;
}

bool is_picture_row(const std::string& line) {
    return line.size() >= 3 && line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' &&
           line[2] == '|';
}

}  // namespace

bool read_definition(const std::string& path, Definition& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report_error(path, 0, "cannot open the source");
        return false;
    }
    const std::size_t errors_before = diagnostics.errors.size();
    out = Definition{};
    out.path = path;
    Reader r;
    r.path = path;
    r.def = &out;
    out.pages.reserve(max_page_number + 1);
    std::string line;
    while (std::getline(in, line)) {
        ++r.line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (r.line_no == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // editors' byte order mark
        if (is_picture_row(line)) {
            if (!r.have_kind) {
                error(r, "the source must begin with 'form N' or 'file NAME'");
                r.have_kind = true;
            }
            read_picture_row(r, line);
            continue;
        }
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::vector<Token> t;
        if (!tokenize(r, line.substr(start), t) || t.empty()) continue;
        const std::string& d = t[0].text;
        if (d == "file" || d == "form") {
            directive_kind(r, t);
            continue;
        }
        if (!r.have_kind) {
            error(r, "the source must begin with 'form N' or 'file NAME'");
            r.have_kind = true;
        }
        if (d == "page") {
            if (out.pages.size() > static_cast<std::size_t>(max_page_number)) {
                error(r, "too many pages");
                continue;
            }
            directive_page(r, t);
        } else if (d == "style") {
            directive_style(r, t);
        } else if (d == "box") {
            directive_box(r, t);
        } else if (d == "text") {
            directive_text(r, t);
        } else if (d == "line") {
            directive_line(r, t);
        } else {
            error(r, "unknown directive '" + d + "'");
        }
    }
    finish_page(r);
    if (!r.have_kind) report_error(path, 0, "the source must begin with 'form N' or 'file NAME'");
    if (out.pages.empty() && diagnostics.errors.size() == errors_before)
        report_error(path, r.line_no, "no pages");
    return diagnostics.errors.size() == errors_before;
}

}  // namespace re91c
