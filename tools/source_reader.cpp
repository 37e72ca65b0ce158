// Reading a form or screen source: the walk over its lines and the
// directives other than pictures and line declarations, which have units of
// their own (picture_rows.cpp, line_declarations.cpp).
#include <cstdio>
#include <fstream>

#include "tools/source_reader.h"

namespace re91c {
namespace source {

// Turns one form or screen source into a Definition, line by line. read_definition separates
// picture rows, skipped lines and directives, splits each directive into tokens and picks a
// handler by the first one. The handlers work on one Reader, which holds the open page, its
// default style and the line number that goes into messages. A handler here that meets an error
// reports it and returns, and reading goes on with the next line, so one run can report several
// errors. The form or file line has to come before the pages, and a page before its contents.
void error(Reader& r, const std::string& message) { report_error(r.path, r.line_no, message); }

// Characters below 0x20 are named by number alone, since printing them would disturb the message;
// é gives 'é' (U+00E9) and a tab gives U+0009.
std::string char_name(uint32_t ch) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    if (ch >= 0x20) return "'" + encode_utf8(ch) + "' (" + buf + ")";
    return buf;
}

// Maps characters to code page 437 bytes for a text (texts = true) or a code.
bool to_cp437(Reader& r, const std::vector<uint32_t>& chars, bool texts, std::string& out) {
    // On failure out keeps the bytes converted before the bad character, so callers must not use
    // it unless the result is true.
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
        // record_stream closes each item with this byte, so one inside a text or code would cut
        // the record short.
        if (byte == record_end) {
            error(r, "character " + char_name(ch) + " (byte 0xFF) would end the record");
            return false;
        }
        // Codes are exempt because they are stored without word encoding. In a text, Ç is byte
        // 0x80, which decode_text would expand to "line", so it is refused here.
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

// Decodes the whole string before mapping any of it, so malformed UTF-8 gives a single error and
// leaves out untouched.
bool utf8_to_cp437(Reader& r, const std::string& text, bool texts, std::string& out) {
    std::vector<uint32_t> chars;
    if (!decode_utf8(text, chars)) {
        error(r, "malformed UTF-8");
        return false;
    }
    return to_cp437(r, chars, texts, out);
}

// Accepts digits only, so a sign is refused and callers need no check for negative values. Six
// digits at most keep v within 999999, which cannot overflow an int. Leading zeros are allowed,
// and out is left alone on failure.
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

// Splits at blanks and tabs, except inside quotes. Quotes may open in the middle of a token:
// style="2" becomes the one token style=2 with quoted set. An empty pair of quotes still yields a
// token, with empty text.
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
                    // A backslash escapes just a quote or another backslash. Before any other
                    // character it is kept as an ordinary byte, so \n stays two characters.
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

// Takes the style from the reader, not from a parameter, and needs an open page. The bytes must
// already be code page 437, checked by to_cp437.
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

bool need_page(Reader& r, const std::string& what) {
    if (!r.page) {
        error(r, what + " before the first page");
        return false;
    }
    return true;
}

namespace {

void directive_page(Reader& r, const std::vector<Token>& t) {
    // The previous page is closed before the new directive is checked, so its line declarations
    // are paired even when this directive is refused.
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
    // Gaps are allowed but repeats are not: after page 3, page 5 is accepted while 3 and 2 are
    // refused.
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
    // Style and picture state belong to one page and must not carry over from the page before.
    r.style = 0;
    r.last_picture_row = 0;
    r.page_has_picture = false;
}

void directive_style(Reader& r, const std::vector<Token>& t) {
    int s;
    // The order of the tests matters: s has no value until parse_number succeeds.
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
    // The box has to be item 0 of the page, because decode_text recognises a box in the first item
    // alone. The same test refuses a second box.
    if (!r.page->texts.empty() || r.page_has_picture) {
        error(r, "box must come before the page's texts and picture");
        return;
    }
    // Edges are in the order top, left, bottom, right. Since top must be less than bottom,
    // checking top from below and bottom from above bounds both; the columns work the same way. 1
    // 1 25 80 passes, while 5 10 5 20 fails for having equal rows.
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
    // The quoted text must be the last token; whatever stands between the column and it is an
    // attribute.
    if (t.size() < 4 || !parse_number(t[1].text, row) || !parse_number(t[2].text, column) ||
        !t.back().quoted) {
        error(r, "expected: text ROW COL [style=S] [menu] [plain] \"TEXT\"");
        return;
    }
    // Starts from the page's current style; a style= attribute replaces it for this text alone,
    // and the last one wins if repeated.
    int style = r.style;
    bool menu = false, plain = false;
    for (std::size_t k = 3; k + 1 < t.size(); ++k) {
        const std::string& a = t[k].text;
        if (a == "menu") {
            menu = true;
        } else if (a == "plain") {
            plain = true;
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
    // Measured after conversion, when one byte fills one screen column. From column 78, three
    // bytes end at 78 + 3 - 1 = 80 and fit; four would reach 81.
    if (column + static_cast<int>(bytes.size()) - 1 > screen_columns) {
        error(r, "text runs past column 80");
        return;
    }
    // add_text reads the style from the reader, so it is swapped in for the call and put back for
    // the texts that follow.
    const int saved = r.style;
    r.style = style;
    add_text(r, row, column, menu, bytes);
    r.page->texts.back().plain = plain;
    r.style = saved;
}

void directive_kind(Reader& r, const std::vector<Token>& t) {
    if (r.have_kind) {
        error(r, "a source holds one form or screen file");
        return;
    }
    // Set before the rest is checked, so a malformed form or file line does not also bring the
    // complaint that the source lacks one.
    r.have_kind = true;
    r.def->source_line = r.line_no;
    if (t[0].text == "file") {
        // A wrong number of tokens gives an empty name, which fails the comparison below and so
        // shares its message.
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
    // directive_page reads this flag to refuse page 0 for a form, which is why the kind must be
    // known before the pages.
    r.def->is_form = true;
    r.def->form_number = n;
    r.def->draft = t.size() == 3;
}

// Needs two digits and a bar in the first three columns, with no leading blanks: "05|" matches,
// "5|" does not. The row's range is not checked here.
bool is_picture_row(const std::string& line) {
    return line.size() >= 3 && line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' &&
           line[2] == '|';
}

}  // namespace
}  // namespace source

using namespace source;

bool read_definition(const std::string& path, Definition& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report_error(path, 0, "cannot open the source");
        return false;
    }
    // Errors may already be present from before this call; comparing with this count keeps them
    // from failing this source.
    const std::size_t errors_before = diagnostics.errors.size();
    out = Definition{};
    out.path = path;
    Reader r;
    r.path = path;
    r.def = &out;
    // r.page points into this vector. Room for every page number from 0 to the maximum means
    // push_back never moves the pages.
    out.pages.reserve(max_page_number + 1);
    std::string line;
    while (std::getline(in, line)) {
        ++r.line_no;
        // The file is opened in binary mode, so a CR LF ending leaves its CR on the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (r.line_no == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // editors' byte order mark
        // Tested before blanks are trimmed and comments skipped, so a # inside a picture is kept
        // and the row reaches its reader with its columns intact.
        if (is_picture_row(line)) {
            if (!r.have_kind) {
                error(r, "the source must begin with 'form N' or 'file NAME'");
                // Pretends the kind was given, so this error is reported once and not again for
                // each later line.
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
            // Stops before the push_back that would outgrow the reserved space.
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
    // No page directive follows the last page, so it is closed here.
    finish_page(r);
    if (!r.have_kind) report_error(path, 0, "the source must begin with 'form N' or 'file NAME'");
    // Reported only when nothing else went wrong, since a refused page directive has already
    // explained why there are no pages.
    if (out.pages.empty() && diagnostics.errors.size() == errors_before)
        report_error(path, r.line_no, "no pages");
    return diagnostics.errors.size() == errors_before;
}

}  // namespace re91c
