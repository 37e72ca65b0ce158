// Screens and forms: the form catalogue and definition files, the form table,
// the return in memory and the active form, its copies and the amounts the
// calculations carry between forms, drawing pages, line and program-screen
// input with the line checks, adding supporting forms, and the menu pages
// and questions drawn from the program screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/screen.h"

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
// Copy k's value record and link bytes as making it current would show
// them, read where they are without a switch: the current copy of its form
// where the form's record is, another copy where its work-file bytes are
// kept. A walk that only reads every copy needs no copy saved or loaded.
// False when they are not at hand that way (the copy must be made current).
struct CopyView {
    const uint8_t* values;
    int value_size;
    const uint8_t* links;
    int link_size;
};
bool view_copy(int k, CopyView& view);
// The work file was emptied or removed: what it held is forgotten.
void forget_work_file_images();
// While a return file is read, the copies appended to the work file wait
// and go to it in one write when flushed; flushing gives 1, or 0 after
// message 19.
void defer_work_file_writes();
int flush_work_file_writes();
// True when a copy's values were lost to a work-file error (a copy left
// that could not be written, or one taken up that could not be read) since
// the return was started or loaded: such a return is not whole any more.
bool work_file_copy_lost();
// Form n's record was just cleared: a copy never written that still holds
// these values need not be written.
void remember_cleared_values(int n);
int find_copy(int n, int c);
extern const uint8_t display_order[17];
// Fills out (room for size indexes) with the list indexes of the return's
// copies in display order; returns their number - 1.
int list_return_forms(uint8_t* out, int size);

// ------------------------------------------------ line and program-screen input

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
// Whether a value, in the units the line stores it, is one the line takes
// (its field shows it and its value holds it); when not, the bell and a
// message naming the largest value the line takes.
bool line_takes_value(const LineDef& line, int64_t value);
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

// --------------------------------------- supporting forms, copies and deleting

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

// Removing a copy with everything attached to it, and closing the gaps in
// the list.
void delete_entry(int k);
void unlink_copy(int k);
void compact_list();
void renumber_from(int j);

// ------------------------------------------------------ program-screen pages

// The highlight-bar readers of menu pages: the items are the text items of
// the program-screen slot.
int pick_choice(int page);
int pick_item(int page);
int first_choice(int page);
int last_choice(int page);
int next_choice(int page, int index);
int prev_choice(int page, int index);
int next_on_row(int page, int index);
int prev_on_row(int page, int index);
void draw_choice(int index, uint8_t attribute, int row, int column);
// no_first: "No" is the highlighted answer, for questions whose "Yes"
// discards or deletes, so a stray Enter loses nothing.
int ask_yes_no(const char* question, bool no_first = false);
// The selectable item of a menu page whose key letter is letter; -1 if none.
int choice_with_letter(int page, char letter);
// The function-key help screen and its sentences, one per key label. A
// screen with keys beyond its function keys names a page of the loaded
// program-screen file that lists them; it is drawn over the help page's
// lower half (rows 13 to 22). 0: none.
extern const char* const help_sentences[24];
int show_help_screen(int more_keys_page = 0);

// ------------------------------------------------------------ line values

// The values of a form's lines in its value record: the main value block
// for forms 1, 11 and 15, the WorkArea for the others (the caller has made
// the form's record current with select_form or swap_work_area). A line
// without a field reads as 0 or blank and ignores writes.
Money amount(int form, int line);
// The amounts of lines first, first + step, ... up to last, added in 64
// bits: a statement's total, read without a look-up for each line.
int64_t sum_of_amounts(int form, int first, int last, int step);
void set_amount(int form, int line, Money value);
char character(int form, int line);
void set_character(int form, int line, char value);
int16_t count(int form, int line);
void set_count(int form, int line, int16_t value);
// The text of an "A" line (NUL-terminated, its width long); "" for none.
const char* text(int form, int line);
// Copies value into an "A" line, blank-padded to the line's width.
void set_text(int form, int line, const char* value);
// The line's link byte; a computed line whose link byte is not 0 keeps its
// value.
uint8_t link(int form, int line);
bool linked(int form, int line);
// set_amount unless the line is linked.
void compute_amount(int form, int line, Money value);

