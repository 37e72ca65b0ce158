// The program's outer loops driven as a user drives them: the main menu,
// the return menu, help, the farewell and the fatal start-up failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

using e2e::RunResult;
using e2e::Session;

// Leaving by Esc with status 0 is what writes RE91.OPT, so the options check at the end depends on
// this script running to a normal exit.
TEST(ShellE2E, MainMenuShowsClockKeyBarAndLeavesWithFarewell)
{
    Session session;
    RunResult run = session.run("<dump><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    // One screen comes from <dump> and one is added when the run ends, so last() is the farewell
    // and not the menu.
    ASSERT_EQ(run.screens.size(), 2u);
    const e2e::Screen& menu = run.screens[0];
    EXPECT_EQ(menu.text(1, 66, 73), "04/15/92");
    EXPECT_EQ(menu.text(1, 75, 79), "09:30");
    EXPECT_EQ(menu.text(25, 1, 8), "F1 Help ");
    // Each key label takes eight columns, so key n starts at column 8 * (n - 1) + 1: F2 at 9, and
    // the tenth key at 73, where it is labelled F0.
    EXPECT_EQ(menu.text(25, 73, 80), "F0Return");
    // A key with no action here keeps its number but has a blank label.
    EXPECT_EQ(menu.text(25, 9, 16), "F2      ");

    const e2e::Screen& farewell = run.last();
    EXPECT_EQ(farewell.text(10, 27, 53), "THANK YOU for using Tabulon");
    EXPECT_TRUE(session.file_exists("RE91.OPT"));
    EXPECT_NE(session.read_file("RE91.OPT").find("D11NN1YNYYNN1Y"), std::string::npos);
    EXPECT_FALSE(session.file_exists("TEMP!.S91"));
}

TEST(ShellE2E, KeysWithoutAChoiceGiveInvalidValue)
{
    Session session;
    // "3" has no choice in the main menu; "Z" as the first key is refused at once.
    for (const auto& [keys, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"3<dump><Esc>", {}}, {"<dump><Esc>", {"Z"}}}) {
        // Both cases share one session, so the second run starts with the RE91.OPT that the first
        // one saved.
        RunResult run = session.run(keys, args);
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        EXPECT_EQ(run.screens[0].text(24, 3, 15), "Invalid value") << keys;
    }
}

TEST(ShellE2E, MessageDisappearsAtTheNextKey)
{
    Session session;
    RunResult run = session.run("3<Down><dump><Esc>");
    ASSERT_EQ(run.status, 0);
    // Thirteen blanks cover exactly columns 3 to 15, where "Invalid value" stood.
    EXPECT_EQ(run.screens[0].text(24, 3, 15), "             ");
}

TEST(ShellE2E, HelpScreenListsTheActiveKeys)
{
    Session session;
    RunResult run = session.run("<F1><dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const e2e::Screen& help = run.screens[0];
    // The help line of key n is on row n + 2: F1 on row 3, F10 on row 12. Row 4 belongs to F2,
    // which has no action at the main menu, so it must be blank.
    EXPECT_EQ(help.text(3, 17, 48), "Display function key HELP screen");
    EXPECT_EQ(help.text(12, 17, 45), "Return to the previous screen");
    EXPECT_EQ(help.text(4, 17, 30), "              ");
}

TEST(ShellE2E, ReturnMenuOpensAndLeaves)
{
    Session session;
    RunResult main_only = session.run("<dump><Esc>");
    RunResult run = session.run("1<dump><Esc><dump><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 3u);
    // The clock in these sessions stands still, so a difference between the two screens can't come
    // from the time.
    EXPECT_NE(run.screens[0].all(), main_only.screens[0].all());
    // "3" continues the return in memory: there is none.
    RunResult none = session.run("13<dump><Esc><Esc>");
    EXPECT_EQ(none.screens[0].text(24, 3, 37), "First load a tax return into memory");
}

TEST(ShellE2E, FirstKeyArgumentOpensTheReturnMenu)
{
    Session session;
    RunResult by_key = session.run("1<dump><Esc><Esc>");
    RunResult by_argument = session.run("<dump><Esc><Esc>", {"1"});
    ASSERT_EQ(by_argument.status, 0);
    // Comparing whole screens shows that the argument leads to the same state as the typed key,
    // with no message or leftover of its own.
    EXPECT_EQ(by_argument.screens[0].all(), by_key.screens[0].all());
}

TEST(ShellE2E, ScriptRunningOutEndsWithStatusThree)
{
    Session session;
    RunResult run = session.run("");
    EXPECT_EQ(run.status, 3);
    ASSERT_EQ(run.screens.size(), 1u);
    EXPECT_EQ(run.screens[0].text(25, 1, 8), "F1 Help ");
    // Running out of keys is not a normal exit, so the options are not saved.
    EXPECT_FALSE(session.file_exists("RE91.OPT"));
}

TEST(ShellE2E, MissingProgramScreensEndTheProgram)
{
    Session session;
    // The folder lies beside the one for drive C:, so the program reaches it only through the B:
    // mapping.
    std::string empty_b = session.drive_c() + "/../emptyb";
    std::filesystem::create_directories(empty_b);
    // The catalogue is found, the screens are not.
    for (const char* name : {"NYFORMS.S91", "RE91.S91"})
        std::filesystem::copy_file(std::string(RE91_DATA_DIR) + "/" + name, empty_b + "/" + name);
    RunResult run = session.run("<Esc>", {"--drive", "B=" + empty_b});
    EXPECT_EQ(run.status, 8);
    ASSERT_FALSE(run.screens.empty());
    EXPECT_EQ(run.last().text(24, 3, 41), "Program disk not in B: or not installed");
}

TEST(ShellE2E, UnknownKeyNameStopsWithStatusTwo)
{
    Session session;
    RunResult run = session.run("12<Bogus>");
    EXPECT_EQ(run.status, 2);
    // The message has to name the bad key, so that a misspelt script can be corrected.
    EXPECT_NE(run.stderr_text.find("Bogus"), std::string::npos);
}

TEST(ShellE2E, ProgramDirectoryOnAnotherDriveBecomesCurrent)
{
    Session session;
    std::string d = session.drive_c() + "/../d";
    std::filesystem::create_directories(d + "/NYTAX");
    for (const char* dir : {"D:\\", "D:\\NYTAX"}) {
        RunResult run = session.run("<Esc>", {"--drive", "D=" + d, "--dir", dir});
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        std::string where = std::string(dir) == "D:\\" ? d : d + "/NYTAX";
        EXPECT_TRUE(std::filesystem::exists(where + "/RE91.OPT")) << dir;
        // The options must follow the program directory; a copy on C: would mean the current drive
        // had not changed.
        EXPECT_FALSE(session.file_exists("RE91.OPT")) << dir;
        std::filesystem::remove(where + "/RE91.OPT");
    }
}

TEST(ShellE2E, LeavingDeletesTheWorkFile)
{
    Session session;
    // A work file left from an earlier run is removed when the program ends.
    session.write_file("TEMP!.S91", "old");
    RunResult run = session.run("<Esc>");
    ASSERT_EQ(run.status, 0);
    EXPECT_FALSE(session.file_exists("TEMP!.S91"));
    // Starting a return makes it; leaving deletes it again.
    run = session.run("1<Esc><Esc><Esc><Esc>");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(session.file_exists("TEMP!.S91"));
}
