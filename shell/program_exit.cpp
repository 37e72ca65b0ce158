// Leaving the program: the options file, the work file and the farewell
// screen.
#include "forms/forms.h"
#include "screen/screen.h"
#include "shell/shell.h"

// Set when the options file could not be written at exit.
static bool options_not_written = false;

void program_exit()
{
    video.current_attribute = colours.attr_screen_text;
    clear_window(0, 1, 1, 25, 80);
    options_not_written = !write_options();
    platform::dos::close_all_streams();
    if (shell.work_file_handle > 0) platform::dos::close_file(shell.work_file_handle);
    shell.work_file_handle = -1;
    platform::dos::delete_file(shell.work_file_name);
    platform::dos::drop_open_mark();
}

void show_farewell()
{
    video.current_attribute = colours.attr_screen_text;
    put_text(10, 27, "THANK YOU for using Tabulon");
    put_text(11, 14, "Vexmoor Software, P.O. Box 1991, Albany NY");
    put_text(11, 60, "(518) 555-0191");
    put_text(12, 27, "Have a pleasant tax season!");
    // The settings of the run did not reach the disk: the user should know.
    if (options_not_written) put_text(14, 14, "RE91.OPT could not be written: this run's settings are lost");
}
