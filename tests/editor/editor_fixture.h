// A small set of data files for the editor's tests: a three-page draft of
// form 1 whose lines keep the types and widths of the real form's first
// lines, and a first program-screen file with the calculator window and
// the editor's menu. Compiled once per test run into a scratch folder.
//
// Form 1 of the fixture:
//   page 1  lines 0-17: the name block; lines 0 and 1 share row 4, lines
//           16 and 17 (dates, code MDY) share row 20
//   page 2  lines 18-22: filing status (code F1), two answers, two counts
//   page 3  lines 23-26: amounts at column 40; line 24 is a calculated line
//           with its "C" at column 37, line 25 is protected
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor_fixture {

// The folder of the compiled fixture files; empty (and a test failure
// message in *error) when they could not be compiled.
std::string data_dir(std::string* error = nullptr);

// One screen of a dump: 25 rows of 80 characters.
struct Screen {
    std::vector<std::string> rows;
    // Row and columns 1-based, inclusive.
    std::string text(int row, int from = 1, int to = 80) const;
    bool contains(const std::string& needle) const;
};
std::vector<Screen> parse_dumps(const std::string& dumps);

// The program as start-up leaves it, on the fixture files, with a new
// return on main form 1 in memory.
class EditorTest : public ::testing::Test {
protected:
    std::string drive_c;
    void SetUp() override;
    void TearDown() override;

    struct Result {
        std::vector<Screen> screens;  // each <dump>, then the final page
        int bells = 0;
        bool left = false;  // the editor returned before the keys ran out
    };
    // Runs the editor on list entry 0 with the key script.
    Result edit(const std::string& script);
};

}  // namespace editor_fixture
