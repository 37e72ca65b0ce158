// The form editor through the real program and in process: the page it
// shows, typing and checking lines, moving between lines and pages, the
// override, leaving with the question, and the pop-up menu.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calc/calc.h"
#include "editor_fixture.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/e2e/harness.h"

namespace {

const char* const key_bar =
    "F1 Help F2 Save F3Prime F4RecalcF5 Menu F6 Supp F7Print F8Forms F9OvrideF0Return";

// ------------------------------------------------- the real program and data

TEST(EditorE2E, NewResidentReturnShowsFormOnePageOne)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11<dump><Esc><dump>Q");
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    ASSERT_GE(r.screens.size(), 3u);
    const e2e::Screen& s = r.screens[0];
    const std::string title = "Resident Income Tax Return IT-201";
    const int column = (80 - static_cast<int>(title.size())) / 2;
    EXPECT_EQ(s.text(1, column, column + static_cast<int>(title.size()) - 1), title) << s.all();
    EXPECT_EQ(s.text(24, 69, 79), "PG  1 of  9");
    EXPECT_EQ(s.text(25), key_bar);
    EXPECT_NE(s.text(24, 1, 53).find("TAX = "), std::string::npos);
    // Esc on a return without changes leaves without asking.
    EXPECT_TRUE(r.screens[1].contains("MAIN MENU"));
}

TEST(EditorE2E, AmountLineTakesDigitsAndRefusesLetters)
{
    e2e::Session session;
    // Page 3 starts with the wages line (columns 67 to 77 of row 3).
    e2e::RunResult r = session.run("11<PgDn><PgDn>123<Tab><dump><Up>a<Tab><dump><Up>4x5<Tab><dump>");
    ASSERT_GE(r.screens.size(), 3u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(3, 67, 77), "     123.00");
    // A letter changes nothing.
    EXPECT_EQ(r.screens[1].text(3, 67, 77), "     123.00");
    // Typing at the start replaces the value; the letter in between is lost.
    EXPECT_EQ(r.screens[2].text(3, 67, 77), "      45.00");
}

// A page key pressed while a line is being typed shows the next page alone:
// nothing of the page left behind stays on the screen.
TEST(EditorE2E, PageKeyAfterTypingDrawsTheNewPageWhole)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11JOHN<PgDn><dump>2<PgUp><dump>");
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(24, 69, 79), "PG  2 of  9");
    EXPECT_TRUE(r.screens[0].contains("FILING STATUS AND EXEMPTIONS")) << r.screens[0].all();
    EXPECT_FALSE(r.screens[0].contains("Your first name")) << r.screens[0].all();
    // and back: page 1 with the typed name, nothing of page 2 on it
    EXPECT_TRUE(r.screens[1].contains("Your first name and initial ... JOHN")) << r.screens[1].all();
    EXPECT_FALSE(r.screens[1].contains("Filing status")) << r.screens[1].all();
}

TEST(EditorE2E, RefusedDateKeepsTheCursorOnItsLine)
{
    e2e::Session session;
    // End: the spouse's date of birth, the last line of page 1 (row 20,
    // columns 71 to 78). Automatic advance is on: the last character of a
    // date leaves the line as Tab would.
    e2e::RunResult r = session.run("11<End>13-01-91<Tab><dump>12-31-90X<dump>");
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(24, 3, 47), "Bad date format. Enter as MM-DD-YY (01-01-92)");
    EXPECT_EQ(r.screens[0].text(20, 71, 78), "13-01-91");
    // Still on the date line: the corrected date is typed over the refused
    // one, and after it is accepted Tab wraps to the first line of the page.
    EXPECT_EQ(r.screens[1].text(20, 71, 78), "12-31-90");
    EXPECT_EQ(r.screens[1].text(4, 35, 35), "X");
}

TEST(EditorE2E, SupportKeyOnAPlainLineShowsMessage15)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11<F6><dump>");
    ASSERT_GE(r.screens.size(), 1u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(24, 3, 36), "No supporting detail for this line");
    EXPECT_EQ(r.screens[0].text(25), key_bar);
}

