// The terminal backend driven through a pseudo-terminal: the real program
// in raw mode on the alternate screen, keys as a terminal sends them, and
// the terminal put back the way it was on every way out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pty_session.h"

using pty_session::PtySession;

namespace {

const std::string enter_alternate = "\x1b[?1049h";
const std::string leave_alternate = "\x1b[?1049l";
const std::string farewell = "THANK YOU for using Tabulon";
const std::string small_notice = "re91 needs a terminal of 80 x 25 or more";

class TerminalPty : public ::testing::Test {
protected:
    std::filesystem::path drive;
    PtySession pty;
    termios before{};

    std::string kept_lc_all;
    bool had_lc_all = false;

    void SetUp() override {
        // The program draws UTF-8 for a UTF-8 locale: the tests say which.
        const char* lc_all = std::getenv("LC_ALL");
        had_lc_all = lc_all != nullptr;
        if (had_lc_all) kept_lc_all = lc_all;
        ::setenv("LC_ALL", "C.UTF-8", 1);
        char pattern[] = "/tmp/re91-pty-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        drive = made;
    }

    void TearDown() override {
        if (had_lc_all) ::setenv("LC_ALL", kept_lc_all.c_str(), 1);
        else ::unsetenv("LC_ALL");
        std::error_code ignored;
        std::filesystem::remove_all(drive, ignored);
    }

    std::vector<std::string> program_args() const {
        return {RE91_PROGRAM, "--drive", "C=" + drive.string(), "--clock", "04/15/92 09:30"};
    }

    // Opens a pty of the given size and starts the program on it; skips the
    // test where the environment has no pseudo-terminals.
    void launch(int columns = 80, int rows = 25) {
        const std::string failure = pty.open_pty(columns, rows);
        if (!failure.empty()) GTEST_SKIP() << "no pseudo-terminal here: " << failure;
        ASSERT_TRUE(pty.slave_modes(before));
        ASSERT_TRUE(pty.start(program_args()));
    }

    // Waits until the screen shows the main menu.
    bool wait_for_menu() {
        const bool shown = pty.wait_for_screen("MAIN MENU");
        EXPECT_TRUE(shown) << pty.seen();
        return shown;
    }

    void expect_modes_restored() {
        termios after{};
        ASSERT_TRUE(pty.slave_modes(after));
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_TRUE(after.c_lflag & ICANON);
        EXPECT_TRUE(after.c_lflag & ECHO);
        for (int i : {VINTR, VQUIT, VSUSP, VMIN, VTIME, VERASE, VEOF})
            EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << "control character " << i;
    }
};

TEST_F(TerminalPty, StartUpDrawsTheMainMenuOnTheAlternateScreen) {
    launch();
    if (IsSkipped()) return;
    // The clock is drawn after the menu, in a frame of its own.
    for (const char* text : {"MAIN MENU", "04/15/92 09:30", "F0Return"})
        ASSERT_TRUE(pty.wait_for_screen(text)) << text << "\n" << pty.seen();
    const pty_session::ScreenModel screen = pty.screen();
    EXPECT_TRUE(screen.on_alternate()) << pty.seen();
    EXPECT_FALSE(screen.contains("MAIN MENU", true)) << "drawn on the normal screen";
    // The frame reaches the terminal as UTF-8 box characters.
    EXPECT_EQ(screen.row(4).substr(0, 19 + 3 * 3), std::string(19, ' ') + "\u2554\u2550\u2550");
    EXPECT_EQ(screen.row(5).substr(19, 3), "\u2551");
    EXPECT_TRUE(screen.contains("1  Tax Return")) << pty.seen();
    // Raw mode while the menu waits: no echo, no line editing.
    termios raw{};
    ASSERT_TRUE(pty.slave_modes(raw));
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ECHO);
}

