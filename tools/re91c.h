// The data compiler: readable sources in, the program's binary data files out.
// This header holds the parsed model of a source file and the entry points of
// the compiler's units (reading, checking, writing, listing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace re91c {

// Limits of the program's definition tables and pools.
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int max_page_number = 25;
constexpr int max_records = 255;          // LineDef and TextItem records per definition
constexpr int max_width = 127;
constexpr int form_text_pool_size = 6000;
constexpr int screen_text_pool_size = 4500;
constexpr int form_code_pool_size = 8192;  // all tax forms together
constexpr int screen_code_pool_size = 2048;
constexpr int max_code_length = 8;
constexpr int max_label_length = 3;        // a supporting form's copy of its line's code
constexpr int catalogue_lines = 19;
constexpr int short_name_pool_size = 464;
constexpr int title_pool_size = 754;
constexpr int max_title_length = 50;
constexpr int form_numbers = 18;           // offset table entries of RE91.S91
constexpr int max_run_length = 254;        // a run count of 255 would end the text record

// Record stream bytes.
constexpr uint8_t page_marker = '-';
constexpr uint8_t stream_end = '~';
constexpr uint8_t record_end = 0xFF;
constexpr uint8_t type_text = 10;
constexpr uint8_t type_menu = 11;

// ------------------------------------------------------------------ model

struct TextDef {
    int row = 0;
    int column = 0;
    int style = 0;
    bool menu = false;
    bool plain = false;  // stored without dictionary words
    bool box = false;
    int box_edges[4] = {0, 0, 0, 0};  // top, left, bottom, right
    std::string bytes;                // code page 437, before the dictionary encoding
    int source_line = 0;
};

struct LineDefSrc {
    int row = 0;
    int column = 0;
    char type = 'A';
    int width = 0;
    bool is_protected = false;
    bool bright = false;
    int support = 0;
    std::string code;  // code page 437 bytes; empty = none
    std::string name;
    int source_line = 0;
};

struct PageDef {
    int number = 0;
    int source_line = 0;
    std::vector<TextDef> texts;
    std::vector<LineDefSrc> lines;
};

struct Definition {
    std::string path;       // source file, for messages
    bool is_form = false;
    int form_number = 0;    // tax forms
    std::string file_name;  // screen files: "NYSCRN1.S91" ...
    bool draft = false;
    int source_line = 0;    // of the file/form directive
    std::vector<PageDef> pages;
};

struct CatalogueLine {
    std::string text;  // the line as the program reads it, code page 437
    std::string short_name, title, kind;
    int max_copies = 0;
    int source_line = 0;
};

struct Catalogue {
    std::string path;
    std::vector<CatalogueLine> lines;
};

// ------------------------------------------------------------ diagnostics

struct Diagnostics {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
extern Diagnostics diagnostics;
void reset_diagnostics();
void report_error(const std::string& path, int line, const std::string& message);
void report_warning(const std::string& path, int line, const std::string& message);

// ------------------------------------------------------------ code page 437

// The code page 437 byte of a Unicode character, or -1 when it has none.
int unicode_to_cp437(uint32_t ch);
uint32_t cp437_to_unicode(uint8_t byte);
// Splits UTF-8 into characters; false on a malformed sequence.
bool decode_utf8(const std::string& text, std::vector<uint32_t>& out);
std::string encode_utf8(uint32_t ch);

// ------------------------------------------------------------ text encoding

// May the byte stand in a text? (not NUL, not 0xFF, not a dictionary code)
bool text_byte_allowed(uint8_t byte);
// Runs, and dictionary words when `use_words` is set; `key_letter` keeps the
// first character as it is (a menu item's key), `first_item` stores "@" so
// that it is not read as a box.
std::string encode_text(const std::string& bytes, bool use_words, bool key_letter, bool first_item);
std::string box_text(const int edges[4]);
// Expands an encoded text back into characters (for listings); a page's first
// item's box comes back as "@ TT LL BB RR".
std::string decode_text(const std::string& encoded, bool first_item);
const char* dictionary_word(uint8_t code);  // nullptr for non-codes

// ------------------------------------------------------------ units

bool read_definition(const std::string& path, Definition& out);
bool read_catalogue(const std::string& path, Catalogue& out);
// Per-definition limits (records, pools, form line counts and value sizes).
void check_definition(const Definition& def);
// Checks that need several forms (shared values of the main forms).
void check_forms_together(const std::vector<const Definition*>& forms);
int form_code_bytes(const Definition& def);

std::string record_stream(const Definition& def);
std::string definition_file(const std::vector<const Definition*>& forms);
std::string catalogue_file(const Catalogue& cat);
std::string layout_table(const std::vector<const Definition*>& forms);
// A C++ header naming every named line of every tax form by its index:
// namespace lines::fNN { enum : int { name = index, ... }; }
std::string line_names_header(const std::vector<const Definition*>& forms);
// The layout file of the program-screen files' entry lines ("NYSCRN.LAY").
std::string screen_layout_table(const std::vector<const Definition*>& screens);

// Prints the records of a compiled file; returns the exit status.
int list_file(const std::string& path);

// The priming tables from their readable source into a C++ file of three
// arrays; returns the exit status.
int compile_mapping(const std::string& source, const std::string& output);

}  // namespace re91c

// ------------------------------------------------------------ printing data

namespace re91c {

// A driver source: the 15 control strings of one printer family.
struct DriverSource {
    std::string path;
    std::string file_name;     // "EPSON9.DRV" ...
    std::string codes[15];     // the bytes of each code
    bool given[15] = {};
    int source_line = 0;
};

constexpr int driver_codes = 15;
constexpr int driver_pool_size = 200;
constexpr int sheet_rows = 60;   // a laser page holds 60 lines at 6 lines per inch
constexpr int laser_shift = 2;   // laser mode prints data two columns left of the other modes

bool read_driver(const std::string& path, DriverSource& out);
std::string driver_file(const DriverSource& d);
// The role names of the driver codes, in code order ("init", "pitch_12" ...).
const char* driver_role(int code);

// One thing placed on a printed sheet.
struct SheetItem {
    enum Kind { text, value, named, mark, rule } kind = text;
    int row = 0;
    int column = 0;       // first column, 1-based
    int span = 0;         // columns it covers (its box on the form image)
    std::string bytes;    // text: code page 437 characters
    bool bold = false;    // text: printed bold in the draft
    int line = -1;        // value, mark: line index of the form
    char mark_char = 0;   // mark: the value's first character that prints the "X"
    std::string name;     // named field
    int source_line = 0;
};

struct Sheet {
    int number = 0;  // the page character is its digit
    std::string image;
    std::vector<SheetItem> items;
    std::vector<int> bold_rows;
    int source_line = 0;
};

struct PrintSource {
    std::string path;
    int form_number = 0;
    std::string image_prefix;
    std::vector<Sheet> sheets;
    int source_line = 0;
};

// Reading a print source needs the forms (their pages, line names and types).
bool read_print_source(const std::string& path, const std::vector<const Definition*>& forms,
                       PrintSource& out);
// The print file (".P91") of a print source: sections "1" and "2".
std::string print_file(const PrintSource& p);
// The form image (".HP", PCL 5) of one sheet.
std::string form_image(const Sheet& sheet);
// The print file name of a form: its short name, "NY203ATT" for form 13.
std::string print_file_name(int form_number, const Catalogue& cat);

int list_print_file(const std::string& path, const std::string& data);
int list_driver_file(const std::string& data);
int list_form_image(const std::string& data);

}  // namespace re91c