TEST(EditorE2E, LeavingAChangedReturnAsksAndNoStays)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11Ann<Tab><F10><dump>N<dump><F10>Y<dump>13<dump><Esc>YQ");
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    ASSERT_GE(r.screens.size(), 4u);
    EXPECT_TRUE(r.screens[0].contains("OK to quit without saving tax return?"));
    EXPECT_FALSE(r.screens[1].contains("OK to quit without saving tax return?"));
    EXPECT_EQ(r.screens[1].text(4, 35, 37), "ANN");  // the name line raises to capitals
    EXPECT_EQ(r.screens[1].text(25), key_bar);
    EXPECT_TRUE(r.screens[2].contains("MAIN MENU"));
    // The return menu's "3" goes back to the return in memory, unsaved.
    EXPECT_EQ(r.screens[3].text(4, 35, 37), "ANN");
    EXPECT_EQ(r.screens[3].text(24, 69, 79), "PG  1 of  9");
}

TEST(EditorE2E, SupportingStatementIsEditedAndLeftWithF10)
{
    e2e::Session session;
    // F6 on the wages line (page 3) attaches a statement of three pages;
    // its first amount goes on row 6, the total on row 3, columns 69 to 79.
    e2e::RunResult r = session.run(
        "11<PgDn><PgDn><F6><dump><Tab><Tab>250<Tab><dump><Alt-9><dump><F10><dump>"
        "<F6><dump><F10><F10>N<dump>");
    ASSERT_GE(r.screens.size(), 6u) << r.stderr_text;
    const std::string title = "Supporting Statement";
    const int column = (80 - static_cast<int>(title.size())) / 2;
    EXPECT_EQ(r.screens[0].text(1, column - 2, column + 21), "  " + title + "  ");
    EXPECT_EQ(r.screens[0].text(24, 69, 79), "PG  1 of  3");
    EXPECT_EQ(r.screens[1].text(6, 69, 79), "     250.00");
    EXPECT_EQ(r.screens[1].text(3, 69, 79), "     250.00");
    EXPECT_EQ(r.screens[2].text(24, 69, 79), "PG  3 of  3");
    // Back on the return's page 3 at once (no question on a supporting
    // form); the wages line carries the statement's marker.
    EXPECT_EQ(r.screens[3].text(24, 69, 79), "PG  3 of  9");
    EXPECT_EQ(r.screens[3].text(3, 64, 64), "*");
    // F6 again opens the same statement.
    EXPECT_EQ(r.screens[4].text(6, 69, 79), "     250.00");
    // The return changed: leaving it asks, and No stays on its page.
    EXPECT_EQ(r.screens[5].text(24, 69, 79), "PG  3 of  9");
    EXPECT_FALSE(r.screens[5].contains("OK to quit"));
}

TEST(EditorE2E, DeletingTheEditedStatementReturnsToItsParent)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11<PgDn><PgDn><F6><Alt-D><Down>+<Enter>Y<dump><F6><dump>");
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(24, 69, 79), "PG  3 of  9");
    EXPECT_EQ(r.screens[0].text(3, 64, 64), " ");
    EXPECT_EQ(r.screens[0].text(25), key_bar);
    // The line is free again: F6 attaches a new statement.
    EXPECT_EQ(r.screens[1].text(24, 69, 79), "PG  1 of  3");
}

// Deleting, from a statement of form NYC-203, the NYC-203 itself: both
// levels are gone, so the user is back on the return's page with the line
// free again, not on the deleted form.
TEST(EditorE2E, DeletingTheParentFromANestedLevelLeavesBothLevels)
{
    e2e::Session session;
    // Page 8: the fourth entry line is the city line (row 8, field from
    // column 67, marker at 64); page 2 of NYC-203 starts with a statement line.
    e2e::RunResult r = session.run(
        "11<Alt-8><Tab><Tab><Tab><F6><PgDn><F6><Alt-D><Down>+<Enter>Y<dump><F6><dump>");
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    const e2e::Screen& back = r.screens[0];
    EXPECT_TRUE(back.contains("Resident Income Tax Return IT-201")) << back.all();
    EXPECT_EQ(back.text(24, 69, 79), "PG  8 of  9");
    EXPECT_EQ(back.text(8, 64, 64), " ");
    // F6 on the line starts a new NYC-203 on its first page.
    EXPECT_TRUE(r.screens[1].contains("NYC Nonresident Earnings Tax NYC-203"));
    EXPECT_EQ(r.screens[1].text(24, 69, 79), "PG  1 of  5");
}