TEST_F(TerminalPty, EscLeavesTheAlternateScreenAndPrintsTheFarewellAfterIt) {
    launch();
    if (IsSkipped()) return;
    ASSERT_TRUE(wait_for_menu());
    const std::size_t sent_at = pty.output().size();
    ASSERT_TRUE(pty.send("\x1b"));
    int status = 0;
    ASSERT_TRUE(pty.wait_exit(status)) << pty.seen();
    ASSERT_TRUE(WIFEXITED(status)) << pty.seen();
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string& out = pty.output();
    const std::size_t left = out.find(leave_alternate, sent_at);
    ASSERT_NE(left, std::string::npos) << pty.seen();
    // The farewell is written on the normal screen, so it stays readable.
    const std::size_t thanks = out.find(farewell, left);
    EXPECT_NE(thanks, std::string::npos) << pty.seen();
    EXPECT_EQ(out.find(enter_alternate, left), std::string::npos) << pty.seen();
    const pty_session::ScreenModel screen = pty.screen();
    EXPECT_FALSE(screen.on_alternate());
    EXPECT_TRUE(screen.contains(farewell)) << pty.seen();
    EXPECT_FALSE(screen.contains("MAIN MENU")) << pty.seen();
    // The cursor is shown again and line wrapping is back on.
    const std::string tail = out.substr(sent_at, left - sent_at);
    EXPECT_NE(tail.rfind("\x1b[?25h"), std::string::npos) << pty.seen();
    EXPECT_NE(tail.rfind("\x1b[?7h"), std::string::npos) << pty.seen();
    expect_modes_restored();
}

// Termination signals while the menu waits for a key: the terminal is put
// back and the process ends the way the signal ends it.
TEST_F(TerminalPty, SignalsWhileTheMenuWaitsRestoreTheTerminal) {
    // One program per signal; a fresh pty and drive for each.
    const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGSEGV};
    for (int sig : signals) {
        SCOPED_TRACE(std::string("signal ") + ::strsignal(sig));
        PtySession session;
        const std::string failure = session.open_pty(80, 25);
        if (!failure.empty()) GTEST_SKIP() << "no pseudo-terminal here: " << failure;
        termios start_modes{};
        ASSERT_TRUE(session.slave_modes(start_modes));
        ASSERT_TRUE(session.start(program_args()));
        ASSERT_TRUE(session.wait_for_screen("MAIN MENU")) << session.seen();
        const std::size_t sent_at = session.output().size();
        ASSERT_EQ(::kill(session.pid(), sig), 0);
        int status = 0;
        ASSERT_TRUE(session.wait_exit(status)) << session.seen();
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_NE(session.output().find(leave_alternate, sent_at), std::string::npos) << session.seen();
        termios after{};
        ASSERT_TRUE(session.slave_modes(after));
        EXPECT_EQ(after.c_lflag, start_modes.c_lflag);
        EXPECT_EQ(after.c_iflag, start_modes.c_iflag);
        EXPECT_EQ(after.c_oflag, start_modes.c_oflag);
        EXPECT_EQ(after.c_cc[VINTR], start_modes.c_cc[VINTR]);
        EXPECT_EQ(after.c_cc[VQUIT], start_modes.c_cc[VQUIT]);
    }
}

TEST_F(TerminalPty, SmallWindowShowsTheNoticeUntilItGrows) {
    launch(60, 20);
    if (IsSkipped()) return;
    ASSERT_TRUE(pty.wait_for_screen(small_notice)) << pty.seen();
    // Give the program time to draw more: it must not draw the menu. Keys
    // typed meanwhile are not acted on blind: "1" would open the return menu.
    ASSERT_TRUE(pty.send("1"));
    EXPECT_FALSE(pty.wait_for_screen("MAIN MENU", 500)) << pty.seen();

    // Growing to the full size draws the menu over a cleared screen;
    // shrinking again brings the notice back.
    const struct {
        int columns, rows;
        bool fits;
    } sizes[] = {{80, 25, true}, {79, 25, false}, {80, 24, false}, {100, 30, true}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        ASSERT_TRUE(pty.resize(size.columns, size.rows));
        ::kill(pty.pid(), SIGWINCH);
        const std::string wanted = size.fits ? "MAIN MENU" : small_notice;
        const std::string gone = size.fits ? small_notice : "MAIN MENU";
        ASSERT_TRUE(pty.wait_for_screen(wanted)) << pty.seen();
        EXPECT_FALSE(pty.screen().contains(gone)) << pty.seen();
        EXPECT_FALSE(pty.screen().contains("TAX RETURN MENU")) << pty.seen();
    }

    ASSERT_TRUE(pty.send("\x1b"));
    int status = 0;
    ASSERT_TRUE(pty.wait_exit(status)) << pty.seen();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    expect_modes_restored();
}

