// The user's own files damaged: an options file or a return file cut short
// or with bytes overwritten. The program may fall back to defaults or refuse
// the return, but it never crashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Takes a sound file written by the program itself, damages it in repeatable ways and runs a whole
// key script over each version on a fresh drive. damages_of derives the cuts and byte changes from
// fixed seeds through mix, whose state advances with each call, so the order of the draws decides
// the bytes. problem then reduces a run to an empty string or a reason, so a failed expectation
// names both the damage and the symptom.
std::uint64_t mix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct Damage {
    std::string name;
    std::string bytes;
};

// good must not be empty, because offsets are drawn modulo its size; the same holds for special.
std::vector<Damage> damages_of(const std::string& good, const std::string& special)
{
    std::vector<Damage> out;
    const std::size_t size = good.size();
    // A file of 100 bytes is cut at 0, 1, 5, 25, 50 and 99; one of 4 bytes skips the cut at 5 and
    // gets the cut at 1 twice.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{5}, size / 4, size / 2, size - 1})
        if (cut < size) out.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    for (std::uint64_t seed = 1; seed <= 14; ++seed) {
        std::uint64_t state = seed * 104729;
        std::string bytes = good;
        // Seeds 1 to 6 make 1 to 3 changes, later ones 1 to 40. Offsets can repeat, so fewer bytes
        // may differ.
        const int changes = 1 + static_cast<int>(mix(state) % (seed < 7 ? 3 : 40));
        for (int f = 0; f < changes; ++f) {
            std::size_t at = static_cast<std::size_t>(mix(state) % size);
            std::uint64_t pick = mix(state);
            // Bit 0 picks the source and higher bits the value, so the two choices stay
            // independent.
            bytes[at] = pick % 2 ? special[(pick >> 8) % special.size()] : static_cast<char>(pick >> 16);
        }
        out.push_back({std::to_string(changes) + " bytes changed (seed " + std::to_string(seed) + ")", bytes});
    }
    return out;
}

bool sanitizer_report(const std::string& text)
{
    return text.find("runtime error") != std::string::npos || text.find("Sanitizer") != std::string::npos;
}

std::string problem(const e2e::RunResult& run)
{
    // The harness reports death by a signal as 128 plus its number, so a crash fails here.
    if (run.status != 0 && run.status != 3) return "exit status " + std::to_string(run.status);
    if (sanitizer_report(run.stderr_text)) return "a sanitizer report";
    // Emptiness is tested first because last() needs at least one screen.
    if (run.screens.empty() || run.last().rows.size() != 25) return "no whole last screen";
    return "";
}

}  // namespace

TEST(DamagedUserFiles, OptionsFile)
{
    e2e::Session first;
    ASSERT_EQ(first.run("<Esc>").status, 0);
    const std::string good = first.read_file("RE91.OPT");
    ASSERT_FALSE(good.empty());
    // The explicit length keeps the embedded NUL; the literal's terminator is the eleventh byte.
    std::vector<Damage> damages = damages_of(good, std::string("\n\r\0 ,9YN\\:", 11));
    damages.push_back({"one endless line", std::string(20000, 'C')});
    damages.push_back({"endless numbers", std::string(300, '9') + "\n" + std::string(300, '9') + "\n"});
    damages.push_back({"a long path first", "C:\\" + std::string(500, 'D') + "\n" + good});
    for (const Damage& damage : damages) {
        e2e::Session session;
        session.write_file("RE91.OPT", damage.bytes);
        e2e::RunResult run = session.run("11123<Tab>4<F4><Alt-S><dump><Esc><F2><Tab>R<Tab>x<Enter><Esc><Esc>Y<Esc>");
        EXPECT_EQ(problem(run), "") << "options file " << damage.name << "\n" << run.stderr_text.substr(0, 4000);
    }
}

TEST(DamagedUserFiles, ReturnFile)
{
    e2e::Session first;
    e2e::RunResult saved = first.run(
        "11JOHN<Tab>SMITH<PgDn>1<Tab>N<Tab>N<PgDn>12345<Tab>678<Tab>9<Tab><F6><Enter>55<Tab>7<F10><F6><Esc>"
        "<F2><Tab>MYRET<Tab>Test return<Enter><Esc><Esc>");
    ASSERT_EQ(saved.status, 0) << saved.stderr_text;
    ASSERT_TRUE(first.file_exists("MYRET.NY1"));
    const std::string good = first.read_file("MYRET.NY1");
    for (const Damage& damage : damages_of(good, std::string("\0\xFF\x01\x64 -", 6))) {
        e2e::Session session;
        session.write_file("MYRET.NY1", damage.bytes);
        e2e::RunResult run =
            session.run("12<Enter><PgDn><PgDn><F6><Esc><F8><Esc><Alt-R><Esc><Alt-T><Esc><F4><F10>Y<Esc><Esc><Esc>");
        EXPECT_EQ(problem(run), "") << "return file " << damage.name << "\n" << run.stderr_text.substr(0, 4000);
    }
}
