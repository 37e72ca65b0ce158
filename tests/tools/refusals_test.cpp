// What the compiler refuses: each case is a small source, the source line
// the message must name, and a piece of the message. Nothing may be written.
#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/compiler_harness.h"

using compiler_harness::Scratch;

namespace {

// Feeds faulty sources to the data compiler and checks that it fails with the right message. Each
// test writes its files into a Scratch, runs compile, then looks for a nonzero status and for
// pieces of text in the captured output; the two table-driven tests also check that a data file
// was not written. Form and screen faults come from Refusal rows, catalogue faults from
// CatalogueCase rows that replace or drop one line of an otherwise valid catalogue. Helpers build
// the long inputs that go over a count or a pool limit.
struct Refusal {
    // Shown by SCOPED_TRACE when a check fails, so that the failing row can be told from the
    // others.
    const char* what;
    std::string source;
    int line;             // source line named in the message
    // Matched as a substring, so the wording around it can change without breaking the case.
    const char* message;  // part of the message
};

// The line must bring its own newline, or the copies run together into one source line.
std::string repeated(const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += line;
    return s;
}

// Distinct texts that neither form runs nor hold dictionary words.
std::string digit_texts(int count, int length) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        std::string t;
        // Cycling through 0 to 9 keeps neighbouring characters different: a length of 12 gives
        // 012345678901.
        for (int k = 0; k < length; ++k) t += static_cast<char>('0' + (k % 10));
        // Rows cycle through 1 to 25, and 76 characters from column 1 end at column 76, so the
        // positions stay within the limits and the pool total is what goes over: 60 texts make
        // 4560 characters against 4500, 80 make 6080 against 6000.
        s += "text " + std::to_string(1 + i % 25) + " 1 \"" + t + "\"\n";
    }
    return s;
}

const char* const screen = "file NYSCRN2.S91\n";

