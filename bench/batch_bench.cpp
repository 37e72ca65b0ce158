// The batch commands as whole processes, timed by the wall clock from the
// start of the process to its exit: show and recalc of the 100-entry return
// with a value on every line, and recalc -j 8 over a thousand returns.
//
// BM_BatchRecalcVersusFloor recalculates a thousand returns with 1, 8 and
// as many workers as cores, each time paired with the floor program
// (bench/floor_save.c) doing the same durable replace with a backup, by a
// link, of the same files with as many threads; the counters give returns
// a second and the ratio of the times (the aim is at most 1.5 on a disk).
// RE91_BENCH_FOLDER puts the returns elsewhere than /tmp (/dev/shm: no
// disk flushes, which shows how the work itself scales).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"

// Each benchmark copies a saved master return into a folder of its own, spawns the program there
// and reports the seconds that run_batch measured, so the copying stays out of the figures. The
// master and the temporary folder are made on first use and shared by the benchmarks; an exit
// handler removes the folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path made_folder;

void remove_folder()
{
    // The error_code overload keeps a failed removal from throwing while the process exits.
    std::error_code ignored;
    if (!made_folder.empty()) fs::remove_all(made_folder, ignored);
}

// The runs' folder, removed when the benchmarks end.
const fs::path& batch_folder()
{
    if (made_folder.empty()) {
        const char* base = std::getenv("RE91_BENCH_FOLDER");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/re91-batch-bench-XXXXXX";
        made_folder = mkdtemp(pattern.data());
        fs::create_directories(made_folder / "c");
        std::atexit(remove_folder);
    }
    return made_folder;
}

// The 100-entry return, saved once in the program's own format.
const fs::path& large_return()
{
    static fs::path master;
    // A failed save gives an empty path, so the next caller tries again; callers test for empty.
    if (master.empty()) master = bench::save_large_return(batch_folder());
    return master;
}

// A thousand large returns that differ in their amounts, as the returns of
// a real batch do (one file copied a thousand times would let a worker
// meet figures it has just settled); empty when one could not be built.
constexpr int batch_size = 1000;
const std::vector<fs::path>& distinct_returns()
{
    static std::vector<fs::path> masters;
    if (!masters.empty()) return masters;
    for (int k = 0; k < batch_size; ++k) {
        fs::path master = bench::save_large_return(batch_folder(), k + 1);
        if (master.empty()) {
            masters.clear();
            break;
        }
        masters.push_back(master);
    }
    return masters;
}

