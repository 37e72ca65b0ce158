// The calculations on the widest values a user can type: every number line
// of the main form and of each form it supports holds the same extreme
// value, and the whole return is recalculated. Nothing may crash, hang or
// (under the sanitizers) overflow.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/support/return_fixture.h"

namespace {

class ExtremeValues : public fixture::ReturnFixture {
protected:
    // Every number line of the entry's form gets value (an "I" line its
    // 16-bit limit of the same sign).
    void fill(int entry, int32_t value)
    {
        make_current(entry);
        const int f = return_list.list[entry].form;
        ASSERT_EQ(activate_form(f), 1) << "form " << f;
        const FormEntry& table = forms.form_table[f];
        const int lines = table.page_first_line[table.page_count + 1];
        for (int k = 0; k < lines; ++k) {
            const LineDef& line = forms.line_defs[k];
            if (!line.value) continue;
            switch (type_letter(line.type_byte)) {
            case 'I': {
                int16_t small = value < 0 ? INT16_MIN : value == 0 ? 0 : INT16_MAX;
                std::memcpy(line.value, &small, sizeof small);
                break;
            }
            case 'N':
            case '$':
            case '%':
            case 'Z':
            case '@':
            case 'X': std::memcpy(line.value, &value, sizeof value); break;
            default: break;
            }
        }
    }

    // Each supporting form the main form's lines name, attached once.
    void attach_supporting_forms(int main_form)
    {
        ASSERT_EQ(activate_form(main_form), 1);
        const FormEntry& table = forms.form_table[main_form];
        const int lines = table.page_first_line[table.page_count + 1];
        std::vector<std::pair<int, int>> supports;
        std::set<int> seen;
        for (int k = 0; k < lines; ++k) {
            int c = forms.line_defs[k].support_form;
            if (c > 0 && c < form_count && forms.form_table[c].def_offset != 0 && seen.insert(c).second)
                supports.push_back({c, k});
        }
        for (auto [c, k] : supports) {
            activate_form(main_form);
            attach(c, 0, k);
        }
    }
};

TEST_F(ExtremeValues, WholeReturnRecalculatesOnTheWidestTypedValues)
{
    // The limits of 32 bits, one past a round amount, and what an 11-digit
    // entry wraps to.
    const int32_t values[] = {INT32_MAX, INT32_MIN, INT32_MIN + 1, -1, 1, 999999999,
                              static_cast<int32_t>(99999999999LL * 100 % 4294967296LL)};
    for (int main_form : {1, 11, 15}) {
        for (int32_t value : values) {
            new_return(main_form);
            attach_supporting_forms(main_form);
            for (int entry = 0; entry <= return_list.last_form_index; ++entry) fill(entry, value);
            make_current(0);
            recalculate_return();
            // A second pass starts from the first pass's results.
            recalculate_return();
            EXPECT_GE(return_list.last_form_index, 0) << "main form " << main_form << ", value " << value;
        }
    }
}

}  // namespace
