// A writer killed at each of its file calls in turn: the work runs in a
// child that the kill plan ends with SIGKILL just before its nth call that
// changes the disk, for n = 1, 2, ... until a child gets through all its
// calls. After each child the caller looks at what is on the disk.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

namespace kill_points {

// work runs in the child and returns its exit status; check(n, killed) runs
// in the parent after child n. Returns how many children were killed.
inline int kill_at_every_file_call(const std::function<int()>& work,
                                   const std::function<void(int n, bool killed)>& check, int limit = 400)
{
    int killed_count = 0;
    for (int n = 1; n <= limit; ++n) {
        pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return killed_count;
        }
        if (child == 0) {
            platform::dos::set_kill_plan(n);
            int status = 0;
            try {
                status = work();
            } catch (...) {
                status = 99;
            }
            ::_exit(status);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed && !WIFEXITED(status)) ADD_FAILURE() << "child " << n << " ended with status " << status;
        check(n, killed);
        if (!killed) {
            EXPECT_GT(killed_count, 0) << "no file call was ever reached";
            return killed_count;
        }
        ++killed_count;
    }
    ADD_FAILURE() << "the work made more than " << limit << " file calls";
    return killed_count;
}

}  // namespace kill_points
