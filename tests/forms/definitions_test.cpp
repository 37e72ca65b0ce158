// Parsing definition record streams, damaged ones included, parking and
// restoring a replaced definition, and drawing a page's values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

// Feeds hand-built byte streams to the definition parser and inspects the tables it fills. Each
// test gets a temporary directory standing in for drive C and freshly reset form and screen state,
// with value sizes set before form memory is allocated. The record helpers build the bytes,
// parse() writes them to a file and loads it into slot 0, and the checks then read the shared
// tables in forms. The parking test goes through activate_form with tax forms instead, and the
// drawing test carries on from the parsed lines to the screen cells.
class Definitions : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/re91-defs-XXXXXX";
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
        // Binary mode matters because 0x0A occurs as a column and as a type byte. The temporary
        // stream closes at the end of the statement, so the file is complete before it is parsed.
        std::ofstream(root + "/" + name, std::ios::binary) << bytes;
    }
    // Parses the stream as the program-screen slot.
    int parse(const std::string& bytes)
    {
        write("T.S91", bytes);
        select_form(0);
        return parse_definition(0, "C:\\T.S91");
    }
    // Returns a reference, so a call after another parse shows the new contents.
    const FormEntry& slot() { return forms.form_table[0]; }
};

// 0xFF ends the text. The tests use type numbers 10 and 11 in the low half of the type byte for
// texts; the other types used make lines.
std::string text_record(int row, int col, int type, const std::string& text)
{
    return std::string{static_cast<char>(row), static_cast<char>(col), static_cast<char>(type)} + text +
           "\xFF";
}

// The rest holds an optional support form byte, then an optional code, then 0xFF. "\x07\xFF" gives
// support form 7 and no code; a zero byte before "MDY" gives a code without a support form.
std::string line_record(int row, int col, int type, int width, const std::string& rest)
{
    return std::string{static_cast<char>(row), static_cast<char>(col), static_cast<char>(type),
                       static_cast<char>(width)} +
           rest;
}

TEST_F(Definitions, OnePageTwoLines)
{
    // "-" and a number open a page and "~" ends the definition. The length 5 is spelled out
    // because the code's leading zero byte would otherwise end the string at once.
    std::string s = std::string("-\x01") + line_record(3, 10, 0x05, 10, "\xFF") +
                    line_record(4, 10, 0x00, 8, std::string("\x00MDY\xFF", 5)) + "~";
    ASSERT_EQ(parse(s), 1);
    EXPECT_EQ(slot().page_count, 1);
    EXPECT_EQ(slot().page_first_line[1], 0);
    EXPECT_EQ(slot().page_first_line[2], 2);
    EXPECT_EQ(slot().last_line, 1);
    const LineDef& first = forms.screen_set.line_defs[0];
    EXPECT_EQ(first.support_form, 0);
    EXPECT_EQ(first.code, nullptr);
    const LineDef& second = forms.screen_set.line_defs[1];
    EXPECT_EQ(second.support_form, 0);
    ASSERT_NE(second.code, nullptr);
    EXPECT_STREQ(second.code, "MDY");
}

TEST_F(Definitions, TypeAndStyleBytes)
{
    std::string s = std::string("-\x01") + line_record(3, 10, 0x15, 0x8C, "\x07\xFF") +
                    text_record(5, 2, 0x2B, "Menu") + line_record(6, 1, 0x0D, 4, "\xFF") + "~";
    ASSERT_EQ(parse(s), 1);
    const LineDef& line = forms.screen_set.line_defs[0];
    EXPECT_EQ(type_letter(line.type_byte), '$');
    // The top bit of the width byte is not part of the width: 0x8C less 0x80 is 12.
    EXPECT_EQ(line.width, 12);
    // The low half still holds type number 5, which gives '$'; the upper half no longer matches
    // the 0x15 in the file.
    EXPECT_EQ(line.type_byte, 0xC5);
    EXPECT_EQ(line.support_form, 7);
    EXPECT_EQ(line.code, nullptr);
    // The row shares its byte with other bits: the low five bits of 0xA5 are row 5.
    EXPECT_EQ(forms.screen_set.text_items[0].row_byte, 0xA5);
    EXPECT_EQ(type_letter(forms.screen_set.line_defs[1].type_byte), 'A');  // type numbers 12-15
}

