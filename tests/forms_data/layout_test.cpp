// How the tax form pages read: a blank sets every entry field off from the
// texts beside it, and a page's heading on the double line of row 2 stands
// centred with a blank on each side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

class FormLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::dos::reset();
        platform::dos::map_drive('C', RE91_DATA_DIR);
        platform::dos::set_drive(2);
        reset_forms_state();
        reset_video_state();
        ASSERT_EQ(read_form_catalogue(), 1);
        allocate_form_memory();
    }

    // The page's fixed texts alone on an empty screen (cells left 0 where
    // nothing is drawn).
    static platform::VideoPage& texts_of(int n, int p)
    {
        platform::VideoPage& page = platform::page();
        for (auto& row : page.cells)
            for (auto& cell : row) cell = platform::Cell{0, 0};
        draw_texts(n, p);
        return page;
    }

    static bool empty(const platform::VideoPage& page, int row, int column)
    {
        if (column < 1 || column > 80) return true;
        uint8_t ch = page.cells[row - 1][column - 1].ch;
        return ch == 0 || ch == ' ';
    }
};

TEST_F(FormLayout, ABlankSeparatesEveryFieldFromTheTextsBesideIt)
{
    for (int n = 1; n <= 17; ++n) {
        ASSERT_EQ(activate_form(n), 1) << "form " << n;
        const FormEntry& entry = forms.form_table[n];
        for (int p = 1; p <= entry.page_count; ++p) {
            const platform::VideoPage& page = texts_of(n, p);
            for (int k = entry.page_first_line[p]; k < entry.page_first_line[p + 1]; ++k) {
                const LineDef& line = forms.line_defs[k];
                int width = line.width > 0 ? line.width : 1;
                EXPECT_TRUE(empty(page, line.row, line.column - 1))
                    << "form " << n << " page " << p << " line " << k << ": text runs up to the field";
                EXPECT_TRUE(empty(page, line.row, line.column + width))
                    << "form " << n << " page " << p << " line " << k << ": text starts right after the field";
            }
        }
    }
}

TEST_F(FormLayout, PageHeadingsStandCentredOnTheDoubleLine)
{
    for (int n = 1; n <= 17; ++n) {
        ASSERT_EQ(activate_form(n), 1) << "form " << n;
        const FormEntry& entry = forms.form_table[n];
        for (int p = 1; p <= entry.page_count; ++p) {
            bool field_on_row = false;
            for (int k = entry.page_first_line[p]; k < entry.page_first_line[p + 1]; ++k)
                if (forms.line_defs[k].row == 2) field_on_row = true;
            if (field_on_row) continue;  // a heading filled in by the program
            const platform::VideoPage& page = texts_of(n, p);
            int first = 0, last = 0;
            for (int c = 1; c <= 80; ++c)
                if (page.cells[1][c - 1].ch != 0) {
                    if (!first) first = c;
                    last = c;
                }
            if (!first) continue;
            SCOPED_TRACE("form " + std::to_string(n) + " page " + std::to_string(p));
            EXPECT_EQ(page.cells[1][first - 1].ch, ' ');
            EXPECT_EQ(page.cells[1][last - 1].ch, ' ');
            EXPECT_NE(page.cells[1][first].ch, ' ');
            EXPECT_NE(page.cells[1][last - 2].ch, ' ');
            EXPECT_LE(std::abs((first - 1) - (80 - last)), 1);
        }
    }
}

}  // namespace

// A calculated line's "C" stands three columns left of its field, where F9
// and the line input look for it: one a column or two off makes the line
// look typed and F9 do nothing.
TEST_F(FormLayout, CalculatedMarkersStandThreeColumnsLeftOfTheirFields)
{
    auto standalone_c = [](const platform::VideoPage& page, int row, int column) {
        return column >= 2 && column <= 79 && page.cells[row - 1][column - 1].ch == 'C' &&
               empty(page, row, column - 1) && empty(page, row, column + 1);
    };
    for (int n = 1; n <= 17; ++n) {
        ASSERT_EQ(activate_form(n), 1) << "form " << n;
        const FormEntry& entry = forms.form_table[n];
        for (int p = 1; p <= entry.page_count; ++p) {
            const platform::VideoPage& page = texts_of(n, p);
            for (int k = entry.page_first_line[p]; k < entry.page_first_line[p + 1]; ++k) {
                const LineDef& line = forms.line_defs[k];
                // A line the calculations fill carries its "C".
                if (line_protected(line) && line.width > 0 && type_letter(line.type_byte) != 'A') {
                    EXPECT_TRUE(standalone_c(page, line.row, line.column - 3))
                        << "form " << n << " page " << p << " line " << k << ": no C beside a calculated line";
                }
                for (int column = line.column - 7; column < line.column - 1; ++column) {
                    if (column == line.column - 3) continue;
                    EXPECT_FALSE(standalone_c(page, line.row, column))
                        << "form " << n << " page " << p << " line " << k << ": a C at column " << column
                        << ", the field at " << line.column;
                }
            }
        }
    }
}
