// What the tests of the compiled form definitions share: the program's own
// data files on drive C:, the catalogue read as start-up reads it, and a
// look at the mark column beside each line's field.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "tests/screen/key_queue_backend.h"

namespace compiled_forms {

class CompiledFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::dos::reset();
        platform::dos::map_drive('C', RE91_DATA_DIR);
        platform::dos::set_drive(2);
        reset_screen_for_test();
        reset_forms_state();
        ASSERT_EQ(read_form_catalogue(), 1);
        allocate_form_memory();
    }
    void TearDown() override { platform::dos::reset(); }

    void activate(int n) { ASSERT_EQ(activate_form(n), 1) << "form " << n; }

    static int line_count(int n) { return forms.form_table[n].last_line + 1; }

    // The character three columns left of every line's field, with each page
    // of the form's texts drawn in turn (the form must be resident).
    static std::string marker_column(int n)
    {
        std::string marks(static_cast<std::size_t>(line_count(n)), ' ');
        const FormEntry& entry = forms.form_table[n];
        for (int p = 1; p <= entry.page_count; ++p) {
            clear_window(0, 1, 1, 25, 80);
            draw_texts(n, p);
            for (int k = entry.page_first_line[p]; k < entry.page_first_line[p + 1]; ++k) {
                const LineDef& d = forms.line_defs[k];
                if (d.column > 3)
                    marks[static_cast<std::size_t>(k)] = static_cast<char>(read_screen_char(d.row, d.column - 3));
            }
        }
        return marks;
    }
};

// The bytes a line's value takes in its form's value record.
inline int field_bytes(char letter, int width)
{
    switch (letter) {
    case 'A': return width + 1;
    case 'B':
    case 'Y': return 1;
    case 'I': return 2;
    default: return 4;
    }
}

}  // namespace compiled_forms
