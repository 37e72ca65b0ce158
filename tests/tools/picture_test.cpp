// Pictures: what a page drawn in the source turns into, shown through the
// compiler's own listing of the compiled file.
#include <gtest/gtest.h>

#include "tests/tools/compiler_harness.h"

using compiler_harness::Scratch;

namespace {

// Compiles one source text in its own scratch folder and returns the compiler's listing of the
// named output file. The tests draw rows as pictures and check which texts, menu items and entry
// lines come out, and at which columns. A failed compile is reported here, but the listing is
// still asked for and returned.
std::string listing_of(const std::string& source, const std::string& output) {
    Scratch s;
    s.write("p.src", source);
    const auto r = s.compile();
    EXPECT_EQ(r.status, 0) << r.output;
    return s.list(output).output;
}

// Columns count from 1 after the bar that follows the row number. In row 5 the brace stands in
// column 12, so the menu item starts in 13. In row 6 the sixteen underscores from column 24 give
// line A its place and width. The frame matches the box and yields no texts of its own, even where
// a row leaves out the right edge.
TEST(CompilerPicture, StretchesMenusFieldsAndBoxFrame) {
    const std::string listing = listing_of(
        "file NYSCRN3.S91\n"
        "page 2\n"
        "box 3 10 9 40\n"
        "style 3\n"
        "#        1         2         3         4\n"
        "#234567890123456789012345678901234567890\n"
        "03|         ╔═══ SETUP ═══════════════════╗\n"
        "04|         ║                             ║\n"
        "style 2\n"
        "05|         ║ {1  Directories}  {2  Colours}\n"
        "06|         ║  Work path  ________________║\n"
        "07|         ║  Whole dollars _  Sort _    ║\n"
        "line A code=DIR name=work_directory\n"
        "line B at 7 35 name=sort\n"
        "line Y width=0\n"
        "08|         ║  <- back  @ home\n"
        "09|         ╚═════════════════════════════╝\n"
        "line 9 2 A 0\n",
        "NYSCRN3.S91");
    // Line B names column 35 and takes that field, so line Y gets the one left in column 27, where
    // width=0 overrides the drawn width of 1. The last line carries its own position and needs no
    // field. Two blanks do not split a text: "<- back  @ home" stays whole.
    EXPECT_EQ(listing,
              "page 2\n"
              "  text 0 [0] row 3 col 10 style 0 box 03 10 09 40\n"
              "  text 1 [1] row 3 col 15 style 3 \"SETUP\"\n"
              "  menu 2 [2] row 5 col 13 style 2 \"1  Directories\"\n"
              "  menu 3 [3] row 5 col 31 style 2 \"2  Colours\"\n"
              "  text 4 [4] row 6 col 13 style 2 \"Work path\"\n"
              "  text 5 [5] row 7 col 13 style 2 \"Whole dollars\"\n"
              "  text 6 [6] row 7 col 30 style 2 \"Sort\"\n"
              "  text 7 [7] row 8 col 13 style 2 \"<- back  @ home\"\n"
              "  line 0 [0] row 6 col 24 type A width 16 code \"DIR\"\n"
              "  line 1 [1] row 7 col 35 type B width 1\n"
              "  line 2 [2] row 7 col 27 type Y width 0\n"
              "  line 3 [3] row 9 col 2 type A width 0\n"
              "end (4 lines, 8 texts)\n");
}

// Page 1 ends in style 3, yet B on page 2 has style 0. The blanks up to the closing bar are not
// part of B's text.
TEST(CompilerPicture, StyleStartsAtZeroOnEachPage) {
    const std::string listing = listing_of(
        "file NYSCRN2.S91\n"
        "page 1\n"
        "style 3\n"
        "02| A\n"
        "page 2\n"
        "02| B                                                                              |\n",
        "NYSCRN2.S91");
    EXPECT_NE(listing.find("row 2 col 2 style 3 \"A\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("row 2 col 2 style 0 \"B\""), std::string::npos) << listing;
}

// Line $ takes the field at column 12 and line % the one at 27.
TEST(CompilerPicture, FieldsOfAPageAreMatchedInReadingOrder) {
    // Declarations may stand before the rows they describe; the widths come
    // from the fields.
    const std::string listing = listing_of(
        "form 18\n"
        "page 1\n"
        "line $ name=second_column\n"
        "line % protected\n"
        "05|   Income  ____________   ______\n"
        "page 2\n"
        "line N\n"
        "06|   Count ___\n",
        "RE91.S91");
    EXPECT_NE(listing.find("line 0 [0] row 5 col 12 type $ width 12\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("line 1 [1] row 5 col 27 type % width 6 protected\n"), std::string::npos) << listing;
    // The first number runs on through the form, while the one in brackets starts again at 0 on
    // each page.
    EXPECT_NE(listing.find("line 2 [0] row 6 col 10 type N width 3\n"), std::string::npos) << listing;
}

// Each row holds form, line index from 0, type, width and name. Four underscores give width 4, and
// a line without a name gets an empty string.
TEST(CompilerPicture, LayoutTableNamesTheLinesOfEachForm) {
    Scratch s;
    // The command is built by hand because Scratch::compile passes no --layout option.
    s.write("a.src", "form 18\npage 1\n05|   ____  ___\nline A name=first\nline $\n");
    const auto r = compiler_harness::run_command(std::string(RE91_COMPILER) + " --out " +
                                                 s.output("").string() + " --layout " +
                                                 s.output("layout.inc").string() + " " + s.source("a.src").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string table = s.bytes("layout.inc");
    EXPECT_NE(table.find("{18, 0, 'A', 4, \"first\"},\n{18, 1, '$', 3, \"\"},\n"), std::string::npos) << table;
}

}  // namespace