// Damage of every kind ends the definition where it is, inside the tables.
TEST_F(Definitions, DamagedStreamsStopInsideTheTables)
{
    std::string many_lines = "-\x01";
    for (int i = 0; i < 300; ++i) many_lines += line_record(3, 10, 0x05, 10, "\xFF");
    std::string many_texts = "-\x01";
    for (int i = 0; i < 300; ++i) many_texts += text_record(3, 10, 0x0A, "x");
    std::string long_texts = "-\x01";
    for (int i = 0; i < 40; ++i) long_texts += text_record(3, 10, 0x0A, std::string(200, 'y'));
    // A line record cut before its width is not counted, but a text or code cut short still is.
    // Page number 0x1E is 30, so the text after it is dropped. Some literals are split so that a
    // hex escape does not swallow the letters that follow.
    struct Case {
        const char* what;
        std::string bytes;
        int lines;
        // -1 skips the count, which depends on the pool size; only the pointers are checked then.
        int texts;
    } cases[] = {
        {"cut inside a line record", std::string("-\x01") + line_record(3, 10, 0x05, 10, "\xFF") + "\x03\x0A", 1, 0},
        {"cut inside a text", std::string("-\x01") + "\x03\x0A\x0A" "abc", 0, 1},
        {"cut inside a code", std::string("-\x01") + line_record(3, 10, 0, 4, std::string("\x00" "AB", 3)), 1, 0},
        {"page number above 25", std::string("-\x01") + text_record(3, 1, 0x0A, "a") + "-\x1E" + text_record(3, 1, 0x0A, "b"), 0, 1},
        {"more than 255 lines", many_lines, 255, 0},
        {"more than 255 texts", many_texts, 0, 255},
        {"texts beyond the pool", long_texts, 0, -1},
    };
    for (const Case& c : cases) {
        reset_forms_state();
        ASSERT_EQ(parse(c.bytes), 1) << c.what;
        // The end mark of the last page equals the total number of lines kept, 255 out of the 300
        // written.
        EXPECT_EQ(slot().page_first_line[slot().page_count + 1], c.lines) << c.what;
        if (c.texts >= 0) {
            EXPECT_EQ(slot().page_first_text[slot().page_count + 1], c.texts) << c.what;
        }
        for (int i = 0; i < slot().page_first_text[slot().page_count + 1]; ++i) {
            const char* t = forms.screen_set.text_items[i].text;
            EXPECT_GE(t, forms.screen_text_pool) << c.what;
            // The terminating zero must lie inside the pool too, so even the last text kept is
            // properly closed.
            EXPECT_LT(t + std::strlen(t), forms.screen_text_pool + screen_text_pool_size) << c.what;
        }
    }
    // Unlike a damaged file, a missing one is reported as failure.
    EXPECT_EQ(parse_definition(0, "C:\\MISSING.S91"), 0);
}

