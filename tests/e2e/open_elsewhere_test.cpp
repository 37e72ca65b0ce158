// Two running programs on one return: loading a return that another
// program has open names that program and lets the user go on or leave;
// the batch commands do not save over it; the mark goes with the process
// that held it, however it ended.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/platform.h"

namespace {

// Another program with C:\MYRET.NY1 open: a child process that holds the
// mark until it is killed.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& drive_c)
    {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            platform::dos::reset();
            platform::dos::map_drive('C', drive_c);
            const long holder = platform::dos::take_open_mark("C:\\MYRET.NY1");
            char byte = holder == 0 ? 1 : 0;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        char byte = 0;
        holding_ = read(ready[0], &byte, 1) == 1 && byte == 1;
        close(ready[0]);
    }
    ~OtherProgram() { end(); }
    void end()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }
    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

// The program run with a command line alone; its status and standard error.
struct Ran {
    int status = -1;
    std::string err;
};
Ran run_program(const std::vector<std::string>& args, const std::string& scratch)
{
    const std::string err_path = scratch + "/batch-stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> all = {RE91_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : all) raw.push_back(a.data());
        raw.push_back(nullptr);
        if (!freopen(err_path.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(127);
        execv(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Ran ran;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::FILE* in = std::fopen(err_path.c_str(), "r");
    if (in) {
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ran.err.append(buffer, n);
        std::fclose(in);
    }
    return ran;
}

TEST(OpenElsewhereE2E, LoadingAReturnOpenInAnotherProgramAsksFirst)
{
    e2e::Session session;
    ASSERT_EQ(session.run("11JOHN<Tab><F2><Tab>MYRET<Tab>Test return<Enter><Esc><Esc>").status, 0);
    OtherProgram other(session.drive_c());
    ASSERT_TRUE(other.holding());
    const std::string said =
        "MYRET.NY1 is open in another re91 (process " + std::to_string(other.pid()) + ")";

    // N leaves: back at the return menu, nothing loaded.
    e2e::RunResult left = session.run("12<Enter><dump>N<dump><Esc><Esc>");
    ASSERT_EQ(left.status, 0) << left.stderr_text;
    ASSERT_GE(left.screens.size(), 2u);
    EXPECT_TRUE(left.screens[0].contains(said)) << left.screens[0].all();
    EXPECT_NE(left.screens[1].text(4, 35, 38), "JOHN");

    // Y goes on and loads it.
    e2e::RunResult went_on = session.run("12<Enter>Y<dump><Esc><Esc><Esc>");
    ASSERT_EQ(went_on.status, 0) << went_on.stderr_text;
    EXPECT_EQ(went_on.screens[0].text(4, 35, 38), "JOHN");

    // The batch commands do not save over it.
    const std::string before = session.read_file("MYRET.NY1");
    Ran recalc = run_program({"recalc", session.drive_c() + "/MYRET.NY1", "--drive", "C=" + session.drive_c()},
                             session.drive_c());
    EXPECT_EQ(recalc.status, 1);
    EXPECT_NE(recalc.err.find(said), std::string::npos) << recalc.err;
    EXPECT_EQ(session.read_file("MYRET.NY1"), before);

    // Once that program is gone (killed: it could not tidy up), the return
    // loads without a question.
    other.end();
    e2e::RunResult alone = session.run("12<Enter><dump><Esc><Esc><Esc>");
    ASSERT_EQ(alone.status, 0) << alone.stderr_text;
    EXPECT_EQ(alone.screens[0].text(4, 35, 38), "JOHN");
}

}  // namespace
