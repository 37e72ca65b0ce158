// Tab and Enter walk a page's enterable lines in the order of their
// definition, so on every page of every shipped form and program screen that
// order must be the page's reading order: top to bottom, and left to right
// within a row (on the two-column forms, the federal column before the New
// York one). A page whose order differs on purpose is listed with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/forms.h"
#include "tests/forms_data/compiled_forms.h"

namespace {

struct Place {
    int line, row, column;
};

// The enterable lines of one page, in definition order, as "line L (row R,
// column C)" wherever one of them comes before the line that precedes it.
std::vector<std::string> out_of_order(int form, int page)
{
    const FormEntry& entry = forms.form_table[form];
    std::vector<std::string> faults;
    Place previous{-1, 0, 0};
    for (int k = entry.page_first_line[page]; k < entry.page_first_line[page + 1] && k <= entry.last_line; ++k) {
        const LineDef& d = forms.line_defs[k];
        if (line_protected(d)) continue;
        const Place here{k, d.row, d.column};
        if (previous.line >= 0 &&
            (here.row < previous.row || (here.row == previous.row && here.column < previous.column)))
            faults.push_back("line " + std::to_string(here.line) + " (row " + std::to_string(here.row) + ", column " +
                             std::to_string(here.column) + ") comes after line " + std::to_string(previous.line) +
                             " (row " + std::to_string(previous.row) + ", column " +
                             std::to_string(previous.column) + ")");
        previous = here;
    }
    return faults;
}

class ReadingOrder : public compiled_forms::CompiledFormsTest {
protected:
    // Checks every page of the resident definition of slot n; returns how
    // many pages had enterable lines.
    static int check_pages(int n, const std::string& name)
    {
        const FormEntry& entry = forms.form_table[n];
        int with_lines = 0;
        for (int p = 0; p <= entry.page_count; ++p) {
            bool any = false;
            for (int k = entry.page_first_line[p]; k < entry.page_first_line[p + 1] && k <= entry.last_line; ++k)
                if (!line_protected(forms.line_defs[k])) any = true;
            if (!any) continue;
            ++with_lines;
            for (const std::string& fault : out_of_order(n, p))
                ADD_FAILURE() << name << " page " << p << ": " << fault;
        }
        return with_lines;
    }
};

TEST_F(ReadingOrder, EveryTaxFormPageIsWalkedAsItReads)
{
    int pages = 0;
    for (int n = 1; n <= 17; ++n) {
        activate(n);
        pages += check_pages(n, std::string("form ") + std::to_string(n) + " (" + forms.form_table[n].short_name + ")");
    }
    // Every page of the shipped forms that has enterable lines was looked at.
    EXPECT_EQ(pages, 69);
}

TEST_F(ReadingOrder, EveryProgramScreenPageIsWalkedAsItReads)
{
    for (const char* file : {"NYSCRN1.S91", "NYSCRN2.S91", "NYSCRN3.S91"}) {
        switch_screen_file(file);
        ASSERT_EQ(activate_form(0), 1) << file;
        EXPECT_GT(check_pages(0, file), 0) << file;
    }
}

// The check itself: a page whose second enterable line stands above its
// first is reported, one that reads in order is not.
TEST_F(ReadingOrder, TheCheckSeesALineAboveItsPredecessor)
{
    activate(8);
    const FormEntry& entry = forms.form_table[8];
    const int first = entry.page_first_line[1];
    EXPECT_TRUE(out_of_order(8, 1).empty());
    std::swap(forms.line_defs[first].row, forms.line_defs[first + 1].row);
    EXPECT_EQ(out_of_order(8, 1).size(), 1u);
}

}  // namespace
