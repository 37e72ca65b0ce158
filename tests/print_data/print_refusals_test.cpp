// What the compiler refuses in print and driver sources: each case is a small
// source, the source line the message must name and a piece of the message.
// The sources are compiled with the shipped forms and catalogue, which print
// sources refer to; nothing may be written.
#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/compiler_harness.h"

using compiler_harness::Scratch;

namespace {

// `line` counts from 1 and is looked for as text in the message; `what` appears in the test trace
// alone.
struct Refusal {
    const char* what;
    std::string source;
    int line;             // source line named in the message
    const char* message;  // part of the message
};

// Compiles the shipped forms, the catalogue and the scratch sources in one run, with the output
// sent to the scratch directory. The forms have to be there because a print source names their
// lines, such as `wages`, and copies their pages.
compiler_harness::Run compile_with_forms(const Scratch& s) {
    const std::string data = std::string(RE91_SOURCE_DIR) + "/data";
    return compiler_harness::run_command(std::string(RE91_COMPILER) + " --out " + s.output("").string() + " " +
                                         data + "/forms " + data + "/catalogue.cat " + s.source("").string());
}

// A print source of form 15 (the short return) up to its first sheet.
const std::string head = "print 15\nimage T\nsheet 1\n";

TEST(PrintSourceRefusals, EachNamesItsSourceLine) {
    // In a picture the character after the bar is column 1, and a box is measured with its braces:
    // {wages} is 7 columns, too narrow for the 13 that wages prints. In the copied amount case, 62
    // blanks put "ab" in columns 63 and 64, right against an amount that starts in 65. In the case
    // of a mark outside a blank, the X already stands in column 5, where the mark goes.
    const std::vector<Refusal> cases = {
        {"no print directive", "sheet 1\n", 1, "must begin with 'print FORM'"},
        {"form page copied before the print directive", "sheet 1\nform 2\n", 2, "must begin with 'print FORM'"},
        {"form number outside", "print 19\n", 1, "expected: print FORM"},
        {"form without a source", "print 18\nimage T\nsheet 1\n", 1, "no form source defines form 18"},
        {"no sheets", "print 15\nimage T\n", 2, "no sheets"},
        {"no image", "print 15\nsheet 1\n03|   x\n", 3, "no image prefix"},
        {"image name", "print 15\nimage it200\n", 2, "expected: image PREFIX"},
        {"image name too long", "print 15\nimage ABCDEFGH\n", 2, "expected: image PREFIX"},
        {"sheets out of order", "print 15\nimage T\nsheet 2\n", 3, "where sheet 1 comes next"},
        {"picture before a sheet", "print 15\nimage T\n03|   x\n", 3, "before the first sheet"},
        {"row 61", head + "61|   x\n", 4, "outside 1 to 60"},
        {"rows out of order", head + "05|   x\n04|   y\n", 5, "out of order"},
        {"unknown line name", head + "03|   {no_such_line }\n", 4, "has no line named 'no_such_line'"},
        {"line index outside", head + "03|   {#500      }\n", 4, "has no line #500"},
        {"line of width 0", head + "03|   {estimate_worksheet}\n", 4, "has width 0"},
        {"box narrower than the amount", head + "03|   {wages}\n", 4, "prints 13 columns; the box has 7"},
        {"unknown named field", head + "03|   {FOO     }\n", 4, "'FOO' is not a named print field"},
        {"named field box too small", head + "03|   {SSN}\n", 4, "SSN prints 11 columns; the box has 5"},
        {"name box narrower than the name's rule", head + "03|   Name {NAME                             }\n", 4,
         "NAME prints 72 columns; the box has 35"},
        {"estimate sum narrower than two amounts", "print 14\nimage T\nsheet 1\n03|   {ES1      }\n", 4,
         "ES1 prints 14 columns; the box has 11"},
        {"named field over a fixed text", head + "03|   Social security\nfield 3 8 SSN\n", 5, "overlaps"},
        {"two boxes sharing columns", head + "03|   {SSN        }\nfield 3 12 SS2\n", 5, "overlaps"},
        {"box not closed", head + "03|   {wages     \n", 4, "without its closing }"},
        {"stray closing brace", head + "03|   a } b\n", 4, "without its {"},
        {"empty box", head + "03|   {   }\n", 4, "empty box"},
        {"text in column 2", head + "03| x\n", 4, "sheets start in column 3"},
        {"picture past column 80", head + "03|" + std::string(81, 'x') + "\n", 4, "runs past column 80"},
        {"copied page past column 80", head + "form 3 shift 10\n", 4, "runs past column 80"},
        {"copied page below the sheet", head + "form 3 at 50\n", 4, "falls on row 61"},
        {"copied page overlapping a row", head + "03|   Wages {wages      }\nform 3 rows 3-3 at 3\n", 5,
         "overlaps"},
        {"no blank before a copied amount", head + "03|" + std::string(62, ' ') + "ab\nform 3 rows 3-3 at 3\n", 5,
         "prints 13 columns from column 65 on row 3, after a blank; the text \"ab\" reaches column 64"},
        {"no such form page", head + "form 9\n", 4, "has no page 9"},
        {"form page syntax", head + "form 3 rows 5\n", 4, "expected: form PAGE"},
        {"command byte in a text", head + "03|   a ▀ b\n", 4, "read as a print command"},
        {"dictionary byte in a text", head + "03|   café\n", 4, "read as a dictionary word"},
        {"mark outside a text's blank", head + "03|   [X]\nmark 3 5 filing_status 1\n", 5, "overlaps"},
        {"mark syntax", head + "mark 3 5 filing_status 12\n", 4, "expected: mark ROW COLUMN LINE CHARACTER"},
        {"field unknown", head + "field 3 5 P9\n", 4, "'P9' is not a named print field"},
        {"rule syntax", head + "rule 3 10\n", 4, "expected: rule ROW [FROM TO]"},
        {"rule past the edge", head + "rule 3 10 81\n", 4, "a rule lies on rows 1 to 60"},
        {"bold row outside", head + "bold 61\n", 4, "expected: bold ROW"},
        {"drop an unknown line", "print 15\nimage T\ndrop no_such_line\n", 3, "has no line named"},
        {"unknown directive", head + "colour 3\n", 4, "unknown directive 'colour'"},
        {"string not closed", "print 15\nimage T\nreplace \"a\n", 3, "closing quote"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        s.write("t.print", c.source);
        const auto r = compile_with_forms(s);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find("t.print:" + std::to_string(c.line) + ": "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // IT200.P91 is what a form 15 source makes. The failed run must leave neither it nor
        // RE91.S91 behind.
        EXPECT_FALSE(std::filesystem::exists(s.output("IT200.P91")));
        EXPECT_FALSE(std::filesystem::exists(s.output("RE91.S91")));
    }
}

TEST(PrintSourceRefusals, TwoSourcesForOneForm) {
    Scratch s;
    s.write("a.print", head + "03|   x\n");
    s.write("b.print", head + "03|   y\n");
    const auto r = compile_with_forms(s);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("b.print:1: IT200.P91 is already made by"), std::string::npos) << r.output;
}

// The roles every driver source must give, with one role replaced.
std::string driver(const std::string& replace_role, const std::string& line) {
    const char* roles[] = {"init",     "pitch_12",     "rule_on",       "rule_off", "bold_on",
                           "bold_off", "lpi_8",        "double_strike", "condensed_on",
                           "condensed_off", "lpi_6",   "wide_on",       "wide_off"};
    std::string s = "driver T.DRV\n";
    // `line` is put in as it stands, so it must bring its own line end; an empty one leaves the
    // role out. A name that matches no role gives the complete source.
    for (const char* r : roles) s += replace_role == r ? line : std::string(r) + " <ESC>x\n";
    return s;
}

TEST(DriverSourceRefusals, EachNamesItsSourceLine) {
    // The complete source has 14 lines, so a line added after it is number 15. With bold_on left
    // out 13 remain, and the missing role is reported at the last of them. The pool case adds up
    // as 121 bytes for init, its 120 and a closing NUL, and 84 for the 14 other codes at the
    // minimum of 6 each: 205 in all.
    const std::vector<Refusal> cases = {
        {"no driver directive", "init <ESC>@\n", 1, "must begin with 'driver NAME.DRV'"},
        {"driver name", "driver T.TXT\n", 1, "expected: driver NAME.DRV"},
        {"unknown role", driver("", "") + "italic <ESC>4\n", 15, "unknown driver role 'italic'"},
        {"role twice", driver("", "") + "init <ESC>@\n", 15, "role init is already given on line 2"},
        {"role missing", driver("bold_on", ""), 13, "role bold_on is missing"},
        {"unknown control name", driver("init", "init <ESCAPE>@\n"), 2, "unknown control byte"},
        {"number above 255", driver("init", "init <256>\n"), 2, "unknown control byte"},
        {"NUL in a code", driver("init", "init <ESC>I<0>\n"), 2, "NUL byte would end the code"},
        {"quote in a code", driver("init", "init <ESC>\"\n"), 2, "double quote would end the code"},
        {"line end in a code", driver("init", "init <LF>\n"), 2, "line end"},
        {"Ctrl-Z in a code", driver("init", "init <SUB>\n"), 2, "Ctrl-Z"},
        {"raw control byte", driver("init", "init \x1B@\n"), 2, "write control and non-ASCII bytes"},
        {"codes over the pool", driver("init", "init " + std::string(120, 'x') + "\n"), 14,
         "take 205 bytes of the program's pool; it holds 200"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        s.write("t.driver", c.source);
        // A driver source refers to no form lines, so compile_with_forms is not needed here.
        const auto r = s.compile();
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find("t.driver:" + std::to_string(c.line) + ": "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(s.output("T.DRV")));
    }
}

}  // namespace
