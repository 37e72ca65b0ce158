// Priming a resident return from a federal return file of 200 line records
// (every entry of the resident table in turn, the wage statements among
// them), reading the file, adding the supporting forms it asks for, and the
// recalculation of the whole return that follows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "calc/calc.h"
#include "forms/forms.h"
#include "import/import.h"
#include "returns/returns.h"
#include "shell/shell.h"

namespace {

constexpr int line_records = 200;

std::string u16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

std::string record(char type, const std::string& body) { return u16(3 + static_cast<int>(body.size())) + type + body; }

// The value a line of the class carries in the federal file.
std::string value_of(char value_class, int n)
{
    switch (value_class) {
    case 'A': return std::string("NAME") + std::string(26, ' ') + '\0';
    case 'B': return "1";
    case 'Y': return "N";
    case 'I': return u16(1);
    case 'S': return std::string("NY") + '\0';
    case 'L': return std::string("YONKERS  ") + '\0';
    default: {
        std::string v;
        const int32_t cents = 10000 + 137 * n;
        for (int k = 0; k < 4; ++k) v += static_cast<char>((cents >> (8 * k)) & 0xFF);
        return v;
    }
    }
}

// C:\BENCH.R91: the entries of the resident table in turn, a form record
// before each change of federal form, until 200 line records are written.
void write_federal_file()
{
    const FederalMapping* table = mapping_table(1);
    const int size = mapping_size(1);
    std::string bytes = record('H', std::string("04/10/9218:30BENCHMARK") + std::string(16, ' '));
    int previous_form = -1;
    for (int n = 0; n < line_records; ++n) {
        const FederalMapping& e = table[n % size];
        if (e.federal_form != previous_form) {
            std::string entry(38, '\0');
            entry[0] = static_cast<char>(e.federal_form);
            entry[1] = 1;
            bytes += record('F', entry);
            previous_form = e.federal_form;
        }
        bytes += record('D', u16(e.federal_line) + '\0' + '\0' + value_of(e.value_class, n));
    }
    bytes += record('S', "") + std::string(4980, '\0');
    std::ofstream(platform::dos::host_path("C:\\BENCH.R91"), std::ios::binary) << bytes;
}

void prepare()
{
    bench::install_queue_backend();
    bench::start_program();
    std::strcpy(settings.federal_directory, "C:\\");
    write_federal_file();
}

void new_return()
{
    prepare_work_file('1');
    clear_return();
    begin_new_return(1);
    std::memcpy(return_file.return_file_name, "BENCH   ", 9);
}

// A fresh resident return each time: the forms the file asks for are added.
void BM_PrimeNewResidentReturn(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        new_return();
        state.ResumeTiming();
        if (import_federal_return() != 1) state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(main_money(mv::total_tax));
    }
    state.counters["records"] = line_records;
    state.counters["forms"] = return_list.last_form_index + 1;
}
BENCHMARK(BM_PrimeNewResidentReturn)->Unit(benchmark::kMillisecond);

// Priming the same return again: its supporting forms are there already.
void BM_PrimeAgain(benchmark::State& state)
{
    prepare();
    new_return();
    import_federal_return();
    for (auto _ : state) {
        if (import_federal_return() != 1) state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(main_money(mv::total_tax));
    }
}
BENCHMARK(BM_PrimeAgain)->Unit(benchmark::kMillisecond);

}  // namespace
