// The program's entry: the command line, the platform, start-up, the main
// menu and the exit sequence.
#include <cstdio>
#include <cstring>

#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "vprinter/vprinter.h"

// The DOS path of the program file in the directory it runs from.
static void program_file_path(const char* directory, char* out, std::size_t size)
{
    std::size_t length = std::strlen(directory);
    bool root = length > 0 && directory[length - 1] == '\\';
    std::snprintf(out, size, "%s%sRE91.EXE", directory, root ? "" : "\\");
}

int program_main(int argc, char** argv)
{
    platform::Options options;
    bool exit_now = false;
    int status = platform::parse_command_line(argc, argv, options, exit_now);
    if (exit_now) return status;
    vprinter::register_sink_kind();
    if (!platform::start(options)) return 2;

    reset_shell_state();
    reset_forms_state();
    reset_return_file_state();
    video.display_kind = options.mono ? 'M' : 'C';
    shell.mono_requested = options.mono;

    const char* directory =
        options.dos_directory.empty() ? platform::default_dos_directory : options.dos_directory.c_str();
    // The directory the program is installed in exists: make it when the
    // drive does not have it yet.
    if (!platform::dos::directory_exists(directory)) platform::dos::make_directory(directory);
    char program_path[128];
    program_file_path(directory, program_path, sizeof program_path);

    program_startup(program_path);
    platform::set_termination_hook(recover_unsaved_return);
    int first_key = options.first_key.empty() ? ' ' : static_cast<unsigned char>(options.first_key[0]);
    main_menu(first_key == ' ' ? 0 : first_key);
    program_exit();
    show_farewell();
    platform::terminate(0);
}
