// The recovery file written when the program is made to end with unsaved
// changes: whole on the disk before the work file goes, a name that cannot
// be created gives way to the next, and a failure or a kill at any step
// leaves either a whole recovery file or the work file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "returns/returns.h"
#include "shell/shell.h"
#include "tests/returns/return_file_fixture.h"
#include "tests/support/kill_points.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::FaultOp;

class RecoveryFile : public returns_test::ReturnFileTest {
protected:
    void SetUp() override
    {
        ReturnFileTest::SetUp();
        build_full_return(3);
        fill_all(5);
        expected = snapshot();
        shell.return_saved = 0;
    }
    returns_test::Snapshot expected;

    // The recovery files there are, each checked to be the whole return
    // (each loaded in turn: the return in memory is then the last one, with
    // its changes unsaved again).
    int whole_recovery_files()
    {
        int whole = 0;
        for (const auto& entry : fs::directory_iterator(drive_c)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("RECOV", 0) != 0 || !name.ends_with(".NY1") || !entry.is_regular_file()) continue;
            const std::string base = name.substr(0, name.size() - 4);
            EXPECT_EQ(load(base.c_str()), 1) << name;
            returns_test::Snapshot got = snapshot();
            got.description = expected.description;  // it says when it was kept
            EXPECT_TRUE(got == expected) << name << " is not the return";
            ++whole;
        }
        shell.return_saved = 0;
        return whole;
    }

    // After a recovery that may have failed or been killed: a whole
    // recovery file, or the work file still there. Then the recovery files
    // are removed for the next round.
    void expect_file_or_work_file(bool must_be_whole)
    {
        const bool work_file = fs::exists(drive_c + "/TEMP!.S91");
        const int whole = whole_recovery_files();
        EXPECT_TRUE(whole == 1 || work_file) << whole << " recovery files";
        if (must_be_whole) {
            EXPECT_EQ(whole, 1);
        }
        for (const auto& entry : fs::directory_iterator(drive_c))
            if (entry.path().filename().string().rfind("RECOV", 0) == 0) fs::remove(entry.path());
    }
};

TEST_F(RecoveryFile, NamesThatCannotBeCreatedGiveWayToTheNext)
{
    // RECOVER1: every temporary name a link leading nowhere; RECOVER2: its
    // return file name taken by a folder.
    fs::create_symlink(drive_c + "/NOWHERE", drive_c + "/RECOVER1.$$$");
    for (int n = 1; n <= 9; ++n)
        fs::create_symlink(drive_c + "/NOWHERE", drive_c + "/RECOVER1.$$" + std::to_string(n));
    fs::create_directories(drive_c + "/RECOVER2.NY1");
    recover_unsaved_return();
    EXPECT_TRUE(fs::exists(drive_c + "/RECOVER3.NY1"));
    EXPECT_FALSE(fs::exists(drive_c + "/TEMP!.S91"));
    EXPECT_EQ(whole_recovery_files(), 1);
}

TEST_F(RecoveryFile, WithoutARecoveryFileTheWorkFileStays)
{
    platform::dos::set_fault_plan({FaultOp::write, 1, ENOSPC, true});
    recover_unsaved_return();
    platform::dos::clear_fault_plan();
    EXPECT_TRUE(fs::exists(drive_c + "/TEMP!.S91"));
    EXPECT_EQ(whole_recovery_files(), 0);
}

TEST_F(RecoveryFile, AFailureAtAnyStepLeavesAWholeFileOrTheWorkFile)
{
    const FaultOp ops[] = {FaultOp::create, FaultOp::write, FaultOp::flush, FaultOp::close,
                           FaultOp::rename, FaultOp::flush_directory};
    for (FaultOp op : ops) {
        for (int error : {ENOSPC, EIO}) {
            SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + (error == EIO ? " EIO" : " ENOSPC"));
            pid_t child = fork();
            if (child == 0) {
                platform::dos::set_fault_plan({op, 1, error, false});
                recover_unsaved_return();
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            expect_file_or_work_file(false);
        }
    }
}

TEST_F(RecoveryFile, KilledAtAnyStepLeavesAWholeFileOrTheWorkFile)
{
    kill_points::kill_at_every_file_call(
        [] {
            recover_unsaved_return();
            return 0;
        },
        [&](int, bool killed) { expect_file_or_work_file(!killed); });
}

}  // namespace
