// Every page of every tax form, drawn: texts stay off the entry fields and
// inside rows 2 to 23, each page says something, and each form's title fits
// the top row between the edge and the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

// Checks the texts of forms 1 to 17 by zeroing the video cells, letting draw_texts write one page,
// and reading the cells back. Fields are not drawn, so a nonzero cell comes from a text. SetUp
// maps the data drive and resets state before reading the catalogue.
class FormPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::dos::reset();
        platform::dos::map_drive('C', RE91_DATA_DIR);
        // Drives count from zero, so 2 is C, the drive mapped above.
        platform::dos::set_drive(2);
        reset_forms_state();
        reset_video_state();
        ASSERT_EQ(read_form_catalogue(), 1);
        allocate_form_memory();
    }
};

TEST_F(FormPages, TextsLeaveTheFieldsFreeAndStayOnTheirRows)
{
    for (int n = 1; n <= 17; ++n) {
        ASSERT_EQ(activate_form(n), 1) << "form " << n;
        const FormEntry& entry = forms.form_table[n];
        EXPECT_LE(std::strlen(entry.title), 64u) << "form " << n;
        for (int p = 1; p <= entry.page_count; ++p) {
            platform::VideoPage& page = platform::page();
            // Zero, not a space, marks an untouched cell, so even a blank written by a text counts
            // as covering a field.
            for (auto& row : page.cells)
                for (auto& cell : row) cell = platform::Cell{0, 0};
            draw_texts(n, p);
            bool wrote = false;
            for (int r = 0; r < 25; ++r)
                for (int c = 0; c < 80; ++c) {
                    if (page.cells[r][c].ch == 0) continue;
                    wrote = true;
                    // r counts from 0, so 1 to 22 are screen rows 2 to 23.
                    EXPECT_TRUE(r >= 1 && r <= 22) << "form " << n << " page " << p << " row " << r + 1;
                }
            EXPECT_TRUE(wrote) << "form " << n << " page " << p << " is empty";
            for (int k = entry.page_first_line[p]; k < entry.page_first_line[p + 1]; ++k) {
                const LineDef& line = forms.line_defs[k];
                EXPECT_TRUE(line.row >= 2 && line.row <= 23) << "form " << n << " line " << k;
                // Column 70 with width 11 checks columns 70 to 80; the cap keeps a wider field
                // from indexing past the row.
                for (int c = line.column; c < line.column + line.width && c <= 80; ++c)
                    EXPECT_EQ(page.cells[line.row - 1][c - 1].ch, 0)
                        << "form " << n << " line " << k << ": a text covers column " << c;
                EXPECT_LE(line.column + line.width - 1, 80) << "form " << n << " line " << k;
            }
        }
    }
}

}  // namespace
