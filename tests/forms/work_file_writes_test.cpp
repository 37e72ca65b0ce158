// What goes to the work file: a copy goes there in one write of its values
// and link bytes together, a copy whose bytes did not change is not
// written again, and one never written that is still blank stays unwritten.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/forms/support_fixture.h"

namespace {

constexpr int nyc_line = 97;  // form 1: form 5 attaches here
constexpr int nyc_form = 5;

class WorkFileWrites : public SupportFixture {
protected:
    long work_file_size() const
    {
        std::error_code error;
        auto size = std::filesystem::file_size(drive_c + "/TEMP!.S91", error);
        return error ? -1 : static_cast<long>(size);
    }
};

TEST_F(WorkFileWrites, UnchangedCopiesAreNotWrittenBack)
{
    new_return(1);
    int first = attach(nyc_form, 0, nyc_line);
    set_amount(nyc_form, 20, 1111);
    int second = attach(nyc_form, 0, nyc_line);
    set_amount(nyc_form, 20, 2222);
    current(first);
    const long size = work_file_size();
    ASSERT_GT(size, 0);

    // Every write now fails, yet moving between copies that did not change
    // needs none: no message, and each copy keeps its values.
    platform::dos::set_fault_plan({platform::dos::FaultOp::write, 1, EIO, true});
    for (int round = 0; round < 3; ++round) {
        current(second);
        EXPECT_EQ(amount(nyc_form, 20), 2222);
        current(first);
        EXPECT_EQ(amount(nyc_form, 20), 1111);
    }
    EXPECT_EQ(message_line(), "");

    // A changed copy is written when it is left: the write fails and says so.
    set_amount(nyc_form, 20, 3333);
    // The copy taken up reads back well, but the one left was not saved:
    // the switch fails.
    EXPECT_EQ(select_copy(nyc_form, second), 0);
    EXPECT_EQ(message_line(), message(19));
    platform::dos::clear_fault_plan();
    EXPECT_EQ(work_file_size(), size);
}

TEST_F(WorkFileWrites, BlankCopiesStayOutOfTheFile)
{
    new_return(1);
    int first = attach(nyc_form, 0, nyc_line);
    int second = attach(nyc_form, 0, nyc_line);
    // Neither copy holds a value: switching writes nothing, and each comes
    // back blank by clearing.
    current(first);
    current(second);
    current(first);
    EXPECT_LE(work_file_size(), 0);
    EXPECT_EQ(return_list.list[first].work_file_pos, -1);
    EXPECT_EQ(return_list.list[second].work_file_pos, -1);
    EXPECT_EQ(amount(nyc_form, 20), 0);

    // Once a value is typed the copy goes to the file when it is left.
    set_amount(nyc_form, 20, 4444);
    current(second);
    EXPECT_EQ(return_list.list[first].work_file_pos, 0);
    current(first);
    EXPECT_EQ(amount(nyc_form, 20), 4444);
}

}  // namespace
