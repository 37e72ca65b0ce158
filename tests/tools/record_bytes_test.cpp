// The exact bytes the compiler writes: text encoding, line records, page
// markers and the definition file's offset table.
#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/compiler_harness.h"

using compiler_harness::Scratch;

namespace {

// Builds expected file contents from byte values, so zeros and bytes above 127 can stand beside
// plain text. Each test compiles a small source and compares the whole output file with such a
// string, which means one byte too many or too few fails it. A stream is made of page markers ('-'
// and the page number), then records that start with row and column, and a closing '~'.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

struct TextCase {
    const char* source;   // the quoted text as written in the source
    const char* flags;    // "", "menu" or "plain"
    std::string encoded;  // the stored text bytes, before the 0xFF end
};

// A run is stored as '<', the count and the character, three bytes in all, so it pays from four
// equal characters on. A literal '<' must take this form even when single, or it would be read as
// the start of a run. In the menu case "=====Total" the first '=' is the key letter and stays
// plain, leaving a run of four.
TEST(CompilerText, WordsRunsAndLiteralsAreEncodedAsTheProgramReadsThem) {
    const std::vector<TextCase> cases = {
        {"Total income", "", bytes({0x8E, ' ', 0x88})},
        {"Social Security", "", "Social S" + bytes({0xAE})},
        {"Enter the amount", "", "E" + bytes({0x8F, ' ', 0x82, ' ', 0x89})},
        {"instructions", "", bytes({0x8A, 's'})},  // the longest word wins over "in"
        {"Vexmoor Software", "", bytes({0x9B})},
        {"----------", "", bytes({'<', 10, '-'})},
        {"xxx", "", "xxx"},  // a run of three saves nothing
        {"a<b", "", "a" + bytes({'<', 1, '<'}) + "b"},
        {"<<", "", bytes({'<', 2, '<'})},
        {"1991 ⌐¬", "", "1991 " + bytes({0xA9, 0xAA})},
        {"ab  cd", "", "ab  cd"},
        {"║ ═", "", bytes({0xBA, ' ', 0xCD})},
        // Menu items are highlighted byte by byte: runs only, never words, and
        // the key letter never starts a run.
        {"Add the line", "menu", "Add the line"},
        {"income", "menu", "income"},
        {"=====Total", "menu", "=" + bytes({'<', 4, '='}) + "Total"},
        {"xxxx", "", bytes({'<', 4, 'x'})},
        {"Total of ----", "plain", "Total of " + bytes({'<', 4, '-'})},
        {"================================================================================", "",
         bytes({'<', 80, '='})},
    };
    Scratch s;
    std::string src = "file NYSCRN2.S91\npage 1\nbox 1 1 25 80\n";
    // The box is stored as the page's first text, "@" with four two-digit numbers. The cases below
    // are therefore never the first text, where '@' is treated differently.
    std::string expected = bytes({'-', 1, 1, 1, 0x0A}) + "@ 01 01 25 80" + bytes({0xFF});
    int row = 2;
    for (const TextCase& c : cases) {
        const bool menu = std::string(c.flags) == "menu";
        src += "text " + std::to_string(row) + " 1 " + c.flags + " \"" + c.source + "\"\n";
        // The low half of the third byte tells a menu item (11) from a plain text (10).
        expected += bytes({row, 1, menu ? 0x0B : 0x0A}) + c.encoded + bytes({0xFF});
        ++row;
    }
    expected += "~";
    s.write("t.src", src);
    const auto r = s.compile();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(s.bytes("NYSCRN2.S91"), expected);
}

// A box is known by the '@' in a page's first text, so there a real '@' is written as a run of
// one. In the second text it stays as it is.
TEST(CompilerText, AtSignInAPageFirstTextIsNotReadAsABox) {
    Scratch s;
    s.write("t.src",
            "file NYSCRN2.S91\n"
            "page 1\n"
            "text 3 1 \"mail@home\"\n"
            "text 4 1 \"a@b\"\n");
    const auto r = s.compile();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(s.bytes("NYSCRN2.S91"),
              bytes({'-', 1, 3, 1, 0x0A}) + "mail" + bytes({'<', 1, '@'}) + "home" +
                  bytes({0xFF, 4, 1, 0x0A}) + "a@b" + bytes({0xFF, '~'}));
}

// Style 1 on a text gives 0x1A, style 2 on a menu item 0x2B. A style given on the text itself wins
// over the page's current one, as in 0x3A under style 2.
TEST(CompilerText, StyleGoesIntoTheHighNibble) {
    Scratch s;
    s.write("t.src",
            "file NYSCRN2.S91\n"
            "page 1\n"
            "text 5 2 \"a\"\n"
            "text 5 4 style=1 \"b\"\n"
            "style 2\n"
            "text 5 6 menu \"c\"\n"
            "text 5 8 style=3 \"d\"\n");
    const auto r = s.compile();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(s.bytes("NYSCRN2.S91"), bytes({'-', 1, 5, 2, 0x0A, 'a', 0xFF, 5, 4, 0x1A, 'b', 0xFF, 5, 6, 0x2B,
                                             'c', 0xFF, 5, 8, 0x3A, 'd', 0xFF, '~'}));
}

struct LineCase {
    const char* declaration;
    std::string record;
};

// After row and column come type, width, support and code. In the first case bright adds 0x10 to
// type 5, giving 0x15, and protected adds 0x80 to width 12, giving 0x8C. A code without support
// needs a 0 in the support place, or its first letter would be read as the support number. With
// neither, the 0xFF follows the width directly.
TEST(CompilerLines, RecordsCarryTypeFlagsSupportAndCode) {
    const std::vector<LineCase> cases = {
        {"line 5 20 $ 12 protected bright support=7 code=\"12\"", bytes({5, 20, 0x15, 0x8C, 7, '1', '2', 0xFF})},
        {"line 6 20 A 8 code=MDY", bytes({6, 20, 0x00, 8, 0, 'M', 'D', 'Y', 0xFF})},
        {"line 7 20 N 5 support=7", bytes({7, 20, 0x04, 5, 7, 0xFF})},
        {"line 8 20 B 1", bytes({8, 20, 0x01, 1, 0xFF})},
        {"line 9 20 Y 1 code=X", bytes({9, 20, 0x02, 1, 0, 'X', 0xFF})},
        {"line 10 20 I 3 protected", bytes({10, 20, 0x03, 0x83, 0xFF})},
        {"line 11 20 % 6", bytes({11, 20, 0x06, 6, 0xFF})},
        {"line 12 20 Z 10", bytes({12, 20, 0x07, 10, 0xFF})},
        {"line 13 20 @ 6", bytes({13, 20, 0x08, 6, 0xFF})},
        {"line 14 20 X 9", bytes({14, 20, 0x09, 9, 0xFF})},
        {"line 15 80 A 0", bytes({15, 80, 0x00, 0, 0xFF})},
        {"line 16 1 A 80", bytes({16, 1, 0x00, 80, 0xFF})},
    };
    Scratch s;
    std::string src = "file NYSCRN3.S91\npage 4\n";
    std::string expected = bytes({'-', 4});
    for (const LineCase& c : cases) {
        src += std::string(c.declaration) + "\n";
        expected += c.record;
    }
    expected += "~";
    s.write("t.src", src);
    const auto r = s.compile();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(s.bytes("NYSCRN3.S91"), expected);
}

// Page 2 has no records, so its marker is followed at once by that of page 25. A marker can stand
// where a row is expected because '-' is 45, beyond the 25 rows of the screen.
TEST(CompilerPages, MarkersAscendAndEachPageKeepsItsRecords) {
    Scratch s;
    s.write("t.src",
            "file NYSCRN1.S91\n"
            "page 0\n"
            "text 3 8 \"F1\"\n"
            "page 2\n"
            "page 25\n"
            "line 4 10 A 2\n");
    const auto r = s.compile();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(s.bytes("NYSCRN1.S91"), bytes({'-', 0, 3, 8, 0x0A, 'F', '1', 0xFF, '-', 2, '-', 25, 4, 10, 0, 2,
                                             0xFF, '~'}));
}

// The table has 18 entries of four bytes, low byte first, so the first stream starts at 72.
// Streams follow the form numbers, not the source names: form 17 from b.src comes first with 10
// bytes, which puts form 18 at 82. Forms that were not compiled keep offset 0.
TEST(CompilerForms, DefinitionFileHasOffsetsOfTheFormsWritten) {
    Scratch s;
    s.write("a.src", "form 18\npage 1\ntext 2 2 \"A\"\n");
    s.write("b.src", "form 17 draft\npage 1\npage 3\nline 5 10 $ 12\n");
    const auto r = s.compile();
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string stream17 = bytes({'-', 1, '-', 3, 5, 10, 5, 12, 0xFF, '~'});
    const std::string stream18 = bytes({'-', 1, 2, 2, 0x0A, 'A', 0xFF, '~'});
    std::string expected(72, '\0');
    expected[16 * 4] = 72;                                      // form 17
    // 82 fits in the lowest byte; the other three stay zero.
    expected[17 * 4] = static_cast<char>(72 + stream17.size());  // form 18
    expected += stream17 + stream18;
    EXPECT_EQ(s.bytes("RE91.S91"), expected);
}

// The definition file is written even when the sources hold only a screen file, and all its
// offsets are then 0.
TEST(CompilerForms, NoFormsGiveAnEmptyOffsetTable) {
    Scratch s;
    s.write("t.src", "file NYSCRN2.S91\npage 0\n");
    const auto r = s.compile();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(s.bytes("RE91.S91"), std::string(72, '\0'));
}

}  // namespace
