// The program started with damaged data files on drive B: (cut short, bytes
// overwritten, offsets pointing past the end): it may refuse to start, but
// it ends with its message and never crashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

// Starts the real program on copies of its data files with one of them damaged, missing or
// altered, and checks how it ends. For each run a fresh session gets a drive B: directory beside
// its drive C:, the good files are copied there, and the file under test is then overwritten or
// left out. Keystrokes drive the program, and the exit status, the error output and the last
// screen are judged. The damage comes from fixed seeds, so a failing case can be repeated from its
// name.
std::string slurp(const fs::path& path)
{
    // Binary mode keeps line ends and control bytes as they are. A file that cannot be opened
    // gives an empty string, which the first test checks for.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the whole file, so a shorter damaged version leaves no tail of the good one behind.
void spill(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// One step of the SplitMix64 generator. It advances the caller's state and returns a scrambled
// value, so the same seed gives the same sequence on each platform, which the standard library's
// distributions do not promise.
std::uint64_t mix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Stores the value low byte first: 0x12345678 becomes 78 56 34 12. Four bytes must exist from that
// position on, as the function does not check.
void put_le32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// One damaged version of a file, complete and ready to be written in place of the good one.
struct Damage {
    std::string name;   // for the failure message
    std::string bytes;  // the damaged file
};

// Cut short at several points, bytes overwritten at random (seeded), and
// for the definition file offsets beyond its end.
std::vector<Damage> damages_of(const std::string& file, const std::string& good)
{
    std::vector<Damage> out;
    // Must not be zero, because the random positions below are taken modulo the size.
    const std::size_t size = good.size();
    // 72 is the length of a table of 18 four-byte offsets, so the cut at 72 leaves the bare table
    // and the one at 75 three bytes more.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{40}, std::size_t{72},
                            std::size_t{75}, size / 5, size / 3, size / 2, size - 2, size - 1})
        if (cut < size) out.push_back({file + " cut at " + std::to_string(cut), good.substr(0, cut)});
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        std::uint64_t state = seed * 7919;
        std::string bytes = good;
        // Seeds 1 to 7 change up to 4 bytes, which may pass the first checks and do harm later;
        // seeds 8 to 16 change up to 60.
        const int flips = 1 + static_cast<int>(mix(state) % (seed < 8 ? 4 : 60));
        // A position can come up twice, so the number in the name counts writes and is the most
        // that can differ.
        for (int f = 0; f < flips; ++f) {
            std::size_t at = static_cast<std::size_t>(mix(state) % size);
            // Structural bytes of the format as often as random ones.
            static const char special[] = {'\xFF', '-', '~', '\x00', '\x7F', '\x19', '\x50', ',', '\n'};
            // One draw serves three purposes from different bits: the lowest chooses between a
            // special and a random byte, and higher ones supply its index or its value.
            std::uint64_t pick = mix(state);
            bytes[at] = pick % 2 ? special[(pick >> 8) % sizeof special] : static_cast<char>(pick >> 16);
        }
        out.push_back({file + " with " + std::to_string(flips) + " bytes changed (seed " + std::to_string(seed) + ")",
                       bytes});
    }
    // The size check makes sure that all 18 offsets exist before they are overwritten.
    if (file == "RE91.S91" && size >= 72) {
        // The offsets point just past the end, well past it, to the largest signed value, to one
        // that reads as -1 when signed, and to the last byte, where a record can begin but not
        // continue.
        for (std::uint32_t offset : {static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size + 1000),
                                     0x7FFFFFFFu, 0xFFFFFFFFu, static_cast<std::uint32_t>(size - 1)}) {
            std::string bytes = good;
            for (std::size_t form = 0; form < 18; ++form) put_le32(bytes, form * 4, offset);
            out.push_back({file + " with every offset " + std::to_string(offset), bytes});
        }
        // Offsets into the middle of other records.
        std::string bytes = good;
        // The offsets run from 72 in steps of 37 up to 701, all behind the table itself.
        for (std::size_t form = 0; form < 18; ++form)
            put_le32(bytes, form * 4, static_cast<std::uint32_t>(72 + form * 37));
        out.push_back({file + " with offsets inside records", bytes});
    }
    if (file == "NYFORMS.S91") {
        // Names and titles far longer than a real entry come first, with the good entries after
        // them, so the reader has to get past the bad line.
        out.push_back({file + " with huge fields", std::string(5000, 'X') + "," + std::string(5000, 'Y') +
                                                       ",X,999999999999,\n" + good});
        std::string many;
        // Each line is well formed; it is their number that tests the limit.
        for (int i = 0; i < 60; ++i) many += "F" + std::to_string(i) + ",Title " + std::to_string(i) + ",N,255,\n";
        out.push_back({file + " with sixty forms", many});
        out.push_back({file + " without commas", std::string(3000, 'Z') + "\n"});
    }
    return out;
}

// The keys walk the main forms, their supporting forms and the lists.
const char* const walks[] = {
    "11123<Tab>456<Enter><PgDn><PgDn><F6><PgDn><F10><F8><Enter><Esc><Alt-R><Esc><Alt-T><Esc><Alt-9>"
    "<F5><Esc><Alt-5><F1><Esc><Esc>Y<Esc>",
    "1N9<Tab>8<Tab>7<Down><Down><F6>1<Enter><F10><PgUp><PgUp><Alt-equals><F4><F9><F3><Esc><F2><Esc><Esc>Y<Esc>",
    "1A<Alt-D><Esc><F8><Down><Down><Down><Enter><F10><Alt-3>12<Tab><F6><Esc><Alt-F><Esc><Alt-S><Esc>"
    "<F2><Esc><Esc>Y5<Esc>4<Esc><Esc>",
};

