// The Epson and IBM dot-matrix languages: byte sequences and where their
// characters land, with which width and attributes.
#include "vprinter_fixture.h"

namespace {

using namespace vprinter_test;

// Runs short printer byte sequences through the interpreter and checks on which sheet, at which
// position and with which width and attributes the characters land. Most tests are tables whose
// rows give a name, a printer model, the bytes, the number of sheets and the characters expected;
// check_case handles each row. Rows list only the characters that matter, often just the last,
// whose position shows what the codes before it did. The last test checks the text lines made from
// a sheet instead of coordinates.
constexpr PrinterModel epson9 = PrinterModel::epson9;
constexpr PrinterModel epson24 = PrinterModel::epson24;
constexpr PrinterModel ibm9 = PrinterModel::ibm9;
constexpr PrinterModel ibm24 = PrinterModel::ibm24;

// Column 0 of the head and the first baseline.
constexpr int32_t left = inch / 4;
// With 10800 units to the inch, top is 1350, left is 2700 and a line of 1/6 inch is 1800.
constexpr int32_t top = inch / 8;
constexpr int32_t line = inch / 6;

TEST(VprinterDotMatrix, PitchSpacingAndAttributes) {
    // Widths are an inch divided by the pitch: 1080 at 10 per inch, 900 at 12. A width of 0 means
    // the row does not state one. ESC ! 0x29 combines 0x20 double width, 0x08 bold and 0x01 for 12
    // per inch, hence 2 * 900 = 1800. ESC 3 with 36 feeds 36/216 inch, 1800 units, on 9 pins but
    // 36/180, 2160 units, on 24. Literals are split after a hex escape because a following A or B
    // would be read as another hex digit.
    const Case cases[] = {
        {"plain text at 10 per inch", epson9, "AB", 1,
         {{0, 'A', left, top, 1080, 0}, {0, 'B', left + 1080, top, 1080, 0}}},
        {"ESC M is 12 per inch", epson9, "{ESC}MAB", 1, {{0, 'B', left + 900, top, 900, 0}}},
        {"ESC g is 15 per inch", epson24, "{ESC}gAB", 1, {{0, 'B', left + 720, top, 720, 0}}},
        {"SI condenses 10 to 17.1", epson9, "{SI}AB", 1, {{0, 'B', left + 630, top, 630, 0}}},
        {"SI condenses 12 to 20", epson9, "{ESC}M{SI}AB", 1, {{0, 'B', left + 540, top, 540, 0}}},
        {"DC2 ESC P ends condensed", epson9, "{SI}A{DC2}{ESC}PBC", 1,
         {{0, 'B', left + 630, top, 1080, 0}, {0, 'C', left + 630 + 1080, top, 1080, 0}}},
        {"ESC W 1 doubles the width", epson9, "{ESC}W1AB{ESC}W0C", 1,
         {{0, 'A', left, top, 2160, attr_double_width}, {0, 'C', left + 4320, top, 1080, 0}}},
        {"SO doubles for one line only", epson9, "{SO}A{CR}{LF}B", 1,
         {{0, 'A', left, top, 2160, attr_double_width}, {0, 'B', left, top + line, 1080, 0}}},
        {"bold, double-strike and underline", epson9, "{ESC}EA{ESC}F{ESC}GB{ESC}H{ESC}-1C{ESC}-0D", 1,
         {{0, 'A', left, top, 0, attr_bold}, {0, 'B', left + 1080, top, 0, attr_double_strike},
          {0, 'C', left + 2160, top, 0, attr_underline}, {0, 'D', left + 3240, top, 0, 0}}},
        {"ESC ! selects several at once", epson9, "{ESC}!\x29" "A", 1,
         {{0, 'A', left, top, 1800, attr_double_width | attr_bold}}},
        {"ESC 4 is italic on Epson", epson9, "{ESC}4A{ESC}5B", 1,
         {{0, 'A', left, top, 0, attr_italic}, {0, 'B', left + 1080, top, 0, 0}}},
        {"ESC @ ends every attribute", epson9, "{ESC}E{ESC}W1{ESC}M{ESC}@A", 1, {{0, 'A', left, top, 1080, 0}}},
        {"ESC 0 is 8 lines per inch", epson9, "{ESC}0A{CR}{LF}B", 1, {{0, 'B', left, top + inch / 8, 0, 0}}},
        {"ESC 2 is 6 lines per inch", epson9, "{ESC}0{ESC}2A{CR}{LF}B", 1, {{0, 'B', left, top + line, 0, 0}}},
        {"ESC 3 n is n/216 on 9 pins", epson9, "{ESC}3\x24" "A{LF}B", 1, {{0, 'B', left, top + 36 * 50, 0, 0}}},
        {"ESC 3 n is n/180 on 24 pins", epson24, "{ESC}3\x24" "A{LF}B", 1, {{0, 'B', left, top + 36 * 60, 0, 0}}},
        {"ESC A n is n/72 on 9 pins", epson9, "{ESC}A\x09" "A{LF}B", 1, {{0, 'B', left, top + inch / 8, 0, 0}}},
        {"ESC J feeds without a return", epson9, "A{ESC}J\x6c" "B", 1, {{0, 'B', left + 1080, top + inch / 2, 0, 0}}},
        {"ESC $ moves to an absolute column", epson9, "{ESC}$\x3c{NUL}" "A", 1, {{0, 'A', left + inch, top, 0, 0}}},
        {"ESC l sets the left margin", epson9, "{ESC}l\x05" "A{CR}{LF}B", 1,
         {{0, 'A', left + 5400, top, 0, 0}, {0, 'B', left + 5400, top + line, 0, 0}}},
    };
    for (const Case& c : cases) check_case(c);
}

TEST(VprinterDotMatrix, MovementsAndPages) {
    std::string long_page;
    // 66 feeds of 1/6 inch make exactly 11 inches, so the next character belongs at the top of a
    // second sheet.
    for (int i = 0; i < 66; ++i) long_page += "{CR}{LF}";
    // Bit image rows prove the skipped length by the letter after it: three columns at 60 per inch
    // move D by 3 * 180 units, while two 24-pin columns consume six bytes, A to F, and move Z by 2
    // * 60. Eighty characters of 1080 fill 8 inches, so the W after them wraps. The byte 0x8a is
    // 0x0a with its high bit set and feeds a line after ESC 7. A closing form feed does not count
    // as another sheet.
    const Case cases[] = {
        {"CR LF starts the next line", epson9, "A{CR}{LF}B", 1, {{0, 'B', left, top + line, 0, 0}}},
        {"LF alone also returns the carriage", epson9, "A{LF}B", 1, {{0, 'B', left, top + line, 0, 0}}},
        {"CR alone overprints the line", epson9, "AB{CR}C", 1, {{0, 'C', left, top, 0, 0}}},
        {"BS steps back one cell", epson9, "A{BS}B", 1, {{0, 'B', left, top, 0, 0}}},
        {"HT goes to the next eighth column", epson9, "A{HT}B", 1, {{0, 'B', left + 8 * 1080, top, 0, 0}}},
        {"ESC D sets tab stops", epson9, "{ESC}D\x03\x0a{NUL}{HT}A{HT}B", 1,
         {{0, 'A', left + 3 * 1080, top, 0, 0}, {0, 'B', left + 10 * 1080, top, 0, 0}}},
        {"FF ejects the sheet", epson9, "A{FF}B{FF}", 2, {{0, 'A', left, top, 0, 0}, {1, 'B', left, top, 0, 0}}},
        {"66 lines fill an 11-inch sheet", epson9, "A" + long_page + "B", 2, {{1, 'B', left, top, 0, 0}}},
        {"a form feed after a full sheet adds no blank one", epson9, "A" + long_page + "{FF}B", 2,
         {{1, 'B', left, top, 0, 0}}},
        {"ESC C sets the form length in lines", epson9, "{ESC}C\x0c" "A{FF}B", 2, {{1, 'B', left, top, 0, 0}}},
        {"a printable character past the margin wraps", epson9, std::string(80, 'x') + "W", 1,
         {{0, 'W', left, top + line, 0, 0}}},
        {"CAN cancels the line not yet printed", epson9, "AB{CAN}C", 1, {{0, 'C', left, top, 0, 0}}},
        {"bit images are skipped by their length", epson9, "{ESC}*{NUL}\x03{NUL}" "ABCD", 1,
         {{0, 'D', left + 3 * 180, top, 0, 0}}},
        {"ESC K data is not text", epson9, "{ESC}K\x02{NUL}" "XYZ", 1, {{0, 'Z', left + 360, top, 0, 0}}},
        {"24-pin bit images take three bytes a column", epson24, "{ESC}*\x27\x02{NUL}" "ABCDEFZ", 1,
         {{0, 'Z', left + 120, top, 0, 0}}},
        {"an unknown command is two bytes", epson9, "{ESC}yAB", 1,
         {{0, 'A', left, top, 0, 0}, {0, 'B', left + 1080, top, 0, 0}}},
        {"ESC 7 makes 128 to 159 control codes", epson9, "{ESC}7A\x8a" "B", 1, {{0, 'B', left, top + line, 0, 0}}},
    };
    for (const Case& c : cases) check_case(c);
}

TEST(VprinterDotMatrix, ProprinterCodes) {
    const Case cases[] = {
        {"ESC : is 12 per inch", ibm9, "{ESC}:AB", 1, {{0, 'B', left + 900, top, 900, 0}}},
        {"DC2 is back to 10 per inch", ibm9, "{ESC}:{SI}A{DC2}BC", 1, {{0, 'C', left + 540 + 1080, top, 1080, 0}}},
        {"CAN and ESC 6 initialise without moving", ibm24, "A{CR}{LF}{CAN}{ESC}6B", 1, {{0, 'B', left, top + line, 0, 0}}},
        {"ESC A is stored until ESC 2", ibm9, "{ESC}A\x09" "A{LF}B{ESC}2{LF}C", 1,
         {{0, 'B', left, top + line, 0, 0}, {0, 'C', left, top + line + inch / 8, 0, 0}}},
        {"ESC 3 n is n/216 on 24 pins too", ibm24, "{ESC}3\x24" "A{LF}B", 1, {{0, 'B', left, top + 36 * 50, 0, 0}}},
        {"ESC @ is not an IBM command", ibm9, "{ESC}E{ESC}@A", 1, {{0, 'A', left, top, 0, attr_bold}}},
        {"ESC \\ prints control bytes as characters", ibm9, "{ESC}\\\x02{NUL}\x0c\x03" "A", 1,
         {{0, 0x0c, left, top, 0, 0}, {0, 0x03, left + 1080, top, 0, 0}, {0, 'A', left + 2160, top, 0, 0}}},
        {"the card suits are printable", ibm9, "\x03\x06", 1, {{0, 0x06, left + 1080, top, 0, 0}}},
        {"ESC P takes an argument on IBM", ibm9, "{ESC}P1A", 1, {{0, 'A', left, top, 0, 0}}},
        {"code page 437 characters", ibm9, "\xc9\xcd\xbb", 1, {{0, 0xbb, left + 2160, top, 0, 0}}},
    };
    for (const Case& c : cases) check_case(c);
}

// The text rendering puts every line of a sheet on its own text line, even
// at 8 lines per inch and with narrow or wide characters on it.
TEST(VprinterDotMatrix, TextLines) {
    struct TextCase {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Text columns follow the 10 per inch grid where they can: the tab puts B in column 8, after
    // eight blanks, and double-width A and B take two columns each, giving "A B CD". Underscores
    // printed over letters are dropped in favour of the letters. Code page 437 box characters come
    // out as UTF-8.
    const TextCase cases[] = {
        {"blank lines kept", "A{CR}{LF}{CR}{LF}{HT}B", {"A", "", "        B"}},
        {"8 lines per inch", "{ESC}0one{CR}{LF}two{CR}{LF}three", {"one", "two", "three"}},
        {"condensed words keep their blank", "{SI}small words{DC2} big", {"small words big"}},
        {"double width keeps the grid", "{ESC}W1AB{ESC}W0CD", {"A B CD"}},
        {"overprinting keeps the letter", "AB{CR}__", {"AB"}},
        {"box drawing", "\xda\xc4\xbf{CR}{LF}\xc0\xc4\xd9", {"\u250c\u2500\u2510", "\u2514\u2500\u2518"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Document document = interpret(stream(c.bytes), epson9);
        // Asserted first, because the next line reads page 0.
        ASSERT_EQ(document.pages.size(), 1u);
        EXPECT_EQ(page_lines(document.pages[0]), c.lines);
    }
}

}  // namespace
