// The return in memory: which copy's values are in a form's record, the
// work file where the other copies wait, finding copies, listing the
// return in display order, and blank values.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/forms/support_fixture.h"

namespace {

constexpr int credits_line = 87;  // form 1: form 2 attaches here
constexpr int nyc_line = 97;      // form 1: form 5 attaches here
constexpr int nyc_form = 5;
constexpr int credits_form = 2;
constexpr int other_state_form = 9;  // attaches to line 0 of form 2

class ReturnInMemory : public SupportFixture {
protected:
    long work_file_size() const
    {
        std::error_code error;
        auto size = std::filesystem::file_size(drive_c + "/TEMP!.S91", error);
        return error ? -1 : static_cast<long>(size);
    }
    // The bytes of one copy's record in the work file: its values, then a
    // link byte per line.
    static long record_size(int n)
    {
        activate_form(n);
        return forms.form_table[n].value_size + forms.form_table[n].last_line + 1;
    }
};

class WorkFile : public ReturnInMemory, public ::testing::WithParamInterface<char> {};

TEST_P(WorkFile, CopiesGoThroughItAndSingleFormsNever)
{
    shell.work_file_mode = GetParam();
    new_return(1);
    ASSERT_EQ(work_file_size(), GetParam() == '2' ? 0 : -1);
    const long record = record_size(nyc_form);

    // A form of one copy keeps its values in its record.
    int credits = attach(credits_form, 0, credits_line);
    set_amount(credits_form, 11, 4200);
    current(0);
    current(credits);
    current(0);
    EXPECT_LE(work_file_size(), 0);

    int first = attach(nyc_form, 0, nyc_line);
    set_amount(nyc_form, 20, 1111);
    EXPECT_LE(work_file_size(), 0);
    // Creating copy 2 writes copy 1 at the end of the file.
    int second = attach(nyc_form, 0, nyc_line);
    EXPECT_EQ(return_list.list[first].work_file_pos, 0);
    EXPECT_EQ(return_list.list[second].work_file_pos, -1);
    EXPECT_EQ(work_file_size(), record);
    set_amount(nyc_form, 20, 2222);

    // Back to copy 1: copy 2 is appended, copy 1 read back.
    current(first);
    EXPECT_EQ(amount(nyc_form, 20), 1111);
    EXPECT_EQ(return_list.list[second].work_file_pos, record);
    EXPECT_EQ(work_file_size(), 2 * record);

    // Later saves rewrite a copy's own bytes: the file keeps its size.
    set_amount(nyc_form, 20, 3333);
    for (int k : {second, first, second, first}) current(k);
    EXPECT_EQ(work_file_size(), 2 * record);
    EXPECT_EQ(return_list.list[first].work_file_pos, 0);
    EXPECT_EQ(return_list.list[second].work_file_pos, record);
    EXPECT_EQ(amount(nyc_form, 20), 3333);
    current(second);
    EXPECT_EQ(amount(nyc_form, 20), 2222);
    current(credits);
    EXPECT_EQ(amount(credits_form, 11), 4200);
}

INSTANTIATE_TEST_SUITE_P(Modes, WorkFile, ::testing::Values('1', '2'));

// Form 5, another form, form 5 again: the one WorkArea gives each form its
// values back, including values typed in between.
TEST_F(ReturnInMemory, SwitchingFormsRestoresTheirValues)
{
    new_return(1);
    int credits = attach(credits_form, 0, credits_line);
    int nyc = attach(nyc_form, 0, nyc_line);
    set_amount(nyc_form, 20, 5005);
    set_text(nyc_form, 6, "ACME WIDGETS");
    int other = attach(other_state_form, credits, 0);
    set_amount(other_state_form, 5, 9009);
    current(nyc);
    EXPECT_EQ(amount(nyc_form, 20), 5005);
    EXPECT_EQ(std::string(text(nyc_form, 6)).substr(0, 12), "ACME WIDGETS");
    set_amount(nyc_form, 21, 6006);
    current(other);
    EXPECT_EQ(amount(other_state_form, 5), 9009);
    current(nyc);
    EXPECT_EQ(amount(nyc_form, 20), 5005);
    EXPECT_EQ(amount(nyc_form, 21), 6006);
}

TEST_F(ReturnInMemory, FindCopyFollowsTheChain)
{
    new_return(1);
    forms.form_table[nyc_form].max_copies = 3;
    attach(credits_form, 0, credits_line);
    int copies[3];
    for (int& k : copies) k = attach(nyc_form, 0, nyc_line);
    attach(statement_form, 0, 0);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(find_copy(nyc_form, c), copies[c - 1]) << c;
    EXPECT_EQ(find_copy(1, 1), 0);
    EXPECT_EQ(find_copy(nyc_form, 4), copies[2]);  // the last copy holds its own index
}

// Display order: the main form, form 2, then the copies of form 5 in
// copy order, whatever order they were added in.
TEST_F(ReturnInMemory, FormsAreListedInDisplayOrder)
{
    new_return(1);
    int a = attach(nyc_form, 0, nyc_line);
    int statement = attach(statement_form, 0, 0);
    int credits = attach(credits_form, 0, credits_line);
    int b = attach(nyc_form, 0, nyc_line);
    uint8_t out[max_return_forms];
    ASSERT_EQ(list_return_forms(out, max_return_forms), 4);
    const std::vector<int> expected = {0, credits, a, b, statement};
    EXPECT_EQ(std::vector<int>(out, out + 5), expected);
    // a list with no room takes what fits
    uint8_t two[2];
    EXPECT_EQ(list_return_forms(two, 2), 1);
    EXPECT_EQ(two[1], credits);
}

TEST_F(ReturnInMemory, ClearedValuesAreBlanks)
{
    new_return(1);
    activate_form(1);
    set_text(1, 0, "SOMEBODY");
    forms.main_links[5] = 0x85;
    clear_form_values(1);
    EXPECT_EQ(character(1, 18), '1');  // the filing status
    EXPECT_EQ(forms.main_links[5], 0);
    const LineDef& name = forms.line_defs[0];
    ASSERT_EQ(type_letter(name.type_byte), 'A');
    EXPECT_EQ(std::string(text(1, 0)), std::string(name.width, ' '));

    // Every type letter of a supporting form gets its blank.
    int k = attach(nyc_form, 0, nyc_line);
    ASSERT_EQ(return_list.list[k].form, nyc_form);
    const FormEntry& entry = forms.form_table[nyc_form];
    for (int line = 0; line <= entry.last_line; ++line) {
        const LineDef& def = forms.line_defs[line];
        if (!def.value) continue;
        switch (type_letter(def.type_byte)) {
        case 'A': EXPECT_EQ(std::string(text(nyc_form, line)), std::string(def.width, ' ')) << line; break;
        case 'B': EXPECT_EQ(character(nyc_form, line), ' ') << line; break;
        case 'Y': EXPECT_EQ(character(nyc_form, line), '_') << line; break;
        case 'I': {
            int16_t v;
            std::memcpy(&v, def.value, sizeof v);
            EXPECT_EQ(v, 0) << line;
            break;
        }
        default: EXPECT_EQ(amount(nyc_form, line), 0) << line; break;
        }
    }
}

}  // namespace
