// The durable routine: what is under the destination's name is always the
// old file or the whole new one, whatever fails or kills the writer, and
// nothing is ever written through a link in the way.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/platform/temp_drive.h"
#include "tests/support/kill_points.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::FaultOp;

class DurableFile : public temp_drive::TempDrive {
protected:
    // Everything in the drive's folder but the names given.
    std::vector<std::string> others(std::initializer_list<std::string> known) {
        std::vector<std::string> out;
        for (const std::string& name : host_names())
            if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
        return out;
    }
    void link_at(const std::string& name, const fs::path& target) {
        ASSERT_EQ(::symlink(target.c_str(), (root / name).c_str()), 0);
    }
};

bool write_host(const std::string& path, const std::string& bytes) {
    std::string error;
    return platform::write_file_durably(path, bytes, error);
}

bool write_dos(const char* path, const std::string& bytes) {
    platform::dos::DurableFile file;
    return file.begin(path) && file.write(bytes.data(), bytes.size()) && file.sync() && file.commit();
}

TEST_F(DurableFile, ReplacesTheFileAndLeavesNoTemporary) {
    host_file("OUT.TXT", "old");
    ::chmod((root / "OUT.TXT").c_str(), 0640);
    ASSERT_TRUE(write_host((root / "OUT.TXT").string(), "new"));
    EXPECT_EQ(host_content("OUT.TXT"), "new");
    EXPECT_EQ(fs::status(root / "OUT.TXT").permissions(), fs::perms(0640));  // kept
    EXPECT_EQ(host_names(), std::vector<std::string>{"OUT.TXT"});

    ASSERT_TRUE(write_dos("C:\\SMITH.NY1", "return"));
    EXPECT_EQ(host_content("SMITH.NY1"), "return");
    EXPECT_EQ(others({"OUT.TXT", "SMITH.NY1"}), std::vector<std::string>{});
}

