// The reader of form and screen sources, shared by its units: the tokens of
// a directive, the state of the page being read, and the steps of reading.
#pragma once

#include <string>
#include <vector>

#include "tools/re91c.h"

namespace re91c::source {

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

void error(Reader& r, const std::string& message);
std::string char_name(uint32_t ch);
// Maps characters to code page 437 bytes for a text (texts = true) or a code.
bool to_cp437(Reader& r, const std::vector<uint32_t>& chars, bool texts, std::string& out);
bool utf8_to_cp437(Reader& r, const std::string& text, bool texts, std::string& out);
bool parse_number(const std::string& s, int& out);
bool need_page(Reader& r, const std::string& what);
void add_text(Reader& r, int row, int column, bool menu, const std::string& bytes);

void read_picture_row(Reader& r, const std::string& line);
void directive_line(Reader& r, const std::vector<Token>& t);
// Pairs the page's line declarations with its fields and closes the page.
void finish_page(Reader& r);

}  // namespace re91c::source
