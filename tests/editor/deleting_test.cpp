// Deleting forms: what goes with a deleted form, renumbering the copies
// that remain with their values and carried results, closing the gaps in
// the list, and the marks and the question of the delete list.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "returns/returns.h"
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

// Every bookkeeping field of the return against the list itself: the copy
// chains, the counts, the current copies, and each line's link byte to the
// form attached to it (the last one, when copies share the line).
void expect_consistent_list(const char* scenario)
{
    for (int n = 2; n <= 17; ++n) {
        const FormEntry& table = forms.form_table[n];
        int copies = 0;
        for (int i = 1; i <= return_list.last_form_index; ++i)
            if (return_list.list[i].form == n) ++copies;
        ASSERT_EQ(table.copy_count, copies) << scenario << " form " << n;
        if (copies == 0) {
            EXPECT_EQ(table.first_copy, 0) << scenario << " form " << n;
            EXPECT_EQ(table.last_copy, 0) << scenario << " form " << n;
            EXPECT_EQ(table.current_copy, 0) << scenario << " form " << n;
            continue;
        }
        int k = table.first_copy;
        for (int c = 1; c <= copies; ++c) {
            ASSERT_EQ(return_list.list[k].form, n) << scenario << " form " << n << " copy " << c;
            EXPECT_EQ(return_list.list[k].copy_number, c) << scenario << " form " << n;
            int next = return_list.list[k].next_copy;
            if (c == copies) {
                EXPECT_EQ(next, k) << scenario << " form " << n;
                EXPECT_EQ(table.last_copy, k) << scenario << " form " << n;
            } else {
                k = next;
            }
        }
        int current = table.current_copy;
        EXPECT_TRUE(current == 0 || return_list.list[current].form == n) << scenario << " form " << n;
    }
    for (int i = 1; i <= return_list.last_form_index; ++i) {
        const ReturnForm r = return_list.list[i];
        int pe = find_copy(r.parent_form, r.parent_copy);
        ASSERT_EQ(return_list.list[pe].form, r.parent_form) << scenario << " entry " << i;
        EXPECT_EQ(return_list.list[pe].copy_number, r.parent_copy) << scenario << " entry " << i;
        int last_on_line = i;
        for (int j = i + 1; j <= return_list.last_form_index; ++j) {
            const ReturnForm& other = return_list.list[j];
            if (other.parent_form == r.parent_form && other.parent_copy == r.parent_copy &&
                other.parent_line == r.parent_line)
                last_on_line = j;
        }
        activate_form(r.parent_form);
        select_copy(r.parent_form, pe);
        EXPECT_EQ(forms.line_links[r.parent_line], last_on_line) << scenario << " entry " << i;
    }
}

// A return of interleaved copies, statements on the main form and on the
// copies of form 5; each scenario deletes some entries. What remains keeps
// consistent bookkeeping and every copy its own values, in both ways of
// keeping the work file.
class DeletingScenarios : public SupportFixture, public ::testing::WithParamInterface<char> {};

TEST_P(DeletingScenarios, BookkeepingAndValuesFollowEveryDeletion)
{
    constexpr int nyc_line = 97;
    constexpr int nyc_form = 5;
    constexpr int nyc_amount = 20;
    struct Case {
        const char* name;
        std::vector<int> deleted;   // list indexes of the return built below
        std::vector<int> survivors; // the entries that remain, by their index before
    };
    const Case cases[] = {
        {"first NYC copy", {1}, {2, 3, 4, 5, 6}},
        {"second NYC copy", {3}, {1, 2, 5, 6, 7}},
        {"statement between copies", {2}, {1, 3, 4, 5, 6, 7}},
        {"statement of a later copy", {4}, {1, 2, 3, 5, 6, 7}},
        {"two statements", {2, 5}, {1, 3, 4, 6, 7}},
        {"both NYC copies", {1, 3}, {2, 5, 6}},
        {"the last entry", {7}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        shell.work_file_mode = GetParam();
        new_return(1);
        const int main_lines[2] = {support_line(1, statement_form, 0), support_line(1, statement_form, 1)};
        const int nyc_statement_line = support_line(nyc_form, statement_form, 0);
        // Each entry gets a value of its own, 1000 times its index.
        std::vector<Money> value(8, 0);
        auto mark = [&](int k) {
            int n = return_list.list[k].form;
            set_amount(n, n == nyc_form ? nyc_amount : statement_amount_line, 1000 * k);
            value[k] = 1000 * k;
        };
        mark(attach(nyc_form, 0, nyc_line));                     // 1: NYC copy 1
        mark(attach(statement_form, 0, main_lines[0]));          // 2: statement 1
        mark(attach(nyc_form, 0, nyc_line));                     // 3: NYC copy 2
        mark(attach(statement_form, 3, nyc_statement_line));     // 4: on NYC copy 2
        mark(attach(statement_form, 0, main_lines[1]));          // 5: statement 3
        int credits = attach(2, 0, 87);                          // 6: form 2
        set_amount(2, 11, 6000);
        value[credits] = 6000;
        mark(attach(statement_form, 1, nyc_statement_line));     // 7: on NYC copy 1
        ASSERT_EQ(return_list.last_form_index, 7) << c.name;
        // Deleting a copy takes its statements with it.
        std::vector<int> expected_values;
        for (int k : c.survivors) expected_values.push_back(value[k]);

        for (int k : c.deleted) delete_entry(k);
        compact_list();

        ASSERT_EQ(return_list.last_form_index, static_cast<int>(c.survivors.size())) << c.name;
        expect_consistent_list(c.name);
        for (int i = 1; i <= return_list.last_form_index; ++i) {
            current(i);
            int n = return_list.list[i].form;
            Money got = amount(n, n == nyc_form ? nyc_amount : n == 2 ? 11 : statement_amount_line);
            EXPECT_EQ(got, expected_values[static_cast<std::size_t>(i - 1)]) << c.name << " entry " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WorkFileModes, DeletingScenarios, ::testing::Values('1', '2'));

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

// Forms that name each other as parents (only a damaged file could hold
// them): deleting one takes both and ends.
TEST_F(Deleting, FormsNamingEachOtherAsParentsAreDeletedOnce)
{
    new_return(1);
    current(0);
    add_form_to_return(3);  // form 2 on the main form, form 3 on form 2
    ASSERT_EQ(return_list.last_form_index, 2);
    ASSERT_EQ(return_list.list[1].form, 2);
    ASSERT_EQ(return_list.list[2].form, 3);
    return_list.list[1].parent_form = 3;
    return_list.list[1].parent_copy = 1;

    delete_and_compact(1);

    EXPECT_EQ(return_list.last_form_index, 0);
    EXPECT_EQ(forms.form_table[2].copy_count, 0);
    EXPECT_EQ(forms.form_table[3].copy_count, 0);
    EXPECT_EQ(return_list.list[0].form, 1);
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
