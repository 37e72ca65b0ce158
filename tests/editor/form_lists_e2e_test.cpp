// The form lists and the return summary: through the real program where
// the data files fix what is on screen, and in process on a return built
// in memory where a test needs many forms or chosen amounts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "returns/returns.h"
#include "tests/e2e/harness.h"
#include "tests/forms/support_fixture.h"
#include "tests/support/screen_file_bytes.h"

namespace {

std::string attr_at(const e2e::Screen& s, int row, int column)
{
    return s.attrs[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(column - 1) * 2, 2);
}

// ------------------------------------------------- the real program and data

// The list of all forms opens with the three main forms: IT-200, IT-201
// and IT-203 on rows 5 to 7, then the forms of the resident return.
TEST(FormListsE2E, AllFormsListRefusesFormsThatCannotBeAdded)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11<F8><dump><End><Enter><dump><Home><Enter><dump><Esc><Esc><dump>Q", {}, true);
    ASSERT_GE(r.screens.size(), 3u) << r.stderr_text;
    const e2e::Screen& list = r.screens[0];
    EXPECT_EQ(list.text(3, 33, 47), " ALL TAX FORMS ") << list.all();
    EXPECT_NE(list.text(5).find("IT-200"), std::string::npos);
    EXPECT_NE(list.text(6).find("IT-201"), std::string::npos);
    // the main form of the return is drawn brighter than a form not in it
    EXPECT_NE(attr_at(list, 6, 20), attr_at(list, 7, 20));
    EXPECT_EQ(list.text(25).substr(0, 8), "F1 Help ");
    // the statement form is reached with F6 only; another main form needs a
    // new return
    EXPECT_NE(r.screens[1].text(24).find("Must access this form using F6 on specific line"),
              std::string::npos)
        << r.screens[1].all();
    EXPECT_TRUE(r.screens[1].contains("ALL TAX FORMS"));
    EXPECT_NE(r.screens[2].text(24).find("Must start a new return from the main menu"), std::string::npos)
        << r.screens[2].all();
    ASSERT_GE(r.screens.size(), 4u);
    EXPECT_TRUE(r.screens[3].contains("MAIN MENU"));
}

TEST(FormListsE2E, FormAddedFromTheListIsEditedAndListed)
{
    e2e::Session session;
    // Row 4 of the list: the credits attachment of the resident return.
    e2e::RunResult r = session.run(
        "11<F8><Down><Down><Down><Enter><dump><Esc><Home><dump><Esc><Alt-R><dump><Down><Enter><dump>"
        "<Esc><Alt-R><Enter><dump><Esc><Esc>Q",
        {}, true);
    ASSERT_GE(r.screens.size(), 5u) << r.stderr_text;
    const std::string title = "Credits and Other Taxes IT-201-ATT";
    EXPECT_NE(r.screens[0].text(1).find(title), std::string::npos) << r.screens[0].all();
    // back in the list, the added form is bright now
    const e2e::Screen& list = r.screens[1];
    EXPECT_NE(list.text(8).find(title), std::string::npos) << list.all();
    EXPECT_EQ(attr_at(list, 8, 20), attr_at(list, 6, 20));
    EXPECT_NE(attr_at(list, 8, 20), attr_at(list, 7, 20));
    // the forms of the return: the main form without parent, then form 2
    // on line 57 of IT201
    const e2e::Screen& forms_list = r.screens[2];
    EXPECT_TRUE(forms_list.contains("FORMS OF THE TAX RETURN")) << forms_list.all();
    const std::string main_row = forms_list.text(7);
    const std::string main_title = "Resident Income Tax Return IT-201";
    std::size_t at = main_row.find(main_title);
    ASSERT_NE(at, std::string::npos) << forms_list.all();
    // Read-only texts show their blanks as blanks.
    EXPECT_EQ(main_row.find('_'), std::string::npos) << main_row;
    const std::string row = forms_list.text(8);
    at = row.find(title);
    ASSERT_NE(at, std::string::npos) << forms_list.all();
    EXPECT_NE(row.find(" IT201 ", at + title.size()), std::string::npos) << row;
    EXPECT_NE(row.find(" 57 ", at + title.size()), std::string::npos) << row;
    EXPECT_EQ(forms_list.text(22, 11, 20), "          ");
    // Enter on the cursor row goes to that form; on the main form's row it
    // does nothing
    EXPECT_NE(r.screens[3].text(1).find(title), std::string::npos) << r.screens[3].all();
    EXPECT_NE(r.screens[4].text(1).find("IT-201"), std::string::npos) << r.screens[4].all();
    EXPECT_EQ(r.screens[4].text(1).find("ATT"), std::string::npos);
}

