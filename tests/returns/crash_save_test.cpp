// A process killed at any moment while it saves never leaves a broken or
// missing return file: a child saves the return over and over, each time a
// new version, and is killed at a random moment; the file (and its backup)
// must then load whole, as one of the versions the child saved.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/returns/return_file_fixture.h"

namespace {

using returns_test::ReturnFileTest;

constexpr int wages = 23;
constexpr int rounds = 30;

class CrashSaveTest : public ReturnFileTest {
protected:
    int marked_entry = 0;  // a supporting form that carries the version too

    void mark_version(int32_t version)
    {
        set_amount(0, wages, version);
        set_amount(marked_entry, 0, version);
    }
    int32_t amount(int entry, int line)
    {
        make_current(entry);
        int32_t v;
        std::memcpy(&v, forms.line_defs[line].value, 4);
        return v;
    }
    // Loads a file as C:\CHECK.NY1 and returns its version, -1 when it is
    // not one whole version.
    int32_t version_of(const std::string& bytes, std::size_t expected_size)
    {
        if (bytes.size() != expected_size) return -1;
        put_file("CHECK.NY1", bytes);
        if (load("CHECK") != 1) return -1;
        int32_t main_version = amount(0, wages);
        if (amount(marked_entry, 0) != main_version) return -1;
        return main_version;
    }

    // The child: saves version after version, alternating the two ways of
    // replacing the file, until it is killed. It tells the parent once the
    // first of its saves is complete.
    [[noreturn]] void save_forever(int ready_fd, int32_t first_version)
    {
        try {
            for (int32_t v = first_version;; ++v) {
                mark_version(v);
                if (save_as("CRASH", (v % 2) ? '1' : '2') != 1) _exit(3);
                if (v == first_version) {
                    char byte = 1;
                    if (write(ready_fd, &byte, 1) != 1) _exit(4);
                }
            }
        } catch (...) {
            _exit(5);
        }
    }
};

TEST_F(CrashSaveTest, KilledWhileSavingLeavesAWholeFile)
{
    build_full_return(6);
    fill_all(3);
    marked_entry = forms.form_table[8].first_copy;
    ASSERT_GT(marked_entry, 0);
    mark_version(1);
    ASSERT_EQ(save_as("CRASH"), 1);
    const std::size_t size = file_bytes("CRASH.NY1").size();

    std::mt19937 random(12345);
    int32_t next_version = 2;
    int32_t last_seen = 1;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            save_forever(ready[1], next_version);
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not save";
        close(ready[0]);
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        int32_t found = version_of(file_bytes("CRASH.NY1"), size);
        EXPECT_GE(found, next_version) << "the return file is not a whole saved version";
        if (exists("CRASH.BKN")) {
            int32_t backup = version_of(file_bytes("CRASH.BKN"), size);
            EXPECT_GE(backup, 1) << "the backup is not a whole saved version";
            EXPECT_LE(backup, found);
        }
        if (found > last_seen) last_seen = found;
        next_version = last_seen + 1000;
    }
}

}  // namespace
