// Saving and loading a return of 100 entries: the main form and 99
// statements, each with values on its lines, through the work file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench_support.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

// Builds a full return in the program's global state and times saving it to disk and loading it
// back. The main form sits in list slot 0, and add_statement puts one statement in each later
// slot, linking it into the chain of copies and filling its values. Both benchmarks start from
// build_hundred_entries, since the list, form table and settings are globals. The load benchmark
// also saves once before its loop, so that there is a file to read.
constexpr int statement_form = 7;
constexpr int wages_line = 23;

// Appends a statement attached to the main form's wages, its values filled.
void add_statement(int k)
{
    FormEntry& table = forms.form_table[statement_form];
    ReturnForm& entry = return_list.list[k];
    entry = ReturnForm{};
    entry.form = statement_form;
    // Copies count from 1: with copy_count still 0, the first statement becomes copy 1. The count
    // itself goes up only after the links below are made.
    entry.copy_number = static_cast<uint8_t>(table.copy_count + 1);
    entry.parent_form = 1;
    entry.parent_copy = 1;
    entry.parent_line = entry.parent_line2 = wages_line;
    std::memcpy(entry.line_label, "  1", 4);
    // The newest copy points at itself, which marks the end of the chain. After k = 1, 2 and 3 the
    // links are 1 to 2, 2 to 3 and 3 to 3.
    entry.next_copy = static_cast<uint8_t>(k);
    entry.depth = 1;
    std::memset(entry.description, ' ', 20);
    entry.work_file_pos = -1;
    // last_copy must still name the previous statement here, so it is moved to k only after this
    // link is written.
    if (table.copy_count == 0) table.first_copy = static_cast<uint8_t>(k);
    else return_list.list[table.last_copy].next_copy = static_cast<uint8_t>(k);
    table.last_copy = static_cast<uint8_t>(k);
    ++table.copy_count;
    return_list.last_form_index = static_cast<int16_t>(k);

    activate_form(statement_form);
    // The form has one set of active values, so the previous statement's are saved before the
    // clear below wipes them. For k = 2, current_copy is still 1 here; 0 means no statement is
    // active yet.
    if (table.current_copy != 0) save_copy(table.current_copy);
    activate_form(statement_form);
    clear_form_values(statement_form);
    table.current_copy = static_cast<uint8_t>(k);
    // The entry after the last page's first line serves as the exclusive end of the form's lines.
    int lines = forms.form_table[statement_form].page_first_line[forms.form_table[statement_form].page_count + 1];
    for (int j = 0; j < lines; ++j) {
        LineDef& line = forms.line_defs[j];
        if (!line.value) continue;
        if (type_letter(line.type_byte) == 'A') {
            std::memset(line.value, 'S', line.width);
        } else if (type_letter(line.type_byte) != 'B' && type_letter(line.type_byte) != 'Y' &&
                   type_letter(line.type_byte) != 'I') {
            int32_t v = k * 100 + j;
            std::memcpy(line.value, &v, 4);
        }
    }
}

// A return of 100 entries saved as C:\BENCH.NY1.
void build_hundred_entries()
{
    bench::QueueBackend* backend = bench::install_queue_backend();
    backend->bytes = {27};
    bench::start_program();
    std::strcpy(settings.data_directory, "C:\\");
    prepare_work_file('1');
    clear_return();
    // The copy chains start out empty, so add_statement takes its first-copy branch for k = 1 and
    // finds no current copy to save, even when an earlier benchmark has left statements behind.
    for (int n = 1; n <= 17; ++n) {
        FormEntry& e = forms.form_table[n];
        e.copy_count = e.first_copy = e.last_copy = e.current_copy = 0;
    }
    forms.resident_form = 0;
    forms.work_area_form = 0;
    activate_form(1);
    clear_form_values(1);
    ReturnForm& main = return_list.list[0];
    main = ReturnForm{};
    main.form = 1;
    main.copy_number = 1;
    std::memcpy(main.line_label, "   ", 4);
    std::memset(main.description, ' ', 20);
    main.work_file_pos = -1;
    int32_t wages = 5000000;
    std::memcpy(forms.line_defs[wages_line].value, &wages, 4);
    // More statements than one return may hold, to fill the list.
    forms.form_table[statement_form].max_copies = max_return_forms;
    // Slot 0 is the main form, so the statements start at 1 and end at max_return_forms - 1.
    for (int k = 1; k < max_return_forms; ++k) add_statement(k);
    std::strcpy(return_file.save_directory, "C:\\");
    // Nine bytes: the name blank-padded to eight characters, and its NUL.
    std::memcpy(return_file.return_file_name, "BENCH   ", 9);
}

}  // namespace

static void BM_SaveReturnOfHundredEntries(benchmark::State& state)
{
    build_hundred_entries();
    for (auto _ : state) {
        state.PauseTiming();
        // Deleted with the clock stopped, so each timed save creates the file instead of replacing
        // the last one.
        platform::dos::delete_file("C:\\BENCH.NY1");
        state.ResumeTiming();
        if (!write_return_file()) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveReturnOfHundredEntries)->Unit(benchmark::kMillisecond);

static void BM_LoadReturnOfHundredEntries(benchmark::State& state)
{
    build_hundred_entries();
    platform::dos::delete_file("C:\\BENCH.NY1");
    if (!write_return_file()) state.SkipWithError("the save failed");
    for (auto _ : state) {
        state.PauseTiming();
        prepare_work_file('2');
        clear_return();
        // Set again after clear_return and before the load, so the name does not depend on what
        // the clearing leaves in it.
        std::memcpy(return_file.return_file_name, "BENCH   ", 9);
        state.ResumeTiming();
        if (!read_return_file()) {
            std::string row;
            // The first 60 characters of screen row 23 go into the error text, to show what the
            // program displayed when the load failed.
            for (int c = 0; c < 60; ++c) row += static_cast<char>(platform::page().cells[23][c].ch);
            state.SkipWithError(("the load failed: " + row).c_str());
        }
    }
}
BENCHMARK(BM_LoadReturnOfHundredEntries)->Unit(benchmark::kMillisecond);
