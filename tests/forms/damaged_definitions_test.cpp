// Definitions that do not fit what the program's code expects: a screen file
// against the layout file beside it, and the records a short tax form leaves
// over from the form parsed before it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

class DamagedDefinitions : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        char pattern[] = "/tmp/re91-damaged-XXXXXX";
        root = mkdtemp(pattern);
        platform::dos::reset();
        platform::dos::map_drive('C', root);
        platform::dos::set_drive(2);
        reset_forms_state();
        reset_video_state();
        set_value_sizes();
        allocate_form_memory();
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(root + "/" + name, std::ios::binary) << bytes;
    }
};

std::string line_record(int row, int col, int type, int width)
{
    return std::string{static_cast<char>(row), static_cast<char>(col), static_cast<char>(type),
                       static_cast<char>(width), '\xFF'};
}

// Page 1 with a text line of 8 and a money line of 11.
const std::string two_lines = std::string("-\x01") + line_record(3, 10, 0x00, 8) + line_record(4, 10, 0x05, 11) + "~";

TEST_F(DamagedDefinitions, ScreenFileIsCheckedAgainstItsLayoutFile)
{
    struct Case {
        const char* what;
        const char* layout;  // nullptr: no layout file
        std::string stream;
        int parsed;
    };
    const std::vector<Case> cases = {
        {"agrees", "NYSCRN2.S91 0 A 8\r\nNYSCRN2.S91 1 $ 11\r\n", two_lines, 1},
        {"no layout file", nullptr, two_lines, 1},
        {"layout of other files only", "NYSCRN1.S91 0 $ 4\r\nNYSCRN3.S91 0 A 2\r\n", two_lines, 1},
        {"file names in another case", "nyscrn2.s91 0 A 8\nnyscrn2.s91 1 $ 11\n", two_lines, 1},
        {"a text line turned money", "NYSCRN2.S91 0 $ 8\r\nNYSCRN2.S91 1 $ 11\r\n", two_lines, 0},
        {"a wider field", "NYSCRN2.S91 0 A 7\r\nNYSCRN2.S91 1 $ 11\r\n", two_lines, 0},
        {"a line more than the layout", "NYSCRN2.S91 0 A 8\r\n", two_lines, 0},
        {"a line fewer than the layout",
         "NYSCRN2.S91 0 A 8\r\nNYSCRN2.S91 1 $ 11\r\nNYSCRN2.S91 2 A 1\r\n", two_lines, 0},
        {"cut short", "NYSCRN2.S91 0 A 8\r\nNYSCRN2.S91 1 $ 11\r\n", two_lines.substr(0, 8), 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(root + "/NYSCRN.LAY");
        if (c.layout) write("NYSCRN.LAY", c.layout);
        write("NYSCRN2.S91", c.stream);
        switch_screen_file("NYSCRN2.S91");
        select_form(0);
        EXPECT_EQ(parse_definition(0, "C:\\NYSCRN2.S91"), c.parsed) << c.what;
        const FormEntry& slot = forms.form_table[0];
        // A refused file leaves no lines behind to be drawn or edited.
        EXPECT_EQ(slot.page_first_line[2], c.parsed ? 2 : 0) << c.what;
        EXPECT_EQ(slot.page_count, c.parsed ? 1 : 0) << c.what;
    }
}

// Without a layout file a screen line may claim any type; the one-blank
// value of unbound lines has room for the widest of them.
TEST_F(DamagedDefinitions, UnboundScreenLineOfAnyTypeDrawsBlank)
{
    for (int type : {0x00, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}) {
        write("T.S91", std::string("-\x01") + line_record(3, 10, type, 12) + "~");
        select_form(0);
        ASSERT_EQ(parse_definition(0, "C:\\T.S91"), 1);
        forms.screen_set.line_defs[0].value = blank_value;
        draw_page(0, 1, 1);
        EXPECT_STREQ(blank_value, " ") << "type " << type;
    }
}

TEST_F(DamagedDefinitions, LinesPastAShortTaxFormTakeNoValue)
{
    // Form 7 with a single page and no lines, where its binding has many.
    write("R.S91", "-\x01~");
    forms.form_table[7].def_offset = 0;
    select_form(7);
    ASSERT_EQ(parse_definition(7, "C:\\R.S91"), 1);
    for (int k = 0; k <= max_table_records; ++k)
        EXPECT_EQ(forms.form_set.line_defs[k].value, nullptr) << "line " << k;
}

}  // namespace