// A link at the temporary's name, whatever it leads to, is passed over for
// the next name and never written through; a link at the destination is
// replaced, not followed; a folder there is not touched.
TEST_F(DurableFile, LinksInTheWayAreNeverWrittenThrough) {
    fs::path outside = root.parent_path() / (root.filename().string() + "-outside");
    fs::create_directories(outside);
    {
        std::ofstream(outside / "victim") << "keep me";
    }
    host_file("INSIDE", "keep me too");
    struct Case {
        const char* name;
        fs::path target;
    } cases[] = {
        {"dangling", root / "nowhere"},
        {"out of the drive", outside / "victim"},
        {"inside the drive", root / "INSIDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root / "SMITH.$$$");
        fs::remove(root / "SMITH.NY1");
        link_at("SMITH.$$$", c.target);
        platform::dos::DurableFile file;
        ASSERT_TRUE(file.begin("C:\\SMITH.NY1"));
        EXPECT_EQ(file.temporary(), "C:\\SMITH.$$1");
        ASSERT_TRUE(file.write("new", 3) && file.sync() && file.commit());
        EXPECT_EQ(host_content("SMITH.NY1"), "new");
        EXPECT_TRUE(fs::is_symlink(root / "SMITH.$$$"));
    }
    std::ifstream in(outside / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    EXPECT_EQ(host_content("INSIDE"), "keep me too");

    // Every temporary name taken by a link: nothing is written.
    for (int n = 1; n <= 9; ++n) link_at("SMITH.$$" + std::to_string(n), root / "nowhere");
    platform::dos::DurableFile blocked;
    EXPECT_FALSE(blocked.begin("C:\\SMITH.NY1"));
    EXPECT_TRUE(blocked.names_taken());

    // A link at the destination itself is replaced by the file.
    link_at("LINKED.TXT", outside / "victim");
    ASSERT_TRUE(write_host((root / "LINKED.TXT").string(), "mine"));
    EXPECT_FALSE(fs::is_symlink(root / "LINKED.TXT"));
    EXPECT_EQ(host_content("LINKED.TXT"), "mine");
    std::ifstream again(outside / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "keep me");

    fs::create_directories(root / "FOLDER");
    EXPECT_FALSE(write_host((root / "FOLDER").string(), "x"));
    EXPECT_TRUE(fs::is_directory(root / "FOLDER"));
    fs::remove_all(outside);
}

// A plain file under the temporary name is what a killed run left: it is
// used again, so such leftovers never pile up.
TEST_F(DurableFile, ALeftoverTemporaryIsUsedAgain) {
    host_file("SMITH.$$$", "half a return");
    platform::dos::DurableFile file;
    ASSERT_TRUE(file.begin("C:\\SMITH.NY1"));
    EXPECT_EQ(file.temporary(), "C:\\SMITH.$$$");
    file.abandon();
    EXPECT_EQ(host_names(), std::vector<std::string>{});
}

// The temporary another program is writing is not a leftover: it is
// passed over while that program lives, and used again once it is gone.
TEST_F(DurableFile, ATemporaryInUseIsPassedOver) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t writer = ::fork();
    if (writer == 0) {
        platform::dos::DurableFile file;
        char byte = file.begin("C:\\SMITH.NY1") && file.write("half", 4) ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    {
        platform::dos::DurableFile file;
        ASSERT_TRUE(file.begin("C:\\SMITH.NY1"));
        EXPECT_EQ(file.temporary(), "C:\\SMITH.$$1");
        EXPECT_EQ(host_content("SMITH.$$$"), "half");
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    platform::dos::DurableFile file;
    ASSERT_TRUE(file.begin("C:\\SMITH.NY1"));
    EXPECT_EQ(file.temporary(), "C:\\SMITH.$$$");
}

TEST_F(DurableFile, KeepExistingNeverReplaces) {
    host_file("JOB.PDF", "an earlier job");
    platform::DurableFile file;
    ASSERT_TRUE(file.begin((root / "JOB.PDF").string()));
    ASSERT_TRUE(file.write("x", 1) && file.sync());
    EXPECT_FALSE(file.commit(true));
    EXPECT_EQ(file.error_number(), EEXIST);
    file.set_destination((root / "JOB-2.PDF").string());
    EXPECT_TRUE(file.commit(true));
    EXPECT_EQ(host_content("JOB.PDF"), "an earlier job");
    EXPECT_EQ(host_content("JOB-2.PDF"), "x");
    EXPECT_EQ(host_names().size(), 2u);
}

// Each step failed in turn, with a full disk and with a failing one: the
// old file or the new, never a temporary left, and the failure told.
TEST_F(DurableFile, AFailureAtAnyStepKeepsTheOldFile) {
    const FaultOp ops[] = {FaultOp::create, FaultOp::write, FaultOp::flush, FaultOp::close,
                           FaultOp::rename, FaultOp::flush_directory};
    for (bool dos_face : {false, true}) {
        for (FaultOp op : ops) {
            for (int error : {ENOSPC, EIO}) {
                SCOPED_TRACE(std::string(dos_face ? "DOS" : "host") + " op " +
                             std::to_string(static_cast<int>(op)) + (error == EIO ? " EIO" : " ENOSPC"));
                host_file("OUT.TXT", "old");
                platform::dos::set_fault_plan({op, 1, error, false});
                const bool written = dos_face ? write_dos("C:\\OUT.TXT", "new")
                                              : write_host((root / "OUT.TXT").string(), "new");
                platform::dos::clear_fault_plan();
                EXPECT_FALSE(written);
                EXPECT_EQ(host_content("OUT.TXT"), op == FaultOp::flush_directory ? "new" : "old");
                EXPECT_EQ(host_names(), std::vector<std::string>{"OUT.TXT"});
            }
        }
    }
}

// Killed before each of its file calls: the old file or the whole new one.
TEST_F(DurableFile, KilledAtAnyCallLeavesTheOldFileOrTheNew) {
    host_file("OUT.TXT", "old");
    const std::string big(100000, 'n');
    int kills = kill_points::kill_at_every_file_call(
        [&] { return write_dos("C:\\OUT.TXT", big) ? 0 : 1; },
        [&](int, bool killed) {
            const std::string now = host_content("OUT.TXT");
            EXPECT_TRUE(now == "old" || now == big);
            if (!killed) {
                EXPECT_EQ(now, big);
            }
        });
    EXPECT_GE(kills, 4);
}

}  // namespace
