// Deleting forms: what goes with a deleted form, renumbering the copies
// that remain with their values and carried results, closing the gaps in
// the list, and the marks and the question of the delete list.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/e2e/harness.h"
#include "tests/forms/support_fixture.h"

namespace {

constexpr int credits_line = 87;   // form 1: form 2 attaches here
constexpr int min_tax_line = 10;   // form 2: form 3 attaches here

class Deleting : public SupportFixture {
protected:
    static void delete_and_compact(int k)
    {
        delete_entry(k);
        compact_list();
    }
};

class DeletingCopies : public SupportFixture, public ::testing::WithParamInterface<char> {};

TEST_P(DeletingCopies, EarlierCopyGoesAndTheOthersKeepTheirValues)
{
    shell.work_file_mode = GetParam();
    new_return(1);
    int lines[3];
    for (int n = 0; n < 3; ++n) lines[n] = support_line(1, statement_form, n);
    int a = statement_on_main(0, 11100);
    int b = statement_on_main(1, 22200);
    int c = statement_on_main(2, 33300);
    ASSERT_EQ(a, 1);
    ASSERT_EQ(b, 2);
    ASSERT_EQ(c, 3);
    current(0);
    set_amount(1, lines[0], 11100);

    delete_entry(a);
    compact_list();

    ASSERT_EQ(return_list.last_form_index, 2);
    const FormEntry& table = forms.form_table[statement_form];
    EXPECT_EQ(table.copy_count, 2);
    EXPECT_EQ(table.first_copy, 1);
    EXPECT_EQ(table.last_copy, 2);
    EXPECT_EQ(return_list.list[1].copy_number, 1);
    EXPECT_EQ(return_list.list[1].parent_line, lines[1]);
    EXPECT_EQ(return_list.list[1].next_copy, 2);
    EXPECT_EQ(return_list.list[2].copy_number, 2);
    EXPECT_EQ(return_list.list[2].parent_line, lines[2]);
    EXPECT_EQ(return_list.list[2].next_copy, 2);
    EXPECT_EQ(find_copy(statement_form, 2), 2);
    // the parent's lines follow the moved entries; the deleted one is cleared
    EXPECT_EQ(forms.main_links[lines[0]], 0);
    EXPECT_EQ(forms.main_links[lines[1]], 1);
    EXPECT_EQ(forms.main_links[lines[2]], 2);
    EXPECT_EQ(amount(1, lines[0]), 0);
    // the values stay with their copies, whichever order they are visited in
    for (int k : {2, 1, 0, 2, 1}) {
        current(k);
        if (k == 0) continue;
        EXPECT_EQ(amount(statement_form, statement_amount_line), k == 1 ? 22200 : 33300) << k;
    }
    // a copy added afterwards starts blank and is the third
    int d = statement_on_main(3, 0);
    EXPECT_EQ(return_list.list[d].copy_number, 3);
    EXPECT_EQ(amount(statement_form, statement_amount_line), 0);
    current(1);
    EXPECT_EQ(amount(statement_form, statement_amount_line), 22200);
}

INSTANTIATE_TEST_SUITE_P(WorkFileModes, DeletingCopies, ::testing::Values('1', '2'));

TEST_F(Deleting, FormGoesWithEverythingAttachedToIt)
{
    new_return(1);
    current(0);
    add_form_to_return(3);  // form 2, then form 3 on its line 10
    add_form_to_return(9);
    int statement_line = support_line(2, statement_form);
    current(1);
    int s = open_support(1, statement_line);
    ASSERT_EQ(s, 4);
    ASSERT_EQ(return_list.last_form_index, 4);

    delete_and_compact(1);

    EXPECT_EQ(return_list.last_form_index, 0);
    for (int n : {2, 3, 9, statement_form}) {
        EXPECT_EQ(forms.form_table[n].copy_count, 0) << n;
        EXPECT_EQ(forms.form_table[n].first_copy, 0) << n;
        EXPECT_EQ(forms.form_table[n].last_copy, 0) << n;
    }
    EXPECT_EQ(forms.main_links[credits_line], 0);
}

TEST_F(Deleting, ParentLineFedByTheFormIsCleared)
{
    new_return(1);
    current(0);
    add_form_to_return(3);
    add_form_to_return(9);
    current(1);
    set_amount(2, min_tax_line, 98700);
    set_amount(2, 0, 12300);
    ASSERT_EQ(forms.form_links[2][min_tax_line], 2);

    delete_and_compact(2);

    ASSERT_EQ(return_list.last_form_index, 2);
    EXPECT_EQ(return_list.list[2].form, 9);
    current(1);
    EXPECT_EQ(amount(2, min_tax_line), 0);
    EXPECT_EQ(forms.form_links[2][min_tax_line], 0);
    // form 9 moved down one place; its line still leads to it
    EXPECT_EQ(forms.form_links[2][0], 2);
    EXPECT_EQ(amount(2, 0), 12300);
    EXPECT_EQ(forms.form_table[9].first_copy, 2);
    EXPECT_EQ(return_list.list[2].next_copy, 2);
}

// Copies of forms 5 and 6 keep their calculated results in per-copy slots;
// deleting copy 1 moves copy 2's results and its own supporting forms down.
TEST_F(Deleting, UnlinkMovesCarriedResultsOfLaterCopies)
{
    for (int f : {5, 6}) {
        reset_carried_values();
        return_list.last_form_index = 3;
        std::memset(&return_list.list[0], 0, sizeof return_list.list[0]);
        return_list.list[0].form = 1;
        auto copy = [](int k, int form, int number, int parent_form, int parent_copy, int next) {
            ReturnForm& r = return_list.list[k];
            r = ReturnForm{};
            r.form = static_cast<uint8_t>(form);
            r.copy_number = static_cast<uint8_t>(number);
            r.parent_form = static_cast<uint8_t>(parent_form);
            r.parent_copy = static_cast<uint8_t>(parent_copy);
            r.next_copy = static_cast<uint8_t>(next);
        };
        copy(1, f, 1, 1, 1, 2);
        copy(2, f, 2, 1, 1, 2);
        copy(3, statement_form, 1, f, 2, 3);
        FormEntry& table = forms.form_table[f];
        table.copy_count = 2;
        table.first_copy = 1;
        table.last_copy = 2;
        CarriedValues& v = carried_values;
        char* status = f == 5 ? v.nyc203_status : v.y203_status;
        Money* tax = f == 5 ? v.nyc203_tax : v.y203_tax;
        Money* wages = f == 5 ? v.nyc203_wages : v.y203_wages;
        Money* self_employment = f == 5 ? v.nyc203_self_employment : v.y203_self_employment;
        status[1] = '1';
        status[2] = '2';
        tax[1] = 100;
        tax[2] = 200;
        wages[2] = 2000;
        self_employment[2] = 20000;

        unlink_copy(1);

        EXPECT_EQ(status[1], '2') << f;
        EXPECT_EQ(tax[1], 200) << f;
        EXPECT_EQ(wages[1], 2000) << f;
        EXPECT_EQ(self_employment[1], 20000) << f;
        EXPECT_EQ(return_list.list[2].copy_number, 1) << f;
        EXPECT_EQ(return_list.list[3].parent_copy, 1) << f;
        EXPECT_EQ(table.first_copy, 2) << f;
        EXPECT_EQ(table.last_copy, 2) << f;
    }
    // the other form's results stay where they are
    EXPECT_EQ(carried_values.nyc203_tax[1], 0);
}

TEST_F(Deleting, UnlinkingTheLastOrOnlyCopyMendsTheChain)
{
    struct Case {
        int copies;
        int removed;    // list index of the copy to unlink
        int first, last;
        int new_last_next;  // next_copy of the new last copy
    };
    const Case cases[] = {
        {3, 3, 1, 2, 2},
        {3, 2, 1, 3, 3},
        {1, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        return_list.last_form_index = static_cast<int16_t>(c.copies);
        for (int k = 1; k <= c.copies; ++k) {
            ReturnForm& r = return_list.list[k];
            r = ReturnForm{};
            r.form = statement_form;
            r.copy_number = static_cast<uint8_t>(k);
            r.parent_form = 1;
            r.next_copy = static_cast<uint8_t>(k < c.copies ? k + 1 : k);
        }
        FormEntry& table = forms.form_table[statement_form];
        table.first_copy = 1;
        table.last_copy = static_cast<uint8_t>(c.copies);
        unlink_copy(c.removed);
        EXPECT_EQ(table.first_copy, c.first) << c.removed;
        EXPECT_EQ(table.last_copy, c.last) << c.removed;
        if (c.new_last_next >= 0) {
            EXPECT_EQ(return_list.list[c.last].next_copy, c.new_last_next) << c.removed;
            EXPECT_EQ(return_list.list[1].next_copy, c.removed == 2 ? 3 : 2) << c.removed;
        }
    }
}

TEST_F(Deleting, RenumberLowersIndexesFromTheGap)
{
    return_list.last_form_index = 3;
    return_list.list[1].next_copy = 1;
    return_list.list[2].next_copy = 3;
    return_list.list[3].next_copy = 3;
    forms.form_table[4].first_copy = 2;
    forms.form_table[4].last_copy = 3;
    forms.form_table[4].current_copy = 3;
    forms.form_table[8].first_copy = 1;
    renumber_from(2);
    EXPECT_EQ(return_list.list[1].next_copy, 1);
    EXPECT_EQ(return_list.list[2].next_copy, 2);
    EXPECT_EQ(return_list.list[3].next_copy, 2);
    EXPECT_EQ(forms.form_table[4].first_copy, 1);
    EXPECT_EQ(forms.form_table[4].last_copy, 2);
    EXPECT_EQ(forms.form_table[4].current_copy, 2);
    EXPECT_EQ(forms.form_table[8].first_copy, 1);
}

TEST_F(Deleting, MainFormMarkedShowsMessage9AndDeletesNothing)
{
    new_return(1);
    current(0);
    add_form_to_return(2);
    queue_keys(*queue, {'+', key::down, '+', key::enter});
    EXPECT_EQ(delete_forms(), -1);
    EXPECT_EQ(message_line(), message(9));
    EXPECT_EQ(return_list.last_form_index, 1);
    EXPECT_EQ(forms.form_table[2].copy_count, 1);
}

TEST_F(Deleting, EnterWithoutMarksAsksForTheCursorRow)
{
    new_return(1);
    current(0);
    add_form_to_return(2);
    // No: nothing goes, but the list was left with Enter.
    queue_keys(*queue, {key::down, key::enter, 'N'});
    EXPECT_EQ(delete_forms(), -1);
    EXPECT_EQ(form_lists.row_marks[1], '+');
    EXPECT_EQ(return_list.last_form_index, 1);
    // Yes: the form under the cursor goes.
    queue_keys(*queue, {key::down, key::enter, 'Y'});
    EXPECT_EQ(delete_forms(), -1);
    EXPECT_EQ(return_list.last_form_index, 0);
    EXPECT_EQ(forms.form_table[2].copy_count, 0);
    // Esc leaves the list without deleting.
    add_form_to_return(2);
    queue_keys(*queue, {key::down, '+', key::esc});
    EXPECT_EQ(delete_forms(), -2);
    EXPECT_EQ(return_list.last_form_index, 1);
}

TEST_F(Deleting, MarksToggleAndTheFirstMarkedRowsGo)
{
    new_return(1);
    current(0);
    add_form_to_return(3);   // entries 1 (form 2) and 2 (form 3)
    add_form_to_return(16);  // entry 3
    // display order: main, form 2, form 3, form 16
    queue_keys(*queue, {key::down, ' ', key::down, ' ', ' ', key::down, '+', key::up, '-', key::enter});
    ASSERT_EQ(return_forms_list(11), key::enter);
    EXPECT_EQ(std::string(form_lists.row_marks, 4), " + +");
    EXPECT_EQ(form_lists.form_list_count, 4);
    EXPECT_EQ(form_lists.form_list[2], 2);
    EXPECT_EQ(form_lists.form_list[3], 3);
}

TEST_F(Deleting, FromTheEditorTellsWhetherTheEditedCopyIsGone)
{
    new_return(1);
    int a = statement_on_main(0, 100);
    int b = statement_on_main(1, 200);
    // Deleting the other copy: the edited one is renumbered away from its
    // entry, and the editor must leave it.
    current(b);
    queue_keys(*queue, {key::down, key::enter, 'Y'});
    EXPECT_EQ(delete_forms_from_editor(statement_form, 2, b), 1);
    EXPECT_EQ(return_list.last_form_index, 1);
    // Leaving the list: the edited copy is still there.
    current(1);
    queue_keys(*queue, {key::esc});
    EXPECT_EQ(delete_forms_from_editor(statement_form, 1, 1), 0);
    EXPECT_EQ(forms.resident_form, statement_form);
    (void)a;
}

}  // namespace

namespace {

// Alt-D in the editor: the main form cannot go and says so; another form
// goes after the question and leaves the list.
TEST(DeletingE2E, AltDRefusesTheMainFormAndDeletesAnother)
{
    e2e::Session session;
    e2e::RunResult r = session.run(
        "11<F8><Down><Down><Down><Enter><Esc><Esc><Alt-D><dump>+<Enter><dump>"
        "<Alt-D><Down><Enter><dump>Y<Alt-R><dump><Esc><Esc>Q");
    ASSERT_GE(r.screens.size(), 4u) << r.stderr_text;
    const std::string title = "Credits and Other Taxes IT-201-ATT";
    EXPECT_TRUE(r.screens[0].contains("Mark forms to delete")) << r.screens[0].all();
    EXPECT_TRUE(r.screens[0].contains(title));
    EXPECT_EQ(r.screens[1].text(24, 3, 24), "Can't delete main form") << r.screens[1].all();
    EXPECT_NE(r.screens[1].text(1).find("IT-201"), std::string::npos);
    EXPECT_TRUE(r.screens[2].contains("Are you sure you want to delete tax form(s)?"));
    EXPECT_TRUE(r.screens[3].contains("FORMS OF THE TAX RETURN")) << r.screens[3].all();
    EXPECT_FALSE(r.screens[3].contains(title)) << r.screens[3].all();
}

}  // namespace
