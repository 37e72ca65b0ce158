// The floors of the source tree: every include of a product folder runs down
// the order platform < screen < settings < forms < calc < returns < print,
// import, vprinter < editor < shell, batch, never up; the virtual printer
// stands on the platform alone. A lower floor that must reach a higher one
// is handed a function instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Floors bottom up; folders on one floor may include each other.
const std::map<std::string, int> floor_of = {
    {"platform", 0}, {"screen", 1}, {"settings", 2}, {"forms", 3},  {"calc", 4},
    {"returns", 5},  {"print", 6},  {"import", 6},   {"vprinter", 6}, {"editor", 7},
    {"shell", 8},    {"batch", 8},
};

// What a folder may include beyond the floor rule: the virtual printer is a
// device on the far side of the port and knows nothing but the platform.
const std::map<std::string, std::set<std::string>> only_includes = {
    {"vprinter", {"platform", "vprinter"}},
};

// Deliberate exceptions, each with its reason: none today.
const std::set<std::pair<std::string, std::string>> exceptions = {};

struct Violation {
    std::string file;
    int line;
    std::string included;
};

std::vector<Violation> violations() {
    const fs::path root = RE91_SOURCE_DIR;
    const std::regex include_line(R"re(^\s*#\s*include\s*"([^"/]+)/([^"]+)")re");
    std::vector<Violation> found;
    for (const auto& [folder, floor] : floor_of) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::string text;
            int number = 0;
            while (std::getline(in, text)) {
                ++number;
                std::smatch m;
                if (!std::regex_search(text, m, include_line)) continue;
                const std::string target = m[1];
                const auto target_floor = floor_of.find(target);
                if (target_floor == floor_of.end()) continue;  // generated files, tools
                const std::string file = folder + "/" + entry.path().filename().string();
                if (exceptions.count({file, target + "/" + std::string(m[2])})) continue;
                bool bad = target_floor->second > floor;
                const auto only = only_includes.find(folder);
                if (only != only_includes.end() && !only->second.count(target)) bad = true;
                if (bad) found.push_back({file, number, target + "/" + std::string(m[2])});
            }
        }
    }
    return found;
}

}  // namespace

TEST(Floors, EveryIncludeRunsDown) {
    const std::vector<Violation> found = violations();
    for (const Violation& v : found)
        ADD_FAILURE() << v.file << ":" << v.line << " includes " << v.included
                      << ", which stands on a higher floor";
    EXPECT_TRUE(found.empty());
}

// Each folder has one header as its public face: a header of another folder
// that is not its public one is private to that folder.
TEST(Floors, OtherFoldersIncludeOnlyThePublicHeader) {
    const fs::path root = RE91_SOURCE_DIR;
    const std::regex include_line(R"re(^\s*#\s*include\s*"([^"/]+)/([^"]+)")re");
    const std::map<std::string, std::string> public_header = {
        {"platform", "platform.h"}, {"screen", "screen.h"},     {"settings", "settings.h"},
        {"forms", "forms.h"},       {"calc", "calc.h"},         {"returns", "returns.h"},
        {"print", "print.h"},       {"import", "import.h"},     {"vprinter", "vprinter.h"},
        {"editor", "editor.h"},     {"shell", "shell.h"},       {"batch", "batch.h"},
    };
    for (const auto& [folder, header] : public_header) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::string text;
            int number = 0;
            while (std::getline(in, text)) {
                ++number;
                std::smatch m;
                if (!std::regex_search(text, m, include_line)) continue;
                const std::string target = m[1];
                const auto face = public_header.find(target);
                if (face == public_header.end() || target == folder) continue;
                EXPECT_EQ(std::string(m[2]), face->second)
                    << folder << "/" << entry.path().filename().string() << ":" << number << " includes "
                    << target << "/" << m[2] << ", private to " << target << "/";
            }
        }
    }
}
