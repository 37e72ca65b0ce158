// Start-up: the screen, the program's directory, the options, the form
// catalogue, far memory and the first program-screen file.
#include <cctype>
#include <cstring>

#include "editor/editor.h"
#include "forms/forms.h"
#include "print/print.h"
#include "screen/screen.h"
#include "shell/shell.h"


void critical_error_handler(int code) { shell.disk_error_code = static_cast<int16_t>(code & 0x0F); }

// The directory the program path names: everything before its last
// backslash, upper-cased; a root keeps its backslash.
static void program_path_directory(const char* program_path, char* out, std::size_t size)
{
    char path[128];
    copy_bounded(path, program_path, static_cast<int>(sizeof path - 1));
    for (char* p = path; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    char* last = std::strrchr(path, '\\');
    if (!last) {
        path[0] = 0;
    } else if (last > path && last[-1] == ':') {
        last[1] = 0;
    } else {
        *last = 0;
    }
    copy_bounded(out, path, static_cast<int>(size - 1));
}

static bool same_ignoring_case(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

void read_startup_settings()
{
    reset_print_state();
    // The file may lack lines: what it lacks keeps its default. The driver
    // is read once, by the reset below, when every setting is in.
    platform::dos::Stream* options = platform::dos::open_stream("RE91.OPT", "r");
    if (options) {
        default_settings();
        read_options(options);
        shell.options_unreadable = shell.options_read_failed;
    } else {
        default_options();
        // There but not to be opened (refused, a failing disk): its
        // settings are not these defaults, so it is never replaced by them.
        if (platform::dos::file_exists("RE91.OPT")) shell.options_unreadable = 1;
    }
    reset_printer_codes();
}

void program_startup(const char* program_path)
{
    video_init();
    platform::dos::set_critical_error_handler(critical_error_handler);

    int drive = platform::dos::get_drive();
    char here[100];
    current_directory(drive + 1, here, sizeof here);

    char directory[100];
    program_path_directory(program_path, directory, sizeof directory);
    if (directory[0] && !same_ignoring_case(directory, here)) {
        shell.current_drive = static_cast<int16_t>(directory[0] - 'A');
        copy_bounded(shell.program_directory, directory, sizeof shell.program_directory - 1);
        platform::dos::set_drive(shell.current_drive);
        platform::dos::change_directory(directory);
    } else {
        copy_bounded(shell.program_directory, here, sizeof shell.program_directory - 1);
        shell.current_drive = static_cast<int16_t>(drive);
    }

    // The editor's Alt-S opens the setup menu of this floor.
    editor_hooks.setup_menu = setup_menu;
    read_startup_settings();
    if (shell.mono_requested) use_mono_for_this_run();

    remember_cursor_shape();
    cursor_off(1);
    read_form_catalogue();
    allocate_form_memory();

    video.current_attribute = colours.attr_screen_text;
    clear_window(0, 1, 1, 25, 80);

    switch_screen_file("NYSCRN1.S91");
    if (!activate_form(0)) {
        default_options();
        load_driver();
        switch_screen_file("NYSCRN1.S91");
        if (!activate_form(0)) fatal_error(0);
    }
    // A program screen without bound values shows blanks.
    forms.screen_set.line_defs[0].value = blank_value;
    make_path(shell.work_file_name, sizeof shell.work_file_name, settings.work_directory, "TEMP!",
              ".S91");
}