// F1 as the two common terminal encodings opens the help screen, and Esc
// goes back to the menu.
TEST_F(TerminalPty, FunctionKeyOneOpensHelpInEitherEncoding) {
    for (const std::string& f1 : {std::string("\x1bOP"), std::string("\x1b[11~")}) {
        SCOPED_TRACE(pty_session::printable(f1));
        PtySession session;
        const std::string failure = session.open_pty(80, 25);
        if (!failure.empty()) GTEST_SKIP() << "no pseudo-terminal here: " << failure;
        ASSERT_TRUE(session.start(program_args()));
        ASSERT_TRUE(session.wait_for_screen("MAIN MENU")) << session.seen();
        ASSERT_TRUE(session.send(f1));
        ASSERT_TRUE(session.wait_for_screen("Display function key HELP screen")) << session.seen();
        ASSERT_TRUE(session.send("\x1b"));
        EXPECT_TRUE(session.wait_for_screen("MAIN MENU")) << session.seen();
        ASSERT_TRUE(session.send("\x1b"));
        int status = 0;
        ASSERT_TRUE(session.wait_exit(status)) << session.seen();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// Ctrl-Z under job control: the terminal is handed back while the program
// is stopped, and taken again with a full redraw when it continues.
TEST_F(TerminalPty, CtrlZSuspendsWithTheTerminalRestoredAndContinuingRedraws) {
    const std::string failure = pty.open_pty(80, 25);
    if (!failure.empty()) GTEST_SKIP() << "no pseudo-terminal here: " << failure;
    ASSERT_TRUE(pty.slave_modes(before));
    ASSERT_TRUE(pty.start(program_args(), true));
    ASSERT_TRUE(wait_for_menu());
    const pid_t job = pty.foreground_group();
    ASSERT_GT(job, 0);
    ASSERT_NE(job, pty.pid());

    const std::size_t suspended_at = pty.output().size();
    ASSERT_TRUE(pty.send("\x1a"));
    ASSERT_NE(pty.wait_for(leave_alternate, suspended_at), std::string::npos) << pty.seen();
    ASSERT_TRUE(pty_session::wait_for_state(job, 'T')) << "state " << pty_session::process_state(job);
    expect_modes_restored();
    EXPECT_FALSE(pty.screen().on_alternate());

    const std::size_t continued_at = pty.output().size();
    ASSERT_EQ(::kill(job, SIGCONT), 0);
    ASSERT_NE(pty.wait_for(enter_alternate, continued_at), std::string::npos) << pty.seen();
    ASSERT_TRUE(wait_for_menu());
    EXPECT_TRUE(pty.screen().contains("1  Tax Return")) << pty.seen();
    termios raw{};
    ASSERT_TRUE(pty.slave_modes(raw));
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));

    ASSERT_TRUE(pty.send("\x1b"));
    int status = 0;
    ASSERT_TRUE(pty.wait_exit(status)) << pty.seen();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(pty.screen().contains(farewell)) << pty.seen();
    expect_modes_restored();
}

}  // namespace

