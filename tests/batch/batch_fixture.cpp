// The batch command fixture: a scratch folder, the program run with a
// command line, and returns typed through the screens by the headless
// program.
#include "batch_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../e2e/harness.h"
#include "batch/batch.h"
#include "platform/platform.h"
#include "vprinter/vprinter.h"

namespace fs = std::filesystem;

namespace batch_test {

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each return is typed and saved with F2 under its name.
struct TypedReturn {
    const char* name;
    const char* keys;
};
const TypedReturn typed[] = {
    // a resident return with wages
    {"SIMPLE", "11JOHN<Tab>SMITH<Tab><PgDn><PgDn>30000<Tab>"},
    // wages over 100,000 from a statement (so the tax computation form is
    // added by the calculation), a city earnings-tax form, and a penalty
    // form with an overridden line
    {"RICH",
     "11ANN<Tab>RICHARDS<Tab><PgDn><PgDn>150000<Tab><F4><Up><F6><Tab>Job one<Tab>100000<Tab>"
     "Job two<Tab>50000.50<Tab><F10><Alt-8><Down><Down><Down><F6><F10><Alt-9><Down><Down><Down>"
     "<Down><Down><Down><F6><Down><Down><Down><F9>123<Tab><F10>"},
    // a joint return with two copies of the city earnings-tax form, the
    // second the spouse's (its values through the work file)
    {"JOINT",
     "11MARY<Tab>JONES<PgDn>2<Tab>N<Tab>N<PgUp><PgDn><PgDn>64000<Tab><Alt-8><Down><Down><Down><F6>"
     "<Tab>X<Tab><F10><F6><Down><Enter>2<Tab><F10>"},
    // wages over 250,000 and the credits attachment with the resident
    // credit and the minimum income tax attached to it in turn
    {"CHAIN",
     "11LEE<Tab>CHAIN<Tab><PgDn><PgDn>250000<Tab><Alt-7><Down><Down><Down><Down><Down><F6><F6>5000<Tab>"
     "<F10><Alt-2><Down><Down><F6>1000<Tab>2000<Tab><F10><F10>"},
    // the nonresident and the short resident returns
    {"NONRES", "1NPAT<Tab>LEE<Tab><PgDn><PgDn>45000<Tab>"},
    {"SHORT", "1AKIM<Tab>PARK<Tab><PgDn><PgDn>22000<Tab>"},
};

}  // namespace

const std::map<std::string, std::string>& typed_returns()
{
    static std::map<std::string, std::string> returns;
    if (!returns.empty()) return returns;
    for (const TypedReturn& t : typed) {
        e2e::Session session;
        std::string keys = std::string(t.keys) + "<F2><Tab>" + t.name + "<Tab>" + t.name +
                           " return<Enter><Esc><Esc><Esc>";
        e2e::RunResult run = session.run(keys);
        EXPECT_EQ(run.status, 0) << t.name << run.stderr_text;
        std::string bytes = session.read_file(std::string(t.name) + ".NY1");
        EXPECT_FALSE(bytes.empty()) << t.name << " was not saved";
        returns[t.name] = bytes;
    }
    return returns;
}

void BatchFolder::SetUp()
{
    char pattern[] = "/tmp/re91-batch-test-XXXXXX";
    scratch = mkdtemp(pattern);
    drive_c = scratch + "/c";
    folder = scratch + "/returns";
    fs::create_directories(drive_c);
    fs::create_directories(folder);
    // The batch's own work folders go into the scratch folder, so that
    // those of a run the test kills go with it.
    const char* tmp = std::getenv("TMPDIR");
    kept_tmpdir_set = tmp != nullptr;
    if (tmp) kept_tmpdir = tmp;
    fs::create_directories(scratch + "/tmp");
    ::setenv("TMPDIR", (scratch + "/tmp").c_str(), 1);
}

void BatchFolder::TearDown()
{
    if (kept_tmpdir_set) ::setenv("TMPDIR", kept_tmpdir.c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

Result BatchFolder::run(const std::vector<std::string>& args, const std::string& clock) const
{
    std::vector<std::string> argv = {RE91_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--drive");
    argv.push_back("C=" + drive_c);
    argv.push_back("--clock");
    argv.push_back(clock);
    const std::string out_path = scratch + "/stdout.txt";
    const std::string err_path = scratch + "/stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        if (chdir(folder.c_str()) != 0) _exit(127);
        if (!freopen(out_path.c_str(), "w", stdout)) _exit(127);
        if (!freopen(err_path.c_str(), "w", stderr)) _exit(127);
        if (!freopen("/dev/null", "r", stdin)) _exit(127);
        execv(raw[0], raw.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

int BatchFolder::run_here(const std::vector<std::string>& args, const std::string& clock) const
{
    std::vector<std::string> argv = {RE91_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const bool render = !args.empty() && args[0] == "render";
    if (!render) {
        // The program's data files are beside the program, not the tests.
        argv.push_back("--drive");
        argv.push_back(std::string("B=") + RE91_DATA_DIR);
        argv.push_back("--drive");
        argv.push_back("C=" + drive_c);
        argv.push_back("--clock");
        argv.push_back(clock);
    }
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    if (chdir(folder.c_str()) != 0) return 127;
    std::fflush(stdout);
    std::fflush(stderr);
    if (!freopen((scratch + "/stdout.txt").c_str(), "w", stdout)) return 127;
    if (!freopen((scratch + "/stderr.txt").c_str(), "w", stderr)) return 127;
    const int argc = static_cast<int>(raw.size()) - 1;
    int status = render ? vprinter::render_command(argc - 1, raw.data() + 1)
                        : batch_command(argc, raw.data());
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

Result BatchFolder::here_output() const
{
    Result result;
    result.out = slurp(scratch + "/stdout.txt");
    result.err = slurp(scratch + "/stderr.txt");
    return result;
}

void BatchFolder::write_typed_returns() const
{
    for (const auto& [name, bytes] : typed_returns()) write(name + ".NY1", bytes);
}

void BatchFolder::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << bytes;
}

std::string BatchFolder::read(const std::string& name) const { return slurp(folder + "/" + name); }

bool BatchFolder::exists(const std::string& name) const { return fs::exists(folder + "/" + name); }

std::map<std::string, std::string> BatchFolder::snapshot() const
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = slurp(e.path().string());
    return files;
}

std::string without_save_time(const std::string& bytes)
{
    // The header: length (2), "H", the date (8) and the time (5).
    if (bytes.size() < 16) return bytes;
    return bytes.substr(0, 3) + bytes.substr(16);
}

}  // namespace batch_test
