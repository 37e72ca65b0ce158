// Amounts typed into a field: completing the text to the line's format,
// whole-dollar rounding, "*" when a number does not fit, and reading the
// text back as cents, hundredths or a plain number.
#include <gtest/gtest.h>

#include <string>

#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"

namespace {

// Types text into the shared edit buffer, completes it there for a line letter and reads the
// result back as a number. The option is set and the buffer filled before normalise_amount runs,
// since it works on both, and parse_amount then sees the completed text, not what was typed. A
// second table hands text straight to parse_amount, so signs, brackets and commas are tried
// without completion. The last test gives up exact results and sweeps letters, options, widths and
// odd input for rules that hold throughout.
struct AmountCase {
    char letter;
    int width;
    const char* typed;  // as typed from the field's first place
    // 'Y' rounds '$' and 'Z' amounts to whole dollars, half away from zero: 99.50 shows 100.00 and
    // -99.5 shows -100.00. '%' and '@' ignore it.
    char whole_dollars;
    const char* shown;  // the field afterwards
    int32_t value;
};

TEST(Amounts, NormaliseThenParse)
{
    const AmountCase cases[] = {
        {'$', 10, "123", 'N', "    123.00", 12300},
        {'$', 10, "12.345", 'N', "     12.34", 1234},  // cut, not rounded
        {'$', 10, "12.5", 'N', "     12.50", 1250},
        {'$', 10, "12.", 'N', "     12.00", 1200},
        {'$', 10, ".07", 'N', "       .07", 7},
        {'$', 10, "-3.456", 'N', "     -3.45", -345},
        {'$', 10, "", 'N', "          ", 0},
        {'Z', 10, "", 'N', "       .00", 0},
        {'@', 6, "", 'N', "   .00", 0},
        {'$', 6, "123", 'N', "123.00", 12300},  // exactly fits
        {'$', 6, "1234", 'N', "******", 0},
        {'$', 6, "1234.5", 'N', "******", 0},
        {'$', 6, "12345.", 'N', "******", 0},
        {'%', 10, "6.5", 'N', "      6.50", 650},
        {'@', 10, "100", 'N', "    100.00", 10000},
        {'Z', 10, "5", 'N', "      5.00", 500},
        // whole dollars
        {'$', 10, "99.50", 'Y', "    100.00", 10000},
        {'$', 10, "99.49", 'Y', "     99.00", 9900},
        {'$', 10, "0.5", 'Y', "      1.00", 100},
        {'$', 10, "-99.5", 'Y', "   -100.00", -10000},
        {'Z', 10, "19.99", 'Y', "     20.00", 2000},
        {'$', 6, "999.5", 'Y', "******", 0},   // the carry has no room
        {'%', 10, "6.5", 'Y', "      6.50", 650},  // percentages keep their decimals
        {'@', 10, "6.75", 'Y', "      6.75", 675},
        {'$', 10, "99.505", 'Y', "     99.50", 9950},  // extra decimals are only cut
        // whole-dollar lines
        {'X', 10, "7", 'N', "        7.", 700},
        {'X', 10, "7.99", 'N', "        7.", 700},
        {'X', 10, "7.", 'N', "        7.", 700},
        {'X', 10, "12.345", 'N', "       12.", 1200},
        {'X', 10, "-40", 'N', "      -40.", -4000},
        {'X', 10, "", 'N', "          ", 0},
        {'X', 6, "123456", 'N', "******", 0},
    };
    for (const AmountCase& c : cases) {
        WholeDollarOption option(c.whole_dollars);
        // Refilled for every case because normalise_amount overwrites the buffer in place; the
        // width given here is the room the completed text must fit.
        fill_edit_buffer(c.typed, c.width);
        normalise_amount(c.letter);
        EXPECT_EQ(std::string(input_state.edit_buffer), c.shown)
            << c.letter << " \"" << c.typed << "\" whole dollars " << c.whole_dollars;
        // Cut decimals are gone by now, so 12.345 reads back as 1234, and a field of "*" reads as
        // 0.
        EXPECT_EQ(parse_amount(input_state.edit_buffer, c.letter), c.value)
            << c.letter << " \"" << c.typed << "\" whole dollars " << c.whole_dollars;
    }
}

struct ParseCase {
    const char* text;
    char letter;
    // Hundredths for every letter here but 'N', which skips the point and takes the digits as they
    // come: "12.5" is 1250 for '$' but 125 for 'N'. Decimals past the second are cut, so -3.456
    // gives -345.
    int32_t value;
};

TEST(Amounts, ParseReadsDigitsSignsAndScale)
{
    // Brackets mean a negative amount, while commas, "$" and "%" are passed over. The last row
    // wraps to 4000000000 - 4294967296 = -294967296.
    const ParseCase cases[] = {
        {"12.5", '$', 1250},    {"12", '$', 1200},     {"-3.456", '$', -345},
        {"  123", 'N', 123},    {"12.5", 'N', 125},    {"(40.00)", 'Z', -4000},
        {"1,234.56", '$', 123456}, {"$7", 'X', 700},   {"******", '$', 0},
        {"", '%', 0},           {"5%", '%', 500},      {"0.01", '@', 1},
        {"4000000000", 'N', static_cast<int32_t>(4000000000u)},  // wraps at 32 bits
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parse_amount(c.text, c.letter), c.value) << "\"" << c.text << "\" " << c.letter;
}

}  // namespace

