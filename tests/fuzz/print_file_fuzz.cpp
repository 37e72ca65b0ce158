// Fuzz target: print files and driver files. The first byte chooses what
// the rest is: a print file printed in one of the four modes (on a
// character or an HP printer, to paper or for a forms program) for a
// return of a main form and its supporting forms, or a driver file loaded
// by hand or by default codes. Nothing may be read or written past a
// buffer, and the print line keeps its terminator.
#include <cstring>
#include <memory>

#include "forms/forms.h"
#include "platform/platform.h"
#include "print/print.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A printer that takes every byte and keeps none.
class NullSink final : public platform::printer::Sink {
public:
    bool ready() override { return true; }
    bool open() override { return true; }
    bool write(const uint8_t*, std::size_t) override { return true; }
    bool close() override { return true; }
    std::string describe() const override { return "nothing"; }
};

// A return of the main form and one copy each of a few supporting forms
// whose lines the print files read.
void build_return()
{
    prepare_work_file('1');
    clear_return();
    begin_new_return(1);
    for (int form : {2, 4, 5, 7, 13, 14}) {
        if (can_add_form(form) || form == 7 || form == 13) {
            const int k = ++return_list.last_form_index;
            ReturnForm& entry = return_list.list[k];
            entry = ReturnForm{};
            entry.form = static_cast<uint8_t>(form);
            entry.copy_number = 1;
            entry.next_copy = static_cast<uint8_t>(k);
            std::memcpy(entry.line_label, "   ", 4);
            std::memset(entry.description, ' ', 20);
            entry.work_file_pos = -1;
            FormEntry& table = forms.form_table[form];
            table.copy_count = 1;
            table.first_copy = table.last_copy = static_cast<uint8_t>(k);
            activate_form(form);
            clear_form_values(form);
            table.current_copy = static_cast<uint8_t>(k);
        }
    }
    activate_form(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_program();
    platform::printer::map_port(0, std::make_unique<NullSink>());
    build_return();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    if (choice & 0x80) {
        fuzz::write_file("EPSON9.DRV", data, size);
        settings.printer_type = '1';
        settings.code_source = (choice & 1) ? 'M' : 'D';
        load_driver();
        if (print_state.code_pool_used > driver_pool_size) __builtin_trap();
        return 0;
    }
    reset_print_state();
    settings.printer_type = (choice & 0x10) ? '5' : '1';
    settings.forms_data_file = (choice & 0x20) ? 'Y' : 'N';
    settings.rule_codes = (choice & 0x40) ? 'Y' : 'N';
    settings.print_to_file = 'N';
    settings.printer_port = '1';
    settings.pause_each_page = 'N';
    const int entry = (choice >> 2) & 3;  // one of the first four forms of the return
    print_state.printing_entry = entry;
    print_state.printing_form = return_list.list[entry].form;
    activate_form(print_state.printing_form);
    select_copy(print_state.printing_form, entry);
    print_state.print_mode = "1234"[choice & 3];
    print_state.section = print_state.print_mode == '3' ? '2' : print_state.print_mode;
    if (!open_print_output()) __builtin_trap();
    print_bytes(data, size);
    close_print_output();
    if (print_state.print_line[print_line_size] != '\0' && print_state.print_line[print_line_size] != ' ')
        __builtin_trap();
    return 0;
}
