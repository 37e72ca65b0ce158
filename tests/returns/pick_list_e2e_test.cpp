// The pick list of return files as the user sees it: rows of name, date,
// time and description, the highlighted name, paging, the letter search,
// the marks of the modes that choose several files, and the empty
// directory.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "tests/e2e/harness.h"

namespace {

using e2e::RunResult;
using e2e::Session;

// Screen rows count from 1 and both ends belong to the list, so a page holds 21 - 6 + 1 = 16
// names. The paging cases below rest on that number.
constexpr int first_row = 6;
constexpr int last_row = 21;

// A minimal record of 41 bytes: 16 fixed bytes, then the description in 25. Appending 25 blanks
// before cutting to 25 pads a short description and trims a long one in the same step.
std::string header(const std::string& description)
{
    // The length 16 has to be given: the second byte is zero, and a string built from the literal
    // alone would end after one character.
    std::string record("\x29\x00H04/15/9209:30", 16);
    record += (description + std::string(25, ' ')).substr(0, 25);
    return record;
}

// Gives a file a chosen modification time, taken as local time, so that the date and time columns
// can be compared with fixed text. The file must already be written, since a later write would
// renew the time.
void stamp(const Session& session, const std::string& name, int year, int month, int day, int hour,
           int minute)
{
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so March 2001 is stored as year 101, month
    // 2.
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    // A negative value lets mktime work out whether summer time applies; a fixed 0 could shift the
    // shown hour by one for summer dates.
    when.tm_isdst = -1;
    struct utimbuf times;
    times.actime = times.modtime = std::mktime(&when);
    std::string path = session.drive_c() + "/" + name;
    ::utime(path.c_str(), &times);
}

// Returns R00, R01, ... in name order.
void numbered_returns(const Session& session, int count)
{
    for (int k = 0; k < count; ++k) {
        char name[16];
        // The number is kept to two digits so that name order is also number order. Above 100
        // files the names repeat and the earlier files are written over.
        std::snprintf(name, sizeof name, "R%02d", k % 100);
        session.write_file(std::string(name) + ".NY1", header(std::string("RETURN ") + name));
    }
}

std::string repeat(const std::string& key, int times)
{
    std::string out;
    for (int k = 0; k < times; ++k) out += key;
    return out;
}

std::string attr(const e2e::Screen& screen, int row, int column)
{
    // Each cell takes two characters in the attribute string, and rows and columns count from 1:
    // column 4 starts at index 6.
    return screen.attrs[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(column - 1) * 2, 2);
}

// The list row whose name is highlighted: the blank before the name takes
// another attribute than the box around it. 0 when none is.
int highlighted_row(const e2e::Screen& screen)
{
    int found = 0;
    for (int row = first_row; row <= last_row; ++row)
        if (attr(screen, row, 4) != attr(screen, row, 2)) {
            // Two highlighted rows give -1, which matches no expected row, so a highlight left
            // behind after a move fails the test.
            if (found) return -1;
            found = row;
        }
    return found;
}

// Columns 5 to 12 hold the name padded with blanks to eight characters; the callers cut it to
// three to compare it with names like R16.
std::string name_at(const e2e::Screen& screen, int row) { return screen.text(row, 5, 12); }

TEST(PickListE2E, RowsShowNameDateTimeAndDescription)
{
    Session session;
    session.write_file("SMITH.NY1", header("JOHN SMITH"));
    stamp(session, "SMITH.NY1", 1991, 12, 31, 23, 5);
    session.write_file("NEW.NY1", header("FROM 2001"));
    stamp(session, "NEW.NY1", 2001, 3, 7, 8, 0);
    session.write_file("ODD.NY1", std::string("\x29\x00F", 3) + std::string(38, 'x'));
    // The keys 1 and 2 open the load list, each dump adds a picture to run.screens in order, and
    // the escapes leave the program again.
    RunResult run = session.run("12<dump><Esc><Esc><Esc>", {}, true);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const e2e::Screen& list = run.screens[0];
    EXPECT_EQ(list.text(4, 5, 8), "Name");
    // Descriptions are read-only: their blanks show as blanks.
    EXPECT_EQ(list.text(6, 3, 56), "  NEW       03-07-01  08:00  FROM 2001                ");
    // ODD gets no stamp, so its date and time depend on when the test runs. They are taken from
    // the screen itself, and the comparison covers the name, the gaps and the blank description.
    EXPECT_EQ(list.text(7, 3, 56), "  ODD       " + list.text(7, 15, 22) + "  " + list.text(7, 25, 29) +
                                       "  " + std::string(25, ' '));
    EXPECT_EQ(list.text(8, 3, 56), "  SMITH     12-31-91  23:05  JOHN SMITH               ");
    EXPECT_EQ(list.text(9, 3, 56), std::string(54, ' '));
    EXPECT_TRUE(list.contains("LOAD A RETURN"));
    EXPECT_EQ(highlighted_row(list), first_row);
    EXPECT_EQ(list.text(25, 17, 24), "F3NewDir");
}

TEST(PickListE2E, PagesOfSixteenRows)
{
    // PgDn moves by whole pages and stops at the last: with 40 files the tops are R00, R16 and
    // R32, a third PgDn changes nothing, and 40 - 32 = 8 rows remain. End instead puts the last
    // name alone on the first row. Down from row 21 opens the next page, while Up from the first
    // row moves the top back by one name: after 16 steps in a list of 20 the top is R16 with 4
    // rows, then R15 with 5.
    const struct {
        int files;
        std::string keys;
        std::string top_name;  // at the first row
        int rows;              // rows with a name
        // Expected when names lie above the top row; pgdn likewise when names remain below the
        // last shown one.
        bool pgup;
        bool pgdn;
        int cursor_row;
    } cases[] = {
        {16, "", "R00", 16, false, false, 6},
        {17, "", "R00", 16, false, true, 6},
        {17, "<PgDn>", "R16", 1, true, false, 6},
        {17, "<PgDn><PgUp>", "R00", 16, false, true, 6},
        {40, "<End>", "R39", 1, true, false, 6},
        {40, "<PgDn><PgDn><PgDn>", "R32", 8, true, false, 6},
        {40, "<End><Home>", "R00", 16, false, true, 6},
        {40, "<PgDn><End>", "R39", 1, true, false, 6},
        {20, repeat("<Down>", 15), "R00", 16, false, true, 21},
        {20, repeat("<Down>", 16), "R16", 4, true, false, 6},
        {20, repeat("<Tab>", 16) + "<Up>", "R15", 5, true, false, 6},
        {20, repeat("<Down>", 16) + "<S-Tab><S-Tab>", "R14", 6, true, false, 6},
        {3, "<Up><End><Down><Down>", "R00", 3, false, false, 8},
    };
    for (const auto& c : cases) {
        // A new session for each case, as files left from a case of 40 would spoil the count for
        // one of 3.
        Session session;
        numbered_returns(session, c.files);
        RunResult run = session.run("12" + c.keys + "<dump><Esc><Esc><Esc>", {}, true);
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        const e2e::Screen& list = run.screens[0];
        std::string label = std::to_string(c.files) + " " + c.keys;
        EXPECT_EQ(name_at(list, first_row).substr(0, 3), c.top_name) << label;
        int rows = 0;
        // Counts the rows whose name field is not eight blanks, which also shows that a short last
        // page leaves no names from the page before.
        for (int row = first_row; row <= last_row; ++row)
            if (name_at(list, row) != "        ") ++rows;
        EXPECT_EQ(rows, c.rows) << label;
        EXPECT_EQ(list.text(22, 11, 14) == "PGUP", c.pgup) << label;
        EXPECT_EQ(list.text(22, 17, 20) == "PGDN", c.pgdn) << label;
        EXPECT_EQ(highlighted_row(list), c.cursor_row) << label;
    }
}

TEST(PickListE2E, LetterSearchFindsTheNextNameWithTheLetter)
{
    Session session;
    for (const char* name : {"HOME", "SHOP", "SPRING", "TAXES", "2ND"})
        session.write_file(std::string(name) + ".NY1", header(name));
    // In name order: 2ND HOME SHOP SPRING TAXES, rows 6 to 10.
    const struct {
        // The search starts after the cursor's own name and goes round: from SHOP one s gives
        // SPRING in row 9, a second gives SHOP in row 8. A letter that no name starts with goes to
        // the next higher one. The last case goes to TAXES in row 10, then Up gives 9.
        std::string keys;
        int row;
    } cases[] = {
        {"<Down><Down>s", 9},   // from SHOP to SPRING
        {"<Down><Down>ss", 8},  // and round again to SHOP
        {"s", 8},               // from 2ND: the first S name
        {"q", 8},               // no Q name: SHOP, the first above Q
        {"h", 7},
        {"<End>2", 6},
        {"<Down>z", 7},         // nothing at or above Z: the cursor stays
        {"t<Up>", 9},
    };
    for (const auto& c : cases) {
        RunResult run = session.run("12" + c.keys + "<dump><Esc><Esc><Esc>", {}, true);
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        EXPECT_EQ(highlighted_row(run.screens[0]), c.row) << c.keys;
    }
}

TEST(PickListE2E, LetterSearchMovesThePageToTheName)
{
    Session session;
    numbered_returns(session, 20);
    // ZED is the twenty-first name and would be fifth on the page that starts at R16. The search
    // makes it the top row instead of keeping to page limits.
    session.write_file("ZED.NY1", header("LAST"));
    RunResult run = session.run("12z<dump><Esc><Esc><Esc>", {}, true);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(name_at(run.screens[0], first_row).substr(0, 3), "ZED");
    EXPECT_EQ(highlighted_row(run.screens[0]), first_row);
}

TEST(PickListE2E, MarksInModesThatChooseSeveral)
{
    Session session;
    numbered_returns(session, 4);
    // The file manager's delete list takes marks; the load list does not.
    RunResult run = session.run("52<Space><Space>+<Up>-<dump><Esc><Esc><Esc>", {}, true);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const e2e::Screen& marks = run.screens[0];
    EXPECT_TRUE(marks.contains("DELETE RETURNS"));
    EXPECT_EQ(marks.text(6, 3, 3), "+");
    EXPECT_EQ(marks.text(7, 3, 3), "+");
    EXPECT_EQ(marks.text(8, 3, 3), " ");
    EXPECT_EQ(highlighted_row(marks), 9);

    // The blank key toggles: after the first mark the cursor is in row 7, Up brings it back to row
    // 6, and the second blank takes the mark away.
    RunResult toggled = session.run("52<Space><Up><Space><dump><Esc><Esc><Esc>", {}, true);
    EXPECT_EQ(toggled.screens[0].text(6, 3, 3), " ");

    // In the load list the same keys neither mark a row nor move the cursor.
    RunResult load = session.run("12<Space>+<dump><Esc><Esc><Esc>", {}, true);
    ASSERT_EQ(load.status, 0) << load.stderr_text;
    EXPECT_EQ(load.screens[0].text(6, 3, 3), " ");
    EXPECT_EQ(highlighted_row(load.screens[0]), first_row);
}

TEST(PickListE2E, EachModeShowsItsInstructions)
{
    Session session;
    numbered_returns(session, 2);
    // The backup gives the restore case a file of its own kind to list.
    session.write_file("R00.BKN", header("BACKUP"));
    const struct {
        const char* keys;
        const char* title;
    } cases[] = {
        {"12", "LOAD A RETURN"},
        {"51", "COPY RETURNS"},
        {"52", "DELETE RETURNS"},
        {"53", "RESTORE BACKUPS"},
    };
    for (const auto& c : cases) {
        RunResult run = session.run(std::string(c.keys) + "<dump><Esc><Esc><Esc>");
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        EXPECT_TRUE(run.screens[0].contains(c.title)) << c.keys;
    }
}

TEST(PickListE2E, HelpThenTheSamePage)
{
    Session session;
    numbered_returns(session, 20);
    // The first dump shows the help and the second the list after one Esc, so the page and cursor
    // can be checked after the help closes.
    RunResult run = session.run("12<PgDn><F1><dump><Esc><dump><Esc><Esc><Esc>", {}, true);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_TRUE(run.screens[0].contains("Display tax returns on the default drive"));
    EXPECT_EQ(name_at(run.screens[1], first_row).substr(0, 3), "R16");
    EXPECT_EQ(highlighted_row(run.screens[1]), first_row);
}

TEST(PickListE2E, EmptyDirectoryShowsNoList)
{
    Session session;
    // One Esc fewer than in the other tests, because no list has been opened that would need
    // closing.
    RunResult run = session.run("12<dump><Esc><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const e2e::Screen& after = run.screens[0];
    EXPECT_EQ(after.text(24, 3, 28), "No tax returns on diskette");
    EXPECT_FALSE(after.contains("TAX RETURN FILES"));
}

}  // namespace
