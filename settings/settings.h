// The user's settings and the options file "RE91.OPT": the Settings state,
// its defaults, the colour scheme made from it, and the run state the
// floors above share (where the program runs, the work file).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// ---------------------------------------------------------------- settings

// Every text setting is NUL-terminated and at most its width; the setup
// screens fill texts with blanks to their width.
struct Settings {
    char federal_directory[26];
    char data_directory[26];
    char work_directory[26];
    // line D
    char print_selection;
    char main_form_mode;
    char pause_each_page;
    char spare_option_4;
    char other_form_mode;
    char spare_option_6;
    char rule_codes;
    char spare_option_8;
    char spare_option_9;
    char print_to_file;
    char forms_data_file;
    char copies;
    char collate;
    // line E: ten colour numbers, two characters each
    char colour_numbers[10][3];
    // line F
    char whole_dollars;
    char directory_sort;
    char show_descriptions;
    char auto_advance;
    char setup_string[41];
    char left_margin_text[4];
    char top_offset_text[4];
    char p_mark;
    char p_text_11a[12];
    char p_text_30b[31];
    char p_text_30c[31];
    char p_text_20[21];
    char p_text_10[11];
    char p_text_11b[12];
    char p_text_6[7];
    char p_text_12[13];
    char printer_type;
    char printer_port;
    char p_text_2[3];
    char p_text_30a[31];
    char code_source;
    int16_t manual_codes[5][11];
    char federal_program_directory[26];

    // derived and unsaved
    int16_t left_margin;
    int16_t top_offset;
    char laser_directory[26];
};

extern Settings settings;

// Reading or defaulting the settings loads no printer driver: start-up
// reads the driver of the type they end with once, after them.
void default_options();
void default_paths();
// The defaults an options file is read over: every setting at its default
// and the directories the program's own, without the federal program's
// settings (those stand in only for a missing file).
void default_settings();
// The monochrome colour numbers and the scheme they give; --mono uses them
// whatever the options file says.
void apply_mono_colours();
// --mono after the options were read: the file's colours are kept aside
// for writing back and the run shows the monochrome scheme.
void use_mono_for_this_run();
void read_options(platform::dos::Stream* stream);
// Writes RE91.OPT (left alone when it could not be read at start-up, or
// already says all this); false when the new file could not be written,
// the old one then kept.
bool write_options();
void derive_colours();
// shell.work_file_mode from the data and work directories: 2 when they lie
// on different drives or the work drive holds 2,000,000 bytes, else 1.
void choose_work_file_mode();
// The colour numbers as integers 0 to 15 (a number outside is read as 0).
int colour_number(int which_1_based);

// -------------------------------------------------------------- run state

// Where the program runs, its temporary work file, the last disk error and
// whether the return in memory is saved: set by start-up and read and set
// by every floor above this one.
struct ShellState {
    int16_t current_drive = 2;
    char program_directory[25] = "";
    int16_t disk_error_code = 255;
    char work_file_name[41] = "";
    int16_t work_file_handle = 0;
    char work_file_mode = '2';
    uint8_t return_saved = 1;
    int16_t end_of_screen_key = 0;
    // a first main-menu key from the command line, used once (0 = none)
    int first_key = 0;
    // 1 when the last options file read gave a read error part-way
    uint8_t options_read_failed = 0;
    // 1 when "RE91.OPT" gave a read error at start-up: its settings are not
    // known, so the file is not replaced at exit
    uint8_t options_unreadable = 0;
    // --mono: the run shows the monochrome colours; the options file keeps
    // its own colour numbers unless the colour screen changed them.
    bool mono_requested = false;
    bool colours_kept = false;
    char kept_colour_numbers[10][3] = {};
};

extern ShellState shell;
void reset_shell_state();
