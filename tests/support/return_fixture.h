// A return built in memory without the editor, for tests of the
// calculations, the return files and the form engine: the program's data
// files on drive B:, a scratch drive C: with the work file, and the same
// start-up state the program has.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace fixture {

class ReturnFixture : public ::testing::Test {
protected:
    std::string drive_c;
    void SetUp() override;
    void TearDown() override;

    // Starts a new return with main form 1, 11 or 15 (values cleared).
    void new_return(int main_form);
    // Appends a copy of a supporting form attached to a line of a list
    // entry, with the list bookkeeping the form engine keeps; returns its
    // list index. The new copy's values are cleared and it becomes current.
    int attach(int form, int parent_entry, int parent_line);
    // Makes a list entry current (select_form + select_copy).
    void make_current(int entry);
};

}  // namespace fixture
