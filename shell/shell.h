// The program shell: start-up, the main and return menus, the setup
// screens, the federal program hand-off and the exit sequence.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// The options file (or the defaults) and the printer codes of start-up.
void read_startup_settings();

void critical_error_handler(int code);

int program_main(int argc, char** argv);
void program_startup(const char* program_path);
void main_menu(int first_key);
void return_menu();
// A new return on its main form, opened in the form editor.
int start_new_return(int main_form);
void program_exit();
// The end on SIGTERM, SIGHUP or a lost terminal: unsaved work goes to a new
// recovery file in the data directory, and the work file is removed.
void recover_unsaved_return();
void show_farewell();

// ------------------------------------------ setup menu and federal program

// Everything a setup screen clears (rows 3 to 22, the whole width), so the
// screen under the menu comes back whole, the form of Alt-S included.
constexpr int saved_menu_rows = 20;     // rows 3 to 22
constexpr int saved_menu_columns = 80;  // columns 1 to 80

struct SetupState {
    // The setup menu's own highlighted item: 0 at start-up and whenever the
    // menu is left.
    int16_t setup_choice = 0;
    // The screen under the setup screens, put back when one is left.
    uint8_t saved_menu[saved_menu_rows * saved_menu_columns * 2] = {};
};
extern SetupState setup_state;
void reset_setup_state();

// Main menu "4" and the editor's Alt-S.
void setup_menu();
void directory_setup();
void colour_setup();
void print_fields_setup();
// Moves the temporary work file into the work directory: 1 moved (or
// nothing to move), 0 when the new place cannot take it (a message was
// shown; the work file stays where it was and whole).
int move_work_file();
// Main menu "6": the federal program's directory and the hand-off.
void federal_screen();
// Writes the options and replaces this program by the federal program;
// returns only when that could not start (a message was shown).
void run_federal_program();