// SIGTERM or SIGHUP on a return with unsaved changes: the return is kept in
// a recovery file of a new name, which the load list describes, and the
// work file is gone. Nothing is written for a return without changes.
TEST_F(TerminalPty, TerminationKeepsUnsavedWorkInARecoveryFile) {
    // A link where the recovery file's temporary would go, leading nowhere
    // or out of the drive: it is passed over, never written through.
    enum InTheWay { nothing, users_file, dangling_link, link_out_of_the_drive };
    struct Case {
        int sig;
        bool typed;
        InTheWay in_the_way;
    } cases[] = {{SIGTERM, true, nothing},       {SIGHUP, true, users_file},
                 {SIGTERM, false, nothing},      {SIGTERM, true, dangling_link},
                 {SIGHUP, true, link_out_of_the_drive}};
    const std::filesystem::path outside = drive.parent_path() / (drive.filename().string() + "-outside");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(::strsignal(c.sig)) + (c.typed ? ", typed" : ", nothing typed") + ", in the way " +
                     std::to_string(c.in_the_way));
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(drive))
            std::filesystem::remove_all(entry.path(), ignored);
        const std::string users_own = "not a return of ours";
        if (c.in_the_way == users_file) {
            std::FILE* file = std::fopen((drive / "RECOVER1.NY1").c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs(users_own.c_str(), file);
            std::fclose(file);
        } else if (c.in_the_way == dangling_link) {
            std::filesystem::create_symlink(drive / "NOWHERE", drive / "RECOVER1.$$$");
        } else if (c.in_the_way == link_out_of_the_drive) {
            std::filesystem::create_directories(outside);
            std::FILE* file = std::fopen((outside / "victim").c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs(users_own.c_str(), file);
            std::fclose(file);
            std::filesystem::create_symlink(outside / "victim", drive / "RECOVER1.$$$");
        }
        PtySession session;
        const std::string failure = session.open_pty(80, 25);
        if (!failure.empty()) GTEST_SKIP() << "no pseudo-terminal here: " << failure;
        ASSERT_TRUE(session.start(program_args()));
        ASSERT_TRUE(session.wait_for_screen("MAIN MENU")) << session.seen();
        ASSERT_TRUE(session.send("11"));
        ASSERT_TRUE(session.wait_for_screen("Resident Income Tax Return")) << session.seen();
        if (c.typed) {
            // SMITH shows once the Tab that stored JOHN has been acted on.
            ASSERT_TRUE(session.send("JOHN\tSMITH"));
            ASSERT_TRUE(session.wait_for_screen("SMITH")) << session.seen();
        }
        ASSERT_TRUE(std::filesystem::exists(drive / "TEMP!.S91"));
        ASSERT_EQ(::kill(session.pid(), c.sig), 0);
        int status = 0;
        ASSERT_TRUE(session.wait_exit(status)) << session.seen();
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.sig);
        EXPECT_FALSE(std::filesystem::exists(drive / "TEMP!.S91"));

        const std::filesystem::path kept = drive / (c.in_the_way == users_file ? "RECOVER2.NY1" : "RECOVER1.NY1");
        EXPECT_EQ(std::filesystem::exists(kept), c.typed);
        if (c.in_the_way == users_file) {
            std::ifstream in(drive / "RECOVER1.NY1", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), users_own);
        }
        if (c.in_the_way == link_out_of_the_drive) {
            std::ifstream in(outside / "victim", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), users_own);
            std::filesystem::remove_all(outside, ignored);
        }
        if (!c.typed) continue;
        std::ifstream in(kept, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(bytes.size(), 41u);
        EXPECT_EQ(bytes.substr(16, 25), "Recovered 04/15/92 09:30 ");
        EXPECT_NE(bytes.find("JOHN"), std::string::npos);
        // SMITH was still being typed: its line had not been left.
        EXPECT_NE(bytes.find("SMITH"), std::string::npos);
    }
}

