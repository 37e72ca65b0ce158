// Random key scripts through the real program: whatever the user types, in
// whatever order, the program neither crashes nor fails; it ends normally or
// waits for more keys when the script runs out.
//
// Each seed gives one script; a failure names its seed and the script, so it
// is replayed with RE91_FUZZ_FIRST_SEED=<seed> RE91_FUZZ_SEEDS=1. Longer
// campaigns: RE91_FUZZ_SEEDS (how many seeds) and RE91_FUZZ_KEYS (keys per
// script); RE91_FUZZ_VERBOSE=1 prints where each script ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

// splitmix64: the same scripts on every platform and library.
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

struct KeyGroup {
    int weight;
    std::vector<std::string> keys;
};

std::vector<std::string> spelled(const std::string& chars)
{
    std::vector<std::string> out;
    for (char c : chars) out.push_back(std::string(1, c));
    return out;
}

std::vector<std::string> named(const std::string& prefix, const std::string& suffixes)
{
    std::vector<std::string> out;
    for (char c : suffixes) out.push_back("<" + prefix + std::string(1, c) + ">");
    return out;
}

std::vector<std::string> function_keys()
{
    std::vector<std::string> out;
    for (int f = 1; f <= 12; ++f) out.push_back("<F" + std::to_string(f) + ">");
    return out;
}

std::vector<std::string> alt_keys()
{
    std::vector<std::string> out = named("Alt-", "0123456789DRTSF");
    out.push_back("<Alt-minus>");
    out.push_back("<Alt-equals>");
    return out;
}

// Typing dominates, then moving between lines and pages, then the functions.
// Esc is rare: it leaves the editor and, at the menus, the program.
const std::vector<KeyGroup> typing_keys = {
    {30, spelled("0123456789")},
    {10, spelled("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")},
    {6, spelled("YNyn12")},
    {6, spelled("-.+,/ ")},
    {16, {"<Tab>", "<Enter>", "<S-Tab>", "<Up>", "<Down>", "<Home>", "<End>"}},
    {8, {"<Left>", "<Right>", "<BS>", "<Del>", "<Ins>", "<Space>", "<C-End>"}},
    {6, {"<PgUp>", "<PgDn>"}},
    {10, function_keys()},
    {8, alt_keys()},
    {1, {"<Esc>"}},
};

// Walking the return's tree: supporting forms opened on line after line
// (F6, then a copy chosen in its list), copies, lists, deleting, going back
// up with F10.
const std::vector<KeyGroup> form_tree_keys = {
    {22, {"<F6>"}},
    {20, {"<Enter>", "<Tab>", "<Down>", "<Down>", "<Up>", "<End>"}},
    {10, {"<PgDn>", "<PgUp>"}},
    {12, spelled("0123456789")},
    {6, spelled("NnX")},  // no "Y": the quit question keeps the return
    {4, {"<F10>"}},
    {4, {"<F8>", "<Alt-R>", "<Alt-T>", "<F4>", "<F9>"}},
    {2, {"<Alt-D>", "<F5>"}},
    {3, alt_keys()},
    {1, {"<Esc>"}},
};

// Saving under names of every kind and working on the files saved: the save
// dialog, the file manager's copy, delete and restore, loading from the list.
const std::vector<KeyGroup> file_keys = {
    {14, {"<F2>", "<Alt-F>"}},
    {18, {"<Enter>", "<Tab>", "<Down>", "<Up>", "<S-Tab>"}},
    {16, spelled("ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz")},
    {8, spelled("0123456789")},
    {8, {"\\", ":", ".", "*", "?", "/", "-", "_", "<<", ">", "|", "\"", " "}},
    {8, spelled("123QqYN")},
    {6, {"<BS>", "<Del>", "<Home>", "<End>", "<Left>", "<Right>", "<Ins>"}},
    {4, {"<F3>", "<F10>", "<F1>", "<PgDn>", "<PgUp>"}},
    {2, {"<Esc>"}},
};

// A script opens a new return of a random kind, or the opening given.
std::string key_script(const std::vector<KeyGroup>& groups, std::uint64_t seed, int length,
                       const std::string& opening = "")
{
    Random random{seed};
    static const char* const kinds[] = {"1", "A", "N"};
    std::string script = std::string("1") + kinds[random.below(3)];
    if (!opening.empty()) script = opening;
    int total = 0;
    for (const KeyGroup& group : groups) total += group.weight;
    for (int k = 0; k < length; ++k) {
        int pick = random.below(total);
        for (const KeyGroup& group : groups) {
            if (pick < group.weight) {
                script += group.keys[static_cast<std::size_t>(random.below(static_cast<int>(group.keys.size())))];
                break;
            }
            pick -= group.weight;
        }
        if (k % 40 == 39) script += "\n";
    }
    return script + "<dump>";
}

