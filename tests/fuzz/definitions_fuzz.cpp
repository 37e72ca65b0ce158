// Fuzz target: the definition files. The first byte chooses what the rest
// is: 0 a program-screen file, 1 a form definition file (the next byte
// picks the form, whose offset the file's own table gives), 2 the form
// catalogue. Whatever the bytes, parsing stays inside its tables and pools,
// and every page parsed can be drawn, its lines bound to the program's
// variables.
#include <cstring>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

char bound_text[26];

void screen_file(const uint8_t* data, size_t size)
{
    fuzz::write_file("FUZZ.S91", data, size);
    select_form(0);
    FormEntry& slot = forms.form_table[0];
    if (parse_definition(0, "C:\\FUZZ.S91")) {
        for (int k = 0; k < slot.page_first_line[slot.page_count + 1] && k < max_table_records; ++k)
            bind_screen_line(k, bound_text, 'A', sizeof bound_text);
        for (int p = 0; p <= slot.page_count; ++p) draw_page(0, p, 1);
    }
    slot.copy_count = 0;  // the real screen file is parsed again when next wanted
}

void form_definition(const uint8_t* data, size_t size)
{
    if (size < 1) return;
    const int n = 1 + data[0] % 17;
    ++data;
    --size;
    fuzz::write_file("FUZZ.S91", data, size);
    FormEntry& entry = forms.form_table[n];
    const int32_t kept = entry.def_offset;
    int32_t offset = 0;
    if (size >= static_cast<size_t>(n) * 4)
        std::memcpy(&offset, data + (n - 1) * 4, 4);  // little-endian hosts only
    entry.def_offset = offset;
    select_form(n);
    forms.resident_form = n;
    if (parse_definition(n, "C:\\FUZZ.S91"))
        for (int p = 1; p <= entry.page_count; ++p) draw_page(n, p, 1);
    entry.def_offset = kept;
    forms.resident_form = 0;
}

void catalogue(const uint8_t* data, size_t size)
{
    fuzz::write_file("NYFORMS.S91", data, size);
    reset_forms_state();
    read_form_catalogue();
    allocate_form_memory();
    // Back to the program's own catalogue for the next input.
    platform::dos::delete_file("C:\\NYFORMS.S91");
    reset_forms_state();
    read_form_catalogue();
    allocate_form_memory();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_program();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    switch (data[0] % 3) {
    case 0: screen_file(data + 1, size - 1); break;
    case 1: form_definition(data + 1, size - 1); break;
    default: catalogue(data + 1, size - 1); break;
    }
    return 0;
}
