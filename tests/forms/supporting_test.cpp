// Supporting forms on the return in memory: F6 on a line, the refusals and
// their order, the choice among copies, adding a form with its parents, the
// attachment table, and copies' values through the work file.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/editor.h"
#include "tests/forms/support_fixture.h"

namespace {

constexpr int credits_line = 87;  // form 1: the line form 2 attaches to

class Supporting : public SupportFixture {};

TEST_F(Supporting, LineWithoutSupportingFormShowsMessage15)
{
    new_return(1);
    current(0);
    ASSERT_EQ(forms.line_defs[0].support_form, 0);
    EXPECT_EQ(open_support(0, 0), -1);
    EXPECT_EQ(message_line(), message(15));
    EXPECT_EQ(return_list.last_form_index, 0);
}

TEST_F(Supporting, AttachLineCreatesFormOnceThenOpensIt)
{
    new_return(1);
    current(0);
    ASSERT_EQ(forms.line_defs[credits_line].support_form, 2);
    int k = open_support(0, credits_line);
    ASSERT_EQ(k, 1);
    const ReturnForm& entry = return_list.list[1];
    EXPECT_EQ(entry.form, 2);
    EXPECT_EQ(entry.copy_number, 1);
    EXPECT_EQ(entry.parent_form, 1);
    EXPECT_EQ(entry.parent_copy, 1);
    EXPECT_EQ(entry.parent_line, credits_line);
    EXPECT_EQ(entry.parent_line2, credits_line);
    EXPECT_STREQ(entry.line_label, forms.line_defs[credits_line].code);
    EXPECT_EQ(entry.next_copy, 1);
    EXPECT_EQ(entry.depth, 1);
    EXPECT_EQ(entry.work_file_pos, -1);
    EXPECT_EQ(forms.form_table[2].copy_count, 1);
    EXPECT_EQ(forms.form_table[2].first_copy, 1);
    EXPECT_EQ(forms.form_table[2].last_copy, 1);
    EXPECT_EQ(forms.main_links[credits_line], 1);

    current(0);
    EXPECT_EQ(open_support(0, credits_line), 1);
    EXPECT_EQ(return_list.last_form_index, 1);
}

// Each refusal replaces the message of the one before it.
TEST_F(Supporting, RefusalsShowTheLastApplyingMessage)
{
    struct Case {
        bool no_definition;
        bool list_full;
        bool deep;
        int message;
    };
    const Case cases[] = {
        {true, false, false, 30},
        {false, true, false, 16},
        {false, false, true, 20},
        {true, true, false, 16},
        {false, true, true, 20},
        {true, false, true, 20},
    };
    for (const Case& c : cases) {
        new_return(1);
        current(0);
        int32_t kept_offset = forms.form_table[2].def_offset;
        if (c.no_definition) forms.form_table[2].def_offset = 0;
        if (c.list_full) return_list.last_form_index = max_return_forms - 1;
        if (c.deep) return_list.list[0].depth = max_form_depth;
        clear_message_line();
        EXPECT_EQ(create_supporting_form(2, 0, credits_line), -2) << c.message;
        EXPECT_EQ(message_line(), message(c.message));
        EXPECT_EQ(forms.form_table[2].copy_count, 0);
        EXPECT_EQ(forms.main_links[credits_line], 0);
        forms.form_table[2].def_offset = kept_offset;
        return_list.list[0].depth = 0;
    }
}

TEST_F(Supporting, FormBelowDepthEightIsStillCreated)
{
    new_return(1);
    current(0);
    return_list.list[0].depth = max_form_depth - 1;
    int k = create_supporting_form(2, 0, credits_line);
    ASSERT_EQ(k, 1);
    EXPECT_EQ(return_list.list[k].depth, max_form_depth);
}

// A form that may have three copies, one of them on the line: that copy
// and two "Unused" rows; choosing one creates copy 2.
TEST_F(Supporting, ChoosingUnusedRowCreatesTheNextCopy)
{
    new_return(1);
    forms.form_table[2].max_copies = 3;
    current(0);
    ASSERT_EQ(open_support(0, credits_line), 1);
    current(0);
    queue_keys(*queue, {key::down, key::enter});
    int k = open_support(0, credits_line);
    ASSERT_EQ(k, 2);
    EXPECT_EQ(return_list.list[2].copy_number, 2);
    EXPECT_EQ(return_list.list[1].next_copy, 2);
    EXPECT_EQ(forms.form_table[2].last_copy, 2);
    EXPECT_EQ(forms.form_table[2].copy_count, 2);

    // The list now offers both copies and one "Unused" row.
    current(0);
    queue_keys(*queue, {key::esc});
    EXPECT_EQ(open_support(0, credits_line), -1);
    // Two blank descriptions: the rows tell the copies apart by number.
    EXPECT_EQ(screen_text(7, 30, 35), "Copy 1");
    EXPECT_EQ(screen_text(8, 30, 35), "Copy 2");
    EXPECT_EQ(screen_text(9, 30, 35), "Unused");
    EXPECT_EQ(screen_text(10, 30, 35), "      ");
    EXPECT_EQ(return_list.last_form_index, 2);
}

TEST_F(Supporting, CopyListPagesByThirteenRows)
{
    new_return(1);
    // Every copy of the statement form, chosen from the list of all forms.
    for (int n = 0; n < 15; ++n) statement_on_main(n, n + 1);
    ASSERT_EQ(list_all_copies(statement_form), 15);
    queue_keys(*queue, {key::pgdn, key::down, key::enter});
    int k = choose_copy(statement_form, -1, 0, forms.form_table[statement_form].copy_count - 1);
    EXPECT_EQ(k, copy_choice.rows[14]);
    EXPECT_EQ(screen_text(22, 22, 25), "PGUP");
    EXPECT_EQ(screen_text(22, 28, 31), "    ");

    queue_keys(*queue, {key::esc});
    EXPECT_EQ(choose_copy(statement_form, -1, 0, 14), -1);
    EXPECT_EQ(screen_text(22, 22, 25), "    ");
    EXPECT_EQ(screen_text(22, 28, 31), "PGDN");
}

TEST_F(Supporting, AddingAFormAddsItsMissingParentFirst)
{
    new_return(1);
    current(0);
    add_form_to_return(3);
    ASSERT_EQ(return_list.last_form_index, 2);
    const ReturnForm& parent = return_list.list[1];
    const ReturnForm& child = return_list.list[2];
    EXPECT_EQ(parent.form, 2);
    EXPECT_EQ(parent.parent_line, credits_line);
    EXPECT_EQ(child.form, 3);
    EXPECT_EQ(child.parent_form, 2);
    EXPECT_EQ(child.parent_copy, 1);
    EXPECT_EQ(child.parent_line, 10);
    EXPECT_EQ(child.depth, 2);
    EXPECT_EQ(forms.main_links[credits_line], 1);
    EXPECT_EQ(forms.form_links[2][10], 2);
    activate_form(2);
    EXPECT_STREQ(child.line_label, forms.line_defs[10].code);
    // the form resident before comes back
    current(0);
    add_form_to_return(9);
    EXPECT_EQ(forms.resident_form, 1);
    EXPECT_EQ(return_list.list[3].form, 9);
    EXPECT_EQ(return_list.list[3].parent_line, 0);
    EXPECT_EQ(forms.form_table[2].copy_count, 1);
}

TEST_F(Supporting, AddingToAFullListShowsMessage16)
{
    new_return(1);
    current(0);
    add_form_to_return(2);
    return_list.last_form_index = max_return_forms - 1;
    add_form_to_return(3);
    EXPECT_EQ(message_line(), message(16));
    EXPECT_EQ(return_list.last_form_index, max_return_forms - 1);
    EXPECT_EQ(forms.form_table[3].copy_count, 0);
}

TEST_F(Supporting, CanAddFormByMainForm)
{
    struct Case {
        int main_form;
        int form;
        int message;
    };
    const Case cases[] = {
        {1, 15, 23}, {1, 11, 23}, {1, 1, 0},   {1, 7, 25},  {1, 13, 27},
        {1, 12, 27}, {1, 9, 0},   {1, 3, 0},   {1, 16, 0},  {11, 13, 0},
        {11, 2, 27}, {11, 3, 0},  {15, 14, 0}, {15, 2, 27}, {15, 1, 23},
    };
    for (const Case& c : cases) {
        return_list.list[0].form = static_cast<uint8_t>(c.main_form);
        EXPECT_EQ(can_add_form(c.form), c.message) << "main " << c.main_form << " form " << c.form;
    }
}

TEST_F(Supporting, FindAttachmentUsesReachableRowsOnly)
{
    struct Case {
        int main_form;
        int form;
        int parent;
        int line;
    };
    const Case cases[] = {
        {1, 3, 2, 10},    {11, 3, 12, 10}, {1, 14, 1, 118}, {11, 14, 11, 139},
        {15, 14, 15, 68}, {15, 6, 15, 56}, {1, 13, 0, 0},   {1, 7, 0, 0},
    };
    for (const Case& c : cases) {
        return_list.list[0].form = static_cast<uint8_t>(c.main_form);
        AttachPlace place = find_attachment(c.form);
        EXPECT_EQ(place.parent, c.parent) << "main " << c.main_form << " form " << c.form;
        EXPECT_EQ(place.line1, c.line) << "main " << c.main_form << " form " << c.form;
        EXPECT_EQ(place.line2, c.line) << "main " << c.main_form << " form " << c.form;
    }
}

// The copies of the earnings-tax forms are named by whose form they are;
// a form of one copy keeps whatever description it has.
TEST_F(Supporting, CopyDescriptionsFollowWhoseFormItIs)
{
    struct Case {
        int form;
        int line;  // form 1's line the form attaches to
        char whose;
        const char* description;
    };
    const Case cases[] = {
        {5, 97, '1', "Your NYC-203        "},  {5, 97, '2', "Spouse's NYC-203    "},
        {5, 97, ' ', "Spouse's NYC-203    "},  {6, 101, '1', "Your Y-203          "},
        {6, 101, '2', "Spouse's Y-203      "}, {2, 87, '1', "kept                "},
    };
    for (const Case& c : cases) {
        new_return(1);
        int k = attach(c.form, 0, c.line);
        std::memcpy(return_list.list[k].description, "kept                ", 21);
        set_character(c.form, 0, c.whose);
        current(0);  // the copy need not be current
        describe_copy(c.form, k);
        EXPECT_STREQ(return_list.list[k].description, c.description) << c.form << " '" << c.whose << "'";
    }
}

// A form keeps to its catalogue count of copies (loading refuses a return
// with more), except the statement form: every line that asks for a
// statement gets its own, past that count.
TEST_F(Supporting, CopiesKeepToTheCatalogueCountButStatements)
{
    new_return(11);
    const int count = forms.form_table[statement_form].max_copies;
    ASSERT_GT(count, 1);
    for (int n = 0; n <= count; ++n) statement_on_main(n, n + 1);
    EXPECT_EQ(forms.form_table[statement_form].copy_count, count + 1);

    // The attachment form has one copy; a second one is refused.
    const int attachment_line = support_line(11, 12);
    const int other_line = support_line(11, statement_form, count + 1);
    ASSERT_GE(attachment_line, 0);
    ASSERT_GE(other_line, 0);
    current(0);
    ASSERT_GE(open_support(0, attachment_line), 1);
    const int entries = return_list.last_form_index;
    current(0);
    clear_message_line();
    EXPECT_EQ(create_supporting_form(12, 0, other_line), -2);
    EXPECT_EQ(message_line(), message(22));
    EXPECT_EQ(forms.form_table[12].copy_count, 1);
    EXPECT_EQ(return_list.last_form_index, entries);
    EXPECT_EQ(forms.main_links[other_line], 0);
}

// A new copy refused from the copies list: the form comes back with the
// message, the list does not stay on the screen under the editor.
TEST_F(Supporting, RefusedCopyFromTheListRedrawsTheForm)
{
    new_return(1);
    const int nyc_line = support_line(1, 5);
    ASSERT_GE(nyc_line, 0);
    current(0);
    ASSERT_EQ(open_support(0, nyc_line), 1);
    for (int i = 2; i < max_return_forms; ++i) return_list.list[i] = ReturnForm{};
    return_list.last_form_index = max_return_forms - 1;
    current(0);
    // Page 8, its fourth entry line is the city line; F6 and the "Unused" row.
    queue_keys(*queue, {key::alt_1 + 7, key::tab, key::tab, key::tab, key::f6, key::down, key::enter});
    EXPECT_THROW(edit_form(0), KeysRanOut);
    EXPECT_EQ(message_line(), message(16));
    EXPECT_EQ(screen_text(24, 69, 79), "PG  8 of  9");
    const std::string city = "66  City nonresident earnings tax (NYC-203, press F6) .....";
    EXPECT_EQ(screen_text(8, 3, 2 + static_cast<int>(city.size())), city);
    EXPECT_EQ(forms.form_table[5].copy_count, 1);
}

TEST_F(Supporting, StatementHeadingAndDescription)
{
    new_return(1);
    int line = support_line(1, statement_form);
    current(0);
    int k = open_support(0, line);
    ASSERT_GE(k, 1);
    current(k);
    set_statement_heading(k);
    std::string expected = std::string(forms.form_table[1].title) + " Line " + return_list.list[k].line_label;
    std::string heading = text(statement_form, 0);
    EXPECT_EQ(heading.substr(0, expected.size()), expected);
    EXPECT_EQ(heading.find_first_not_of(' ', expected.size()), std::string::npos);

    set_text(statement_form, 2, "Wages from two jobs here");
    describe_copy(statement_form, k);
    EXPECT_STREQ(return_list.list[k].description, "Wages from two jobs ");
}

// A copy's values survive switching copies, other forms in between, and
// both ways of keeping the work file.
class CopyValues : public SupportFixture, public ::testing::WithParamInterface<char> {};

TEST_P(CopyValues, SurviveSwitchingCopiesAndForms)
{
    shell.work_file_mode = GetParam();
    new_return(1);
    int a = statement_on_main(0, 11100);
    int b = statement_on_main(1, 22200);
    int c = statement_on_main(2, 33300);
    add_form_to_return(2);
    const int order[] = {a, c, 0, b, a, return_list.last_form_index, c, b, a};
    for (int k : order) {
        current(k);
        if (return_list.list[k].form != statement_form) continue;
        Money expected = k == a ? 11100 : k == b ? 22200 : 33300;
        EXPECT_EQ(amount(statement_form, statement_amount_line), expected) << "entry " << k;
    }
    // A value typed later is kept as well.
    current(b);
    set_amount(statement_form, statement_amount_line, 44400);
    current(a);
    current(b);
    EXPECT_EQ(amount(statement_form, statement_amount_line), 44400);
}

INSTANTIATE_TEST_SUITE_P(WorkFileModes, CopyValues, ::testing::Values('1', '2'));

}  // namespace
