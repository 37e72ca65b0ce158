// The benchmarks' in-process program: drives mapped, state reset, start-up.
#include "bench_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "calc/calc.h"
#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace bench {

QueueBackend* install_queue_backend()
{
    static std::string scratch;
    if (scratch.empty()) {
        // RE91_BENCH_FOLDER puts drive C: elsewhere (/dev/shm: no flush latency).
        const char* base = std::getenv("RE91_BENCH_FOLDER");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/re91-bench-XXXXXX";
        scratch = mkdtemp(pattern.data());
    }
    auto backend = std::make_unique<QueueBackend>();
    QueueBackend* raw = backend.get();
    platform::set_backend(std::move(backend));
    // Each benchmark starts the program afresh: the files an earlier one
    // left open (the work file) are closed with the rest of the DOS state.
    platform::dos::reset();
    platform::dos::map_drive('C', scratch);
    platform::dos::map_drive('B', RE91_DATA_DIR);
    platform::dos::set_drive(2);
    platform::dos::change_directory("C:\\");
    platform::set_fixed_clock(true, {1992, 4, 15}, {9, 30, 0});
    return raw;
}

void start_program()
{
    reset_shell_state();
    reset_forms_state();
    reset_return_file_state();
    reset_video_state();
    reset_key_state();
    program_startup("C:\\RE91.EXE");
}

namespace {

// Main-form lines that take statements, used in turn.
constexpr int statement_lines[] = {23, 24, 25, 28, 33, 34, 39, 42, 44, 45, 47, 51, 52,
                                   54, 68, 102, 104, 107, 108, 109};
// The single-copy supporting forms of a resident return.
constexpr int single_forms[] = {2, 3, 4, 8, 9, 10, 14, 16, 17};

void new_resident_return()
{
    prepare_work_file('1');
    clear_return();
    begin_new_return(1);
    set_main_char(mv::filing_status, '2');
    set_main_char(mv::nyc_resident, 'Y');
    set_main_money(mv::state_withheld, 900000);
    // above 100,000.00, so that the worksheet of form 16 stays in the return
    set_amount(1, 23, 12500000);
}

// A new copy attached to a main-form line, current, with a few amounts.
void add_copy(int form, int line, int amount_line, Money value)
{
    activate_form(1);
    int k = create_supporting_form(form, 0, line);
    if (k < 0) return;
    activate_form(form);
    select_copy(form, k);
    set_amount(form, amount_line, value);
    set_amount(form, amount_line + 2, value / 3);
}

}  // namespace

void build_resident_return(int entries)
{
    // The previous benchmark's work file is still open.
    if (shell.work_file_handle > 0) platform::dos::close_file(shell.work_file_handle);
    shell.work_file_handle = -1;
    install_queue_backend();
    start_program();
    new_resident_return();
    for (int form : single_forms) add_form_to_return(form);
    for (int copy = 0; copy < 2; ++copy) {
        add_copy(5, mv::nyc_nonresident_tax, 28, 2500000);
        add_copy(6, mv::yonkers_nonresident_tax, 25, 1500000);
    }
    for (int i = 0; return_list.last_form_index < entries - 1 && i < max_return_forms; ++i)
        add_copy(7, statement_lines[i % std::size(statement_lines)], 4, 700000 + i);
    activate_form(1);
    select_copy(1, 0);
    recalculate_return();
}

void fill_every_line(int variant)
{
    for (int i = 0; i <= return_list.last_form_index; ++i) {
        const int n = return_list.list[i].form;
        activate_form(n);
        select_copy(n, i);
        activate_form(n);
        const FormEntry& entry = forms.form_table[n];
        const int lines = entry.page_first_line[entry.page_count + 1];
        for (int j = 0; j < lines; ++j) {
            LineDef& line = forms.line_defs[j];
            if (!line.value) continue;
            switch (type_letter(line.type_byte)) {
            case 'A': std::memset(line.value, 'A' + (i + j) % 26, line.width); break;
            case 'B':
            case 'Y':
            case 'I': break;  // answers and counts keep their meaning
            default: {
                int32_t v;
                std::memcpy(&v, line.value, 4);
                if (v == 0) v = 1000 + i * 100 + j + variant;
                std::memcpy(line.value, &v, 4);
                break;
            }
            }
        }
    }
    activate_form(1);
    select_copy(1, 0);
    recalculate_return();
}

std::filesystem::path save_large_return(const std::filesystem::path& folder, int variant)
{
    build_resident_return(100);
    fill_every_line(variant);
    std::strcpy(return_file.save_directory, "C:\\");
    std::memcpy(return_file.return_file_name, "LARGE   ", 9);
    platform::dos::delete_file("C:\\LARGE.NY1");
    if (!write_return_file()) return {};
    const std::filesystem::path master =
        folder / (variant == 0 ? std::string("LARGE.MASTER") : "LARGE-" + std::to_string(variant) + ".MASTER");
    std::filesystem::copy_file(platform::dos::host_path("C:\\LARGE.NY1"), master,
                               std::filesystem::copy_options::overwrite_existing);
    return master;
}

}  // namespace bench
