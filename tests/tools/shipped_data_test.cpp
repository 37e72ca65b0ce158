// The data files the build compiles from data/: they must stay readable and
// keep the pages and items the program's own code relies on.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/tools/compiler_harness.h"

using compiler_harness::read_bytes;
using compiler_harness::run_command;

namespace {

const std::string data_dir = RE91_DATA_DIR;

std::string listing(const std::string& file) {
    return run_command(std::string(RE91_COMPILER) + " --list " + data_dir + "/" + file).output;
}

// The listing lines of one page.
std::vector<std::string> page_lines(const std::string& list, int page) {
    std::vector<std::string> out;
    std::istringstream in(list);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("page ", 0) == 0) {
            inside = line == "page " + std::to_string(page);
            continue;
        }
        if (inside && line.rfind("  ", 0) == 0) out.push_back(line);
    }
    return out;
}

// The first characters of the menu items of a page, in order.
std::string menu_keys(const std::vector<std::string>& lines) {
    std::string keys;
    for (const std::string& l : lines)
        if (l.rfind("  menu ", 0) == 0) keys += l[l.find('"') + 1];
    return keys;
}

TEST(ShippedData, SourcesCompileCleanly) {
    compiler_harness::Scratch s;
    const auto r = run_command(std::string(RE91_COMPILER) + " --out " + s.output("").string() + " " +
                               RE91_SOURCE_DIR + "/data");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(ShippedData, CatalogueHasNineteenLinesOfFourFields) {
    const std::string text = read_bytes(data_dir + "/NYFORMS.S91");
    std::istringstream in(text);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        int commas = 0;
        for (char c : line) commas += c == ',';
        EXPECT_GE(commas, 4) << line;
    }
    EXPECT_EQ(lines, 19);
    EXPECT_EQ(text.back(), '\n');  // the program ignores a last line without its end
}

TEST(ShippedData, ScreenFilesHaveHelpHeadingAndQuestionPages) {
    for (const char* file : {"NYSCRN1.S91", "NYSCRN2.S91", "NYSCRN3.S91"}) {
        SCOPED_TRACE(file);
        const std::string bytes = read_bytes(data_dir + "/" + file);
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes.substr(0, 2), std::string("-\0", 2));  // the stream opens with page 0
        EXPECT_EQ(bytes.back(), '~');
        const std::string list = listing(file);
        EXPECT_FALSE(page_lines(list, 0).empty());
        EXPECT_FALSE(page_lines(list, 1).empty());
        // The question page: a box, then the question line, then Yes and No.
        const auto question = page_lines(list, 6);
        ASSERT_GE(question.size(), 4u) << list;
        EXPECT_NE(question[0].find(" box "), std::string::npos) << question[0];
        EXPECT_EQ(question[1].rfind("  text ", 0), 0u) << question[1];
        EXPECT_EQ(menu_keys(question), "YN");
    }
}

TEST(ShippedData, MenusOfferTheirChoiceKeys) {
    const std::string list = listing("NYSCRN1.S91");
    EXPECT_EQ(menu_keys(page_lines(list, 2)), "12456Q");
    EXPECT_EQ(menu_keys(page_lines(list, 3)), "1AN23Q");
}

TEST(ShippedData, DefinitionFileHasItsOffsetTable) {
    const std::string bytes = read_bytes(data_dir + "/RE91.S91");
    ASSERT_GE(bytes.size(), 72u);
    for (int n = 1; n <= 18; ++n) {
        uint32_t offset = 0;
        for (int k = 3; k >= 0; --k) offset = (offset << 8) | static_cast<uint8_t>(bytes[4 * (n - 1) + k]);
        if (offset == 0) continue;
        SCOPED_TRACE("form " + std::to_string(n));
        ASSERT_LT(offset, bytes.size());
        EXPECT_EQ(bytes[offset], '-');
        EXPECT_GE(static_cast<uint8_t>(bytes[offset + 1]), 1);  // tax forms start at page 1
    }
}

}  // namespace