TEST(CompilerRefusals, EachNamesItsSourceLine) {
    const std::vector<Refusal> cases = {
        {"pages not ascending", std::string(screen) + "page 2\npage 1\n", 3, "pages must ascend"},
        {"page number too high", std::string(screen) + "page 26\n", 2, "outside 0 to 25"},
        {"tax form page 0", "form 18\npage 0\n", 2, "start at 1"},
        {"picture rows out of order", std::string(screen) + "page 1\n05|a\n04|b\n", 4, "out of order"},
        {"picture row repeated", std::string(screen) + "page 1\n05|a\n05|b\n", 4, "out of order"},
        {"picture row 26", std::string(screen) + "page 1\n26|a\n", 3, "outside 1 to 25"},
        {"picture row past column 80", std::string(screen) + "page 1\n05|" + std::string(81, 'a') + "\n", 3,
         "past column 80"},
        {"text row outside", std::string(screen) + "page 1\ntext 26 1 \"x\"\n", 3, "outside 1 to 25"},
        {"text column outside", std::string(screen) + "page 1\ntext 1 81 \"x\"\n", 3, "outside 1 to 80"},
        {"text past column 80", std::string(screen) + "page 1\ntext 1 75 \"abcdefg\"\n", 3, "past column 80"},
        {"field past column 80", std::string(screen) + "page 1\nline 1 75 A 10\n", 3, "past column 80"},
        {"width above 127", std::string(screen) + "page 1\nline 1 1 A 128\n", 3, "outside 0 to 127"},
        {"one-character line wider", std::string(screen) + "page 1\n03|  ___\nline Y\n", 4, "width 0 or 1"},
        {"line column 0", std::string(screen) + "page 1\nline 1 0 A 1\n", 3, "outside 1 to 80"},
        {"tax form field under its mark", "form 18\npage 1\nline 5 3 $ 10\n", 3, "column 4"},
        {"too many lines", std::string(screen) + "page 1\n" + repeated("line 5 5 A 1\n", 256), 1,
         "256 entry lines"},
        {"too many texts", std::string(screen) + "page 1\n" + repeated("text 5 5 \"a\"\n", 256), 1,
         "256 text items"},
        {"screen text pool", std::string(screen) + "page 1\n" + digit_texts(60, 76), 1, "pool holds 4500"},
        {"form text pool", "form 18\npage 1\n" + digit_texts(80, 76), 1, "pool holds 6000"},
        {"no code page 437 glyph", std::string(screen) + "page 1\ntext 3 3 \"5 €\"\n", 3,
         "no code page 437 glyph"},
        {"glyph read as a word", std::string(screen) + "page 1\ntext 3 3 \"café\"\n", 3, "dictionary word"},
        {"glyph read as a word in a picture", std::string(screen) + "page 1\n03|  Ü\n", 3, "dictionary word"},
        {"end byte in a code", std::string(screen) + "page 1\nline 3 3 A 2 code=\"a\u00a0\"\n", 3,
         "end the record"},
        {"tab in a picture", std::string(screen) + "page 1\n03|a\tb\n", 3, "tab"},
        {"field without declaration", std::string(screen) + "page 1\n03|  ____\n", 3, "no line declaration"},
        {"declaration without field", std::string(screen) + "page 1\n03|  ____\nline A\nline A\n", 5,
         "without a field"},
        {"width differs from the field", std::string(screen) + "page 1\n03|  ____\nline A width=5\n", 4,
         "4 wide"},
        {"at names no field", std::string(screen) + "page 1\n03|  ____\nline A at 3 4\n", 4, "no free field"},
        {"box after a text", std::string(screen) + "page 1\ntext 3 3 \"a\"\nbox 2 2 9 9\n", 4,
         "box must come before"},
        {"picture frame off the box", std::string(screen) + "page 1\nbox 2 2 9 9\n02| ╔══════╗\n03|  ╔\n", 5,
         "not a corner of the page's box"},
        {"box upside down", std::string(screen) + "page 1\nbox 9 2 3 9\n", 3, "top above bottom"},
        {"first text a menu item with @", std::string(screen) + "page 1\ntext 3 3 menu \"@home\"\n", 3,
         "read as a box"},
        {"label of a supported line", std::string(screen) + "page 1\nline 3 5 A 4 support=7 code=ABCD\n", 3,
         "at most 3 characters"},
        {"code too long", std::string(screen) + "page 1\nline 3 5 A 4 code=ABCDEFGHI\n", 3,
         "longer than 8"},
        {"support 255", std::string(screen) + "page 1\nline 3 5 A 4 support=255\n", 3, "0 to 254"},
        {"menu item not closed", std::string(screen) + "page 1\n03|  {Quit\n", 3, "closing }"},
        {"unknown directive", std::string(screen) + "page 1\ncolour 3\n", 3, "unknown directive"},
        {"unknown attribute", std::string(screen) + "page 1\nline 3 5 A 4 hidden\n", 3, "unknown line attribute"},
        {"record before a page", std::string(screen) + "text 3 3 \"a\"\n", 2, "before the first page"},
        {"no kind", "page 1\n", 1, "must begin with"},
        {"unknown screen file", "file NYSCRN4.S91\npage 1\n", 1, "expected: file"},
        {"form line count", "form 8\npage 1\nline 5 5 $ 10\n", 1, "the program binds 7"},
        {"draft with too many lines", "form 8 draft\npage 1\n" + repeated("line 5 5 $ 10\n", 8), 1,
         "the program binds 7"},
        {"value record overflow", "form 17\npage 1\n" + repeated("line 5 5 $ 10\n", 6) + "line 6 5 A 10\n", 1,
         "value record holds 28"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so a case does not reuse the object that the previous case wrote
        // its t.src through.
        Scratch s;
        s.write("t.src", c.source);
        const auto r = s.compile();
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find("t.src:" + std::to_string(c.line) + ": "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // Checked for screen sources as well as form sources: the definition file must be missing
        // whichever kind was refused.
        EXPECT_FALSE(std::filesystem::exists(s.output("RE91.S91")));
    }
}

// The widths 12 and 10 are each acceptable alone, so the fault shows only when the two forms are
// compared. It is expected against form 15, whose line does the sharing.
TEST(CompilerRefusals, LinesSharingAMainFormValueMustHaveItsSize) {
    Scratch s;
    // Line 0 of form 15 shares form 1's line 0.
    s.write("f01.src", "form 1 draft\npage 1\nline 5 5 A 12\n");
    s.write("f15.src", "form 15 draft\npage 1\n# the first name\nline 5 5 A 10\n");
    const auto r = s.compile();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("f15.src:4: line 0 of form 15 shares the value of line 0 of form 1"), std::string::npos)
        << r.output;
}

TEST(CompilerRefusals, StatementHeadingRepeatsMustMatch) {
    // Form 7's lines 33 to 35 share lines 0 to 2.
    std::string src = "form 7 draft\npage 1\nline 5 5 A 30\n" + repeated("line 6 5 $ 10\n", 32) +
                      "line 7 5 A 20\n";
    Scratch s;
    s.write("f07.src", src);
    const auto r = s.compile();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("f07.src:36: line 33 shares the value of line 0"), std::string::npos) << r.output;
}

