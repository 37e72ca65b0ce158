// What the screens say is the whole truth: the editor's help names every
// key the editor takes, a key is called by one name on the key bar and
// beside the list, and a question about one return names it.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

// A return file the lists show: its header record alone.
std::string header(const std::string& description)
{
    std::string record("\x29\x00H04/15/9209:30", 16);
    record += (description + std::string(25, ' ')).substr(0, 25);
    return record;
}

}  // namespace

TEST(ScreenWordsE2E, EditorHelpListsEveryKeyTheEditorTakes)
{
    e2e::Session session;
    const e2e::RunResult run = session.run("11<F1><dump><Esc><dump><Esc>Y<F1><dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 3u);
    const e2e::Screen& help = run.screens[0];
    // The function keys, each with its sentence.
    EXPECT_EQ(help.text(3, 8, 48), "F1       Display function key HELP screen") << help.all();
    EXPECT_EQ(help.text(12, 8, 45), "F10      Return to the previous screen") << help.all();
    // And every other key, by the name the README gives it.
    for (const char* key : {"Esc", "+ ", "Tab, Enter", "Shift-Tab, Up", "Down", "Home, End", "PgDn, PgUp",
                            "Alt-1 ... Alt-=", "Left, Right", "Ins", "Backspace, Del", "Ctrl-End", "Alt-T",
                            "Alt-R", "Alt-D", "Alt-S", "Alt-F"})
        EXPECT_TRUE(help.contains(key)) << key << "\n" << help.all();
    EXPECT_TRUE(help.contains("forms of the return")) << help.all();
    EXPECT_TRUE(help.contains("Press any key to return.")) << help.all();
    // Any key goes back to the form as it was.
    EXPECT_TRUE(run.screens[1].contains("NAME, ADDRESS AND SOCIAL SECURITY NUMBER")) << run.screens[1].all();
    EXPECT_FALSE(run.screens[1].contains("OTHER KEYS")) << run.screens[1].all();
    // The main menu's help has only its own keys.
    const e2e::Screen& menu_help = run.screens[2];
    EXPECT_TRUE(menu_help.contains("FUNCTION KEY HELP")) << menu_help.all();
    EXPECT_FALSE(menu_help.contains("OTHER KEYS OF THE FORM EDITOR")) << menu_help.all();
}

// F3 in every file list reads the directory again; the key bar and the list's
// instructions call it by the same name.
TEST(ScreenWordsE2E, F3HasOneNameOnTheKeyBarAndBesideTheList)
{
    struct Case {
        const char* name;
        const char* keys;  // up to the list
    } const cases[] = {
        {"load", "12"},        {"copy", "51"},          {"delete", "52"},
        {"restore", "53"},     {"print saved", "2"},    {"federal returns", "11<F3>"},
    };
    for (const Case& c : cases) {
        e2e::Session session;
        session.write_file("SMITH.NY1", header("JOHN SMITH"));
        session.write_file("SMITH.BKN", header("JOHN SMITH"));
        session.write_file("SMITH.R91", "a federal return");
        const e2e::RunResult run = session.run(std::string(c.keys) + "<dump><Esc><Esc>Y<Esc><Esc>");
        ASSERT_EQ(run.status, 0) << c.name << run.stderr_text;
        const e2e::Screen& list = run.screens[0];
        EXPECT_EQ(list.text(25, 17, 24), "F3NewDir") << c.name << "\n" << list.all();
        EXPECT_TRUE(list.contains("F3   NewDir")) << c.name << "\n" << list.all();
        EXPECT_TRUE(list.contains("(read again)")) << c.name << "\n" << list.all();
        EXPECT_FALSE(list.contains("Read again")) << c.name << "\n" << list.all();
    }
}

// Deleting one return names its file; several are counted.
TEST(ScreenWordsE2E, DeletingOneReturnNamesItsFile)
{
    struct Case {
        const char* keys;
        const char* question;
    } const cases[] = {
        {"52<Enter><dump>", "Are you sure you want to delete SMITH.NY1?"},
        {"52<Down><Enter><dump>", "Are you sure you want to delete TAX.NY1?"},
        {"52+<Down>+<Enter><dump>", "Are you sure you want to delete 2 tax returns?"},
    };
    for (const Case& c : cases) {
        e2e::Session session;
        session.write_file("SMITH.NY1", header("JOHN SMITH"));
        session.write_file("TAX.NY1", header("ANN TAX"));
        const e2e::RunResult run = session.run(std::string(c.keys) + "N<Esc><Esc>");
        ASSERT_EQ(run.status, 0) << c.keys << run.stderr_text;
        EXPECT_TRUE(run.screens[0].contains(c.question)) << c.keys << "\n" << run.screens[0].all();
        EXPECT_TRUE(session.file_exists("SMITH.NY1"));
        EXPECT_TRUE(session.file_exists("TAX.NY1"));
    }
}
