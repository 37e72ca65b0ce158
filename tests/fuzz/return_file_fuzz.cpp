// Fuzz target: a return file. Whatever its bytes, loading ends (loaded or
// refused), and a return that loaded can be recalculated, saved and have
// every supporting form deleted without a fault.
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_program();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::write_file("FUZZ.NY1", data, size);
    if (prepare_work_file('2') != 1) return 0;
    clear_return();
    std::snprintf(return_file.return_file_name, sizeof return_file.return_file_name, "%-8s", "FUZZ");
    if (read_return_file() != 1) return 0;

    recalculate_return();
    write_return_records("C:\\OUT.$$$");
    // Deleting from the end takes every form but the main form.
    for (int k = return_list.last_form_index; k >= 1; --k) {
        if (k <= return_list.last_form_index && return_list.list[k].form != 0) delete_entry(k);
        compact_list();
    }
    if (return_list.last_form_index != 0) __builtin_trap();
    return 0;
}
