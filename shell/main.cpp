// The program's entry point: the render subcommand, a batch command when the
// first argument names one, else the screens in program_main.
#include <cstring>

#include "platform/platform.h"
#include "batch/batch.h"
#include "shell/shell.h"
#include "vprinter/vprinter.h"

int main(int argc, char** argv)
{
    // `re91 render FILE ...` lays out a printer stream and never starts the program.
    if (argc > 1 && std::strcmp(argv[1], "render") == 0)
        return vprinter::render_command(argc - 1, argv + 1);
    if (int status = batch_command(argc, argv); status >= 0) return status;
    return program_main(argc, argv);
}
