// The federal program screen (main menu "6") driven headless: Enter starts
// the program found as FED91.EXE in the federal program directory, which
// takes this program's place with its own DOS path as argument 0, after the
// options were written; without it the user is told and stays.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "harness.h"

using e2e::RunResult;
using e2e::Session;

namespace {

void make_executable(const std::string& path)
{
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

}  // namespace

TEST(FederalProgramE2E, EnterHandsOverToTheFederalProgram)
{
    Session session;
    // The host name differs in case: DOS names match without regard to it.
    const std::string stub = session.drive_c() + "/fed91.exe";
    std::filesystem::copy_file(RE91_FEDERAL_STUB, stub);
    make_executable(stub);
    // Ignored here, and so in the program; the federal program starts with
    // the default again.
    struct sigaction ignore {}, kept {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &kept);
    RunResult run = session.run("6<dump><Enter>");
    ::sigaction(SIGPIPE, &kept, nullptr);
    // The stub's own exit status: this program was replaced by it.
    EXPECT_EQ(run.status, 42) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 1u);
    EXPECT_TRUE(run.screens[0].contains("Federal program directory")) << run.screens[0].all();
    EXPECT_TRUE(run.screens[0].contains("C:\\")) << run.screens[0].all();
    const std::string started = session.read_file("STARTED.TXT");
    // Nothing the program opened (the screen dump file among them) is
    // handed on.
    EXPECT_EQ(started, "argc=1\nargv0=C:\\FED91.EXE\noptions=yes\nsigpipe=default\ndescriptors=\n");
    // The options file was complete when the federal program started.
    EXPECT_NE(session.read_file("RE91.OPT").find("XC:\\"), std::string::npos);
    // No farewell and the work file is left as it was: there was none.
    EXPECT_FALSE(session.file_exists("TEMP!.S91"));
}

TEST(FederalProgramE2E, AScriptCanStandForTheFederalProgram)
{
    Session session;
    std::filesystem::create_directories(session.drive_c() + "/TABUL91");
    const std::string script = session.drive_c() + "/TABUL91/FED91.EXE";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\necho started > \"$(dirname \"$0\")/SCRIPT.TXT\"\n";
    }
    make_executable(script);
    // The directory is typed on the screen (blanks after it are dropped).
    RunResult run = session.run("6C:\\TABUL91<Enter>");
    EXPECT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(session.read_file("TABUL91/SCRIPT.TXT"), "started\n");
    EXPECT_NE(session.read_file("RE91.OPT").find("XC:\\TABUL91"), std::string::npos);
}

TEST(FederalProgramE2E, MissingOrNotExecutableShowsMessage17)
{
    for (bool present : {false, true}) {
        Session session;
        if (present) session.write_file("FED91.EXE", "not a program");  // no execute bit
        RunResult run = session.run("6<Enter><dump><Esc><dump><Esc>");
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        ASSERT_GE(run.screens.size(), 2u);
        const e2e::Screen& stayed = run.screens[0];
        EXPECT_EQ(stayed.text(24, 3, 35), "Tabulon federal program not found") << stayed.all();
        EXPECT_TRUE(stayed.contains("Federal program directory")) << stayed.all();
        // Esc goes back to the main menu.
        EXPECT_TRUE(run.screens[1].contains("MAIN MENU")) << run.screens[1].all();
    }
}

// The federal program starts in the host folder of the program's current DOS
// directory, as a DOS program started in overlay mode inherits it: a file it
// opens by a relative name is found there.
TEST(FederalProgramE2E, TheFederalProgramStartsInTheCurrentDosDirectory)
{
    Session session;
    std::filesystem::create_directories(session.drive_c() + "/NYTAX");
    std::filesystem::create_directories(session.drive_c() + "/TABUL91");
    session.write_file("NYTAX/FEDDATA.TXT", "federal data\n");
    const std::string script = session.drive_c() + "/TABUL91/FED91.EXE";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\npwd -P > \"$(dirname \"$0\")/WHERE.TXT\"\ncat FEDDATA.TXT >> \"$(dirname \"$0\")/WHERE.TXT\"\n";
    }
    make_executable(script);
    RunResult run = session.run("6C:\\TABUL91<Enter>", {"--dir", "C:\\NYTAX"});
    EXPECT_EQ(run.status, 0) << run.stderr_text;
    const std::string folder = std::filesystem::canonical(session.drive_c() + "/NYTAX").string();
    EXPECT_EQ(session.read_file("TABUL91/WHERE.TXT"), folder + "\nfederal data\n");
}
