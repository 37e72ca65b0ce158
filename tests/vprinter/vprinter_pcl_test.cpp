// PCL 5 as the LaserJet and DeskJet read it: cursor moves in rows and
// columns, dots and decipoints, fonts, rules, macros, and what is skipped.
#include "vprinter_fixture.h"

namespace {

using namespace vprinter_test;

// Feeds short PCL streams to interpret and checks where glyphs and rules land, in units of which
// 10800 make an inch. Most cases are table rows that check_case runs, comparing the first glyph of
// a given character on a given page. Rectangles, macros and dropped text are checked on the
// Document directly, since that lookup cannot see rules, repeats or absence. A 10 pitch column is
// 1080 units, a dot at 300 per inch is 36 and a decipoint is 15.
constexpr PrinterModel laser = PrinterModel::laserjet;
constexpr PrinterModel deskjet = PrinterModel::deskjet;

// The left edge of the logical page, the top margin and the first baseline.
constexpr int32_t left = inch / 4;
// Vertical moves count from this margin, not from the paper's edge: row 0 and dot 0 both lie here.
constexpr int32_t margin = inch / 2;
// A baseline lies an eighth of an inch below the top of its row, three quarters of a six-per-inch
// row: 5400 + 1350 = 6750.
constexpr int32_t home = margin + inch / 8;
// Six lines per inch, the spacing in force until a stream changes it: 1800 units.
constexpr int32_t line = inch / 6;

TEST(VprinterPcl, CursorPositioning) {
    // Rows and columns count from zero, and a row move lands on that row's baseline: row 10 gives
    // 5400 + 18000 + 1350 = 24750. A move in dots or decipoints sets the baseline itself, so 600
    // dots give just two inches below the margin. Signed values are relative: +60 decipoints go
    // down 900 units, half a line. An advance of 0 in a row means it is not checked.
    const Case cases[] = {
        {"text starts at the top margin's first line", laser, "AB", 1,
         {{0, 'A', left, home, 1080, 0}, {0, 'B', left + 1080, home, 1080, 0}}},
        {"rows and columns", laser, "{ESC}&a10R{ESC}&a5CA", 1,
         {{0, 'A', left + 5 * 1080, margin + 10 * line + inch / 8, 0, 0}}},
        {"dots", laser, "{ESC}*p300X{ESC}*p600YA", 1, {{0, 'A', left + inch, margin + 2 * inch, 0, 0}}},
        {"decipoints, combined in one sequence", laser, "{ESC}&a720h1440VA", 1,
         {{0, 'A', left + inch, margin + 2 * inch, 0, 0}}},
        {"the relative move of the graphic line end", laser, "A{ESC}&a+60VB", 1,
         {{0, 'B', left + 1080, home + inch / 12, 0, 0}}},
        {"relative moves back up and left", laser, "{ESC}&a5R{ESC}&a10CA{ESC}&a-2R{ESC}&a-3CB", 1,
         {{0, 'B', left + 8 * 1080, margin + 3 * line + inch / 8, 0, 0}}},
        {"CR LF", laser, "A{CR}{LF}B", 1, {{0, 'B', left, home + line, 0, 0}}},
        {"LF alone keeps the column", laser, "A{LF}B", 1, {{0, 'B', left + 1080, home + line, 0, 0}}},
        {"line termination 2 makes LF a new line", laser, "{ESC}&k2GA{LF}B", 1, {{0, 'B', left, home + line, 0, 0}}},
        {"8 lines per inch", laser, "{ESC}&l8DA{CR}{LF}B", 1, {{0, 'B', left, home + inch / 8, 0, 0}}},
        {"VMI in 48ths", laser, "{ESC}&l6CA{CR}{LF}B", 1, {{0, 'B', left, home + inch / 8, 0, 0}}},
        {"an invalid line spacing is ignored", laser, "{ESC}&l7DA{CR}{LF}B", 1, {{0, 'B', left, home + line, 0, 0}}},
        {"half line feed", laser, "A{ESC}=B", 1, {{0, 'B', left + 1080, home + inch / 12, 0, 0}}},
        {"left margin in columns", laser, "{ESC}&a4LA{CR}B", 1,
         {{0, 'A', left + 4 * 1080, home, 0, 0}, {0, 'B', left + 4 * 1080, home, 0, 0}}},
        {"tabs every eight columns", laser, "A{HT}B", 1, {{0, 'B', left + 8 * 1080, home, 0, 0}}},
        {"backspace", laser, "A{BS}B", 1, {{0, 'B', left, home, 0, 0}}},
        {"the cursor stays on the logical page", laser, "{ESC}&a-5CA{ESC}*p-900YB", 1,
         {{0, 'A', left, home, 0, 0}}},
        {"push and pop the cursor", laser, "{ESC}&a3R{ESC}&f0S{ESC}&a20RA{ESC}&f1SB", 1,
         {{0, 'B', left, margin + 3 * line + inch / 8, 0, 0}}},
        {"a top margin of 0 moves the first line up", laser, "{ESC}&l0E{ESC}&a0RA", 1, {{0, 'A', left, inch / 8, 0, 0}}},
    };
    // A fatal failure inside check_case returns from that call only, so the remaining cases still
    // run, and the traced name tells which one failed.
    for (const Case& c : cases) check_case(c);
}

TEST(VprinterPcl, FontsAndAttributes) {
    // The advance is the inch divided by the pitch: 10800 / 12 = 900, and 10800 / 16.67 rounds to
    // 648. HMI gives the width directly, 10/120 inch being 900 as well. In a combined sequence a
    // lower-case letter ends one parameter and keeps the prefix, while the upper-case letter ends
    // the whole, so one sequence can set 12 pitch and bold together.
    const Case cases[] = {
        {"12 pitch", laser, "{ESC}(s12HAB", 1, {{0, 'B', left + 900, home, 900, 0}}},
        {"16.67 pitch, the condensed code", laser, "{ESC}(s16.67HAB", 1, {{0, 'B', left + 648, home, 648, 0}}},
        {"pitch mode 2", laser, "{ESC}&k2SAB", 1, {{0, 'B', left + 648, home, 648, 0}}},
        {"HMI in 120ths", laser, "{ESC}&k10HAB", 1, {{0, 'B', left + 900, home, 900, 0}}},
        {"5 pitch, the double-width code", laser, "{ESC}(s5HA{ESC}(s10HB", 1,
         {{0, 'A', left, home, 2160, 0}, {0, 'B', left + 2160, home, 1080, 0}}},
        {"bold and medium stroke weight", laser, "{ESC}(s3BA{ESC}(s0BB", 1,
         {{0, 'A', left, home, 0, attr_bold}, {0, 'B', left + 1080, home, 0, 0}}},
        {"underline on and off", laser, "{ESC}&d0DA{ESC}&d@B", 1,
         {{0, 'A', left, home, 0, attr_underline}, {0, 'B', left + 1080, home, 0, 0}}},
        {"italic style", laser, "{ESC}(s1SA{ESC}(s0SB", 1,
         {{0, 'A', left, home, 0, attr_italic}, {0, 'B', left + 1080, home, 0, 0}}},
        {"combined font parameters", laser, "{ESC}(s0p12h3b0S" "A", 1, {{0, 'A', left, home, 900, attr_bold}}},
        {"reset returns to Courier 10 pitch", laser, "{ESC}(s12H{ESC}(s3B{ESC}EA", 1, {{0, 'A', left, home, 1080, 0}}},
        {"a symbol set selection prints nothing", laser, "{ESC}(10UA", 1, {{0, 'A', left, home, 0, 0}}},
        {"code page 437 characters", laser, "\xc9\xcd\xbb", 1, {{0, 0xbb, left + 2160, home, 0, 0}}},
        {"the DeskJet reads the same codes", deskjet, "{ESC}E{ESC}&a2R{ESC}(s3BA", 1,
         {{0, 'A', left, margin + 2 * line + inch / 8, 0, attr_bold}}},
    };
    for (const Case& c : cases) check_case(c);
}

TEST(VprinterPcl, PagesAndSkippedData) {
    std::string sixty_lines;
    for (int i = 0; i < 60; ++i) sixty_lines += "{CR}{LF}";
    std::string wide_line(81, 'x');
    // Eighty columns at 10 pitch take eight inches, so the 81st character starts at the right
    // edge. It gets a letter of its own so that its fate can be told from the rest.
    wide_line.back() = 'W';
    // Page indexes count from zero, while the number after the model is the total. Skipped data is
    // sized by its own sequence: three raster bytes, four font bytes. The raster row still moves
    // the cursor down one dot, 36 units. The two transparent bytes are printed, so A follows at
    // column 2. Its literal is split because A is a hex digit and would otherwise join the escape
    // before it.
    const Case cases[] = {
        {"FF ejects and keeps the column", laser, "A{FF}B{FF}", 2, {{1, 'B', left + 1080, home, 0, 0}}},
        {"FF as CR FF", laser, "{ESC}&k2GA{FF}B", 2, {{1, 'B', left, home, 0, 0}}},
        {"a reset ejects only a printed page", laser, "{ESC}EA{FF}{ESC}EB{ESC}E", 2, {{1, 'B', left, home, 0, 0}}},
        {"text after the last FF is a page", laser, "A{CR}{FF}B", 2, {{1, 'B', left, home, 0, 0}}},
        {"60 lines fill the text area", laser, "A" + sixty_lines + "B", 2, {{1, 'B', left, home, 0, 0}}},
        {"perforation skip off uses the whole page", laser, "{ESC}&l0LA" + sixty_lines + "B", 1,
         {{0, 'B', left, home + 60 * line, 0, 0}}},
        {"text past the right edge is dropped", laser, wide_line, 1, {}},
        {"end-of-line wrap", laser, "{ESC}&s0C" + wide_line, 1, {{0, 'W', left, home + line, 0, 0}}},
        {"raster rows are skipped", laser, "{ESC}*t300R{ESC}*r0A{ESC}*b3WXYZ{ESC}*rBA", 1, {{0, 'A', left, home + 36, 0, 0}}},
        {"font data is skipped", laser, "{ESC})s4WWXYZA", 1, {{0, 'A', left, home, 0, 0}}},
        {"transparent data prints control bytes", laser, "{ESC}&p2X\x0c\x0d" "A", 1,
         {{0, 0x0c, left, home, 0, 0}, {0, 'A', left + 2160, home, 0, 0}}},
        {"HP-GL/2 is passed over", laser, "{ESC}%0BIN;SP1;PD100,100;LBX\x03;{ESC}%0AA", 1, {{0, 'A', left, home, 0, 0}}},
        {"job language lines after the universal exit", laser,
         "{ESC}%-12345X@PJL JOB{CR}{LF}@PJL ENTER LANGUAGE=PCL{CR}{LF}A", 1, {{0, 'A', left, home, 0, 0}}},
        {"an unknown sequence is passed over whole", laser, "{ESC}&z12.5q3QA{ESC}zB", 1,
         {{0, 'A', left, home, 0, 0}, {0, 'B', left + 1080, home, 0, 0}}},
        {"a broken sequence gives back its last byte", laser, "{ESC}&a5\x01" "A", 1, {{0, 'A', left, home, 0, 0}}},
        {"paper source 0 ejects", laser, "A{ESC}&l0HB", 2, {{1, 'B', left + 1080, home, 0, 0}}},
        {"a page size change ejects a printed page", laser, "A{ESC}&l3AB", 2, {{1, 'B', left, home, 0, 0}}},
    };
    for (const Case& c : cases) check_case(c);
    // The table row for dropped text checks the page count only, because check_case fails on a
    // missing glyph and cannot ask for its absence. Counting shows that 80 characters stay and the
    // last one is gone.
    Document dropped = interpret(stream(wide_line), laser);
    EXPECT_EQ(count_glyphs(dropped, 'x'), 80u);
    EXPECT_EQ(count_glyphs(dropped, 'W'), 0u);
    Document legal = interpret(stream("{ESC}&l3AA"), laser);
    ASSERT_EQ(legal.pages.size(), 1u);
    // The page size code must change the sheet itself, here to 14 inches, and not just eject the
    // page.
    EXPECT_EQ(legal.pages[0].height, 14 * inch);
}

TEST(VprinterPcl, Rectangles) {
    struct RuleCase {
        const char* name;
        std::string bytes;
        // Filled in the order x, y, width, height, shade, where the shade runs from 0 for white to
        // 100 for black.
        Rule rule;
    };
    // The rule's top left corner is the cursor. At 300 dots per inch, 600 by 3 dots are 21600 by
    // 108 units; at 600 per inch a dot is 18 units, so 600 by 6 dots are 10800 by 108. The clipped
    // rule starts at 2700 + 82800 = 85500 and keeps the 6300 units left on a sheet 91800 wide.
    const RuleCase cases[] = {
        {"a black rule in dots", "{ESC}*p300x300Y{ESC}*c600a3b0P", {left + inch, margin + inch, 2 * inch, 108, 100}},
        {"in decipoints", "{ESC}*c720h72v0P", {left, home, inch, inch / 10, 100}},
        {"shaded", "{ESC}*c300a300b20g2P", {left, home, inch, inch, 20}},
        {"white fill", "{ESC}*c300a300b1P", {left, home, inch, inch, 0}},
        {"clipped at the paper's edge", "{ESC}*p2300X{ESC}*c600a3b0P", {left + 2300 * 36, home, 6300, 108, 100}},
        {"a unit of measure of 600", "{ESC}&u600D{ESC}*c600a6b0P", {left, home, inch, 108, 100}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Document document = interpret(stream(c.bytes), laser);
        ASSERT_EQ(document.pages.size(), 1u);
        // White fill counts too: it is kept as a rule of shade 0, not left out.
        ASSERT_EQ(document.pages[0].rules.size(), 1u);
        const Rule& got = document.pages[0].rules[0];
        EXPECT_EQ(got.x, c.rule.x);
        EXPECT_EQ(got.y, c.rule.y);
        EXPECT_EQ(got.width, c.rule.width);
        EXPECT_EQ(got.height, c.rule.height);
        EXPECT_EQ(got.shade, c.rule.shade);
    }
    // Drawing a rule leaves the cursor where it was.
    Document after = interpret(stream("{ESC}*c300a300b0PA"), laser);
    // Must be fatal, since the next line follows the pointer.
    ASSERT_NE(find_glyph(after, 0, 'A'), nullptr);
    EXPECT_EQ(find_glyph(after, 0, 'A')->x, left);
}

// Macros are kept, run and overlaid on every page; a macro that runs
// itself stops at the nesting limit.
TEST(VprinterPcl, Macros) {
    Document defined = interpret(stream("{ESC}&f5y0XM{ESC}&f1X{ESC}&f5y2X{ESC}&f2X"), laser);
    // One M from running macro 5 by its number, one from running the current macro again. A third
    // would mean that the text was also printed while the macro was being defined.
    EXPECT_EQ(count_glyphs(defined, 'M'), 2u);

    // Macro 7 holds just the rule and is switched on as an overlay before A is printed. The last
    // form feed ends the second page without opening a third.
    Document overlay = interpret(stream("{ESC}&f7y0X{ESC}*c300a3b0P{ESC}&f1X{ESC}&f7y4XA{FF}B{FF}"), laser);
    ASSERT_EQ(overlay.pages.size(), 2u);
    for (const Page& page : overlay.pages) {
        // Exactly one rule per page: the overlay is drawn once for each, and defining it draws
        // nothing.
        ASSERT_EQ(page.rules.size(), 1u);
        EXPECT_EQ(page.rules[0].y, home);
    }

    // The macro's body prints R and then runs macro 1 again, so without a limit the call would
    // never return.
    Document recursive = interpret(stream("{ESC}&f1y0XR{ESC}&f1y2X{ESC}&f1X{ESC}&f1y2X"), laser);
    EXPECT_GE(count_glyphs(recursive, 'R'), 1u);
    // The bounds leave the exact depth open: the macro has to run at least once and stop after a
    // few levels.
    EXPECT_LE(count_glyphs(recursive, 'R'), 4u);

    // A reset forgets temporary macros; a permanent one survives it.
    Document temporary = interpret(stream("{ESC}&f1y0XT{ESC}&f1X{ESC}E{ESC}&f1y2X"), laser);
    // Running a macro that the reset has forgotten prints nothing.
    EXPECT_EQ(count_glyphs(temporary, 'T'), 0u);
    Document permanent = interpret(stream("{ESC}&f1y0XP{ESC}&f1X{ESC}&f10X{ESC}E{ESC}&f1y2X"), laser);
    // Here macro 1 is made permanent before the reset, so the same run afterwards prints its text
    // once.
    EXPECT_EQ(count_glyphs(permanent, 'P'), 1u);
}

}  // namespace
