// Reading a copy where it is, without a switch: what view_copy shows is
// what making the copy current shows, whichever copies are current, waiting
// in the work file, changed since they were written or never written.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/forms/support_fixture.h"

namespace {

constexpr int nyc_line = 97;  // form 1: form 5 attaches here
constexpr int nyc_form = 5;
constexpr int statement = 7;

class CopyView : public SupportFixture {};

TEST_F(CopyView, ShowsWhatMakingTheCopyCurrentShows)
{
    new_return(1);
    std::vector<int> entries;
    for (int c = 0; c < 3; ++c) {
        entries.push_back(attach(nyc_form, 0, nyc_line));
        set_amount(nyc_form, 20, 1000 + c);
    }
    for (int c = 0; c < 3; ++c) {
        entries.push_back(attach(statement, 0, 52));
        set_amount(statement, 4, 500 + c);
    }
    const int last = return_list.last_form_index;
    std::mt19937 random(1991);
    auto pick = [&] { return static_cast<int>(random() % static_cast<unsigned>(last + 1)); };
    int waiting_viewed = 0;  // views of copies not current
    for (int step = 0; step < 400; ++step) {
        // Some copy is taken up and perhaps changed, then another viewed
        // and made current.
        const int k = pick();
        make_current(k);
        const int n = return_list.list[k].form;
        if (n == nyc_form && random() % 2) set_amount(nyc_form, 21, static_cast<Money>(step));
        if (n == statement && random() % 2) set_amount(statement, 6, static_cast<Money>(step));
        if (n == 1 && random() % 3 == 0) set_amount(1, 23, static_cast<Money>(step));
        const int j = pick();
        const int f = return_list.list[j].form;
        ::CopyView view;
        if (!view_copy(j, view)) continue;
        if (forms.form_table[f].current_copy != j && f != 1) ++waiting_viewed;
        std::vector<uint8_t> viewed(view.values, view.values + view.value_size);
        viewed.insert(viewed.end(), view.links, view.links + view.link_size);
        SCOPED_TRACE("step " + std::to_string(step) + " entry " + std::to_string(j));
        make_current(j);
        std::vector<uint8_t> shown(forms.value_record, forms.value_record + forms.value_record_size);
        shown.insert(shown.end(), forms.line_links, forms.line_links + forms.form_table[f].last_line + 1);
        EXPECT_EQ(viewed, shown);
    }
    EXPECT_GT(waiting_viewed, 50) << "too few copies were viewed in the work file";
}

}  // namespace
