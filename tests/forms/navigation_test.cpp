// Moving between the enterable lines of a definition: within a page, by
// rows, from page to page, and on pages or definitions with no line to
// stop on.
#include <gtest/gtest.h>

#include "forms/forms.h"
#include "tests/forms/line_fixture.h"

namespace {

// Page 1: lines 0-5, page 2: lines 6-8, page 3: lines 9-10 (both
// protected), page 4: line 11. Lines 1 and 2 share row 5.
std::vector<FixtureLine> four_pages()
{
    return {
        {1, 4, 10, '$', 10, true},  {1, 5, 10, '$', 10},       {1, 5, 40, '$', 10},
        {1, 6, 10, '$', 10},        {1, 7, 10, '$', 10, true}, {1, 8, 10, 'A', 8},
        {2, 4, 10, '$', 10},        {2, 5, 10, '$', 10, true}, {2, 6, 10, 'B', 1},
        {3, 4, 10, '$', 10, true},  {3, 5, 10, '$', 10, true},
        {4, 4, 10, 'N', 5},
    };
}

class Navigation : public LineFixture {
protected:
    void SetUp() override
    {
        // The base set-up resets the forms, so the lines can only be loaded after it.
        LineFixture::SetUp();
        load_fixture_lines(0, four_pages(), 4);
    }
};

TEST_F(Navigation, WithinAPage)
{
    struct Case {
        const char* what;
        int got;
        int expected;
    };
    const Case cases[] = {
        {"first of page 1 skips a protected line", first_entry_line(0, 1), 1},
        {"first of page 2", first_entry_line(0, 2), 6},
        {"first of a page without enterable lines is on a later page", first_entry_line(0, 3), 11},
        {"last of page 1", last_entry_line(0, 1), 5},
        {"last of page 2", last_entry_line(0, 2), 8},
        {"last of page 3 is found below it", last_entry_line(0, 3), 8},
        {"Tab to the next line", next_line(0, 1, 1), 2},
        {"Tab skips a protected line", next_line(0, 1, 3), 5},
        {"Tab on the last line of a page goes to its first", next_line(0, 1, 5), 1},
        {"Tab on the last line of the form wraps round to the page", next_line(0, 4, 11), 11},
        {"Down skips the other fields of the row", next_row_line(0, 1, 1), 3},
        {"Down from the second field of a row", next_row_line(0, 1, 2), 3},
        {"Down on the last row goes to the first line", next_row_line(0, 1, 5), 1},
        {"Down past the last line of the form", next_row_line(0, 4, 11), 11},
        {"Up to the line before", previous_line(0, 1, 3), 2},
        {"Up skips a protected line", previous_line(0, 1, 5), 3},
        {"Up on the first line goes to the last", previous_line(0, 1, 1), 5},
        {"Up below the page goes to its last", previous_line(0, 2, 6), 8},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(Navigation, BetweenPages)
{
    EXPECT_EQ(next_page_line(0, 1), 6);
    EXPECT_EQ(next_page_line(0, 4), 1);      // PgDn on the last page: page 1
    EXPECT_EQ(previous_page_line(0, 2), 1);
    EXPECT_EQ(previous_page_line(0, 1), 11); // PgUp on page 1: the last page
    EXPECT_EQ(next_page_line(0, 2), 11);     // page 3 has nothing to stop on

    // Indexed by line number; protected lines belong to their page like the others.
    const int pages_of_lines[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4};
    for (int line = 0; line < 12; ++line)
        EXPECT_EQ(page_of_line(0, line), pages_of_lines[line]) << "line " << line;
    EXPECT_EQ(page_of_line(0, 200), 4);  // never beyond the last page
    EXPECT_TRUE(line_on_page(0, 2, 8));
    EXPECT_FALSE(line_on_page(0, 2, 9));
}

TEST_F(Navigation, NothingToStopOnStillEnds)
{
    // With all three lines protected, a search that only stops on an enterable line would never
    // end.
    load_fixture_lines(0, {{1, 4, 10, '$', 10, true}, {1, 5, 10, '$', 10, true},
                           {2, 4, 10, '$', 10, true}}, 2);
    for (int page = 1; page <= 2; ++page) {
        int first = first_entry_line(0, page);
        int last = last_entry_line(0, page);
        // Which line comes back is left open; it only has to be a valid index, 0 to 2, so that a
        // caller can use it on the table.
        EXPECT_GE(first, 0);
        EXPECT_LE(first, 2);
        EXPECT_GE(last, 0);
        EXPECT_LE(last, 2);
        EXPECT_LE(next_line(0, page, first), 2);
        EXPECT_LE(next_row_line(0, page, first), 2);
        EXPECT_LE(previous_line(0, page, first), 2);
    }
}

TEST_F(Navigation, WorksOnTheTaxFormTables)
{
    load_fixture_lines(8, {{1, 4, 10, '$', 10, true}, {1, 6, 10, '$', 10}, {2, 4, 10, '$', 10}}, 2);
    // Selecting a form other than 0 must point the current line definitions at the tax form
    // tables, not at those of the program-screen slot.
    EXPECT_EQ(forms.line_defs, forms.form_set.line_defs);
    EXPECT_EQ(first_entry_line(8, 1), 1);
    EXPECT_EQ(next_line(8, 1, 1), 1);
    EXPECT_EQ(next_page_line(8, 1), 2);
}

}  // namespace