TEST(FormListsE2E, SummaryShowsOverTheFormAndReturns)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11<Alt-T><dump>x<dump><Esc>Q");
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    EXPECT_TRUE(r.screens[0].contains("TAX RETURN SUMMARY")) << r.screens[0].all();
    EXPECT_EQ(r.screens[0].text(25, 73, 80), "F0Return");
    EXPECT_EQ(r.screens[0].text(25, 1, 8), "F1      ");
    EXPECT_FALSE(r.screens[1].contains("TAX RETURN SUMMARY")) << r.screens[1].all();
    EXPECT_NE(r.screens[1].text(1).find("IT-201"), std::string::npos);
}

// -------------------------------------------------- a return built in memory

class FormLists : public SupportFixture {};

TEST_F(FormLists, FifteenthEntryAloneOnTheSecondPage)
{
    new_return(1);
    for (int n = 0; n < 14; ++n) statement_on_main(n, 0);
    ASSERT_EQ(return_list.last_form_index, 14);
    std::memcpy(return_file.return_file_name, "SMITH   ", 9);
    queue_keys(*queue, {key::pgdn, key::esc});
    EXPECT_EQ(return_forms_list(24), key::esc);
    EXPECT_EQ(screen_text(4, 20, 27), "SMITH   ");
    EXPECT_EQ(screen_text(7, 5, 24), "Supporting Statement");
    EXPECT_EQ(screen_text(8, 3, 78), std::string(76, ' '));
    EXPECT_EQ(screen_text(22, 11, 14), "PGUP");
    EXPECT_EQ(screen_text(22, 17, 20), "    ");

    queue_keys(*queue, {key::esc});
    EXPECT_EQ(return_forms_list(24), key::esc);
    EXPECT_EQ(screen_text(22, 11, 14), "    ");
    EXPECT_EQ(screen_text(22, 17, 20), "PGDN");
    EXPECT_EQ(screen_text(20, 5, 24), "Supporting Statement");
}

TEST_F(FormLists, CursorMovesToTheNextPageAfterItsLastRow)
{
    new_return(1);
    for (int n = 0; n < 14; ++n) statement_on_main(n, 0);
    std::vector<int> keys_down(14, key::down);
    for (int k : keys_down) queue_keys(*queue, {k});
    queue_keys(*queue, {' ', key::up, '+', key::enter});
    EXPECT_EQ(return_forms_list(11), key::enter);
    EXPECT_EQ(form_lists.row_marks[14], '+');
    EXPECT_EQ(form_lists.row_marks[13], '+');
    // Up from the top of the second page went back to the first
    EXPECT_EQ(screen_text(22, 11, 14), "    ");
    EXPECT_EQ(screen_text(22, 17, 20), "PGDN");
}

TEST_F(FormLists, FormWithoutDefinitionIsNotListed)
{
    new_return(1);
    current(0);
    ASSERT_NE(forms.form_table[9].def_offset, 0);
    const std::string title = forms.form_table[9].title;
    queue_keys(*queue, {key::esc});
    all_forms_list(1);
    std::string shown;
    for (int row = 4; row <= 22; ++row) shown += screen_text(row, 1, 80) + "\n";
    EXPECT_NE(shown.find(title), std::string::npos) << shown;

    forms.form_table[9].def_offset = 0;
    queue_keys(*queue, {key::esc});
    all_forms_list(1);
    shown.clear();
    for (int row = 4; row <= 22; ++row) shown += screen_text(row, 1, 80) + "\n";
    EXPECT_EQ(shown.find(title), std::string::npos) << shown;
    EXPECT_EQ(forms.resident_form, 1);
}

TEST_F(FormLists, GoToFormTakesTheFirstMarkedRow)
{
    new_return(1);
    current(0);
    add_form_to_return(3);  // display order: main, form 2, form 3
    // marks on rows 2 and 1, cursor on row 0: form 2 is edited; Esc leaves it
    queue_keys(*queue, {key::down, key::down, '+', key::up, '+', key::up, key::enter, key::esc});
    go_to_form(1);
    EXPECT_NE(screen_text(1, 1, 80).find(forms.form_table[2].title), std::string::npos)
        << screen_text(1, 1, 80);
    EXPECT_EQ(forms.resident_form, 1);
    // only the main form marked: nothing is edited
    reset_screen_for_test();
    queue_keys(*queue, {'+', key::enter});
    go_to_form(1);
    EXPECT_EQ(screen_text(1, 1, 80).find(forms.form_table[2].title), std::string::npos);
}