TEST(EditorE2E, MenuChoicesAndTheirKeys)
{
    struct Case {
        const char* keys;
        const char* shows;
    } const cases[] = {
        {"<F5>1", "ALL TAX FORMS"},
        {"<F5><F8>", "ALL TAX FORMS"},
        {"<F5>2", "FORMS OF THE TAX RETURN"},
        {"<F5>5", "CALCULATOR"},
        {"<F5>+", "CALCULATOR"},
        {"<F5>6", "TAX RETURN SUMMARY"},
        {"<F5><Alt-T>", "TAX RETURN SUMMARY"},
        {"<F5>9", "FORMS OF THE TAX RETURN"},
        {"<F5><F3>", "FORMS OF THE TAX RETURN"},  // F3 stands for choice 9
        {"<F5><Alt-R>", "FORMS OF THE TAX RETURN"},
        {"<F5>0", "Invalid value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        e2e::Session session;
        e2e::RunResult r = session.run(std::string("11") + c.keys + "<dump>");
        ASSERT_GE(r.screens.size(), 1u) << r.stderr_text;
        EXPECT_TRUE(r.screens[0].contains(c.shows)) << r.screens[0].all();
    }
    // Closing the menu, and priming (not there yet), come back to the form.
    for (const char* keys : {"<F5>Q", "<F5><Esc>", "<F5><F10>", "<F5>P"}) {
        SCOPED_TRACE(keys);
        e2e::Session session;
        e2e::RunResult r = session.run(std::string("11") + keys + "<dump>");
        ASSERT_GE(r.screens.size(), 1u) << r.stderr_text;
        EXPECT_EQ(r.screens[0].text(25), key_bar);
        EXPECT_EQ(r.screens[0].text(4, 3, 29), "Your first name and initial");
    }
}

// ------------------------------------------ the real program, fixture data

class EditorFixtureE2E : public ::testing::Test {
protected:
    e2e::Session session;
    std::vector<std::string> args;
    void SetUp() override
    {
        std::string error;
        std::string dir = editor_fixture::data_dir(&error);
        ASSERT_FALSE(dir.empty()) << error;
        args = {"--drive", "B=" + dir};
    }
};

TEST_F(EditorFixtureE2E, AltPageKeysStopAtTheLastPage)
{
    e2e::RunResult r = session.run("11<Alt-9><dump><Alt-2><dump><Alt-equals><dump>", args);
    ASSERT_GE(r.screens.size(), 3u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(24, 69, 79), "PG  3 of  3");
    EXPECT_TRUE(r.screens[0].contains("PAGE THREE"));
    EXPECT_FALSE(r.screens[0].contains("PAGE ONE"));
    EXPECT_EQ(r.screens[1].text(24, 69, 79), "PG  2 of  3");
    EXPECT_EQ(r.screens[2].text(24, 69, 79), "PG  3 of  3");
}

TEST_F(EditorFixtureE2E, TabOnTheLastLineOfAPageWrapsToItsFirst)
{
    // Page 3: lines at rows 4, 5 and 7 (row 6 is protected).
    e2e::RunResult r = session.run("11<Alt-3><Tab><Tab><Tab>7<Tab><dump>", args);
    ASSERT_GE(r.screens.size(), 1u) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(4, 40, 50), "       7.00");
    EXPECT_EQ(r.screens[0].text(24, 69, 79), "PG  3 of  3");
}

// ------------------------------------------------------------- in process

using editor_fixture::EditorTest;

