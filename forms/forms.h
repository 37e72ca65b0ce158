// Screens and forms: the form catalogue and definition files, the form table,
// the return in memory and the active form, and drawing pages.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int form_count = 19;          // form numbers 0 to 18
constexpr int max_table_records = 255;  // LineDef and TextItem records per set
constexpr int max_page_number = 25;
constexpr int form_text_pool_size = 6000;
constexpr int screen_text_pool_size = 4500;
constexpr int short_name_pool_size = 464;
constexpr int title_pool_size = 754;
constexpr int code_pool_size = 8192;
constexpr int screen_code_pool_size = 2048;
constexpr int max_return_forms = 100;
constexpr int work_area_size = 1662;
constexpr int main_values_size = 932;

// ---------------------------------------------------------- definitions

struct LineDef {
    uint8_t row;
    uint8_t column;
    uint8_t type_byte;  // bits 0-5 type code, bit 6 bright, bit 7 protected
    uint8_t width;
    uint8_t support_form;
    const char* code;   // validation code or label; nullptr for none
    void* value;        // where the line's value lives
};

struct TextItem {
    uint8_t row_byte;   // bits 0-4 row, bit 5 menu item, bits 6-7 style
    uint8_t column;
    char* text;         // NUL-terminated, in the dictionary encoding
};

struct ParkPlace {
    std::size_t offset = 0;  // into the parking area
    bool used = false;
};

struct FormEntry {
    const char* short_name;
    const char* title;
    char kind_letter;
    uint8_t max_copies;
    uint8_t copy_count;
    uint8_t first_copy;
    uint8_t last_copy;
    uint8_t current_copy;
    uint8_t page_count;
    uint8_t page_first_line[27];
    uint8_t page_first_text[27];
    uint8_t last_line;
    uint8_t last_text;
    ParkPlace park_texts;
    ParkPlace park_text_items;
    ParkPlace park_line_defs;
    uint8_t* save_block;
    uint16_t value_size;
    char* code_pool_start;
    uint16_t parked_text_size;
    int32_t def_offset;
};

// One set of resident tables: the tax-form set or the program-screen set.
// The tables have one spare record so that an index held in a byte (255)
// never leaves them.
struct DefinitionSet {
    LineDef line_defs[max_table_records + 1];
    TextItem text_items[max_table_records + 1];
    char* text_pool;
    int text_pool_size;
};

struct FormsState {
    FormEntry form_table[form_count];
    DefinitionSet form_set;
    DefinitionSet screen_set;
    char form_text_pool[form_text_pool_size];
    char screen_text_pool[screen_text_pool_size];
    char short_name_pool[short_name_pool_size];
    char title_pool[title_pool_size];
    char code_pool[code_pool_size];
    char* code_pool_next;
    // The program-screen slot keeps its codes apart, with room for the
    // largest screen file, so switching screen files never runs into the
    // tax forms' codes.
    char screen_code_pool[screen_code_pool_size];
    int resident_form;
    char program_disk_flag;
    char screen_file_name[13];

    // current-table references, set by select_form
    LineDef* line_defs;
    TextItem* text_items;
    uint8_t* line_links;
    uint8_t* value_record;
    uint16_t value_record_size;
    int current_form;

    // value records and link bytes
    alignas(4) uint8_t main_values[main_values_size];
    alignas(4) uint8_t work_area[work_area_size];
    int work_area_form;
    uint8_t main_links[max_table_records + 1];
    uint8_t screen_links[max_table_records + 1];
    uint8_t form_links[form_count][max_table_records + 1];

    // the far block: save blocks then the parking area
    uint8_t* far_block;
    std::size_t far_block_size;
    std::size_t park_next;  // offset of the first free byte of the parking area
    std::size_t park_free;  // bytes left
};

extern FormsState forms;
void reset_forms_state();

// The one-blank text that unbound program-screen lines show.
extern char blank_value[2];

uint8_t encode_type_byte(int protected_flag, int flag_nibble, char letter);
char type_letter(uint8_t type_byte);
inline bool line_protected(const LineDef& line) { return (line.type_byte & 0x80) != 0; }
inline bool line_bright(const LineDef& line) { return (line.type_byte & 0x40) != 0; }
inline int text_row(const TextItem& item) { return item.row_byte & 0x1F; }
inline bool text_is_menu(const TextItem& item) { return (item.row_byte & 0x20) != 0; }
inline int text_style(const TextItem& item) { return item.row_byte >> 6; }

int read_form_catalogue();
int load_definition(int n);
int parse_definition(int n, const char* path);
void park_definition(int n);
void restore_definition(int n);
// The binding of tax form n's lines to its value record; a form without a
// binding leaves the value pointers alone.
void bind_values(int n, LineDef* lines);
// After a parse: a line whose type or width differs from the binding is
// left without a value.
void check_binding(int n);
// The byte offset of a line's field in its form's value record, -1 for none;
// and the number of lines the binding knows for a form.
int bound_offset(int n, int line);
int bound_line_count(int n);
// The type letter and width the binding gives a line (0 for none).
char bound_letter(int n, int line);
int bound_width(int n, int line);
// Marks the program-screen slot as not parsed and names the screen file.
void switch_screen_file(const char* name);

void set_value_sizes();
void allocate_form_memory();
void select_form(int n);
void swap_work_area(int n);
int activate_form(int n);

// ---------------------------------------------------------------- drawing

void draw_page(int n, int p, int with_texts);
void draw_texts(int n, int p);
void draw_box(int top, int left, int bottom, int right);
const char* expand_word(uint8_t code);
extern const char* const dictionary_words[49];  // codes 127 to 175

// ------------------------------------------------------- the return in memory

// One copy of a form in the return. Return files store it as a 38-byte
// record, written field by field.
struct ReturnForm {
    uint8_t form;
    uint8_t copy_number;
    uint8_t parent_form;
    uint8_t parent_copy;
    uint8_t parent_line;
    uint8_t parent_line2;
    char line_label[4];
    uint8_t next_copy;
    uint8_t depth;
    char description[21];
    uint8_t reserved;
    int32_t work_file_pos;
};
constexpr int return_form_record_size = 38;

struct ReturnState {
    ReturnForm list[max_return_forms];
    int16_t last_form_index;
};
extern ReturnState return_list;

void clear_form_values(int n);
int select_copy(int n, int k);
int save_copy(int k);
int load_copy(int k);
int find_copy(int n, int c);
extern const uint8_t display_order[17];
// Fills out (room for size indexes) with the list indexes of the return's
// copies in display order; returns their number - 1.
int list_return_forms(uint8_t* out, int size);

// The form editor on one entry of the return list.
int edit_form(int entry);

// ------------------------------------------------ line and program-screen input
// (declarations of line input, its checks and program-screen input go here)

// ------------------------------------------------------- editor and calculator
// (declarations of the form editor, its navigation and the calculator go here)

// --------------------------------------- supporting forms, copies and deleting
// (declarations of supporting forms, statements and deleting go here)

// ------------------------------------------------- form lists and summary
// (declarations of the form lists and the return summary go here)