// A closed terminal window under a shell: the program reads the end of its
// terminal, then gets the SIGHUP the kernel sends when the shell goes, and
// still writes the recovery file whole.
TEST_F(TerminalPty, ClosedTerminalKeepsUnsavedWork) {
    PtySession session;
    const std::string failure = session.open_pty(80, 25);
    if (!failure.empty()) GTEST_SKIP() << "no pseudo-terminal here: " << failure;
    ASSERT_TRUE(session.start(program_args(), true));
    ASSERT_TRUE(session.wait_for_screen("MAIN MENU")) << session.seen();
    ASSERT_TRUE(session.send("11JOHN\tSMITH"));
    ASSERT_TRUE(session.wait_for_screen("SMITH")) << session.seen();
    const pid_t job = session.foreground_group();
    ASSERT_GT(job, 1);
    ASSERT_NE(job, session.pid());
    session.close_terminal();
    int status = 0;
    ASSERT_TRUE(session.wait_exit(status));
    // The program is no child of ours: wait until it is gone.
    const long long end = pty_session::now_ms() + pty_session::default_deadline_ms;
    while (::kill(job, 0) == 0 && pty_session::process_state(job) != 'Z') {
        ASSERT_LT(pty_session::now_ms(), end) << "the program did not end";
        struct timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    EXPECT_TRUE(std::filesystem::exists(drive / "RECOVER1.NY1"));
    EXPECT_FALSE(std::filesystem::exists(drive / "RECOVER1.$$$"));
    EXPECT_FALSE(std::filesystem::exists(drive / "TEMP!.S91"));
}

// A printer command that takes its time over the end of the job: the job's
// screen is on the terminal meanwhile, not the print menu it started from.
TEST_F(TerminalPty, PrintJobScreenShowsWhileTheCommandFinishes) {
    const std::string failure = pty.open_pty(80, 25);
    if (!failure.empty()) GTEST_SKIP() << "no pseudo-terminal here: " << failure;
    std::vector<std::string> args = program_args();
    args.push_back("--printer");
    args.push_back("LPT1=|sleep 1; cat >/dev/null");
    ASSERT_TRUE(pty.start(args));
    ASSERT_TRUE(wait_for_menu());
    ASSERT_TRUE(pty.send("11JOHN\t"));
    ASSERT_TRUE(pty.wait_for_screen("Resident Income Tax Return")) << pty.seen();
    ASSERT_TRUE(pty.send("\x1b[18~"));  // F7
    ASSERT_TRUE(pty.wait_for_screen("PRINT MENU")) << pty.seen();
    ASSERT_TRUE(pty.send("3"));
    const std::size_t job_at = pty.output().size();
    EXPECT_NE(pty.wait_for("Working on file:", job_at), std::string::npos) << pty.seen();
    // Back on the form once the command is done.
    ASSERT_TRUE(pty.wait_for_screen("F7Print")) << pty.seen();
    ASSERT_TRUE(pty.send("\x1b"));
    ASSERT_TRUE(pty.wait_for_screen("OK to quit")) << pty.seen();
    ASSERT_TRUE(pty.send("Y"));
    ASSERT_TRUE(wait_for_menu());
    ASSERT_TRUE(pty.send("\x1b"));
    int status = 0;
    ASSERT_TRUE(pty.wait_exit(status)) << pty.seen();
}

// In a window larger than the page the page stands in the middle: its
// first cell is drawn at row 3, column 11 of a 100 x 30 window.
TEST_F(TerminalPty, LargerWindowCentresThePage) {
    launch(100, 30);
    if (IsSkipped()) return;
    ASSERT_NE(pty.wait_for("\x1b[3;11H"), std::string::npos) << pty.seen();
    EXPECT_EQ(pty.output().find("\x1b[1;1H"), std::string::npos) << pty.seen();
    ASSERT_TRUE(pty.send("\x1b"));
    int status = 0;
    ASSERT_TRUE(pty.wait_exit(status)) << pty.seen();
}

// A locale whose character set is not UTF-8: boxes are drawn in ASCII.
TEST_F(TerminalPty, NonUtf8LocaleGetsAsciiBoxes) {
    ::setenv("LC_ALL", "C", 1);
    launch();
    if (IsSkipped()) return;
    ASSERT_TRUE(wait_for_menu());
    const pty_session::ScreenModel screen = pty.screen();
    EXPECT_EQ(screen.row(4).substr(19, 4), "+===") << pty.seen();
    for (unsigned char c : pty.output()) ASSERT_LT(c, 0x80) << pty.seen();
    ASSERT_TRUE(pty.send("\x1b"));
    int status = 0;
    ASSERT_TRUE(pty.wait_exit(status)) << pty.seen();
}
