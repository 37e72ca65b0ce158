// Amount formatting, fixed-width text editing and the date day numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/screen.h"

namespace {

// Checks the text and date helpers with tables of inputs and exact expected results, without a
// screen or a key queue. The formatters and text editors write into buffers supplied by the
// caller, so the tests look at padding, terminators and results longer than the asked width. This
// struct serves the two amount formatters, whose values are in hundredths; the other tests declare
// their own case types.
struct AmountCase {
    int32_t value;
    int width;
    const char* expected;
};

// The width is a minimum: 123456 becomes "1234.56", 7 characters, and gets 3 leading blanks. Zero
// gives blanks only, and amounts below one have no digit before the point. INT32_MIN is included
// because its positive counterpart does not fit in 32 bits.
TEST(FormatFixed, AmountsWithTwoDecimals) {
    const AmountCase cases[] = {
        {123456, 10, "   1234.56"},
        {100, 10, "      1.00"},
        {50, 10, "       .50"},
        {7, 10, "       .07"},
        {1, 10, "       .01"},
        {-1, 10, "      -.01"},
        {-250, 10, "     -2.50"},
        {0, 10, "          "},
        {0, 0, ""},
        {1000000000, 10, "10000000.00"},  // longer than the width, not cut
        {INT32_MIN, 12, "-21474836.48"},
        {INT32_MAX, 12, " 21474836.47"},
    };
    for (const AmountCase& c : cases) {
        char buffer[32];
        // The filler makes a missing terminator show up as trailing "x" characters.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_STREQ(format_fixed(c.value, buffer, c.width, 2), c.expected) << c.value;
    }
}

TEST(FormatFixed, ReturnsTheCallersBuffer) {
    char buffer[16];
    EXPECT_EQ(format_fixed(5, buffer, 4, 2), buffer);
}

// Cents are dropped, not rounded: 99 gives "0." and -99 keeps its sign as "-0.". Only an exact
// zero is left blank, and the point counts towards the width.
TEST(FormatDollars, WholeDollarsWithAPoint) {
    const AmountCase cases[] = {
        {12345, 8, "    123."},
        {50, 8, "      0."},
        {99, 8, "      0."},
        {-99, 8, "     -0."},
        {-250, 8, "     -2."},
        {-12399, 4, "-123."},
        {0, 6, "      "},
        {INT32_MIN, 10, "-21474836."},
    };
    for (const AmountCase& c : cases) {
        char buffer[32];
        EXPECT_STREQ(format_dollars(c.value, buffer, c.width), c.expected) << c.value;
    }
}

// Zero is blank here too, and 123 in width 2 comes out whole.
TEST(FormatInt, RightJustifiedCounts) {
    const struct {
        int16_t value;
        int width;
        const char* expected;
    } cases[] = {
        {1, 2, " 1"}, {9, 2, " 9"}, {10, 2, "10"}, {0, 3, "   "}, {-5, 3, " -5"},
        {123, 2, "123"}, {-32768, 7, " -32768"}, {32767, 5, "32767"},
    };
    for (const auto& c : cases) {
        char buffer[16];
        EXPECT_STREQ(format_int(c.value, buffer, c.width), c.expected) << c.value;
    }
}

// Day 1 is 01-01-60 and years count 365 days, so 01-01-91 is 31 * 365 + 1 = 11316. Valid dates
// start at 1, which leaves 0 to mean a bad month, a year before 60 or an incomplete date.
TEST(DateToDays, DayNumbers) {
    const struct {
        const char* date;
        int expected;
    } cases[] = {
        {"01-01-60", 1},
        {"01-01-91", 31 * 365 + 1},
        {"03-01-91", 31 * 365 + 59 + 1},
        {"12-31-91", 31 * 365 + 334 + 31},
        {"03-01-92", 32 * 365 + 59 + 1 + 1},
        {"13-01-91", 0},
        {"00-15-91", 0},
        {"06-15-59", 0},
        {"06-15", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(date_to_days(c.date), c.expected) << c.date;
}

TEST(DateToDays, OnlyNineteenNinetyTwoHasAFebruary29) {
    EXPECT_EQ(date_to_days("03-01-92") - date_to_days("02-28-92"), 2);
    EXPECT_EQ(date_to_days("03-01-91") - date_to_days("02-28-91"), 1);
    // The extra day of 1992 is not carried over into 1993.
    EXPECT_EQ(date_to_days("01-01-93") - date_to_days("01-01-92"), 365);
}

// The result counts from the start of the text, not from the starting position: searching "A.B.C"
// from 2 gives 3. A start past the terminator must give -1.
TEST(FindCharFrom, PositionsFromTheStartOfTheText) {
    const struct {
        const char* text;
        int start;
        char ch;
        int expected;
    } cases[] = {
        {"A.B.C", 0, '.', 1}, {"A.B.C", 1, '.', 1}, {"A.B.C", 2, '.', 3},
        {"A.B.C", 4, '.', -1}, {"A.B.C", 5, '.', -1},  // start at the terminator
        {"A.B.C", 9, '.', -1},                         // start beyond it
        {"", 0, 'x', -1},     {"abc", 0, 'c', 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_char_from(c.text, c.start, c.ch), c.expected) << c.text << " " << c.start;
}

TEST(TrimTrailingBlanks, CutsOnlyTheTail) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"AB  ", "AB"}, {"   ", ""}, {" A B ", " A B"}, {"", ""}, {"AB", "AB"}};
    for (const auto& c : cases) {
        char buffer[16];
        // The trimming is done in place, so the literal is first copied to a writable buffer.
        std::strcpy(buffer, c.text);
        trim_trailing_blanks(buffer);
        EXPECT_STREQ(buffer, c.expected) << '"' << c.text << '"';
    }
}

TEST(CopyBounded, StopsAtTheBoundOrTheSource) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    copy_bounded(buffer, "HELLO", 0);
    EXPECT_EQ(buffer[0], '\0');
    // The terminator goes right after the copied characters and nothing is padded. A bound of 3
    // can thus write 4 bytes, and the buffer needs room for one more than the bound.
    EXPECT_EQ(buffer[1], 'x');