// Whether line k holds what typing "7" and leaving puts there.
bool holds_seven(int k)
{
    const LineDef& line = forms.line_defs[k];
    if (!line.value) return false;
    switch (type_letter(line.type_byte)) {
    case 'A': return static_cast<const char*>(line.value)[0] == '7';
    case 'B': return *static_cast<const char*>(line.value) == '7';
    case 'I': {
        int16_t v;
        std::memcpy(&v, line.value, sizeof v);
        return v == 7;
    }
    default: {
        int32_t v;
        std::memcpy(&v, line.value, sizeof v);
        return v == 700;
    }
    }
}

TEST_F(EditorTest, KeysMoveToTheExpectedLine)
{
    struct Case {
        const char* keys;
        int line;
    } const cases[] = {
        {"", 0},
        {"<Tab>", 1},
        {"<Enter>", 1},
        {"<Down>", 2},              // the other field of row 4 is skipped
        {"<Tab><Down>", 2},
        {"<End>", 17},
        {"<End><S-Tab>", 16},
        {"<End><Tab>", 0},          // wraps within page 1
        {"<Up>", 17},               // before the first line: the page's last
        {"<End><Home>", 0},
        {"<PgDn>", 18},
        {"<PgDn><PgDn><PgDn>", 0},  // after the last page, page 1
        {"<PgUp>", 23},             // before page 1, the last page
        {"<Alt-3><Tab><Tab>", 26},  // the protected line 25 is passed over
        {"<Alt-3><Tab><Tab><Tab>", 23},
        {"<Alt-3><Down><Down><Down>", 23},
        {"<Alt-9>", 23},
        {"<Alt-2>", 18},
        {"<Alt-3><PgUp>", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TearDown();
        SetUp();
        edit(std::string(c.keys) + "7<Tab>");
        select_form(1);
        for (int k = 0; k <= 26; ++k)
            EXPECT_EQ(holds_seven(k), k == c.line) << "line " << k;
    }
}

TEST_F(EditorTest, AmountsAreStoredInCentsAndLettersBeep)
{
    Result r = edit("<Alt-3>123<Tab>a<Tab><dump>");
    EXPECT_EQ(amount(1, 23), 12300);
    EXPECT_EQ(amount(1, 24), 0);
    EXPECT_GE(r.bells, 1);
    ASSERT_FALSE(r.screens.empty());
    EXPECT_EQ(r.screens[0].text(5, 40, 50), "           ");
}

TEST_F(EditorTest, OverrideTogglesOnlyACalculatedLine)
{
    // Line 24 carries its "C" at column 37; line 23 carries nothing there.
    Result r = edit("<Alt-3><Tab><F9><dump><F9><dump><S-Tab><F9><dump>");
    ASSERT_GE(r.screens.size(), 3u);
    EXPECT_EQ(r.screens[0].text(5, 37, 37), "O");
    EXPECT_EQ(r.screens[1].text(5, 37, 37), "C");
    EXPECT_EQ(r.screens[2].text(4, 37, 37), " ");
    select_form(1);
    EXPECT_EQ(forms.line_links[24], 0);
    EXPECT_EQ(forms.line_links[23], 0);

    TearDown();
    SetUp();
    edit("<Alt-3><Tab><F9>");
    select_form(1);
    EXPECT_EQ(forms.line_links[24], 0x80);
}

TEST_F(EditorTest, LeavingAsksOnlyAfterAChange)
{
    Result unchanged = edit("<F10>");
    EXPECT_TRUE(unchanged.left);

    TearDown();
    SetUp();
    Result stays = edit("1<Tab><Esc>N<dump>");
    EXPECT_FALSE(stays.left);
    EXPECT_EQ(shell.return_saved, 0);

    TearDown();
    SetUp();
    Result leaves = edit("1<Tab><Esc>Y");
    EXPECT_TRUE(leaves.left);
}

TEST_F(EditorTest, HelpOnARefusedLineSkipsTheCheck)
{
    // A refused date with F1: help opens at once; with Tab: the message.
    Result r = edit("<End>13-01-91<F1><dump>");
    ASSERT_FALSE(r.screens.empty());
    EXPECT_TRUE(r.screens[0].contains("FUNCTION KEY HELP"));
    EXPECT_FALSE(r.screens[0].contains("Bad date format"));
}

TEST_F(EditorTest, CalculatorResultGoesIntoTheLine)
{
    struct Case {
        const char* keys;
        char whole_dollars;
        int32_t stored;
    } const cases[] = {
        {"12.50+3<Enter><F9>", 'N', 1550},
        {"12.50+3<Enter>*2<Enter><F9>", 'N', 3100},
        {"10/3<Enter><F9>", 'N', 333},
        {"10/0<Enter><F9>", 'N', 1000},
        {"5<Enter><F5><F7>+<F7><Enter><F9>", 'N', 1000},
        {"<F9>", 'N', 0},
        {"12.50+3<Enter><Esc>", 'N', 0},
        {"12.50+3<Enter><F10>", 'N', 0},
        {"15.50<Enter><F9>", 'Y', 1600},
        {"8<Enter><F4>2<Enter><F9>", 'N', 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TearDown();
        SetUp();
        settings.whole_dollars = c.whole_dollars;
        edit(std::string("<Alt-3>+") + c.keys);
        EXPECT_EQ(amount(1, 23), c.stored);
        EXPECT_EQ(settings.whole_dollars, c.whole_dollars);
    }
}

TEST_F(EditorTest, CalculatorRefusesAResultPastItsLimits)
{
    Result r = edit("<Alt-3>+999999.99<Enter>.01+<dump><F9>");
    ASSERT_FALSE(r.screens.empty());
    EXPECT_TRUE(r.screens[0].contains("Calculator result exceeds Tabulon limits"));
    EXPECT_EQ(amount(1, 23), 99999999);
}

TEST_F(EditorTest, CalculatorMemoryBeyondTheEntryShowsStars)
{
    // Adding the largest result to the memory again and again: the memory
    // stops at the end of its range and recalling it fills the entry with
    // "*" instead of running past it.
    std::string keys = "<Alt-3>+";
    for (int i = 0; i < 30; ++i) keys += "999999.99<Enter><F5>";
    Result r = edit(keys + "<F7><dump><Esc>");
    ASSERT_FALSE(r.screens.empty());
    EXPECT_TRUE(r.screens[0].contains("**********"));
    EXPECT_EQ(amount(1, 23), 0);
}

TEST_F(EditorTest, CalculatorTransferFollowsTheTypeLetter)
{
    struct Case {
        char letter;
        int32_t stored;
    } const cases[] = {{'$', 1550}, {'Z', 1550}, {'X', 1550}, {'N', 15}, {'%', 0}, {'@', 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        TearDown();
        SetUp();
        select_form(1);
        LineDef& line = forms.line_defs[23];
        line.type_byte = encode_type_byte(0, 0, c.letter);
        edit("<Alt-3>+15.50<Enter><F9>");
        EXPECT_EQ(amount(1, 23), c.stored);
        if (c.stored != 0) {
            EXPECT_EQ(shell.return_saved, 0);
        }
    }
}

TEST_F(EditorTest, PopUpMenuChoices)
{
    Result r = edit("<F5><dump>0<dump>Q<dump>");
    ASSERT_GE(r.screens.size(), 3u);
    EXPECT_TRUE(r.screens[0].contains("EDITOR MENU"));
    EXPECT_TRUE(r.screens[1].contains("Invalid value"));
    EXPECT_TRUE(r.screens[1].contains("EDITOR MENU"));
    EXPECT_FALSE(r.screens[2].contains("EDITOR MENU"));
    EXPECT_TRUE(r.screens[2].contains("PAGE ONE"));

    // The menu's calculator works on the line the user came from; "+"
    // stands for its choice 5.
    for (const char* keys : {"<Alt-3><F5>5", "<Alt-3><F5>+"}) {
        SCOPED_TRACE(keys);
        TearDown();
        SetUp();
        edit(std::string(keys) + "4<Enter><F9>");
        EXPECT_EQ(amount(1, 23), 400);
    }
}

}  // namespace
