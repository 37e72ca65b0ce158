// The hand-off to the federal program on a real terminal: the program
// started from the federal screen finds the terminal as the program leaves
// it at exit (normal screen, line mode, echo, cursor shown); when it cannot
// start, the program stays in its own screen and modes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_session.h"

using pty_session::PtySession;

namespace {

const std::string leave_alternate = "\x1b[?1049l";

class FederalHandoffPty : public ::testing::Test {
protected:
    std::filesystem::path drive;
    PtySession pty;
    termios before{};
    std::string kept_lc_all;
    bool had_lc_all = false;

    void SetUp() override
    {
        // The program draws UTF-8 for a UTF-8 locale: the tests say which.
        const char* lc_all = std::getenv("LC_ALL");
        had_lc_all = lc_all != nullptr;
        if (had_lc_all) kept_lc_all = lc_all;
        ::setenv("LC_ALL", "C.UTF-8", 1);
        char pattern[] = "/tmp/re91-handoff-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        drive = made;
    }
    void TearDown() override
    {
        if (had_lc_all) ::setenv("LC_ALL", kept_lc_all.c_str(), 1);
        else ::unsetenv("LC_ALL");
        std::error_code ignored;
        std::filesystem::remove_all(drive, ignored);
    }

    // FED91.EXE in C:\, the program's directory and so the federal
    // program directory when no options file says otherwise.
    void federal_program(const std::string& text, mode_t mode)
    {
        const std::string path = (drive / "FED91.EXE").string();
        std::ofstream(path) << text;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    bool launch()
    {
        const std::string failure = pty.open_pty(80, 25);
        if (!failure.empty()) return false;
        EXPECT_TRUE(pty.slave_modes(before));
        EXPECT_TRUE(pty.start({RE91_PROGRAM, "--drive", "C=" + drive.string(), "--clock", "04/15/92 09:30"}));
        EXPECT_TRUE(pty.wait_for_screen("MAIN MENU")) << pty.seen();
        return true;
    }
};

TEST_F(FederalHandoffPty, TheFederalProgramFindsTheTerminalAsAtExit)
{
    // The script shows the terminal modes it was given, then ends.
    federal_program("#!/bin/sh\nstty -a > \"$(dirname \"$0\")/MODES.TXT\"\necho FEDERAL PROGRAM HERE\n", 0755);
    if (!launch()) GTEST_SKIP() << "no pseudo-terminal here";
    ASSERT_TRUE(pty.send("6"));
    ASSERT_TRUE(pty.wait_for_screen("Federal program directory")) << pty.seen();
    const std::size_t sent_at = pty.output().size();
    ASSERT_TRUE(pty.send("\r"));
    int status = 0;
    ASSERT_TRUE(pty.wait_exit(status)) << pty.seen();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string& out = pty.output();
    const std::size_t left = out.find(leave_alternate, sent_at);
    const std::size_t said = out.find("FEDERAL PROGRAM HERE", sent_at);
    ASSERT_NE(left, std::string::npos) << pty.seen();
    ASSERT_NE(said, std::string::npos) << pty.seen();
    EXPECT_LT(left, said);
    // The cursor is shown again before the federal program writes.
    EXPECT_NE(out.substr(sent_at, said - sent_at).rfind("\x1b[?25h"), std::string::npos);
    // No farewell: the hand-off is not an exit.
    EXPECT_EQ(out.find("THANK YOU", sent_at), std::string::npos) << pty.seen();

    std::ifstream in(drive / "MODES.TXT");
    const std::string modes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
    EXPECT_NE(modes.find("icanon"), std::string::npos) << modes;
}

TEST_F(FederalHandoffPty, AProgramThatCannotStartLeavesTheScreenAsItWas)
{
    federal_program("not a program", 0644);
    if (!launch()) GTEST_SKIP() << "no pseudo-terminal here";
    ASSERT_TRUE(pty.send("6"));
    ASSERT_TRUE(pty.wait_for_screen("Federal program directory")) << pty.seen();
    ASSERT_TRUE(pty.send("\r"));
    ASSERT_TRUE(pty.wait_for_screen("Tabulon federal program not found")) << pty.seen();
    const pty_session::ScreenModel screen = pty.screen();
    EXPECT_TRUE(screen.on_alternate());
    EXPECT_TRUE(screen.contains("Federal program directory")) << pty.seen();
    termios raw{};
    ASSERT_TRUE(pty.slave_modes(raw));
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ECHO);
    // Esc back to the menu, Esc to leave.
    ASSERT_TRUE(pty.send("\x1b"));
    ASSERT_TRUE(pty.wait_for_screen("1  Tax Return")) << pty.seen();
    ASSERT_TRUE(pty.send("\x1b"));
    int status = 0;
    ASSERT_TRUE(pty.wait_exit(status)) << pty.seen();
    termios after{};
    ASSERT_TRUE(pty.slave_modes(after));
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

}  // namespace