// re91 with the arguments in the folder; the exit status, the wall time.
int run_batch(const fs::path& folder, std::vector<std::string> args, double* seconds)
{
    std::vector<std::string> all = {RE91_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    for (const std::string& a : {std::string("--drive"), "C=" + (batch_folder() / "c").string(),
                                 std::string("--drive"), std::string("B=") + RE91_DATA_DIR,
                                 std::string("--quiet")})
        all.push_back(a);
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must not grow or change until the spawn is
    // done.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const fs::path here = fs::current_path();
    // The child inherits this directory, which is how bare names such as LARGE.NY1 are found. A
    // relative RE91_PROGRAM would be looked up from here too.
    fs::current_path(folder);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, RE91_PROGRAM, &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    *seconds = std::chrono::duration<double>(end - start).count();
    // If the spawn fails, status is still -1, whose low seven bits are all set; WIFEXITED is then
    // false and the result is -1, as for a child ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void one_large(benchmark::State& state, const char* command)
{
    const fs::path& master = large_return();
    if (master.empty()) {
        state.SkipWithError("the return could not be built");
        return;
    }
    const fs::path folder = batch_folder() / command;
    fs::create_directories(folder);
    for (auto _ : state) {
        // Every run starts from the same bytes, even if the command rewrote its file the time
        // before.
        fs::copy_file(master, folder / "LARGE.NY1", fs::copy_options::overwrite_existing);
        double seconds = 0;
        if (run_batch(folder, {command, "LARGE.NY1"}, &seconds) != 0) {
            state.SkipWithError("the command failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["entries"] = 100;
}

}  // namespace

static void BM_BatchShowLargeReturn(benchmark::State& state) { one_large(state, "show"); }
BENCHMARK(BM_BatchShowLargeReturn)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_BatchRecalcLargeReturn(benchmark::State& state) { one_large(state, "recalc"); }
BENCHMARK(BM_BatchRecalcLargeReturn)->UseManualTime()->Unit(benchmark::kMillisecond);

// A thousand large returns recalculated over eight workers.
static void BM_BatchRecalcThousandReturnsEightJobs(benchmark::State& state)
{
    const std::vector<fs::path>& masters = distinct_returns();
    if (masters.empty()) {
        state.SkipWithError("the returns could not be built");
        return;
    }
    const fs::path folder = batch_folder() / "thousand";
    fs::create_directories(folder);
    std::vector<std::string> args = {"recalc", "-j", "8"};
    for (int k = 0; k < 1000; ++k) args.push_back("R" + std::to_string(k) + ".NY1");
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k)
            fs::copy_file(masters[static_cast<std::size_t>(k)], folder / ("R" + std::to_string(k) + ".NY1"),
                          fs::copy_options::overwrite_existing);
        double seconds = 0;
        if (run_batch(folder, args, &seconds) != 0) {
            state.SkipWithError("the command failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["returns"] = 1000;
}
BENCHMARK(BM_BatchRecalcThousandReturnsEightJobs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// The floor program over the files in the folder; its exit status and time.
int run_floor(const fs::path& folder, int threads, const std::vector<std::string>& files, double* seconds)
{
    std::vector<std::string> all = {RE91_FLOOR, "-j", std::to_string(threads), "--backup"};
    all.insert(all.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, RE91_FLOOR, nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    fs::current_path(here);
    *seconds = std::chrono::duration<double>(end - start).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void fresh_returns(const fs::path& folder, const std::vector<fs::path>& masters, const std::vector<std::string>& files)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    for (std::size_t k = 0; k < files.size(); ++k) fs::copy_file(masters[k % masters.size()], folder / files[k]);
}

}  // namespace

static void BM_BatchRecalcVersusFloor(benchmark::State& state)
{
    const std::vector<fs::path>& masters = distinct_returns();
    if (masters.empty()) {
        state.SkipWithError("the returns could not be built");
        return;
    }
    const int jobs = static_cast<int>(state.range(0));
    const fs::path folder = batch_folder() / "versus";
    const fs::path floor_folder = batch_folder() / "versus-floor";
    std::vector<std::string> files;
    for (int k = 0; k < batch_size; ++k) files.push_back("R" + std::to_string(k) + ".NY1");
    std::vector<std::string> args = {"recalc", "-j", std::to_string(jobs)};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<double> program_times;
    std::vector<double> floor_times;
    for (auto _ : state) {
        fresh_returns(folder, masters, files);
        fresh_returns(floor_folder, masters, files);
        ::sync();
        double seconds = 0;
        double floor_seconds = 0;
        if (run_batch(folder, args, &seconds) != 0 || run_floor(floor_folder, jobs, files, &floor_seconds) != 0) {
            state.SkipWithError("a run failed");
            break;
        }
        program_times.push_back(seconds);
        floor_times.push_back(floor_seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(program_times.begin(), program_times.end());
    std::sort(floor_times.begin(), floor_times.end());
    if (program_times.empty()) return;
    const double program = program_times[program_times.size() / 2];
    const double floor = floor_times[floor_times.size() / 2];
    state.counters["returns_per_s"] = batch_size / program;
    state.counters["floor_per_s"] = batch_size / floor;
    state.counters["ratio"] = program / floor;
}
BENCHMARK(BM_BatchRecalcVersusFloor)
    ->Arg(1)
    ->Arg(8)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
