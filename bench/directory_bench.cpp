// Reading and sorting a directory of 500 returns in each sort order, the
// reuse of a list that is still fresh, and one page of the pick list with
// its descriptions read.
#include <benchmark/benchmark.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

constexpr int return_count = 500;

// C:\MANY with 500 returns whose names and stamps are in no particular
// order, each with a header record.
void make_returns()
{
    std::filesystem::path folder = std::filesystem::path(platform::dos::host_path("C:\\")) / "MANY";
    if (std::filesystem::exists(folder / "R0499.NY1")) return;
    std::filesystem::create_directories(folder);
    for (int k = 0; k < return_count; ++k) {
        int shuffled = (k * 211) % return_count;
        char name[24];
        std::snprintf(name, sizeof name, "R%04d.NY1", shuffled);
        std::filesystem::path path = folder / name;
        {
            std::ofstream out(path, std::ios::binary);
            std::string record("\x29\x00H04/15/9209:30", 16);
            record += "A TAXPAYER               ";
            out << record;
        }
        struct utimbuf times;
        times.actime = times.modtime = 694224000 + static_cast<time_t>((k * 7919) % 100000) * 60;
        ::utime(path.c_str(), &times);
    }
}

void set_up()
{
    bench::install_queue_backend();
    bench::start_program();
    make_returns();
    std::snprintf(settings.data_directory, sizeof settings.data_directory, "C:\\MANY");
    settings.show_descriptions = 'Y';
}

}  // namespace

// Argument: the sort order character.
static void BM_ReadDirectory500(benchmark::State& state)
{
    set_up();
    settings.directory_sort = static_cast<char>(state.range(0));
    for (auto _ : state) {
        return_file.directory_stale = 1;
        benchmark::DoNotOptimize(read_return_directory("C:\\MANY", ".NY1"));
    }
    state.SetLabel(std::string("order ") + settings.directory_sort);
}
BENCHMARK(BM_ReadDirectory500)->Arg('1')->Arg('2')->Arg('3')->Arg('4')->Unit(benchmark::kMillisecond);

static void BM_FreshDirectoryReused(benchmark::State& state)
{
    set_up();
    settings.directory_sort = '2';
    return_file.directory_stale = 1;
    read_return_directory("C:\\MANY", ".NY1");
    for (auto _ : state) benchmark::DoNotOptimize(read_return_directory("C:\\MANY", ".NY1"));
}
BENCHMARK(BM_FreshDirectoryReused)->Unit(benchmark::kMicrosecond);

// One page drawn with sixteen descriptions read, then Esc.
static void BM_PickListPage(benchmark::State& state)
{
    set_up();
    bench::QueueBackend* backend = static_cast<bench::QueueBackend*>(platform::backend());
    settings.directory_sort = '2';
    return_file.directory_stale = 1;
    int count = read_return_directory("C:\\MANY", ".NY1");
    for (auto _ : state) {
        backend->bytes = {27};
        benchmark::DoNotOptimize(return_pick_list(count, 'C', return_directory.pick_marks));
    }
}
BENCHMARK(BM_PickListPage)->Unit(benchmark::kMicrosecond);
