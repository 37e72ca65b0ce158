// The batch commands as whole processes, timed by the wall clock from the
// start of the process to its exit: show and recalc of the 100-entry return
// with a value on every line, and recalc -j 8 over a thousand returns.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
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
        char pattern[] = "/tmp/re91-batch-bench-XXXXXX";
        made_folder = mkdtemp(pattern);
        fs::create_directories(made_folder / "c");
        // Registered once, as this branch runs only while the path is empty. The handler runs
        // before made_folder is destroyed, because it is registered after that object was
        // constructed.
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

// A thousand copies of the large return recalculated over eight workers.
static void BM_BatchRecalcThousandReturnsEightJobs(benchmark::State& state)
{
    const fs::path& master = large_return();
    if (master.empty()) {
        state.SkipWithError("the return could not be built");
        return;
    }
    const fs::path folder = batch_folder() / "thousand";
    fs::create_directories(folder);
    std::vector<std::string> args = {"recalc", "-j", "8"};
    // R0.NY1 to R999.NY1 follow the three leading words, 1003 arguments before run_batch adds the
    // program and its five options.
    for (int k = 0; k < 1000; ++k) args.push_back("R" + std::to_string(k) + ".NY1");
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k)
            fs::copy_file(master, folder / ("R" + std::to_string(k) + ".NY1"), fs::copy_options::overwrite_existing);
        double seconds = 0;
        if (run_batch(folder, args, &seconds) != 0) {
            state.SkipWithError("the command failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["returns"] = 1000;
}
// The fixed count limits the work to three runs, 3000 file copies in all.
BENCHMARK(BM_BatchRecalcThousandReturnsEightJobs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
