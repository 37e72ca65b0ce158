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

// One include of a product folder's file: the folder and file that hold
// it, its line, and the folder and header it names.
struct Include {
    std::string folder;
    std::string file;
    int line;
    std::string target;
    std::string header;
};

// Every include of a folder of the tree that names a header by its folder.
std::vector<Include> includes_of(const std::string& folder) {
    const std::regex include_line(R"re(^\s*#\s*include\s*"([^"/]+)/([^"]+)")re");
    std::vector<Include> found;
    const fs::path dir = fs::path(RE91_SOURCE_DIR) / folder;
    if (!fs::is_directory(dir)) return found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            std::smatch m;
            if (std::regex_search(text, m, include_line))
                found.push_back({folder, entry.path().filename().string(), number, m[1], m[2]});
        }
    }
    return found;
}

}  // namespace

TEST(Floors, EveryIncludeRunsDown) {
    int violations = 0;
    for (const auto& [folder, floor] : floor_of) {
        for (const Include& inc : includes_of(folder)) {
            const auto target_floor = floor_of.find(inc.target);
            if (target_floor == floor_of.end()) continue;  // generated files, tools
            const std::string file = folder + "/" + inc.file;
            const std::string named = inc.target + "/" + inc.header;
            if (exceptions.count({file, named})) continue;
            bool bad = target_floor->second > floor;
            const auto only = only_includes.find(folder);
            if (only != only_includes.end() && !only->second.count(inc.target)) bad = true;
            if (!bad) continue;
            ++violations;
            ADD_FAILURE() << file << ":" << inc.line << " includes " << named << ", which stands on a higher floor";
        }
    }
    EXPECT_EQ(violations, 0);
}

// Each folder has one header as its public face: a header of another folder
// that is not its public one is private to that folder.
TEST(Floors, OtherFoldersIncludeOnlyThePublicHeader) {
    const std::map<std::string, std::string> public_header = {
        {"platform", "platform.h"}, {"screen", "screen.h"},     {"settings", "settings.h"},
        {"forms", "forms.h"},       {"calc", "calc.h"},         {"returns", "returns.h"},
        {"print", "print.h"},       {"import", "import.h"},     {"vprinter", "vprinter.h"},
        {"editor", "editor.h"},     {"shell", "shell.h"},       {"batch", "batch.h"},
    };
    for (const auto& [folder, header] : public_header) {
        for (const Include& inc : includes_of(folder)) {
            const auto face = public_header.find(inc.target);
            if (face == public_header.end() || inc.target == folder) continue;
            EXPECT_EQ(inc.header, face->second) << folder << "/" << inc.file << ":" << inc.line << " includes "
                                                << inc.target << "/" << inc.header << ", private to " << inc.target << "/";
        }
    }
}
