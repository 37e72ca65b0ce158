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

    // What the work file holds for each form number's current copy, as last
    // read or written there (or as cleared, for a copy never written), so
    // that a copy whose bytes did not change is not written back.
    struct WorkFileImage {
        bool valid;
        int32_t position;  // the copy's work_file_pos
        uint16_t size;     // value record and link bytes
        uint8_t bytes[work_area_size + max_table_records + 1];
    } work_images[form_count];
    // The work file's end and its drive's free bytes, as last asked and
    // less this program's own appends since; not known until first asked,
    // and asked again when the work file has another name (it was moved).
    struct WorkFileRoom {
        bool known;
        char name[80];
        long end;
        long drive_free;
    } work_file_room;

    // the far block: save blocks then the parking area
    uint8_t* far_block;
    std::size_t far_block_size;
    std::size_t park_next;  // offset of the first free byte of the parking area
    std::size_t park_free;  // bytes left
};

extern FormsState forms;
void reset_forms_state();

// The one-blank text that unbound program-screen lines show. Its room
// covers the widest number a line of any type reads from its value.
constexpr int blank_value_size = 8;
extern char blank_value[blank_value_size];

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
// A form's whole binding, for lookups made many times over: per line its
// field's offset (-1 for none), type letter and width. The binding never
// changes while the program runs, so a caller may keep it.
struct BoundFields {
    const int* offset;
    const char* letter;
    const uint8_t* width;
    int lines;
};
BoundFields bound_fields(int n);  // no lines for a form without a binding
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
// The work file was emptied or removed: what it held is forgotten.
void forget_work_file_images();
// Form n's record was just cleared: a copy never written that still holds
// these values need not be written.
void remember_cleared_values(int n);
int find_copy(int n, int c);
extern const uint8_t display_order[17];
// Fills out (room for size indexes) with the list indexes of the return's
// copies in display order; returns their number - 1.
int list_return_forms(uint8_t* out, int size);

// The form editor on one entry of the return list.
int edit_form(int entry);

// ------------------------------------------------ line and program-screen input
// (declarations of line input, its checks and program-screen input go here)

// The widest field (127 characters) and its NUL.
constexpr int edit_buffer_size = 128;

struct LineInputState {
    char edit_buffer[edit_buffer_size];  // the text being edited, NUL-terminated
    int edit_width;                      // its width; the helpers keep it
    uint8_t insert_mode;                 // 0 overwrite (start-up), 1 insert
    uint8_t line_changed;                // the last input_line stored a value
    // The line input_line is editing now and whether its text was changed:
    // an end by signal keeps what is typed there too.
    const LineDef* editing = nullptr;
    uint8_t editing_changed = 0;
};
extern LineInputState input_state;
void reset_input_state();
// The text typed on the line being edited, not yet left, becomes its value
// (the program is about to end and writes the return out).
void keep_line_being_typed();

// Text helpers on edit_buffer; positions count from 0.
void fill_edit_buffer(const char* text, int width);  // blank-padded, cut at width
void insert_char(char c, int pos);
void delete_char(int pos);
int rub_out(int pos);
void clear_to_end(int pos);
int cursor_right(int pos);
int cursor_left(int pos);
void right_justify();
int shift_left(int n);   // 0, or -1 when fewer than n leading blanks
int shift_right(int n);  // 0, or -1 when n is not less than the width

// An amount typed into edit_buffer completed to its line's format;
// "*" in every place when it does not fit.
void normalise_amount(char letter);
int32_t parse_amount(const char* text, char letter);

// A calculated line of a tax form not opened with F9 (its "C" is on the
// screen); the refusal tells the user that F9 opens it.
bool calculated_line(const LineDef& line);
void refuse_calculated_line();
// Edits line of the current tables; returns the key that left it
// (screen keys negated, navigation keys as they are).
int input_line(int line);
int check_line(int form, int line);  // 1 accepted, 0 refused (message shown)
// A value given as text, stored as if the user had typed it into the line
// from its first place and left it: type_stored, or why the keyboard would
// not have taken it (type_refused has shown its message).
constexpr int type_stored = 1;
constexpr int type_refused = 0;
constexpr int type_too_long = -1;
constexpr int type_bad_character = -2;
int type_line_text(int line, const char* text);
int check_date(int line);

// Navigation over the enterable lines of the resident definition of a form.
int first_entry_line(int form, int page);
int last_entry_line(int form, int page);
int next_line(int form, int page, int line);
int next_row_line(int form, int page, int line);
int previous_line(int form, int page, int line);
int next_page_line(int form, int page);
int previous_page_line(int form, int page);
int page_of_line(int form, int line);
bool line_on_page(int form, int page, int line);

