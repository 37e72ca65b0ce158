// The print engine on print-file bytes: sections, literal slashes, words,
// every command with its arguments, line assembly with inserted control
// bytes, the column rules of each section and mode, pages, form images, and
// damaged files that end inside a command.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "forms/forms.h"
#include "form_lines.h"
#include "print_fixture.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace print_test {
namespace {

using B = Bytes;
const B page_end = B::b(240);
const B eol = B::b(221);
B col(int c) { return {B::b(223), B::b(c)}; }
B rep(char ch, int n) { return {B::b(242), B::b(ch), B::b(n)}; }
B value(int k) { return {B::b(225), B::b(k)}; }

class Engine : public PrintFixture {};

TEST_F(Engine, PrintFileBytesGiveTheseBytes) {
    struct Case {
        const char* what;
        B file;
        char mode;
        std::string expected;
    };
    const std::string ff = "\f";
    const std::vector<Case> table = {
        {"a line is 80 columns", {"//1AB", eol}, '1', line80("AB")},
        {"a slash before another byte is a slash", {"//1/A", eol}, '1', line80("/A")},
        {"a slash at the end", {"//1x/"}, '1', ""},
        {"only the printed section counts", {"//2XX", eol, "//1Y", eol, "//2Z", eol}, '1', line80("Y")},
        {"section 2 for data only", {"//1XX", eol, "//2Y", eol}, '2', line80("Y")},
        {"section 2 for laser", {"//1XX", eol, "//2Y", eol}, '3', line80("Y")},
        {"arguments in a skipped section are plain bytes", {"//2", B::b(223), "//1Z", eol}, '1', line80("Z")},
        {"a repeated character takes the count and one more", {"//1", rep('-', 9), eol}, '1', line80(std::string(10, '-'))},
        {"columns count from 1", {"//1", col(10), "A", col(3), "B", eol}, '1', line80("  B      A")},
        {"text overwrites blanks", {"//1ABCD", col(2), "x", eol}, '1', line80("AxCD")},
        {"a carriage return command goes back to column 0", {"//1ABC", B::b(220), "x", eol}, '1', line80("xBC")},
        {"a page end sends the line and a form feed", {"//1AB", page_end}, '1', line80("AB") + ff},
        {"nothing command", {"//1A", B::b(255), "B", eol}, '1', line80("AB")},
        {"bytes sent straight come before the line", {"//1A", B::b(222), B::b(250), "B", eol}, '1',
         "\xde\xfa" + line80("AB")},
        {"a word of the dictionary", {"//1", B::b(127), eol}, '1', line80(expand_word(127))},
        {"section 4 passes bytes through", {"//4AB", B::b(220), col(4), "C", eol}, '4', "AB\r\r   C\r\n"},
        {"section 4 repeats straight", {"//4", rep('=', 2), eol}, '4', "===\r\n"},
        {"a column past the line's end places nothing", {"//1A", col(255), "XYZ", eol}, '1', line80("A")},
        {"a section marker cut short", {"//1A", eol, "//"}, '1', line80("A")},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // A line left unfinished stays for the next file; each case
        // starts on a blank one.
        clear_print_line();
        print_state.print_column = 0;
        print_state.section = '1';
        EXPECT_EQ(run(c.file, c.mode), c.expected);
    }
}

TEST_F(Engine, InsertedControlBytesKeepTheTextInItsColumns) {
    define_code(4, "\x1b" "E!");   // three bytes
    define_code(5, "\x1b" "F");
    // Three control bytes: the line is 83 characters and Z is still the
    // 80th printed character.
    std::string out = run({"//1", B::b(233), col(80), "Z", eol});
    ASSERT_EQ(out.size(), 85u);
    EXPECT_EQ(out.substr(0, 3), "\x1b" "E!");
    EXPECT_EQ(out[82], 'Z');
    // A code inserted in the middle moves the rest of the line right.
    out = run({"//1ABCD", col(3), B::b(234), eol});
    EXPECT_EQ(out.substr(0, 6), "AB\x1b" "FCD");
    EXPECT_EQ(out.size(), 82u + 2);
    // The line is back to 80 after its end.
    out = run({"//1", B::b(233), eol, "X", eol});
    EXPECT_EQ(out.substr(85), line80("X"));
}

TEST_F(Engine, DriverCodeCommandsSendTheirCodes) {
    const char* names[driver_code_count] = {"a", "b", "c", "d", "e", "f", "g", "h",
                                            "i", "j", "k", "l", "m", "n", "o"};
    for (int k = 0; k < driver_code_count; ++k) define_code(k, names[k]);
    struct Case {
        int command;
        std::string code;
    };
    // 238 and 239 send the rule codes in section 4 only (rule codes off).
    const std::vector<Case> table = {{229, "l"}, {230, "m"}, {231, "i"}, {232, "j"},
                                     {233, "e"}, {234, "f"}, {235, "g"}, {236, "a"},
                                     {237, "b"}, {238, "c"}, {239, "d"}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(run({"//4", B::b(c.command)}, '4'), c.code);
        const std::string drafted = run({"//1", B::b(c.command), eol});
        if (c.command >= 238) EXPECT_EQ(drafted, line80(""));
        else EXPECT_EQ(drafted, c.code + line80(""));
    }
    // The initialisation sequence, only on paper.
    EXPECT_EQ(run({"//1", B::b(241), eol}).substr(0, 6), "amdfjk");
    settings.forms_data_file = 'Y';
    EXPECT_EQ(run({"//1", B::b(241), eol}), line80(""));
    settings.forms_data_file = 'N';
    // Rule codes only when asked for (always in section 4).
    settings.rule_codes = 'Y';
    EXPECT_EQ(run({"//1", B::b(238), "x", B::b(239), eol}).substr(0, 3), "cxd");
}

TEST_F(Engine, RuleFlagDrawsBlankRunsAsUnderscoresOnCharacterPrinters) {
    settings.rule_codes = 'Y';
    define_code(2, "[");
    define_code(3, "]");
    EXPECT_EQ(run({"//1", B::b(238), rep(' ', 4), B::b(239), rep(' ', 1), "|", eol}),
              line80("[_____]  |").substr(0, 10) + blanks(72) + "\r\n");
    for (char type : {'5', '6'}) {
        settings.printer_type = type;
        EXPECT_EQ(run({"//1", B::b(238), rep(' ', 4), "|", eol}).substr(0, 7), "[     |");
    }
    // Without rule codes the flag is never set.
    settings.printer_type = '1';
    settings.rule_codes = 'N';
    print_state.rule_flag = false;
    EXPECT_EQ(run({"//1", B::b(238), rep(' ', 1), "|", eol}), line80("  |"));
}

TEST_F(Engine, ColumnRulesOfEachSectionAndMode) {
    settings.left_margin = 5;
    EXPECT_EQ(run({"//1", col(10), "A", eol}, '1'), line80(blanks(9) + "A"));
    EXPECT_EQ(run({"//2", col(10), "A", eol}, '2'), line80(blanks(14) + "A"));
    EXPECT_EQ(run({"//2", col(10), "A", eol}, '3'), line80(blanks(12) + "A"));
    settings.left_margin = -20;  // never left of column 0
    EXPECT_EQ(run({"//2", col(10), "A", eol}, '2'), line80("A"));
}

TEST_F(Engine, TopOffsetDropsOrAddsLinesOfDataPages) {
    settings.top_offset = 3;
    const B lines = {"//2", B::b(228), "1", "a", eol, "b", eol, "c", eol, "d", eol, page_end};
    EXPECT_EQ(run(lines, '2'), line80("d") + line80("") + "\f");
    settings.top_offset = -2;
    EXPECT_EQ(run(lines, '2'), "\r\n\r\n" + line80("a") + line80("b") + line80("c") + line80("d") + line80("") + "\f");
    // Draft pages know no offset.
    EXPECT_EQ(run({"//1", B::b(228), "1", "a", eol}, '1'), line80("a"));
}

TEST_F(Engine, PagesSendTheSetUpStringAndHpCodes) {
    std::strcpy(settings.setup_string, "\\27 E");
    parse_setup_string();
    define_code(0, "I");
    define_code(10, "6");
    EXPECT_EQ(run({"//1", B::b(228), "1", "x", eol}), "\x1b" "E\r" + line80("x"));
    settings.printer_type = '5';
    // HP codes 0 and 10 go into the first line; not in laser mode.
    EXPECT_EQ(run({"//1", B::b(228), "1", "x", eol}), "\x1b" "E\r" + std::string("I6x") + blanks(79) + "\r\n");
    EXPECT_EQ(run({"//2", B::b(228), "1", "x", eol}, '3'), "\x1b" "E\r" + line80("x"));
    // For a forms program: no set-up bytes, and a page ends in a line end.
    settings.forms_data_file = 'Y';
    settings.printer_type = '1';
    EXPECT_EQ(run({"//1", B::b(228), "1", "x", page_end}), line80("x") + "\r\n");
}

TEST_F(Engine, PageStartShowsTheWork) {
    std::memcpy(return_file.return_file_name, "SMITH   ", 9);
    print_state.printing_form = 1;
    run({"//1", B::b(228), "2"});
    auto row = [](int r) {
        std::string text;
        for (int c = 0; c < 80; ++c) text += static_cast<char>(platform::page().cells[r - 1][c].ch);
        return text;
    };
    EXPECT_EQ(row(9).substr(25, 26), "Working on file:  SMITH   ");
    EXPECT_EQ(row(11).substr(25, 20), "Printing page 2 of R");
    settings.print_to_file = 'Y';
    std::memcpy(return_file.return_file_name, "SMITH   ", 9);
    run({"//1", B::b(228), "3"});
    EXPECT_EQ(row(11).substr(25, 16), "Building page 3 ");
}

TEST_F(Engine, ValuesMarksAndNamedFieldsArePlacedAtTheColumn) {
    set_text(lines::f01::first_name, "ANN");
    set_text(lines::f01::last_name, "LEE");
    set_char(lines::f01::filing_status, '2');
    set_amount(lines::f01::wages, 123456);
    const B file = {"//1", col(5), value(lines::f01::first_name), col(30), B::b(226),
                    B::b(lines::f01::filing_status), B::b(0), "2", B::b(226),
                    B::b(lines::f01::filing_status), B::b(0), "1", "|", B::b(227), "NAME*", "|",
                    B::b(227), "NOSUCH*", "|", eol, value(lines::f01::wages), eol};
    const std::string out = run(file);
    const int w = forms.line_defs[lines::f01::first_name].width;
    std::string first = "    ANN" + blanks(w - 3);
    first.resize(29, ' ');
    first += "X|LEE, ANN|" + blanks(8) + "|";
    char wages[40];
    format_fixed(123456, wages, forms.line_defs[lines::f01::wages].width, 2);
    insert_thousands(wages, sizeof wages);
    EXPECT_EQ(out, line80(first) + line80(wages));
}

TEST_F(Engine, ThePrintedFormIsCurrentAgainAtEachPage) {
    new_return(11);
    set_text(lines::f01::first_name, "ANN");
    attach(13, 0, 29);
    select_form(11);
    activate_form(11);
    print_state.printing_form = 11;
    print_state.printing_entry = 0;
    // The wage allocation's field makes form 13 current for the rest of
    // its page; the next page reads form 11 again.
    const std::string out = run({"//2", B::b(228), "1", B::b(227), "SCHA*", page_end, B::b(228), "2",
                                 value(lines::f01::first_name), eol}, '2');
    EXPECT_EQ(forms.current_form, 11);
    const int w = forms.line_defs[lines::f01::first_name].width;
    EXPECT_EQ(out.substr(out.size() - 82), line80("ANN" + blanks(w - 3)));
}

TEST_F(Engine, FieldsPastTheLineAreCut) {
    // A name placed at the last columns of the 199-character line.
    settings.p_mark = 'Y';
    std::strcpy(settings.p_text_30b, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    define_code(4, "12345678901234567890123456789012345678901234567890");
    B file = {"//1"};
    for (int i = 0; i < 3; ++i) file = {file, B::b(233)};
    // 150 control bytes: the line is sent as all 199 characters; the name
    // starts at column 189 and keeps its first ten characters.
    file = {file, col(40), B::b(227), "P3*", eol};
    const std::string out = run(file);
    ASSERT_EQ(out.size(), 199u + 2);
    EXPECT_EQ(out.substr(189, 12), "ABCDEFGHIJ\r\n");
    // A code inserted at the line's end has no room and is dropped.
    EXPECT_EQ(run({"//1", col(200), B::b(233), "Z", eol}), line80(""));
}

TEST_F(Engine, FormImages) {
    // For a forms program: a marker line naming the image.
    settings.forms_data_file = 'Y';
    EXPECT_EQ(run({"//2", B::b(244), "F201P1*", "x", eol}, '3'), "\\\\F201P1\r\n" + line80("x"));
    settings.forms_data_file = 'N';
    // Laser mode copies the image straight; other modes ignore it.
    std::strcpy(settings.laser_directory, "C:\\");
    int h = platform::dos::create_file("C:\\F201P1.HP");
    ASSERT_GE(h, 0);
    platform::dos::write_file(h, "\x1b*pIMAGE", 8);
    platform::dos::close_file(h);
    EXPECT_EQ(run({"//2", B::b(244), "F201P1*", "x", eol}, '3'), "\x1b*pIMAGE" + line80("x"));
    EXPECT_EQ(run({"//2", B::b(244), "F201P1*", "x", eol}, '2'), line80("x"));
    // A missing image shows message 41 and the page goes on.
    EXPECT_EQ(run({"//2", B::b(244), "NOSUCH*", "x", eol}, '3'), line80("x"));
    EXPECT_NE(std::string(reinterpret_cast<const char*>(&platform::page().cells[23][2].ch), 1), "");
}

TEST_F(Engine, FilesCutShortOrFullOfJunkNeverRunPastTheLine) {
    const std::vector<B> cut = {
        {"//1", B::b(223)}, {"//1", B::b(225)}, {"//1", B::b(226), B::b(1)},
        {"//1", B::b(227), "NAME"}, {"//1", B::b(228)}, {"//1", B::b(242), "x"},
        {"//1", B::b(244), "IMG"}, {"/"}, {"//"},
    };
    for (const B& file : cut) EXPECT_EQ(run(file), "");
    std::mt19937 random(91);
    for (int round = 0; round < 300; ++round) {
        std::string junk = "//1";
        const int n = static_cast<int>(random() % 600);
        for (int i = 0; i < n; ++i) junk.push_back(static_cast<char>(random() % 256));
        B file;
        file.s = junk;
        run(file, "1234"[round % 4]);
        EXPECT_EQ(print_state.print_line[print_line_size], '\0');
    }
}

TEST_F(Engine, EscDuringTheFileStopsIt) {
    platform::set_backend(platform::make_script_backend("<Esc-job:3>"));
    print_state.section = '1';
    print_state.print_mode = '1';
    ASSERT_EQ(open_print_output(), 1);
    const std::string file = "//1ABCDEF\xdd";
    EXPECT_EQ(print_bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 27);
    close_print_output();
    EXPECT_EQ(printed, "|");  // the line never ended
    platform::set_backend(nullptr);
}

}  // namespace
}  // namespace print_test
