// Printing: the print menu and print jobs, the printer setup screens and the
// driver files, the print engine that interprets a form's print file, the
// texts of printed values and named fields, and the attaching statements.
#pragma once

#include <string>

#include <cstddef>
#include <cstdint>

#include "forms/forms.h"

constexpr int driver_code_count = 15;
constexpr int driver_pool_size = 200;
constexpr int manual_code_count = 11;  // codes 0 to 10 can be set by hand
constexpr int manual_code_bytes = 5;
constexpr int setup_bytes_size = 48;    // 40 characters give at most 40 bytes and a CR
constexpr int print_line_size = 199;
constexpr int field_text_size = 133;
constexpr int joint_name_size = 52;
constexpr int no_statement_page = 99;   // page_line_count before the first statement page

// Where the bytes of a job go.
enum class PrintOutput { none, file, port };

// Everything printing keeps between calls, in one place so tests can reset it.
struct PrintState {
    // the driver codes: strings one after another in a pool, each ended by
    // a zero byte and taking at least 6 bytes; -1 = not defined
    uint8_t code_pool[driver_pool_size];
    int code_pool_used;
    int16_t code_start[driver_code_count];
    uint8_t printer_setup_bytes[setup_bytes_size];
    int printer_setup_length;
    int driver_file_reads;   // driver files read since the reset

    // the job
    char entry_selected[max_return_forms];
    uint8_t entry_printed[max_return_forms];
    PrintOutput output;
    int output_handle;       // the ".LDT" file
    int output_port;         // 0 to 3
    bool output_failed;      // a write failed; the job ends
    bool failure_shown;
    uint8_t file_buffer[4096];
    int file_buffered;

    // the engine
    char print_line[print_line_size + 1];
    int print_column;
    int control_shift;
    int data_line_count;
    int page_line_count;
    bool rule_flag;
    char section;            // the current section of the print file
    char print_mode;         // mode of the form being printed
    char print_class;        // X, Y or N, set by select_print_class
    int printing_entry;      // list index of the form being printed
    int printing_form;

    // field values
    char field_text[field_text_size + 1];
    char joint_name[joint_name_size + 1];
};

extern PrintState print_state;
void reset_print_state();

// --------------------------------------------------------------- the job

// Laser mode asked for on a dot-matrix printer type: such a job does not
// start (form images are PCL), and this text says why (the message line
// shows what fits of it).
bool laser_mode_without_hp_printer();
constexpr const char* laser_needs_hp_text =
    "Laser forms need a LaserJet or DeskJet printer type (print menu, printer setup)";

int print_menu();
int print_return();
void print_current_return();
int print_saved_returns();
// The form editor's F7 and its menu's print choice: the print menu, the
// printer check, a name for an unnamed return, and the job.
void print_from_editor();

// ----------------------------------------------------- setup and drivers

const char* printer_name(char type);
bool hp_printer();  // printer_type "5" or "6"
int printer_port_number();  // 0 to 3
void load_driver();
void build_manual_codes();
void parse_setup_string();
// Start-up: default codes and no manual codes; manual codes of the options
// file never survive a restart.
void reset_printer_codes();
int printer_setup_menu();
void print_options_screen();
// The driver codes from a driver file's text (the lines of load_driver).
void apply_driver_line(const char* line, std::size_t length);
void empty_driver_codes();
// Driver code k as a NUL-terminated byte string; "" when undefined.
const uint8_t* driver_code(int k);

// ------------------------------------------------------------ the engine

int print_form(int list_index);
int select_print_class(int form_number);
int check_printer_ready();
// The engine on a print file's bytes (print_form without the file), for
// tests and the benchmark: mode and section as print_form chooses them.
int print_bytes(const uint8_t* bytes, std::size_t count);
void send_print_byte(uint8_t b);
void end_print_line();
void send_print_line(const char* text);
void clear_print_line();
// Opens the job's output (the ".LDT" print file or the printer port); 0
// after a message when it cannot be opened.
int open_print_output();
// Closes it; 0 after a message when the job did not arrive whole.
int close_print_output();
// Of the last job closed: the file the virtual printer wrote (a DOS path),
// and why the job failed where its sink said (a command's exit status);
// empty otherwise. The message line shows them cut to its width.
const std::string& last_job_file();
const std::string& last_job_problem();
void flush_print_output();
// A return begins in the job's output (each return of a batch).
void start_return_output();
// A write failed: the message is shown once and the job must end.
bool print_output_failed();

// ---------------------------------------------------------- field values

const char* format_print_value(int line_index);
void insert_thousands(char* text, std::size_t size);
const char* named_print_field(const char* name, int list_index);
void build_joint_name();

// ------------------------------------------------------------ statements

int print_statements();
