// Fuzz target: a federal return file primed into a new return. Its first
// byte chooses the main form (1, 11 or 15), the rest is the file. Whatever
// the bytes, priming ends (primed or refused), no line is written past, the
// list keeps its bounds, and the primed return can be recalculated and
// saved.
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "forms/forms.h"
#include "import/import.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_program();
    std::strcpy(settings.federal_directory, "C:\\");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int main_forms[3] = {1, 11, 15};
    fuzz::write_file("FUZZ.R91", data + 1, size - 1);
    if (prepare_work_file('1') != 1) return 0;
    clear_return();
    if (begin_new_return(main_forms[data[0] % 3]) != 1) return 0;
    std::snprintf(return_file.return_file_name, sizeof return_file.return_file_name, "%-8s", "FUZZ");
    import_federal_return();
    if (return_list.last_form_index < 0 || return_list.last_form_index >= max_return_forms) __builtin_trap();
    // Every text line still ends inside its field.
    for (int k = 0; k <= return_list.last_form_index; ++k) {
        const int n = return_list.list[k].form;
        activate_form(n);
        select_copy(n, k);
        const FormEntry& entry = forms.form_table[n];
        const int lines = entry.page_first_line[entry.page_count + 1];
        for (int j = 0; j < lines; ++j) {
            const LineDef& line = forms.line_defs[j];
            if (line.value && type_letter(line.type_byte) == 'A' &&
                static_cast<const char*>(line.value)[line.width] != 0)
                __builtin_trap();
        }
    }
    recalculate_return();
    write_return_records("C:\\OUT.$$$");
    return 0;
}
