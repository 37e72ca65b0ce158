// Entry lines set up by hand in the resident tables, for the tests of line
// input, navigation and program-screen input: each line names its page,
// place, type letter and width, and where its value lives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/forms.h"
#include "tests/screen/key_queue_backend.h"

struct FixtureLine {
    int page;
    int row;
    int column;
    char letter;
    int width;
    bool protect = false;
    const char* code = nullptr;
    void* value = nullptr;
    bool bright = false;
};

// Loads the lines (in page order) into the tables of form number n (0 = the
// program-screen slot), with page_count pages, and selects the form.
void load_fixture_lines(int n, const std::vector<FixtureLine>& lines, int page_count);

// The text of a row (1-based) between two columns (1-based, inclusive).
std::string row_text(int row, int first_column, int last_column);
// The text a message of the table shows on the message line.
std::string message_text(int index);

// Resets the screen, keys, forms, shell and line-input state and installs a
// key queue; settings as a fresh program has them (auto-advance off here,
// whole dollars off).
class LineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    KeyQueueBackend* backend = nullptr;
    char saved_auto_advance = 'Y';
    char saved_whole_dollars = 'N';
};
