// Printing a resident return of every supporting form and 40 statements,
// in draft and in laser mode, to a port mapped to a host file: one job per
// iteration, the bytes it writes as a counter.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <string>

#include "bench_support.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "print/print.h"
#include "shell/shell.h"

namespace {

constexpr int statements = 40;
// The main form, the single supporting forms and two copies each of forms 5
// and 6 (the return asks for more statements than the 40 a return may hold).
constexpr int supporting_entries = 14;

void print_job(benchmark::State& state, char mode)
{
    bench::build_resident_return(supporting_entries + statements);
    const std::string sink = platform::dos::drive_host('C') + "/PRINTER.PRN";
    std::string error;
    platform::printer::map_port(0, sink, error);
    settings.printer_port = '1';
    settings.print_to_file = 'N';
    settings.forms_data_file = 'N';
    settings.main_form_mode = mode;
    settings.other_form_mode = mode;
    // Laser forms print on the LaserJet only.
    settings.printer_type = mode == '3' ? '5' : '1';
    load_driver();
    settings.copies = '1';
    settings.print_selection = '1';
    for (auto _ : state) print_current_return();
    struct stat info {};
    const long bytes = ::stat(sink.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["entries"] = return_list.last_form_index + 1;
    platform::printer::unmap_all_ports();
}

void BM_PrintReturnDraft(benchmark::State& state) { print_job(state, '1'); }
void BM_PrintReturnLaser(benchmark::State& state) { print_job(state, '3'); }
BENCHMARK(BM_PrintReturnDraft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintReturnLaser)->Unit(benchmark::kMillisecond);

}  // namespace
