// The program as a whole process, as a user meets it: start-up to the main
// menu and out again, and a large return loaded (its header asks for a
// recalculation), saved over itself and the program left. What is timed is
// the wall clock from starting the process to its exit, so loading the
// program and its runtime is counted too.
//
// RE91_BENCH_PROGRAM names another build of the program to time instead of
// this one (to compare two builds on the same return); RE91_BENCH_FOLDER a
// folder for the runs' files other than /tmp (/dev/shm leaves the disk's
// flush latency out of the figures).
//
// The floor of a run is the static C program bench/floor_save.c doing only
// the durable replace of the same return (read, temporary file, flush,
// rename, folder flush); BM_ProcessVersusFloor runs the two in pairs and
// gives the ratio of their medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "shell/shell.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string program_path()
{
    const char* other = std::getenv("RE91_BENCH_PROGRAM");
    return other && *other ? other : RE91_PROGRAM;
}

// A folder of its own for the runs, outside the in-process drive C:.
const fs::path& process_folder()
{
    static fs::path folder;
    if (folder.empty()) {
        const char* base = std::getenv("RE91_BENCH_FOLDER");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/re91-process-XXXXXX";
        folder = mkdtemp(pattern.data());
    }
    return folder;
}

// The 100-entry resident return with a value on every line, saved once; the
// header's date field is marked "TAX" so that loading it recalculates it.
const fs::path& large_return_file()
{
    static fs::path master;
    if (!master.empty()) return master;
    master = bench::save_large_return(process_folder());
    if (master.empty()) return master;
    std::fstream file(master, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(3);
    file.write("TAX", 3);
    return master;
}

void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Runs a command with its output thrown away; its exit status, and the
// wall time from the start to the exit in *seconds.
int run_command(std::vector<std::string> args, double* seconds)
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    *seconds = std::chrono::duration<double>(end - start).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the program on a drive C: folder with a key script; its exit status,
// and the wall time from the start to the exit in *seconds.
int run_program(const fs::path& drive_c, const fs::path& keys, double* seconds)
{
    const std::string program = program_path();
    const std::string drive = "C=" + drive_c.string();
    const std::string data = std::string("B=") + RE91_DATA_DIR;
    const std::string keys_file = keys.string();
    std::vector<std::string> args = {program, "--drive", drive, "--drive", data,
                                     "--clock", "04/15/92 09:30", "--keys", keys_file,
                                     "--screen", "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    *seconds = std::chrono::duration<double>(end - start).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Start-up to the drawn main menu, then Esc: the farewell and the exit.
static void BM_ProcessStartAndExit(benchmark::State& state)
{
    const fs::path drive_c = process_folder() / "start";
    fs::create_directories(drive_c);
    const fs::path keys = process_folder() / "start.keys";
    write_text(keys, "<Esc>");
    for (auto _ : state) {
        double seconds = 0;
        if (run_program(drive_c, keys, &seconds) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel(program_path());
}
BENCHMARK(BM_ProcessStartAndExit)->UseManualTime()->Unit(benchmark::kMillisecond);

// The return menu's load of the only return in the folder, recalculated as
// its header asks, F2 and F2 again to save it over itself without a backup,
// and out of the editor, the menus and the program.
static void BM_ProcessLoadRecalculateSave(benchmark::State& state)
{
    const fs::path& master = large_return_file();
    if (master.empty()) {
        state.SkipWithError("the return could not be built");
        return;
    }
    const fs::path drive_c = process_folder() / "large";
    fs::create_directories(drive_c);
    const fs::path keys = process_folder() / "large.keys";
    write_text(keys, "12<Enter><F2><F2>2<Esc><Esc><Esc>");
    for (auto _ : state) {
        fs::copy_file(master, drive_c / "LARGE.NY1", fs::copy_options::overwrite_existing);
        double seconds = 0;
        if (run_program(drive_c, keys, &seconds) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(master));
    state.SetLabel(program_path());
}
BENCHMARK(BM_ProcessLoadRecalculateSave)->UseManualTime()->Unit(benchmark::kMillisecond);

// The run above and the floor program on the same return, in pairs: the
// iteration time is the program's; the counters are both medians and their
// ratio (the aim is at most 1.5).
static void BM_ProcessVersusFloor(benchmark::State& state)
{
    const fs::path& master = large_return_file();
    if (master.empty()) {
        state.SkipWithError("the return could not be built");
        return;
    }
    const fs::path drive_c = process_folder() / "paired";
    const fs::path floor_folder = process_folder() / "floor";
    fs::create_directories(drive_c);
    fs::create_directories(floor_folder);
    const fs::path keys = process_folder() / "paired.keys";
    write_text(keys, "12<Enter><F2><F2>2<Esc><Esc><Esc>");
    std::vector<double> program_times;
    std::vector<double> floor_times;
    for (auto _ : state) {
        fs::copy_file(master, drive_c / "LARGE.NY1", fs::copy_options::overwrite_existing);
        fs::copy_file(master, floor_folder / "LARGE.NY1", fs::copy_options::overwrite_existing);
        double seconds = 0;
        double floor_seconds = 0;
        if (run_program(drive_c, keys, &seconds) != 0 ||
            run_command({RE91_FLOOR, (floor_folder / "LARGE.NY1").string()}, &floor_seconds) != 0) {
            state.SkipWithError("a run failed");
            break;
        }
        program_times.push_back(seconds);
        floor_times.push_back(floor_seconds);
        state.SetIterationTime(seconds);
    }
    const double program_ms = median(program_times) * 1000;
    const double floor_ms = median(floor_times) * 1000;
    state.counters["median_ms"] = program_ms;
    state.counters["floor_ms"] = floor_ms;
    state.counters["ratio"] = floor_ms > 0 ? program_ms / floor_ms : 0;
    state.SetLabel(program_path());
}
BENCHMARK(BM_ProcessVersusFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