// The shared fields of the main value block, named by the form-1 line bound
// to them; read and written with main_money and the like.
namespace mv {
enum Field : int {
    filing_status = 18, dependent_answer = 20, exemption_count = 22,
    refund_income = 26, last_income_item = 37, income_total = 40, income_adjustments = 42,
    federal_agi = 43, income_with_additions = 48, subtractions_total = 55, ny_agi = 56,
    itemized_federal = 65, itemized_subtraction = 66, itemized_before_adjustment = 69,
    ny_agi_for_tax = 72, standard_box = 74, itemized_box = 75, dependent_count = 77,
    taxable_income = 79, state_tax = 80, percentage_credit_base = 82, percentage_credit = 83,
    spouse_income = 84, spouse_exemptions = 85, household_credit = 86,
    attachment_credits = 88, total_credits = 89, attachment_other_taxes = 91,
    total_state_tax = 92, nyc_resident = 93, nyc_tax = 94, nyc_household_credit = 95,
    nyc_net_tax = 96, nyc_nonresident_tax = 97, attachment_city_taxes = 98,
    yonkers_resident = 99, yonkers_surcharge = 100, yonkers_nonresident_tax = 101,
    other_local_amount = 102, local_taxes_total = 103, added_tax = 104, total_tax = 105,
    property_tax_credit = 106, state_withheld = 107, city_withheld = 108,
    yonkers_withheld = 109, estimated_payments = 110, total_payments = 111, overpaid = 112,
    refund = 113, applied_to_estimate = 114, balance_due = 115, penalty_box = 116,
    penalty = 117,
};
}  // namespace mv

inline Money main_money(mv::Field field) { return amount(1, field); }
inline void set_main_money(mv::Field field, Money value) { set_amount(1, field, value); }
inline char main_char(mv::Field field) { return character(1, field); }
inline void set_main_char(mv::Field field, char value) { set_character(1, field, value); }
inline int16_t main_count(mv::Field field) { return count(1, field); }
inline void set_main_count(mv::Field field, int16_t value) { set_count(1, field, value); }

// ---------------------------------------------------------- carried values

constexpr std::size_t carried_values_size = 146;
// Per-copy slots of forms 5 and 6, indexed by copy number; slot 0 unused.
constexpr int carried_copy_slots = 3;
constexpr int estimate_payment_count = 6;

// Amounts passed between form calculations; stored whole in the return file.
struct CarriedValues {
    Money min_tax_state;
    Money min_tax_city;
    Money attach_line_0;
    Money attach_line_1;
    Money attach_line_2;
    Money attach_line_3;
    Money attach_line_5;
    Money credit9_first;
    Money credit9_second;
    Money estimate_payments[estimate_payment_count];
    Money reserved;
    char nyc203_status[carried_copy_slots];
    char y203_status[carried_copy_slots];
    Money nyc203_tax[carried_copy_slots];
    Money y203_tax[carried_copy_slots];
    Money nyc203_wages[carried_copy_slots];
    Money y203_wages[carried_copy_slots];
    Money nyc203_self_employment[carried_copy_slots];
    Money y203_self_employment[carried_copy_slots];
    Money attach_line_14;
};

extern CarriedValues carried_values;

// Every byte to zero, as at program start (for tests).
void reset_carried_values();
// The clearing of a new return: the per-copy entries of copies 1 to the
// given counts (bounded by the slots there are) to a blank status and zero
// amounts, the amounts at offsets 0 to 63 and attach_line_14 to zero.
// Slot 0 of the per-copy arrays is left alone.
void clear_carried_values(CarriedValues& values, int form5_copies, int form6_copies);
// The same on carried_values with the max_copies of forms 5 and 6 from the
// form table.
void clear_carried_values();

// The 146-byte image of the return file, field by field, little-endian.
void serialise_carried_values(const CarriedValues& values,
                              std::span<uint8_t, carried_values_size> out);
void deserialise_carried_values(CarriedValues& values,
                                std::span<const uint8_t, carried_values_size> in);
