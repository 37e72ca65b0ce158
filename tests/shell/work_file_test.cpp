// The temporary work file at the start of a return: where it goes, and the
// free space a new or loaded return needs on its drive.
#include <gtest/gtest.h>

#include <cstring>

#include "../support/return_fixture.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

class WorkFileSpace : public fixture::ReturnFixture {
protected:
    // Reads columns 2 to 52 of row 23 from the page and trims trailing blanks, so a cleared line
    // compares equal to an empty string.
    std::string message() const
    {
        std::string out;
        for (int c = 2; c < 53; ++c) out += static_cast<char>(platform::page().cells[23][c].ch);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
};

TEST_F(WorkFileSpace, NewAndLoadedReturnsNeedTheirFreeBytes)
{
    // Each limit is tested from both sides: kind '1' passes with 20000 bytes free and fails with
    // 19999, kind '2' passes with 12000 and fails with 11999.
    struct Case {
        char kind;
        long free_bytes;
        int result;
    } const cases[] = {
        {'1', 20000, 1}, {'1', 19999, 0}, {'2', 12000, 1}, {'2', 11999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " with " << c.free_bytes);
        platform::dos::set_disk_size('C', c.free_bytes, 1440000);
        // The third case expects an empty line right after a refusal, so the previous message must
        // be wiped first.
        clear_message_line();
        EXPECT_EQ(prepare_work_file(c.kind), c.result);
        EXPECT_EQ(message(), c.result ? "" : "Not enough temp work space");
    }
}

TEST_F(WorkFileSpace, OpenedPerAccessNeedsNoSpaceAndMakesNoFile)
{
    // 100 bytes is below both limits, so success here shows that mode '1' skips the space check.
    platform::dos::set_disk_size('C', 100, 1440000);
    shell.work_file_mode = '1';
    EXPECT_EQ(prepare_work_file('1'), 1);
    EXPECT_FALSE(platform::dos::file_exists(shell.work_file_name));
}

TEST_F(WorkFileSpace, UnmappedWorkDriveIsNotReady)
{
    std::strcpy(shell.work_file_name, "A:\\TEMP!.S91");
    std::strcpy(settings.work_directory, "A:\\");
    platform::dos::set_critical_error_handler(critical_error_handler);
    EXPECT_EQ(prepare_work_file('1'), 0);
    EXPECT_EQ(message(), "Drive for temp work disk not ready");
}

}  // namespace

namespace {

TEST_F(WorkFileSpace, CopiesOfMultiCopyFormsNeedRoomInTheWorkFile)
{
    // The return is created before the disk shrinks to 19999 bytes, one under the kind '1' limit,
    // so the shortage first meets the added form.
    new_return(1);
    platform::dos::set_disk_size('C', 19999, 1440000);
    clear_message_line();
    EXPECT_EQ(create_supporting_form(5, 0, 97), -2);
    EXPECT_EQ(message(), "Not enough temp work space");
    // A refused copy must leave the list of forms as it was.
    EXPECT_EQ(return_list.last_form_index, 0);
    // A single-copy form needs no room there.
    EXPECT_GT(create_supporting_form(4, 0, 106), 0);
}

}  // namespace
