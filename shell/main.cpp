// The program's entry point: a batch command when the first argument names
// one, else the screens in program_main.
#include "shell/shell.h"

int main(int argc, char** argv)
{
    if (int status = batch_command(argc, argv); status >= 0) return status;
    return program_main(argc, argv);
}