TEST_F(Definitions, ParkedDefinitionComesBackWithoutAParse)
{
    // Two tax forms in one definition file.
    std::string form3 = "-\x01" + text_record(3, 2, 0x0A, "Form three") + line_record(5, 10, 0x05, 10, "\xFF") + "~";
    std::string form5 = "-\x01" + text_record(3, 2, 0x0A, "Form five") + "~";
    std::string file(72, '\0');
    auto put = [&](int n, uint32_t offset) {
        // Writes a form's offset as four bytes, low byte first, at (n - 1) * 4: form 3 uses bytes
        // 8 to 11. The 72 bytes have room for 18 entries, and the first definition follows at 72.
        for (int b = 0; b < 4; ++b) file[static_cast<std::size_t>((n - 1) * 4 + b)] = static_cast<char>(offset >> (8 * b));
    };
    put(3, 72);
    put(5, static_cast<uint32_t>(72 + form3.size()));
    file += form3 + form5;
    write("RE91.S91", file);
    forms.form_table[3].def_offset = 72;
    forms.form_table[5].def_offset = static_cast<int32_t>(72 + form3.size());
    ASSERT_EQ(activate_form(3), 1);
    EXPECT_STREQ(forms.form_set.text_items[0].text, "Form three");
    // Both forms use the same form_set tables, so this replaces form three's records, which must
    // be kept elsewhere to come back below.
    ASSERT_EQ(activate_form(5), 1);
    EXPECT_STREQ(forms.form_set.text_items[0].text, "Form five");
    std::filesystem::remove(root + "/RE91.S91");  // a new parse would fail now
    ASSERT_EQ(activate_form(3), 1);
    EXPECT_STREQ(forms.form_set.text_items[0].text, "Form three");
    // The slot's page marks must return along with the records; form three has one line, so its
    // end mark is 1.
    EXPECT_EQ(forms.form_table[3].page_first_line[2], 1);
}

TEST_F(Definitions, ValuesAreDrawnByTypeLetter)
{
    // One line of each kind on page 1 of the program-screen slot.
    std::string s = "-\x01" + line_record(3, 10, 0x05, 10, "\xFF") + line_record(4, 10, 0x07, 10, "\xFF") +
                    line_record(5, 10, 0x09, 10, "\xFF") + line_record(6, 10, 0x03, 3, "\xFF") +
                    line_record(7, 10, 0x00, 8, "\xFF") + "~";
    ASSERT_EQ(parse(s), 1);
    // Each value's C++ type must suit its line's type, since the line holds only a pointer: 32
    // bits for amounts, 16 for the count, characters for text.
    int32_t money = 123456, zero = 0, dollars = 123456;
    int16_t count = 0;
    char text[9] = "ABC     ";
    LineDef* lines = forms.screen_set.line_defs;
    lines[0].value = &money;
    lines[1].value = &zero;
    lines[2].value = &dollars;
    lines[3].value = &count;
    lines[4].value = text;
    forms.screen_links[0] = 5;
    // The same link number as above with the top bit set, which turns the mark three columns left
    // of the field from "*" into "O".
    forms.screen_links[1] = 0x85;
    draw_page(0, 1, 0);
    // Takes screen positions counted from 1, as in the records, and converts them to the
    // zero-based cells.
    auto row = [](int r, int from, int n) {
        std::string out;
        for (int c = from; c < from + n; ++c) out += static_cast<char>(platform::page().cells[r - 1][c - 1].ch);
        return out;
    };
    EXPECT_EQ(row(3, 10, 10), "   1234.56");
    EXPECT_EQ(row(4, 10, 10), "      0.00");
    // The cents are cut, not rounded: 123456 shows as 1234.
    EXPECT_EQ(row(5, 10, 10), "     1234.");
    // A zero count is drawn as an empty field, unlike the zero amount above, and blanks at the end
    // of a text become underscores too.
    EXPECT_EQ(row(6, 10, 3), "___");
    EXPECT_EQ(row(7, 10, 8), "ABC_____");
    EXPECT_EQ(row(3, 7, 1), "*");
    EXPECT_EQ(row(4, 7, 1), "O");
}

TEST(Dictionary, WordsExpand)
{
    EXPECT_STREQ(expand_word(0x8E), "Total");
    EXPECT_STREQ(expand_word(0x88), "income");
    EXPECT_STREQ(expand_word(0xAE), "ecurity");
    EXPECT_STREQ(expand_word(0x9B), "Vexmoor Software");
    // This value lies between bytes that do have words, so a plain range check would not be enough
    // to tell them apart.
    EXPECT_STREQ(expand_word(0xA9), "\xA9");  // no word: itself
    EXPECT_STREQ(expand_word('A'), "A");
}

}  // namespace