// A screen file in the program's directory, without the layout file beside
// it, whose first mark of the forms list is a wide text line instead of one
// character: drawn as a text it would read on through the marks of the rows
// below (and past the marks at the end of the list). The line is refused
// and shows blanks; the rest of the list is drawn as shipped.
TEST_F(FormLists, WideMarkLineNeverReadsPastItsMark)
{
    std::string bytes = fixture::shipped_screen_file("NYSCRN1.S91");
    const std::size_t type_at = fixture::screen_line_record(bytes, 10, 1);  // row 1's mark
    ASSERT_NE(type_at, 0u);
    ASSERT_EQ(bytes[type_at] & 0x0F, 1);  // a one-character line as shipped
    bytes[type_at] = static_cast<char>(bytes[type_at] & 0xF0);  // now a text
    bytes[type_at + 1] = static_cast<char>((bytes[type_at + 1] & 0x80) | 60);
    {
        std::ofstream(std::string(drive_c) + "/NYSCRN1.S91", std::ios::binary) << bytes;
    }
    switch_screen_file("NYSCRN1.S91");
    ASSERT_EQ(activate_form(0), 1);
    const LineDef& mark = forms.screen_set.line_defs[forms.form_table[0].page_first_line[10] + 1];
    ASSERT_EQ(type_letter(mark.type_byte), 'A');
    ASSERT_EQ(mark.width, 60);
    const LineDef& title = (&mark)[1];
    ASSERT_EQ(title.row, mark.row);

    new_return(1);
    current(0);
    add_form_to_return(3);
    // rows 0 and 1 marked, the cursor left on row 1
    queue_keys(*queue, {'+', key::down, '+', key::esc});
    EXPECT_EQ(return_forms_list(24), key::esc);
    ASSERT_EQ(form_lists.row_marks[1], '+');
    const std::string before_title = screen_text(mark.row, mark.column, title.column - 1);
    EXPECT_EQ(before_title.find('+'), std::string::npos) << before_title;
    EXPECT_EQ(mark.value, nullptr);
    EXPECT_NE(screen_text(mark.row, 1, 80).find(forms.form_table[1].title), std::string::npos)
        << screen_text(mark.row, 1, 80);
}

TEST_F(FormLists, SummaryRowsFollowTheMainForm)
{
    struct Case {
        int main_form;
        int form;      // the form whose line is set
        int line;
        int row;       // summary row (1 to 13) that shows it
    };
    const Case cases[] = {
        {1, 1, mv::federal_agi, 1},  {1, 1, mv::ny_agi, 3},        {1, 1, 73, 4},
        {1, 1, mv::nyc_tax, 8},      {1, 1, mv::penalty, 11},      {1, 1, mv::balance_due, 13},
        {15, 15, 30, 1},             {15, 15, 30, 3},              {15, 15, 53, 8},
        {15, 1, mv::total_payments, 10}, {11, 11, 116, 7},         {11, 11, 117, 9},
        {11, 1, mv::overpaid, 12},
    };
    for (const Case& c : cases) {
        new_return(c.main_form);
        set_amount(c.form, c.line, 123456);
        queue_keys(*queue, {'x'});
        return_summary();
        EXPECT_EQ(screen_text(6 + c.row, 54, 64), "    1234.56")
            << "main " << c.main_form << " line " << c.line << " row " << c.row;
        EXPECT_STREQ(forms.screen_file_name, "NYSCRN1.S91");
    }
}

TEST_F(FormLists, SummaryOfShortReturnSubtractsItsLines)
{
    new_return(15);
    set_amount(15, 31, 500000);
    set_amount(15, 33, 100000);
    set_amount(15, 34, 50000);
    set_amount(15, 30, 1000000);
    set_amount(1, mv::penalty, 777);  // the short return has no penalty row
    queue_keys(*queue, {'x'});
    return_summary();
    EXPECT_EQ(screen_text(8, 54, 64), "    3500.00");
    EXPECT_EQ(screen_text(9, 54, 64), "   13500.00");
    EXPECT_EQ(screen_text(17, 54, 64), "           ");
}

// Sums of amounts near the 32-bit limit stop at the largest amount instead
// of wrapping round to a negative total.
TEST_F(FormLists, SummarySumsStayInRange)
{
    struct Case {
        int main_form;
        std::vector<std::pair<int, int>> lines;  // form, line, each set to two billion cents
        int row;
    };
    const Case cases[] = {
        {1, {{1, mv::nyc_tax}, {1, mv::yonkers_surcharge}}, 8},
        {1, {{1, mv::state_tax}, {1, mv::attachment_other_taxes}}, 7},
        {1, {{1, mv::percentage_credit}, {1, mv::household_credit}}, 9},
        {1, {{1, 44}, {1, 45}}, 2},
        {15, {{15, 31}, {15, 30}}, 3},
        {15, {{15, 50}, {15, 56}}, 8},
        {11, {{11, 69}, {11, 70}}, 2},
    };
    for (const Case& c : cases) {
        new_return(c.main_form);
        for (auto [form, line] : c.lines) set_amount(form, line, 2000000000);
        queue_keys(*queue, {'x'});
        return_summary();
        EXPECT_EQ(screen_text(6 + c.row, 54, 64), "21474836.47") << "main " << c.main_form << " row " << c.row;
    }
}

}  // namespace
