// Copies and supporting forms: switching between two copies of a form whose
// copies wait in the work file (opened per access or kept open), and
// opening a supporting form from its line and leaving it again.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_support.h"
#include "calc/calc.h"
#include "editor/editor.h"
#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

// A resident return with nothing on it yet, as the return menu leaves it
// before the editor starts.
void begin_return(char work_file_mode)
{
    shell.work_file_mode = work_file_mode;
    prepare_work_file('1');
    clear_return();
    begin_new_return(1);
}

// The n-th line of the main form that takes a statement.
int statement_line(int n)
{
    activate_form(1);
    for (int line = 0; line <= forms.form_table[1].last_line; ++line)
        if (forms.line_defs[line].support_form == statement_form && n-- == 0) return line;
    return -1;
}

void BM_SwitchCopiesThroughWorkFile(benchmark::State& state)
{
    bench::install_queue_backend();
    bench::start_program();
    begin_return(static_cast<char>('0' + state.range(0)));
    int first = create_supporting_form(statement_form, 0, statement_line(0));
    activate_form(1);
    int second = create_supporting_form(statement_form, 0, statement_line(1));
    activate_form(statement_form);
    clear_form_values(statement_form);
    select_copy(statement_form, first);
    select_copy(statement_form, second);
    for (auto _ : state) {
        select_form(statement_form);
        select_copy(statement_form, first);
        select_copy(statement_form, second);
        benchmark::DoNotOptimize(forms.work_area[0]);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
// 1: the work file opened for each access; 2: kept open.
BENCHMARK(BM_SwitchCopiesThroughWorkFile)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// As above, with an amount typed on each copy before leaving it, so that
// every switch writes the copy left and reads the copy taken up.
void BM_SwitchChangedCopiesThroughWorkFile(benchmark::State& state)
{
    bench::install_queue_backend();
    bench::start_program();
    begin_return(static_cast<char>('0' + state.range(0)));
    int first = create_supporting_form(statement_form, 0, statement_line(0));
    activate_form(1);
    int second = create_supporting_form(statement_form, 0, statement_line(1));
    activate_form(statement_form);
    clear_form_values(statement_form);
    select_copy(statement_form, first);
    select_copy(statement_form, second);
    Money typed = 100;
    for (auto _ : state) {
        select_form(statement_form);
        set_amount(statement_form, 4, ++typed);
        select_copy(statement_form, first);
        set_amount(statement_form, 4, ++typed);
        select_copy(statement_form, second);
        benchmark::DoNotOptimize(forms.work_area[0]);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SwitchChangedCopiesThroughWorkFile)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_OpenAndLeaveSupportingForm(benchmark::State& state)
{
    bench::QueueBackend* backend = bench::install_queue_backend();
    bench::start_program();
    begin_return('2');
    int line = 87;  // the credits attachment line of the resident return
    activate_form(1);
    int entry = open_support(0, line);
    for (auto _ : state) {
        activate_form(1);
        select_copy(1, 0);
        entry = open_support(0, line);
        backend->bytes = {27};  // Esc leaves the supporting form
        edit_form(entry);
        activate_form(1);
        benchmark::DoNotOptimize(platform::page().cells[1][0]);
    }
}
BENCHMARK(BM_OpenAndLeaveSupportingForm)->Unit(benchmark::kMicrosecond);

}  // namespace