// Some sanitizer findings are printed while the program runs on and ends normally, so the exit
// status alone would miss them.
bool sanitizer_report(const std::string& text)
{
    return text.find("runtime error") != std::string::npos || text.find("Sanitizer") != std::string::npos;
}

}  // namespace

TEST(DamagedData, NoDamagedDataFileCrashesTheProgram)
{
    for (const char* file : {"RE91.S91", "NYSCRN1.S91", "NYFORMS.S91", "NYSCRN2.S91", "NYSCRN3.S91", "NYSCRN.LAY"}) {
        const std::string good = slurp(fs::path(RE91_DATA_DIR) / file);
        // Stops before damages_of is given an empty file.
        ASSERT_FALSE(good.empty()) << file;
        std::size_t turn = 0;
        for (const Damage& damage : damages_of(file, good)) {
            // One walk per damage, in turn, keeps the test short.
            const char* keys = walks[turn++ % std::size(walks)];
            {
                e2e::Session session;
                fs::path b = fs::path(session.drive_c()).parent_path() / "b";
                fs::create_directories(b);
                for (const auto& data : fs::directory_iterator(RE91_DATA_DIR))
                    fs::copy_file(data.path(), b / data.path().filename());
                // Has to come after the copying, which would otherwise fail on a file that already
                // exists.
                spill(b / file, damage.bytes);
                e2e::RunResult run = session.run(keys, {"--drive", "B=" + b.string()});
                // Holds what is needed to repeat the case, with the error output cut to 4,000
                // characters.
                const std::string what = damage.name + ", keys " + keys + "\n" + run.stderr_text.substr(0, 4000);
                EXPECT_TRUE(run.status == 0 || run.status == 3 || run.status == 8)
                    << "status " << run.status << ": " << what;
                EXPECT_FALSE(sanitizer_report(run.stderr_text)) << what;
                // A run without any screen has no last one to look at, so the test stops here.
                ASSERT_FALSE(run.screens.empty()) << what;
                EXPECT_EQ(run.last().rows.size(), 25u) << what;
                if (run.status == 8) {
                    // Columns 3 to 60 are 58 characters. If they are all blank, the program gave
                    // up without telling the user why.
                    EXPECT_NE(run.last().text(24, 3, 60), std::string(58, ' ')) << "a fatal end without its message: " << what;
                }
            }
        }
    }
}

// The start-up failures a damaged installation meets most: the message of
// the missing file, then exit status 8.
TEST(DamagedData, MissingFilesEndWithTheProgramDiskMessage)
{
    // Each file is left out in turn while the others are present, so the message can be due to
    // that one alone.
    for (const char* file : {"RE91.S91", "NYSCRN1.S91", "NYFORMS.S91"}) {
        e2e::Session session;
        fs::path b = fs::path(session.drive_c()).parent_path() / "b";
        fs::create_directories(b);
        for (const auto& data : fs::directory_iterator(RE91_DATA_DIR))
            if (data.path().filename() != file) fs::copy_file(data.path(), b / data.path().filename());
        e2e::RunResult run = session.run("1<Esc><Esc>", {"--drive", "B=" + b.string()});
        ASSERT_EQ(run.status, 8) << file;
        EXPECT_TRUE(run.last().contains("Program disk not in B: or not installed")) << file;
    }
}

// A screen file whose entry line no longer has the type or width the
// program's screens bind it with is refused at start-up, not misread.
TEST(DamagedData, ScreenFileWithAChangedLineIsRefused)
{
    std::string screens = slurp(fs::path(RE91_DATA_DIR) / "NYSCRN1.S91");
    // The first entry line record: past page markers and fixed texts.
    std::size_t at = 0;
    // Walks the records from the start. A '-' is a page marker of two bytes; in the others the low
    // four bits of the third byte give the type, and types 10 and 11 are fixed texts that end with
    // 0xFF. The first record of another type is the one wanted.
    while (at + 3 < screens.size()) {
        const unsigned char c = static_cast<unsigned char>(screens[at]);
        if (c == '-') {
            at += 2;
            continue;
        }
        const int type = static_cast<unsigned char>(screens[at + 2]) & 0x0F;
        if (type != 10 && type != 11) break;
        // The search begins behind the record's first three bytes, so a 0xFF among those is not
        // taken for the end of the text.
        at = screens.find('\xFF', at + 3) + 1;
    }
    // Both the type byte and the width byte after it must lie inside the file, because they are
    // changed below.
    ASSERT_LT(at + 3, screens.size());
    for (const auto& [what, offset, change] : std::vector<std::tuple<const char*, std::size_t, int>>{
             {"type", 2, 0x05}, {"width", 3, 0x01}}) {
        // Starts from the good file each time, so the width is tested with the type intact.
        std::string damaged = screens;
        // XOR with a value other than zero is certain to change the byte, whatever it held. 0x05
        // touches the four type bits, and 0x01 makes the width differ by one.
        damaged[at + offset] = static_cast<char>(damaged[at + offset] ^ change);
        e2e::Session session;
        fs::path b = fs::path(session.drive_c()).parent_path() / "b";
        fs::create_directories(b);
        for (const auto& data : fs::directory_iterator(RE91_DATA_DIR))
            fs::copy_file(data.path(), b / data.path().filename());
        spill(b / "NYSCRN1.S91", damaged);
        e2e::RunResult run = session.run("1<Esc><Esc>", {"--drive", "B=" + b.string()});
        EXPECT_EQ(run.status, 8) << what;
        ASSERT_FALSE(run.screens.empty()) << what;
        // The refusal uses the same message and exit status as a missing file.
        EXPECT_TRUE(run.last().contains("Program disk not in B: or not installed")) << what;
    }
}