namespace {

// Whatever is typed, the completed text keeps the field's width and is
// either blank, all "*", or an amount in the line's format.
TEST(Amounts, CompletedTextAlwaysFitsItsField)
{
    // Malformed entries such as "1.2.3", "--1" and a lone "-" are included on purpose; no
    // particular reading of them is expected, only a well-formed field.
    const char* const typed[] = {"",      "1",      "12",       "123",     "1234",   "12345",
                                 "9.",    "9.9",    "9.99",     "9.999",   ".",      "-",
                                 "-.5",   "99.95",  "999999.5", "1.2.3",   "$5",     "--1",
                                 "9999",  ".9999",  "99999999", "5.",      "0.5",    "-9.95"};
    for (char letter : {'$', 'Z', '%', '@', 'X'}) {
        for (char whole : {'N', 'Y'}) {
            WholeDollarOption option(whole);
            // Widths 1 and 2 cannot hold even ".00", so there the letters with decimals must end
            // up blank or as "*".
            for (int width = 1; width <= 12; ++width) {
                for (const char* t : typed) {
                    fill_edit_buffer(t, width);
                    normalise_amount(letter);
                    const std::string shown = input_state.edit_buffer;
                    const std::string what = std::string(1, letter) + " width " +
                                             std::to_string(width) + " \"" + t + "\"";
                    // Stops the test on failure, because the checks below index the text by its
                    // width. With at least one character, finding no other character really means
                    // all blank or all "*".
                    ASSERT_EQ(shown.size(), static_cast<std::size_t>(width)) << what;
                    if (shown.find_first_not_of(' ') == std::string::npos) continue;
                    if (shown.find_first_not_of('*') == std::string::npos) {
                        EXPECT_EQ(parse_amount(shown.c_str(), letter), 0) << what;
                        continue;
                    }
                    if (letter == 'X') {
                        EXPECT_EQ(shown.back(), '.') << what;
                    } else {
                        // Keeps width - 3 from going negative in the next check.
                        ASSERT_GE(width, 3) << what;
                        EXPECT_EQ(shown[width - 3], '.') << what;
                        // Text typed with a point is left out, since extra decimals can leave
                        // cents standing even with 'Y': 99.505 shows 99.50 in the table above.
                        if (whole == 'Y' && (letter == '$' || letter == 'Z') &&
                            std::string(t).find('.') == std::string::npos) {
                            EXPECT_EQ(shown.substr(width - 2), "00") << what;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