// The entry lines of one program screen; returns the key that ended input.
// esc_cancels: Esc and F10 leave the screen without the field's check, for
// dialogs where they cancel and the fields' values are dropped.
int screen_input(int n, int page, bool esc_cancels = false);
// Points entry line `line` of the program-screen slot at a variable: kind
// is the type letter the variable is made for ("A" a text of size bytes with
// its terminator, "B" or "Y" one character, "I" 16 bits, any other letter
// 32 bits) and size its bytes. The screen file is outside input: a text
// line wider than its variable is narrowed to it, and a line of another
// kind or larger than the variable shows blanks and takes no input.
// Returns 1 when the line was bound to the variable.
int bind_screen_line(int line, void* value, char kind, std::size_t size);
// Shows a text that ends in a terminator (a title, a list row) on a line
// the user never types into: the line is protected and keeps its width, and
// a line that is not a text line shows blanks. Returns 1 when bound.
int bind_screen_line(int line, const char* text);
int check_screen_field(int line, int page);  // 1 accepted, 0 refused

// ------------------------------------------------------- editor and calculator
// (declarations of the form editor, its navigation and the calculator go here)

// The editor's function-key bar and the keys it accepts, drawn on row 25.
void set_editor_keys();
// F9: turns the override of a calculated line on or off (the line carries
// a "C" or an "O" three columns left of its field).
void override_line(int line);

// The pop-up calculator. Amounts in cents; the result stays within limits.
constexpr int calculator_entry_width = 10;
constexpr int32_t calculator_result_high = 99999999;
constexpr int32_t calculator_result_low = -9999999;
struct CalculatorState {
    int32_t memory = 0;
    int32_t result = 0;
    char entry[calculator_entry_width + 1] = "          ";
    char operation = ' ';  // waiting for the next entry; blank: start from 0 with "+"
    int32_t transfer = 0;  // handed back to the line
};
// One step: the entry (dollars) applied to the result; the entry is cleared.
void apply_operation(char operation, char* entry, int32_t& result);
// 1 when the user transferred the result (F9), else 0.
int calculator(int32_t& transfer);
// The editor's "+": the calculator, its result stored by the line's type.
void calculate_into_line(int form, int line);

// --------------------------------------- supporting forms, copies and deleting
// (declarations of supporting forms, statements and deleting go here)

// The fixed table of which form attaches to which parent form at which line.
struct Attachment {
    uint8_t child;
    uint8_t parent;
    uint8_t line;
};
constexpr int attachment_count = 26;
extern const Attachment attachment_table[attachment_count];
constexpr int max_form_depth = 9;
constexpr int statement_form = 7;
constexpr int copies_per_page = 13;

// Where form c attaches in this return: the parent of its last reachable
// row, the line of its first and of its last; all 0 without a row.
struct AttachPlace {
    int parent = 0;
    int line1 = 0;
    int line2 = 0;
};
// 1 when some table row of form c is reachable from the main form.
int attachment_reachable(int c);
AttachPlace find_attachment(int c);

// F6 on a line of entry: the list index to edit, -1 none (message shown),
// -2 nothing created or chosen.
int open_support(int entry, int line);
// The new list index; -2 after a message; -1 when the user chose to keep
// the amount typed on the line (a question was shown).
int create_supporting_form(int c, int k, int line);
void add_form_to_return(int c);
// Adding form c at the user's choice (the list of all forms): amounts typed
// on the lines it takes over go into its inputs, or the user is asked
// first. 1 when the form was added.
int add_form_for_user(int c);
int can_add_form(int c);
// A return may hold no further copy of form c (the same rule for creating a
// copy and for reading one from a return file).
bool copy_limit_reached(int c);

// The copies choose_copy offers before its "Unused" rows.
struct CopyChoiceState {
    uint8_t rows[max_return_forms];
    int count = 0;
};
extern CopyChoiceState copy_choice;
// Fills copy_choice with the copies of c attached to a line of entry, or
// (entry < 0) with every copy of c; returns their number.
int list_attached_copies(int c, int entry, int line);
int list_all_copies(int c);
// The user picks a row of copy_choice (rows 0 to last_row); -1 when left.
int choose_copy(int c, int k, int line, int last_row);
void describe_copy(int form, int entry);
void set_statement_heading(int entry);

// Deleting forms and closing the gaps in the list.
int delete_forms_from_editor(int form, int copy, int entry);
int delete_forms();
void delete_marked();
void delete_entry(int k);
void unlink_copy(int k);
void compact_list();
void renumber_from(int j);

// ------------------------------------------------- form lists and summary
// (declarations of the form lists and the return summary go here)

constexpr int form_list_rows = 14;  // rows of a page of the return's forms

struct FormListState {
    uint8_t form_list[max_return_forms];  // list indexes, or form numbers (all forms)
    int form_list_count = 0;
    char row_marks[max_return_forms];     // blank or "+"
};
extern FormListState form_lists;
void reset_form_lists();

void all_forms_list(int editing_form);
// The return's forms with program screen page drawn over them: Enter, Esc
// or F10.
int return_forms_list(int page);
void go_to_form(int editing_form);
void return_summary();
