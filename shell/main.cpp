// The program's entry point: the render subcommand, or the program in program_main.
#include <cstring>

#include "platform/platform.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    // `re91 render FILE ...` lays out a printer stream and never starts the program.
    if (argc > 1 && std::strcmp(argv[1], "render") == 0)
        return platform::vprinter::render_command(argc - 1, argv + 1);
    return program_main(argc, argv);
}