    copy_bounded(buffer, "HELLO", 3);
    EXPECT_STREQ(buffer, "HEL");
    copy_bounded(buffer, "HI", 5);
    EXPECT_STREQ(buffer, "HI");
}

TEST(BlankHelpers, FillCountAndRemove) {
    char buffer[16];
    EXPECT_STREQ(fill_text(buffer, '-', 4), "----");
    EXPECT_STREQ(fill_text(buffer, '-', 0), "");
    // Blanks count wherever they stand: one before A, one between the letters and two at the end.
    EXPECT_EQ(count_blanks(" A B  "), 4);
    EXPECT_EQ(count_blanks(""), 0);
    std::strcpy(buffer, " C:\\ T A X ");
    remove_blanks(buffer);
    EXPECT_STREQ(buffer, "C:\\TAX");
}

}  // namespace

// A text shown in a field narrower than itself ends at a whole word when
// one fits in at least half the field.
TEST(WordCutLength, CutsAtTheLastWholeWord) {
    // In width 39 the words up to "Resident" take 34 characters, and "Return" would need 41. In
    // width 41 "Return" ends exactly at the edge, so nothing is lost. "A" alone is less than half
    // of 10, so that text is cut inside its second word.
    struct Case {
        const char* text;
        int width;
        int expected;
    } cases[] = {
        {"Resident Income Tax Return IT-201", 39, 33},  // fits
        {"Nonresident and Part-Year Resident Return IT-203", 39, 34},
        {"Nonresident and Part-Year Resident Return IT-203", 41, 41},  // a blank just past the field
        {"ABCDEFGHIJKLMNOP", 10, 10},  // one word: cut in it
        {"A BCDEFGHIJKLMNOP", 10, 10},  // the only whole word is too short
        {"", 5, 0},
        {"ABC", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(word_cut_length(c.text, c.width), c.expected) << c.text << " in " << c.width;
}