TEST(CompilerRefusals, SameFormTwice) {
    Scratch s;
    s.write("a.src", "form 18\npage 1\n");
    s.write("b.src", "form 18\npage 1\n");
    const auto r = s.compile();
    EXPECT_NE(r.status, 0);
    // Expecting the error in b.src relies on a.src being read first.
    EXPECT_NE(r.output.find("b.src:1: form 18 is already defined in"), std::string::npos) << r.output;
}

struct CatalogueCase {
    const char* what;
    int change_line;  // 0-based catalogue line to replace, -1 to drop the last
    std::string replacement;
    const char* message;
};

// Gives a line the catalogue reader accepts: FORM18 has six of the eight characters allowed, and
// the final comma is needed because it ends the fourth field.
std::string catalogue_line(int n) {
    if (n == 0) return "SCREENS,Program Screens,S,1,";
    return "FORM" + std::to_string(n) + ",Form number " + std::to_string(n) + ",N,1,";
}

TEST(CompilerRefusals, CatalogueChecks) {
    const std::vector<CatalogueCase> cases = {
        {"a line missing", -1, "", "it needs 19"},
        {"bad DOS name", 3, "IT.220,Minimum Income Tax,N,1,", "not a DOS name"},
        {"long short name", 3, "IT220ABCD,Minimum Income Tax,N,1,", "not a DOS name"},
        {"lower-case short name", 3, "it220,Minimum Income Tax,N,1,", "not a DOS name"},
        {"three fields", 3, "IT220,Minimum Income Tax,N,1", "four fields"},
        {"copies not a number", 3, "IT220,Minimum Income Tax,N,x,", "maximum copies"},
        {"copies above 255", 3, "IT220,Minimum Income Tax,N,256,", "maximum copies"},
        {"copies of many digits", 3, "IT220,Minimum Income Tax,N,99999999999999999999,", "maximum copies"},
        {"long title", 3, "IT220," + std::string(51, 'T') + ",N,1,", "longer than 50"},
    };
    for (const CatalogueCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "# a comment line\n";
        // With change_line -1 the loop stops after 18 lines and n never equals it, so nothing is
        // replaced and only the count is wrong.
        const int lines = c.change_line < 0 ? 18 : 19;
        for (int n = 0; n < lines; ++n) text += (n == c.change_line ? c.replacement : catalogue_line(n)) + "\n";
        Scratch s;
        s.write("c.cat", text);
        const auto r = s.compile();
        EXPECT_NE(r.status, 0);
        if (c.change_line >= 0) {
            EXPECT_NE(r.output.find("c.cat:" + std::to_string(c.change_line + 2) + ": "), std::string::npos)
                << r.output;
        }
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(s.output("NYFORMS.S91")));
    }
}

TEST(CompilerRefusals, CataloguePoolsAreChecked) {
    // 19 titles of 40 characters take 779 bytes with their NULs.
    std::string text;
    // Each title is within the 50 character limit and the short names need only 66 bytes, so the
    // title pool of 754 is the one limit crossed.
    for (int n = 0; n < 19; ++n) text += "F" + std::to_string(n) + "," + std::string(40, 'T') + ",N,1,\n";
    Scratch s;
    s.write("c.cat", text);
    const auto r = s.compile();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("titles take 779 bytes"), std::string::npos) << r.output;
}

}  // namespace
