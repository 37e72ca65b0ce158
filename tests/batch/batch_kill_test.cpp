// recalc killed at any moment, workers and all: every return file is its
// old bytes or its recalculated bytes, and a backup, where there is one,
// is the old return whole.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "batch_fixture.h"

namespace batch_test {
namespace {

namespace fs = std::filesystem;

constexpr int file_count = 60;
constexpr int rounds = 8;

class BatchKill : public BatchFolder {
protected:
    // recalc of every file over four workers, in a process group of its
    // own so that one signal ends them all; the child's pid.
    pid_t start_recalc() const
    {
        std::vector<std::string> argv = {RE91_PROGRAM, "recalc", "-j", "4", "--quiet",
                                         "--drive", "C=" + drive_c, "--clock", "05/01/92 10:00"};
        for (int k = 0; k < file_count; ++k) argv.push_back("F" + std::to_string(k) + ".NY1");
        pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            std::vector<char*> raw;
            for (std::string& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            if (chdir(folder.c_str()) != 0) _exit(127);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
            execv(raw[0], raw.data());
            _exit(127);
        }
        setpgid(pid, pid);
        return pid;
    }
    void fresh_folder(const std::string& bytes) const
    {
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) fs::remove(e.path());
        for (int k = 0; k < file_count; ++k) write("F" + std::to_string(k) + ".NY1", bytes);
    }
};

TEST_F(BatchKill, KilledAtAnyMomentEveryFileIsOldOrNew)
{
    // The workers of a killed run come to this process to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string old_bytes = typed_returns().at("JOINT");
    // What a whole run gives, and how long it takes.
    fresh_folder(old_bytes);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = start_recalc();
    int status = 0;
    waitpid(pid, &status, 0);
    const auto whole_run = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string new_bytes = read("F0.NY1");
    ASSERT_NE(new_bytes, old_bytes);
    for (int k = 1; k < file_count; ++k) ASSERT_EQ(read("F" + std::to_string(k) + ".NY1"), new_bytes);

    std::mt19937 random(24);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole_run).count();
    for (int round = 0; round < rounds; ++round) {
        fresh_folder(old_bytes);
        const auto delay = std::uniform_int_distribution<long>(0, span)(random);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
        pid = start_recalc();
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        // The workers, ours now, are gone once none of the group is left.
        while (waitpid(-pid, &status, 0) > 0) {}

        for (int k = 0; k < file_count; ++k) {
            const std::string name = "F" + std::to_string(k);
            const std::string now = read(name + ".NY1");
            EXPECT_TRUE(now == old_bytes || now == new_bytes) << name << " is neither old nor new";
            if (exists(name + ".BKN")) {
                EXPECT_EQ(read(name + ".BKN"), old_bytes) << name;
            }
            if (now == new_bytes) {
                EXPECT_TRUE(exists(name + ".BKN")) << name << " lost its backup";
            }
        }
    }
}

}  // namespace
}  // namespace batch_test
