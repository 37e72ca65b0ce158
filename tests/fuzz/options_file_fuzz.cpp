// Fuzz target: the options file. Whatever its bytes, reading it sets only
// settings of their widths, and a file the program wrote reads back to the
// same settings: written again it is byte for byte the same.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/platform.h"
#include "print/print.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string read_and_write()
{
    platform::dos::Stream* stream = platform::dos::open_stream("RE91.OPT", "r");
    if (stream == nullptr) __builtin_trap();
    read_options(stream);
    // As at start-up: codes set by hand last one run, and the driver of the
    // printer type just read gives the codes.
    reset_printer_codes();
    shell.options_unreadable = 0;
    write_options();
    return fuzz::read_file("RE91.OPT");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_program();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::write_file("RE91.OPT", data, size);
    default_options();
    read_and_write();
    // A file without its V line keeps the printer codes of the printer the
    // defaults name, whatever its S line says; the file written from it has
    // both, so from there on the settings must stay as they are.
    default_options();
    const std::string second = read_and_write();
    default_options();
    const std::string third = read_and_write();
    if (second != third) {
        std::fprintf(stderr, "written once:\n%s\nwritten again:\n%s\n", second.c_str(), third.c_str());
        __builtin_trap();
    }
    return 0;
}
