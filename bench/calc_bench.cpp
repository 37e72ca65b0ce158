// Recalculation: the chain the editor runs before every redraw of the main
// form, and the whole return in two passes, on returns whose statements and
// earnings-tax copies wait in the work file between their calculations.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "calc/calc.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "shell/shell.h"

// An edited line of the main form: the chain is the main form alone, with
// the supporting calculations it runs itself.
static void BM_RecalculateChainOfMainForm(benchmark::State& state)
{
    bench::build_resident_return(static_cast<int>(state.range(0)));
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
    bench::build_resident_return(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        recalculate_return();
        benchmark::DoNotOptimize(main_money(mv::total_tax));
    }
    state.counters["entries"] = return_list.last_form_index + 1;
}
BENCHMARK(BM_RecalculateReturn)->Arg(14)->Arg(54)->Arg(100)->Unit(benchmark::kMicrosecond);