int env_int(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::atoi(text);
}

// Drive B: gets its own copy of the data files, so nothing a script does
// (setup screens, the file manager) reaches the build's data directory.
std::vector<std::string> own_drive_b(const e2e::Session& session)
{
    fs::path b = fs::path(session.drive_c()).parent_path() / "b";
    fs::create_directories(b);
    for (const auto& file : fs::directory_iterator(RE91_DATA_DIR))
        fs::copy_file(file.path(), b / file.path().filename(), fs::copy_options::overwrite_existing);
    return {"--drive", "B=" + b.string()};
}

bool sanitizer_report(const std::string& text)
{
    return text.find("runtime error") != std::string::npos ||
           text.find("Sanitizer") != std::string::npos;
}

// Runs one script per seed, each in a fresh session; prepare (when given)
// runs first in that session, and the scripts then start with opening.
void run_scripts(const char* name, const std::vector<KeyGroup>& groups, int default_seeds, int default_keys,
                 const std::string& prepare = "", const std::string& opening = "")
{
    const int first = env_int("RE91_FUZZ_FIRST_SEED", 1);
    const int seeds = env_int("RE91_FUZZ_SEEDS", default_seeds);
    const int length = env_int("RE91_FUZZ_KEYS", default_keys);
    for (int seed = first; seed < first + seeds; ++seed) {
        e2e::Session session;
        const std::vector<std::string> drive_b = own_drive_b(session);
        if (!prepare.empty()) {
            e2e::RunResult prepared = session.run(prepare, drive_b);
            ASSERT_EQ(prepared.status, 0) << name << ": the preparing script failed\n" << prepared.stderr_text;
        }
        const std::string script = key_script(groups, static_cast<std::uint64_t>(seed), length, opening);
        e2e::RunResult run = session.run(script, drive_b);
        const std::string replay = std::string(name) + ", seed " + std::to_string(seed) + " (RE91_FUZZ_FIRST_SEED=" +
                                   std::to_string(seed) + " RE91_FUZZ_SEEDS=1 RE91_FUZZ_KEYS=" +
                                   std::to_string(length) + ")\nscript:\n" + script + "\n";
        std::string fault;
        if (run.status != 0 && run.status != 3) fault = "exit status " + std::to_string(run.status);
        else if (sanitizer_report(run.stderr_text)) fault = "a sanitizer report";
        else if (run.screens.empty()) fault = "no screen dump";
        else if (run.last().rows.size() != 25) fault = "a last screen of " + std::to_string(run.last().rows.size()) + " rows";
        else
            for (int row = 1; row <= 25 && fault.empty(); ++row)
                if (run.last().text(row, 80, 80).empty()) fault = "row " + std::to_string(row) + " shorter than 80";
        EXPECT_EQ(fault, "") << replay << run.stderr_text.substr(0, 4000);
        if (env_int("RE91_FUZZ_VERBOSE", 0) && !run.screens.empty())
            std::printf("%s seed %d: status %d, last screen row 1 \"%s\", row 24 \"%s\"\n", name, seed, run.status,
                        run.last().text(1).c_str(), run.last().text(24).c_str());
    }
}

}  // namespace

TEST(RandomKeys, TypingNeverCrashesTheProgram) { run_scripts("typing", typing_keys, 50, 500); }

TEST(RandomKeys, WalkingTheFormTreeNeverCrashesTheProgram) { run_scripts("form tree", form_tree_keys, 40, 500); }

TEST(RandomKeys, WorkingOnReturnFilesNeverCrashesTheProgram) { run_scripts("files", file_keys, 40, 500); }

// A saved return with a dozen statements and the main form's other
// supporting forms, loaded and worked on: edited, extended, saved again.
TEST(RandomKeys, WorkingOnALoadedReturnNeverCrashesTheProgram)
{
    std::string prepare = "1NJOHN<Tab><Alt-3>";
    for (int line = 0; line < 30; ++line) prepare += "<F6>1<Tab>2<F10>N<Tab>";
    prepare += "<F2><Tab>SAVED<Tab>Many forms<Enter><Esc><Esc><Esc>";
    std::vector<KeyGroup> mixed = typing_keys;
    mixed.insert(mixed.end(), form_tree_keys.begin(), form_tree_keys.end());
    run_scripts("loaded return", mixed, 20, 500, prepare, "12<Enter>");
}
