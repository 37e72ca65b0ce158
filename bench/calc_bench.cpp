// Recalculation: the chain the editor runs before every redraw of the main
// form, and the whole return in two passes, on returns whose statements and
// earnings-tax copies wait in the work file between their calculations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>

#include "bench_support.h"
#include "calc/calc.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "shell/shell.h"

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

// The resident return with every single-copy supporting form, two copies
// each of the NYC and Yonkers earnings taxes, and statements on the main
// form's lines up to the given number of list entries.
void build_return(int entries)
{
    // The previous benchmark's work file is still open.
    if (shell.work_file_handle > 0) platform::dos::close_file(shell.work_file_handle);
    shell.work_file_handle = -1;
    bench::install_queue_backend();
    bench::start_program();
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

}  // namespace

// An edited line of the main form: the chain is the main form alone, with
// the supporting calculations it runs itself.
static void BM_RecalculateChainOfMainForm(benchmark::State& state)
{
    build_return(static_cast<int>(state.range(0)));
    Money wages = main_money(static_cast<mv::Field>(23));
    for (auto _ : state) {
        set_amount(1, 23, ++wages);
        recalculate_chain(0);
        benchmark::DoNotOptimize(main_money(mv::total_tax));
    }
    state.counters["entries"] = return_list.last_form_index + 1;
}
BENCHMARK(BM_RecalculateChainOfMainForm)->Arg(14)->Arg(100)->Unit(benchmark::kMicrosecond);

// The whole return: every entry twice and the main form once. The 54-entry
// return is the fullest the catalogue's copy limits allow; 100 fills the list.
static void BM_RecalculateReturn(benchmark::State& state)
{
    build_return(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        recalculate_return();
        benchmark::DoNotOptimize(main_money(mv::total_tax));
    }
    state.counters["entries"] = return_list.last_form_index + 1;
}
BENCHMARK(BM_RecalculateReturn)->Arg(14)->Arg(54)->Arg(100)->Unit(benchmark::kMicrosecond);
