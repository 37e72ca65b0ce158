// The settings and the options file: defaults, the federal program's file,
// the exact line format, round trips, the work-file rule, colours, and
// damaged files that must neither crash nor write past a setting.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "print/print.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/support/kill_points.h"

namespace {

namespace dos = platform::dos;

// Drive C: is a fresh host directory holding C:\NYTAX, the program's
// directory and the current one.
class OptionsFile : public ::testing::Test {
protected:
    // Host directory that stands for drive C:. SetUp fills it in once mkdtemp has made the name,
    // the helpers below join their relative paths to it, and TearDown deletes it with its
    // contents.
    std::string root;

    // The order matters. Drive C: must be mapped before it can be made current, and it must be
    // current before C:\NYTAX can be entered. reset_shell_state runs before the drive and program
    // directory are put into shell, so that it can't undo them. If an ASSERT fails here, gtest
    // skips the body of the test.
    void SetUp() override {
        dos::reset();
        // mkdtemp writes the final name over the X's, so this has to be a writable array, and root
        // is copied from it only after the call.
        char pattern[] = "/tmp/re91-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directory(root + "/NYTAX");
        dos::map_drive('C', root);
        // Drives are numbered from 0 for A:, so 2 is C:.
        ASSERT_TRUE(dos::set_drive(2));
        ASSERT_TRUE(dos::change_directory("C:\\NYTAX"));
        reset_shell_state();
        shell.current_drive = 2;
        std::strcpy(shell.program_directory, "C:\\NYTAX");
        video.display_kind = 'C';
        // Zeroed settings are not the defaults. A test that needs the defaults calls
        // default_options itself, after it has arranged the display kind, the drive or a federal
        // file.
        std::memset(&settings, 0, sizeof settings);
        colours = ColourScheme{};
    }

    // A test that stops at a failed ASSERT can leave its fault plan active, so the plan is dropped
    // before the drives are reset. The error_code form of remove_all keeps a failed cleanup from
    // throwing.
    void TearDown() override {
        dos::clear_fault_plan();
        dos::reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Goes straight to the host, past the dos layer, so an active fault plan doesn't touch it and
    // line ends land exactly as given. The stream closes on return, so the bytes are in place
    // before the code under test opens the file.
    void write_host(const std::string& relative, const std::string& bytes) {
        std::filesystem::path path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // A file that doesn't exist reads as an empty string, not as a failure. Where absence matters
    // the tests ask host_exists as well.
    std::string read_host(const std::string& relative) {
        std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool host_exists(const std::string& relative) {
        return std::filesystem::exists(std::filesystem::path(root) / relative);
    }

    // Applies an options file holding these bytes.
    void read_text(const std::string& bytes) {
        // The bytes go to IN.OPT and not RE91.OPT, so a test can apply lines without disturbing
        // the file that write_options produces. The settings are not reset here: lines are applied
        // over whatever they hold at the time.
        write_host("NYTAX/IN.OPT", bytes);
        dos::Stream* stream = dos::open_stream("IN.OPT", "r");
        ASSERT_NE(stream, nullptr);
        read_options(stream);
    }

    // The lines of the written options file, each without its CR LF.
    std::vector<std::string> written_lines() {
        // Splits at CR LF only. A bare line feed stays inside its line, where a test can find it,
        // and an empty or missing file gives no lines.
        std::string bytes = read_host("NYTAX/RE91.OPT");
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) {
                // A tail without CR LF is marked, so that it can't pass for a complete line in a
                // comparison.
                lines.push_back(bytes.substr(start) + "<no line end>");
                break;
            }
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // Reads the file again at each call, so it shows the latest write. It gives the first line
    // with that letter, or a text that matches no real line, so a missing line fails a comparison
    // instead of crashing.
    std::string written_line(char letter) {
        for (const std::string& line : written_lines())
            if (!line.empty() && line[0] == letter) return line;
        return "<missing>";
    }
};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Turns a scheme into text so that a failed comparison names the colour that differs. With two hex
// digits a value the result is 120 characters, which fits the buffer; a longer label or another
// colour has to stay within 160.
std::string scheme_text(const ColourScheme& c) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "bg %02X text %02X bright %02X entry %02X message %02X status %02X blank %02X "
                  "wbg %02X wtext %02X wbright %02X frame %02X label %02X selection %02X",
                  c.screen_background, c.attr_screen_text, c.attr_screen_bright, c.attr_entry,
                  c.attr_message, c.attr_status, c.attr_blank, c.window_background,
                  c.attr_window_text, c.attr_window_bright, c.attr_window_frame, c.attr_key_label,
                  c.attr_selection);
    return text;
}

// ------------------------------------------------------------- defaults

TEST_F(OptionsFile, DefaultsWithoutFederalProgramWriteTheWholeFile) {
    // No federal options file exists on this drive, so all five directories fall back to the
    // program directory.
    default_options();
    EXPECT_STREQ(settings.data_directory, "C:\\NYTAX");
    EXPECT_STREQ(settings.work_directory, "C:\\NYTAX");
    EXPECT_STREQ(settings.laser_directory, "C:\\NYTAX");
    EXPECT_STREQ(settings.federal_directory, "C:\\NYTAX");
    EXPECT_STREQ(settings.federal_program_directory, "C:\\NYTAX");
    EXPECT_EQ(shell.work_file_mode, '2');  // the host disk behind C: is large

    write_options();
    // Unset texts are written as blanks at their full width, not as bare letters. Line V is the
    // letter, the source D and 110 blanks: 5 tables of 11 codes at two characters each. No line W
    // comes between V and X.
    const std::string expected =
        "AC:\\NYTAX\r\n"
        "BC:\\NYTAX\r\n"
        "CC:\\NYTAX\r\n"
        "D11NN1YNYYNN1Y\r\n"
        "E01071507111103001515\r\n"
        "FN2YY\r\n"
        "G" + blanks(40) + "\r\n"
        "H   \r\n"
        "I   \r\n"
        "J \r\n"
        "K" + blanks(11) + "\r\n"
        "L" + blanks(30) + "\r\n"
        "M" + blanks(30) + "\r\n"
        "N" + blanks(20) + "\r\n"
        "O" + blanks(10) + "\r\n"
        "P" + blanks(11) + "\r\n"
        "Q" + blanks(6) + "\r\n"
        "R" + blanks(12) + "\r\n"
        "S11\r\n"
        "T  \r\n"
        "U" + blanks(30) + "\r\n"
        "VD" + blanks(110) + "\r\n"
        "XC:\\NYTAX\r\n";
    EXPECT_EQ(read_host("NYTAX/RE91.OPT"), expected);
    EXPECT_FALSE(host_exists("NYTAX/RE91.$$$"));
}

TEST_F(OptionsFile, DefaultColoursFollowTheDisplayKind) {
    struct Case {
        char kind;
        const char* line;
        ColourScheme scheme;
    };
    // The ten numbers of line E are, in order, screen background, text, bright, entry, message and
    // status, then window background, text, bright and frame. In the colour case 01 and 07 give
    // screen text 0x17, and window background 03 with bright 15 gives 0x3F. The blank, label and
    // selection attributes have no number of their own and are derived.
    const Case cases[] = {
        {'M', "E00071507071500071515",
         {0x00, 0x07, 0x0F, 0x07, 0x07, 0x0F, 0x00, 0x00, 0x07, 0x0F, 0x0F, 0x70, 0x70}},
        {'C', "E01071507111103001515",
         {0x10, 0x17, 0x1F, 0x17, 0x1B, 0x1B, 0x17, 0x30, 0x30, 0x3F, 0x3F, 0x71, 0x0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The display kind has to be set before default_options, which picks the mono or the
        // colour numbers by it.
        video.display_kind = c.kind;
        colours = ColourScheme{};
        // The mono scheme expects 0x00 here, which a freshly cleared scheme might hold anyway.
        // Starting from 0x55 proves that default_options really sets this attribute.
        colours.attr_blank = 0x55;
        default_options();
        EXPECT_EQ(scheme_text(colours), scheme_text(c.scheme));
        write_options();
        EXPECT_EQ(written_line('E'), c.line);
    }
}

TEST_F(OptionsFile, ProgramOnDriveAKeepsItsDataOnB) {
    // Drive A: has no disk here, so its capacity is unknown and counts as
    // small, as a diskette's would.
    shell.current_drive = 0;
    // Shell state alone moves the program to A:. The dos layer's current drive is still C:, so the
    // result depends on shell.current_drive and program_directory.
    std::strcpy(shell.program_directory, "A:\\");
    default_options();
    EXPECT_STREQ(settings.data_directory, "B:\\");
    EXPECT_STREQ(settings.work_directory, "B:\\");
    EXPECT_STREQ(settings.laser_directory, "B:\\");
    EXPECT_STREQ(settings.federal_directory, "A:\\");
    EXPECT_STREQ(settings.federal_program_directory, "A:\\");
    // Data and work directory share drive B:, so the rule for two different drives doesn't apply
    // and the unknown capacity decides for mode 1.
    EXPECT_EQ(shell.work_file_mode, '1');
}

TEST_F(OptionsFile, FederalOptionsAreTakenOver) {
    struct Case {
        char federal_mode;
        char expected_mode;
    };
    // Modes 1 and 3 are taken over as they are; 4 and 9 become 1. The limit applies to the
    // takeover only: a 4 in the program's own file is kept, as the round trip further down shows.
    const Case cases[] = {{'1', '1'}, {'3', '3'}, {'4', '1'}, {'9', '1'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.federal_mode);
        // Line D stops after ten of its thirteen settings and line F after two of four, so the
        // rest must come from the defaults. S42 means printer type 4 on port 2. C:\OLD from line A
        // must turn up in none of the directories checked below.
        std::string federal = "AC:\\OLD\r\nBC:\\FEDDATA\r\nD1" + std::string(1, c.federal_mode) +
                              "YNYYNN1Y\r\nFYN\r\nS42\r\nXC:\\FEDPROG\r\n";
        // The name is in lower case here and in upper case in the next test; both must be found,
        // whatever the case on the host.
        write_host("TABUL91/fed91.opt", federal);
        default_options();
        EXPECT_EQ(settings.main_form_mode, c.expected_mode);
        EXPECT_EQ(settings.pause_each_page, 'Y');
        EXPECT_EQ(settings.whole_dollars, 'Y');
        EXPECT_EQ(settings.directory_sort, 'N');
        EXPECT_EQ(settings.show_descriptions, 'Y');  // not in the federal line
        EXPECT_EQ(settings.printer_type, '4');
        EXPECT_EQ(settings.printer_port, '2');
        // Priming reads the federal program's return files; our own data
        // stays in the program directory.
        EXPECT_STREQ(settings.federal_directory, "C:\\FEDDATA");
        // The federal line B names that program's own data directory. It becomes our
        // federal_directory and must not leak into our data_directory, although our own file also
        // uses the letter B for data.
        EXPECT_STREQ(settings.data_directory, "C:\\NYTAX");
        EXPECT_STREQ(settings.work_directory, "C:\\NYTAX");
        EXPECT_STREQ(settings.federal_program_directory, "C:\\FEDPROG");
    }
}

TEST_F(OptionsFile, FederalOptionsWithoutLineXKeepTheUsualDirectory) {
    // The line ends in a bare line feed, which is read just as well as CR LF. With no line X, the
    // program directory is the one where the options file was found.
    write_host("TABUL91/FED91.OPT", "BC:\\FEDDATA\n");
    default_options();
    EXPECT_STREQ(settings.federal_program_directory, "C:\\TABUL91");
    EXPECT_STREQ(settings.federal_directory, "C:\\FEDDATA");
}

// ----------------------------------------------------------- the format

template <std::size_t N>
void pad(char (&setting)[N], const char* text) {
    // Fills the array to its last usable character with trailing blanks: federal_directory has 26
    // bytes, so the 6 characters of C:\FED get 19 blanks and a terminator. N comes from the array
    // itself, so this works on real arrays and not on pointers. A longer text is cut.
    std::snprintf(setting, N, "%-*s", static_cast<int>(N - 1), text);
}

// Mixes texts padded to full width, texts with a few trailing blanks, unpadded ones and an empty
// one, so the round trip shows that blanks are neither trimmed nor added. A new stored setting
// needs a value here, different from its default, and a line in stored_settings_text.
void fill_distinct_settings() {
    pad(settings.federal_directory, "C:\\FED");  // trailing blanks to the full width
    std::strcpy(settings.data_directory, "D:\\RETURNS");
    std::strcpy(settings.work_directory, "E:\\WORK  ");
    const char d[] = "2433Y5Z6789X7";
    // The order of these pointers is the order of the characters in line D. It must match the
    // string d and d_settings_text below.
    char* d_fields[] = {&settings.print_selection, &settings.main_form_mode,
                        &settings.pause_each_page, &settings.spare_option_4,
                        &settings.other_form_mode, &settings.spare_option_6,
                        &settings.rule_codes, &settings.spare_option_8,
                        &settings.spare_option_9, &settings.print_to_file,
                        &settings.forms_data_file, &settings.copies, &settings.collate};
    for (int i = 0; i < 13; ++i) *d_fields[i] = d[i];
    // The number with a leading blank is deliberate: it must come back as blank and 7, not as 07.
    const char* numbers[10] = {"09", "14", "15", " 7", "12", "11", "04", "00", "13", "10"};
    for (int i = 0; i < 10; ++i) std::strcpy(settings.colour_numbers[i], numbers[i]);
    settings.whole_dollars = 'Y';
    settings.directory_sort = '1';
    settings.show_descriptions = 'N';
    settings.auto_advance = 'N';
    // The literal is split after the escape byte because E is a hex digit and would otherwise be
    // read as part of \x1b.
    pad(settings.setup_string, "\x1b" "E\x1b(s12H");
    std::strcpy(settings.left_margin_text, " 12");
    std::strcpy(settings.top_offset_text, "-3 ");
    settings.p_mark = 'X';
    std::strcpy(settings.p_text_11a, "123-45-6789");
    pad(settings.p_text_30b, "JOHN Q PUBLIC");
    std::strcpy(settings.p_text_30c, "12 MAIN STREET");
    pad(settings.p_text_20, "ALBANY");
    pad(settings.p_text_10, "12207");
    std::strcpy(settings.p_text_11b, "987-65-4321");
    std::strcpy(settings.p_text_6, "ABC   ");
    std::strcpy(settings.p_text_12, "");
    settings.printer_type = '5';
    settings.printer_port = '3';
    std::strcpy(settings.p_text_2, "NY");
    std::strcpy(settings.p_text_30a, "JANE Q PUBLIC");
    settings.code_source = 'M';
    // The codes run from 0 for the first to 4 * 11 + 10 = 54 for the last, so each of the 55
    // differs and fits two characters. Two codes swapped between tables or positions would show up
    // in the comparison.
    for (int table = 0; table < 5; ++table)
        for (int i = 0; i < 11; ++i) settings.manual_codes[table][i] = static_cast<int16_t>((table * 11 + i) % 99);
    std::strcpy(settings.federal_program_directory, "C:\\TABUL91");
}

// Every stored setting, as text, so a difference names the setting.
std::string stored_settings_text() {
    // Covers what the file stores. laser_directory is left out because no line holds it, and
    // left_margin and top_offset because they are worked out from their texts when the file is
    // read; the round trip checks those two separately.
    std::ostringstream out;
    // The brackets make trailing blanks visible in a failure message.
    auto text = [&](const char* name, const char* value) { out << name << "=[" << value << "]\n"; };
    auto ch = [&](const char* name, char value) { out << name << "=[" << value << "]\n"; };
    text("federal_directory", settings.federal_directory);
    text("data_directory", settings.data_directory);
    text("work_directory", settings.work_directory);
    ch("print_selection", settings.print_selection);
    ch("main_form_mode", settings.main_form_mode);
    ch("pause_each_page", settings.pause_each_page);
    ch("spare_option_4", settings.spare_option_4);
    ch("other_form_mode", settings.other_form_mode);
    ch("spare_option_6", settings.spare_option_6);
    ch("rule_codes", settings.rule_codes);
    ch("spare_option_8", settings.spare_option_8);
    ch("spare_option_9", settings.spare_option_9);
    ch("print_to_file", settings.print_to_file);
    ch("forms_data_file", settings.forms_data_file);
    ch("copies", settings.copies);
    ch("collate", settings.collate);
    for (int i = 0; i < 10; ++i) text("colour", settings.colour_numbers[i]);
    ch("whole_dollars", settings.whole_dollars);
    ch("directory_sort", settings.directory_sort);
    ch("show_descriptions", settings.show_descriptions);
    ch("auto_advance", settings.auto_advance);
    text("setup_string", settings.setup_string);
    text("left_margin_text", settings.left_margin_text);
    text("top_offset_text", settings.top_offset_text);
    ch("p_mark", settings.p_mark);
    text("p_text_11a", settings.p_text_11a);
    text("p_text_30b", settings.p_text_30b);
    text("p_text_30c", settings.p_text_30c);
    text("p_text_20", settings.p_text_20);
    text("p_text_10", settings.p_text_10);
    text("p_text_11b", settings.p_text_11b);
    text("p_text_6", settings.p_text_6);
    text("p_text_12", settings.p_text_12);
    ch("printer_type", settings.printer_type);
    ch("printer_port", settings.printer_port);
    text("p_text_2", settings.p_text_2);
    text("p_text_30a", settings.p_text_30a);
    ch("code_source", settings.code_source);
    for (int table = 0; table < 5; ++table)
        for (int i = 0; i < 11; ++i) out << "code " << table << "," << i << "=" << settings.manual_codes[table][i] << "\n";
    text("federal_program_directory", settings.federal_program_directory);
    return out.str();
}

TEST_F(OptionsFile, WrittenFileReadsBackTheSameSettings) {
    fill_distinct_settings();
    const std::string before = stored_settings_text();
    write_options();
    const std::string first_file = read_host("NYTAX/RE91.OPT");

    default_options();
    // Guards the test itself: if the defaults didn't differ from the filled settings, the
    // comparison after the read would pass even if nothing had been read.
    ASSERT_NE(stored_settings_text(), before);
    dos::Stream* stream = dos::open_stream("RE91.OPT", "r");
    ASSERT_NE(stream, nullptr);
    read_options(stream);
    EXPECT_EQ(stored_settings_text(), before);
    // The numbers follow from the stored texts on reading: blank, 1, 2 gives 12, and the trailing
    // blank in the offset text is ignored.
    EXPECT_EQ(settings.left_margin, 12);
    EXPECT_EQ(settings.top_offset, -3);

    std::vector<std::string> lines = written_lines();
    std::string letters;
    for (const std::string& line : lines) letters += line.substr(0, 1);
    EXPECT_EQ(letters, "ABCDEFGHIJKLMNOPQRSTUVX");
    // C:\FED takes 6 of the 25 characters, and its 19 padding blanks are written too. The empty
    // twelve-character text below leaves line R as a bare letter, so texts are written at their
    // own length and not filled up to the width.
    EXPECT_EQ(written_line('A'), "AC:\\FED" + blanks(19));
    EXPECT_EQ(written_line('C'), "CE:\\WORK  ");
    EXPECT_EQ(written_line('D'), "D2433Y5Z6789X7");
    EXPECT_EQ(written_line('E'), "E091415 7121104001310");
    EXPECT_EQ(written_line('R'), "R");
    // The letter, the code source and 55 codes of two characters: 1 + 1 + 110.
    EXPECT_EQ(written_line('V').size(), 112u);

    write_options();
    // Writing what was just read must give the same bytes, or the file would drift from one run to
    // the next.
    EXPECT_EQ(read_host("NYTAX/RE91.OPT"), first_file);
}

TEST_F(OptionsFile, CodeLineHoldsTwoCharactersPerNumber) {
    struct Case {
        int16_t value;
        const char* written;
        int16_t read_back;
    };
    // The number is right-aligned in two characters and cut after the second: 100 is written as 10
    // and comes back as 10, and -12 loses its 2 and comes back as -1. Zero is written as two
    // blanks. Only values from -9 to 99 survive the trip.
    const Case cases[] = {
        {0, "  ", 0},     {5, " 5", 5},       {42, "42", 42},   {99, "99", 99},
        {100, "10", 10},  {255, "25", 25},    {-5, "-5", -5},   {-12, "-1", -1},
        {-128, "-1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        default_options();
        // Codes set by hand: with "D" the driver file's codes replace them.
        settings.code_source = 'M';
        settings.manual_codes[0][0] = c.value;
        write_options();
        const std::string line = written_line('V');
        ASSERT_EQ(line.size(), 112u);
        EXPECT_EQ(line.substr(2, 2), c.written);
        EXPECT_EQ(line.substr(4), blanks(108));

        // A value that no case expects, so that a blank pair must actively set the code to 0 and
        // not just leave the old number.
        settings.manual_codes[0][0] = 77;
        dos::Stream* stream = dos::open_stream("RE91.OPT", "r");
        ASSERT_NE(stream, nullptr);
        read_options(stream);
        EXPECT_EQ(settings.manual_codes[0][0], c.read_back);
    }
}

TEST_F(OptionsFile, CodeLineRunsCodePositionByPositionAcrossTheTables) {
    default_options();
    settings.code_source = 'M';  // with "D" the driver file's codes replace them
    settings.manual_codes[1][2] = 7;   // table 2, code 3
    settings.manual_codes[4][10] = 33; // table 5, code 11: the last pair
    write_options();
    const std::string line = written_line('V');
    ASSERT_EQ(line.size(), 112u);
    // Pairs run through the five tables for code 1, then through the five for code 2, and so on.
    // Code 3 of table 2 is pair 2 * 5 + 1 = 11, so it starts at byte 2 + 22 = 24, after the letter
    // and the source. The last pair, 10 * 5 + 4 = 54, starts at byte 110.
    EXPECT_EQ(line.substr(2 + (2 * 5 + 1) * 2, 2), " 7");
    EXPECT_EQ(line.substr(110, 2), "33");

    std::memset(settings.manual_codes, 0, sizeof settings.manual_codes);
    read_text(line + "\n");
    EXPECT_EQ(settings.manual_codes[1][2], 7);
    EXPECT_EQ(settings.manual_codes[4][10], 33);
    // This is the cell that would be hit if table and code position were mixed up.
    EXPECT_EQ(settings.manual_codes[2][1], 0);
}

TEST_F(OptionsFile, TheDriverLoadedIsThatOfThePrinterTypeTheFileEndsWith) {
    // Reading the file loads no driver; start-up loads it once the file is
    // read, whatever the order of the code line and the printer type's
    // line, and also without a code line.
    write_host("NYTAX/EPSON9.DRV", "A=\"epson\"\n");
    write_host("NYTAX/IBM9.DRV", "A=\"ibm\"\n");
    const std::string codes = "VD" + blanks(110) + "\n";
    // Code line first, printer type first, and no code line at all: the three must end with the
    // same driver.
    for (const std::string& text : {codes + "S31\n", "S31\n" + codes, std::string("S31\n")}) {
        SCOPED_TRACE(text);
        default_options();
        // The default printer type 1 loads the EPSON9 driver. This gives the check after read_text
        // a known driver that must still be loaded.
        load_driver();
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(driver_code(0))), "epson");
        read_text(text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(driver_code(0))), "epson");
        load_driver();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(driver_code(0))), "ibm");
        // Since the source is D, loading the driver also puts its codes over the manual ones, so
        // the first entry is now the first letter of ibm.
        EXPECT_EQ(settings.manual_codes[0][0], 'i');
    }
}

// ------------------------------------------------------------ file writes

TEST_F(OptionsFile, FailedWriteLeavesTheOldFile) {
    default_options();
    write_options();
    const std::string old_file = read_host("NYTAX/RE91.OPT");
    // Makes the file to be written differ from the old one, so a write that got through in spite
    // of the fault would show.
    settings.whole_dollars = 'Y';

    struct Case {
        const char* name;
        dos::FaultOp op;
        int error;
    };
    // One failure for each stage of a write, from creating the file to the final rename. Wherever
    // it stops, the old file must keep its bytes and no half-made RE91.$$$ may stay behind.
    const Case cases[] = {
        {"create", dos::FaultOp::create, EIO},
        {"write full disk", dos::FaultOp::write, ENOSPC},
        {"write fault", dos::FaultOp::write, EIO},
        {"close", dos::FaultOp::close, EIO},
        {"flush to the disk", dos::FaultOp::flush, EIO},
        {"rename", dos::FaultOp::rename, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dos::FaultPlan plan;
        plan.op = c.op;
        plan.nth = 1;
        plan.error = c.error;
        dos::set_fault_plan(plan);
        write_options();
        dos::clear_fault_plan();
        EXPECT_EQ(read_host("NYTAX/RE91.OPT"), old_file);
        EXPECT_FALSE(host_exists("NYTAX/RE91.$$$"));
    }

    // The settings in memory are still the changed ones. Once the faults are gone the same call
    // succeeds, so an earlier failure doesn't block later writes.
    write_options();
    EXPECT_EQ(written_line('F'), "FY2YY");
}

// Killed at any of its file calls, the write leaves the old file or the
// whole new one.
TEST_F(OptionsFile, KilledWhileWritingLeavesTheOldFileOrTheNew) {
    default_options();
    write_options();
    const std::string old_file = read_host("NYTAX/RE91.OPT");
    settings.whole_dollars = 'Y';
    std::string new_file;
    kill_points::kill_at_every_file_call(
        [] {
            write_options();
            return 0;
        },
        [&](int, bool killed) {
            const std::string now = read_host("NYTAX/RE91.OPT");
            // A run that is not killed shows what the finished file looks like. The check after
            // the loop then proves that such a run took place and really changed the file.
            if (!killed) new_file = now;
            EXPECT_TRUE(now == old_file || now.find("FY2YY") != std::string::npos);
            // The change replaces one character of line F by another, so old and new file have the
            // same length. A truncated file would fail here even if it already held the new line
            // F.
            EXPECT_EQ(now.size(), old_file.size());
        });
    EXPECT_NE(new_file, old_file);
}

// An options file that is there but could not be read holds settings the
// run never saw: exit leaves it as it is.
TEST_F(OptionsFile, UnreadableFileIsNotOverwrittenWithDefaults) {
    write_host("NYTAX/RE91.OPT", "FY1NN\n");
    const std::string kept = read_host("NYTAX/RE91.OPT");

    // the host refuses to open it
    default_options();
    // Set after default_options, so the refusal meets write_options alone. No read has failed at
    // this point, so write_options must find out by itself that a file is there which it can't
    // open.
    dos::FaultPlan refused;
    refused.op = dos::FaultOp::open;
    refused.error = EACCES;
    refused.every_after = true;
    dos::set_fault_plan(refused);
    write_options();
    dos::clear_fault_plan();
    EXPECT_EQ(read_host("NYTAX/RE91.OPT"), kept);
    EXPECT_FALSE(host_exists("NYTAX/RE91.$$$"));

    // it opens, but reading it fails part-way
    default_options();
    dos::Stream* stream = dos::open_stream("RE91.OPT", "r");
    ASSERT_NE(stream, nullptr);
    dos::FaultPlan failing;
    failing.op = dos::FaultOp::read;
    failing.error = EIO;
    dos::set_fault_plan(failing);
    read_options(stream);
    dos::clear_fault_plan();
    // read_options only reports the failure. Start-up copies the report into options_unreadable,
    // which makes write_options leave the file alone; the next line plays that part.
    EXPECT_EQ(shell.options_read_failed, 1);
    shell.options_unreadable = shell.options_read_failed;  // as start-up does
    write_options();
    EXPECT_EQ(read_host("NYTAX/RE91.OPT"), kept);

    // a file read whole is written back with the settings of the run
    shell.options_unreadable = 0;
    read_options(dos::open_stream("RE91.OPT", "r"));
    // Only the sort order is changed by hand. The Y and the two Ns of the line expected below must
    // come from the file, since the defaults would give N, Y and Y.
    settings.directory_sort = '3';
    write_options();
    EXPECT_EQ(written_line('F'), "FY3NN");
}

// A file that is there but cannot be opened at start-up (a failing disk,
// a refusal) is not a missing file: though it opens again by the time the
// program ends, it is never replaced with the defaults, and the user is
// told at once which settings the run has.
TEST_F(OptionsFile, FileThatCouldNotBeOpenedAtStartUpIsKeptAndSaidSo) {
    write_host("RE91.OPT", "FY1NN\n");
    write_host("keys", "<dump>Q");
    const std::string kept = read_host("RE91.OPT");
    // The whole program runs in a child process, so its global state and the fault plan set there
    // never reach this test process. The child leaves by _exit, which skips gtest's own clean-up
    // and a second flush of inherited output.
    pid_t child = fork();
    if (child == 0) {
        std::string args[] = {"re91", "--drive", "C=" + root, "--drive", std::string("B=") + RE91_DATA_DIR,
                              "--keys", root + "/keys", "--screen", root + "/screens"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay in place until program_main
        // returns. The closing null pointer is not counted in the number passed on.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // every_after is not set, so the fault passes and the file can be opened again by the time
        // of exit. That is the point of the test: the early failure has to be remembered.
        dos::FaultPlan plan;
        plan.op = dos::FaultOp::open;
        plan.error = EIO;
        dos::set_fault_plan(plan);
        _exit(program_main(static_cast<int>(argv.size()) - 1, argv.data()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_host("RE91.OPT"), kept);
    EXPECT_NE(read_host("screens").find("Can't read RE91.OPT: defaults are used this run"), std::string::npos)
        << read_host("screens");
}

// An options file that cannot be written at exit is not a silent loss:
// the farewell screen says the run's settings were not kept.
TEST_F(OptionsFile, FileThatCannotBeWrittenAtExitIsSaidOnTheFarewell) {
    write_host("keys", "Q");
    pid_t child = fork();
    if (child == 0) {
        std::string args[] = {"re91", "--drive", "C=" + root, "--drive", std::string("B=") + RE91_DATA_DIR,
                              "--keys", root + "/keys", "--screen", root + "/screens"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        dos::FaultPlan plan;
        plan.op = dos::FaultOp::create;
        plan.error = EIO;
        // Creating fails for the whole run, so no second attempt at exit can succeed unnoticed.
        plan.every_after = true;
        dos::set_fault_plan(plan);
        _exit(program_main(static_cast<int>(argv.size()) - 1, argv.data()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(host_exists("RE91.OPT"));
    const std::string screens = read_host("screens");
    EXPECT_NE(screens.find("THANK YOU"), std::string::npos);
    EXPECT_NE(screens.find("RE91.OPT could not be written: this run's settings are lost"), std::string::npos)
        << screens;
}

TEST_F(OptionsFile, WriteGoesToTheCurrentDirectory) {
    default_options();
    // Changed after the defaults are set, so program_directory still says C:\NYTAX. The file must
    // follow the current directory and not that setting.
    ASSERT_TRUE(dos::change_directory("C:\\"));
    write_options();
    EXPECT_TRUE(host_exists("RE91.OPT"));
    EXPECT_FALSE(host_exists("NYTAX/RE91.OPT"));
}

// --------------------------------------------------------------- reading

TEST_F(OptionsFile, FileWithOnlyTheColourLineKeepsEveryOtherDefault) {
    default_options();
    std::string defaults = stored_settings_text();
    read_text("E02141507121103001515\r\n");
    // colour_number counts from 1, while the colour_numbers array counts from 0.
    EXPECT_EQ(colour_number(1), 2);
    EXPECT_EQ(colour_number(2), 14);
    // Background 2 and text 14 make 0x2E; message colour 12 on the same background makes 0x2C.
    EXPECT_EQ(colours.attr_screen_text, 0x2E);
    EXPECT_EQ(colours.attr_message, 0x2C);

    // Put the default colours back: everything else is untouched.
    const char* numbers[10] = {"01", "07", "15", "07", "11", "11", "03", "00", "15", "15"};
    for (int i = 0; i < 10; ++i) std::strcpy(settings.colour_numbers[i], numbers[i]);
    EXPECT_EQ(stored_settings_text(), defaults);
}

TEST_F(OptionsFile, ColoursDeriveFromTheNumbers) {
    struct Case {
        const char* line;
        ColourScheme scheme;
    };
    // An attribute is the background times 16 plus the text colour. In the second case background
    // 07 with entry 14 gives 0x7E. The label swaps the two and drops the bright bit of the entry
    // colour, so 14 becomes 6 and the result is 0x67. The selection is the window's bright colour
    // on black: 11 gives 0x0B.
    const Case cases[] = {
        // A bright background (9) is blue, not blinking black.
        {"E09071507111103001515",
         {0x10, 0x17, 0x1F, 0x17, 0x1B, 0x1B, 0x17, 0x30, 0x30, 0x3F, 0x3F, 0x71, 0x0F}},
        // Grey screen, bright entry colour, a bright window background (12)
        // that drops to red.
        {"E07001514010212041109",
         {0x70, 0x70, 0x7F, 0x7E, 0x71, 0x72, 0x77, 0x40, 0x44, 0x4B, 0x49, 0x67, 0x0B}},
        // Black windows get the grey selection bar.
        {"E15000000000008000000",
         {0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x77, 0x00, 0x00, 0x00, 0x00, 0x07, 0x70}},
    };
    // The third case also shows that window text loses its bright bit: 08 on a black window ends
    // as 0x00. Screen background 15 drops to 7 in the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        default_options();
        read_text(std::string(c.line) + "\n");
        EXPECT_EQ(scheme_text(colours), scheme_text(c.scheme));
    }
}

TEST_F(OptionsFile, WorkFileModeFollowsTheDrives) {
    struct Case {
        const char* data;
        const char* work;
        char mode;
    };
    // Drives are compared first, by letter and without regard to case. Capacity counts only when
    // both directories are on one drive, which is why A: and B: give mode 2 although no disk is
    // behind either.
    const Case cases[] = {
        {"C:\\NYTAX", "D:\\TMP", '2'},   // different drives, whatever their size
        {"A:\\", "B:\\", '2'},
        {"A:\\", "A:\\TMP", '1'},        // one drive of unknown (small) size
        {"a:\\", "A:\\", '1'},           // the same drive in either case
        {"C:\\NYTAX", "c:\\work", '2'},  // one large drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.work);
        default_options();
        // An impossible mode, so that one left over from default_options can't pass for a result.
        // It is set again below before the direct call.
        shell.work_file_mode = '?';
        read_text(std::string("B") + c.data + "\nC" + c.work + "\n");
        EXPECT_EQ(shell.work_file_mode, c.mode);

        // The same directories, now set directly: choose_work_file_mode must agree with what
        // reading the lines gave.
        std::strcpy(settings.data_directory, c.data);
        std::strcpy(settings.work_directory, c.work);
        shell.work_file_mode = '?';
        choose_work_file_mode();
        EXPECT_EQ(shell.work_file_mode, c.mode);
    }
}

std::string d_settings_text() {
    // Same order as line D, so the expected texts below can be compared with a line character by
    // character.
    return {settings.print_selection, settings.main_form_mode, settings.pause_each_page,
            settings.spare_option_4,  settings.other_form_mode, settings.spare_option_6,
            settings.rule_codes,      settings.spare_option_8, settings.spare_option_9,
            settings.print_to_file,   settings.forms_data_file, settings.copies,
            settings.collate};
}

TEST_F(OptionsFile, DamagedLinesGiveSensibleSettings) {
    struct Case {
        const char* name;
        std::string file;
        const char* setting;  // which check below
        std::string expected;
    };
    auto colours_text = [] {
        std::string text;
        for (int i = 1; i <= 10; ++i) text += std::to_string(colour_number(i)) + " ";
        return text;
    };
    // Takes the first three codes of table 1 and then the first of table 2. In the file that last
    // one is the second pair, which is why the -3 of the junk case shows up at the end.
    auto codes_text = [] {
        std::string text;
        for (int i = 0; i < 3; ++i) text += std::to_string(settings.manual_codes[0][i]) + " ";
        return text + std::to_string(settings.manual_codes[1][0]);
    };
    // Missing or bad parts fall back to the default, one value at a time. In the bad colour line
    // the pairs 99, -1, ab, two blanks, 16 and 16 are refused and keep 1, 7, 15, 7, 11 and 11,
    // while blank-5 and blank-6 are taken. Half a pair at the end is ignored. An empty B line
    // clears the directory, but a final B without a line end changes nothing.
    const Case cases[] = {
        {"long text cut at its width", "A" + std::string(200, 'x') + "\n", "A", std::string(25, 'x')},
        {"long text leaves the next one", "A" + std::string(200, 'x') + "\n", "B", "C:\\NYTAX"},
        {"long short-text line", "T" + std::string(100, 'y') + "\n", "T", "yy"},
        {"empty text line", "B\n", "B", ""},
        {"short D line", "D2\n", "D", "21NN1YNYYNN1Y"},
        {"long D line", "D" + std::string(13, '2') + "333333\n", "D", std::string(13, '2')},
        {"empty D line", "D\n", "D", "11NN1YNYYNN1Y"},
        {"D line with CR LF", "D3N\r\n", "D", "3NNN1YNYYNN1Y"},
        {"short F line", "FY\n", "F", "Y2YY"},
        {"short S line", "S4\n", "S", "41"},
        {"empty J line", "J\n", "J", " "},
        {"short E line", "E0203\n", "E", "2 3 15 7 11 11 3 0 15 15 "},
        {"E line with half a number", "E020\n", "E", "2 7 15 7 11 11 3 0 15 15 "},
        {"bad colour numbers", "E99-1ab  1616 5 6x9\n", "E", "1 7 15 7 11 11 5 6 15 15 "},
        {"short V line", "VM 5\n", "V", "M 5 0 0 0"},
        {"V line with junk numbers", "VMab-3\n", "V", "M 0 0 0 -3"},
        {"V line with half a number", "VM 57\n", "V", "M 5 0 0 0"},
        {"H with a sign", "H -5\n", "H", "[ -5] -5"},
        {"H without digits", "Habc\n", "H", "[abc] 0"},
        {"H too long", "H+123456\n", "H", "[+12] 12"},
        {"I cut before its digits", "I    7\n", "I", "[   ] 0"},
        {"last line without a line end", "D2\nB", "B", "C:\\NYTAX"},
        {"unknown letters", "W12345\nd2222\n#\n\n", "D", "11NN1YNYYNN1Y"},
        {"NUL inside a line", std::string("D2\0" "22\n", 6), "D", "21NN1YNYYNN1Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the defaults before each case, so whatever the damaged line leaves alone has a
        // known value.
        default_options();
        read_text(c.file);
        std::string got;
        const std::string which = c.setting;
        if (which == "A") got = settings.federal_directory;
        if (which == "B") got = settings.data_directory;
        if (which == "T") got = settings.p_text_2;
        if (which == "D") got = d_settings_text();
        if (which == "F")
            got = {settings.whole_dollars, settings.directory_sort, settings.show_descriptions,
                   settings.auto_advance};
        if (which == "S") got = {settings.printer_type, settings.printer_port};
        if (which == "J") got = {settings.p_mark};
        if (which == "E") got = colours_text();
        if (which == "V") got = std::string(1, settings.code_source) + " " + codes_text();
        if (which == "H")
            got = "[" + std::string(settings.left_margin_text) + "] " + std::to_string(settings.left_margin);
        if (which == "I")
            got = "[" + std::string(settings.top_offset_text) + "] " + std::to_string(settings.top_offset);
        EXPECT_EQ(got, c.expected);
    }
}

// ------------------------------------------------------------ boundaries

struct Span {
    // Byte offsets within Settings: begin is inside the span, end is the first byte after it.
    std::size_t begin;
    std::size_t end;
};
// Covers everything from the first member to the end of the last, so the members of one line must
// stay together in Settings and in this order. A member placed between them would count as part of
// the line.
#define SETTING_SPAN(first, last) \
    Span { offsetof(Settings, first), offsetof(Settings, last) + sizeof(Settings::last) }

struct LineSpans {
    char letter;
    // The bytes this line may change. An empty list, as for W, means that it may change none.
    std::vector<Span> spans;
};

// Bytes 1 to 255 (a line feed excepted) over and over, far past any
// setting.
std::string junk_data(std::size_t length) {
    std::string data;
    for (std::size_t i = 0; data.size() < length; ++i) {
        const char ch = static_cast<char>(1 + i % 255);
        // A line feed would end the line early and turn the rest into lines of their own, with
        // letters the test didn't choose.
        if (ch != '\n') data += ch;
    }
    return data;
}

TEST_F(OptionsFile, OverlongJunkLinesTouchOnlyTheirOwnSettings) {
    const LineSpans lines[] = {
        {'A', {SETTING_SPAN(federal_directory, federal_directory)}},
        {'B', {SETTING_SPAN(data_directory, data_directory)}},
        {'C', {SETTING_SPAN(work_directory, work_directory)}},
        {'D', {SETTING_SPAN(print_selection, collate)}},
        {'E', {SETTING_SPAN(colour_numbers, colour_numbers)}},
        {'F', {SETTING_SPAN(whole_dollars, auto_advance)}},
        {'G', {SETTING_SPAN(setup_string, setup_string)}},
        {'H', {SETTING_SPAN(left_margin_text, left_margin_text), SETTING_SPAN(left_margin, left_margin)}},
        {'I', {SETTING_SPAN(top_offset_text, top_offset_text), SETTING_SPAN(top_offset, top_offset)}},
        {'J', {SETTING_SPAN(p_mark, p_mark)}},
        {'K', {SETTING_SPAN(p_text_11a, p_text_11a)}},
        {'L', {SETTING_SPAN(p_text_30b, p_text_30b)}},
        {'M', {SETTING_SPAN(p_text_30c, p_text_30c)}},
        {'N', {SETTING_SPAN(p_text_20, p_text_20)}},
        {'O', {SETTING_SPAN(p_text_10, p_text_10)}},
        {'P', {SETTING_SPAN(p_text_11b, p_text_11b)}},
        {'Q', {SETTING_SPAN(p_text_6, p_text_6)}},
        {'R', {SETTING_SPAN(p_text_12, p_text_12)}},
        {'S', {SETTING_SPAN(printer_type, printer_port)}},
        {'T', {SETTING_SPAN(p_text_2, p_text_2)}},
        {'U', {SETTING_SPAN(p_text_30a, p_text_30a)}},
        {'V', {SETTING_SPAN(code_source, manual_codes)}},
        {'W', {}},
        {'X', {SETTING_SPAN(federal_program_directory, federal_program_directory)}},
    };
    for (const LineSpans& line : lines) {
        SCOPED_TRACE(line.letter);
        default_options();
        unsigned char before[sizeof(Settings)];
        std::memcpy(before, &settings, sizeof before);
        // 600 bytes is far more than the longest line holds, 111 after its letter, so each setting
        // is offered more than it can take.
        read_text(std::string(1, line.letter) + junk_data(600) + "\n");
        unsigned char after[sizeof(Settings)];
        std::memcpy(after, &settings, sizeof after);
        // Compares raw bytes and not named members, so an overrun by a single byte into a
        // neighbour is caught and reported with its offset.
        for (std::size_t at = 0; at < sizeof(Settings); ++at) {
            bool inside = false;
            for (const Span& span : line.spans) inside = inside || (at >= span.begin && at < span.end);
            if (!inside) {
                ASSERT_EQ(after[at], before[at]) << "byte " << at << " outside the line's settings";
            }
        }
    }
}

TEST_F(OptionsFile, JunkFileStillWritesAWellFormedFile) {
    // Random bytes with a line feed now and then; the letters of our lines
    // are salted in so most lines are applied.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits, since the low bits of such a generator repeat after a short cycle.
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string file;
        while (file.size() < 4000) {
            // Gives A to X, so W, which no setting uses, comes up too. The bytes after the letter
            // may include NUL, CR and line feed, so a line can also break early and go on with a
            // random letter.
            file += static_cast<char>('A' + next() % 24);
            const unsigned length = next() % 300;
            for (unsigned i = 0; i < length; ++i) file += static_cast<char>(next() & 0xFF);
            file += '\n';
        }
        default_options();
        read_text(file);

        const char* texts[] = {settings.federal_directory, settings.data_directory,
                               settings.work_directory, settings.setup_string,
                               settings.p_text_30a, settings.federal_program_directory};
        // Array sizes with the terminator, in the order of texts. A strnlen below the size proves
        // that there is a terminator inside the array, without reading past its end.
        const std::size_t sizes[] = {26, 26, 26, 41, 31, 26};
        for (int i = 0; i < 6; ++i) EXPECT_LT(strnlen(texts[i], sizes[i]), sizes[i]);

        write_options();
        const std::vector<std::string> written = written_lines();
        ASSERT_EQ(written.size(), 23u);
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVX";
        // Widest content of each line without its letter, in the order of letters; V is the source
        // and 110 characters of codes. A new or widened line needs its entry here and in the count
        // of 23.
        const std::size_t widths[] = {25, 25, 25, 13, 20, 4, 40, 3, 3, 1, 11, 30,
                                      30, 20, 10, 11, 6, 12, 2, 2, 30, 111, 25};
        for (int i = 0; i < 23; ++i) {
            ASSERT_FALSE(written[i].empty());
            EXPECT_EQ(written[i][0], letters[i]);
            // These lines hold single characters and two-character numbers, so their length never
            // varies. The others hold texts, which may be shorter than their width.
            const bool fixed = std::strchr("DEFJSV", letters[i]) != nullptr;
            if (fixed)
                EXPECT_EQ(written[i].size(), widths[i] + 1) << written[i];
            else
                EXPECT_LE(written[i].size(), widths[i] + 1) << written[i];
            // A line feed taken into a setting would split this line when the file is next read.
            EXPECT_EQ(written[i].find('\n'), std::string::npos);
        }
        const std::string& e = written[4];
        for (int pair = 0; pair < 10; ++pair) {
            std::string number = e.substr(1 + pair * 2, 2);
            int value = 0;
            bool digits = false;
            for (char ch : number) {
                // A number below 10 may be written with a leading blank. A pair of two blanks gets
                // past this loop but fails the digits check after it.
                if (ch == ' ') continue;
                ASSERT_TRUE(ch >= '0' && ch <= '9') << e;
                value = value * 10 + (ch - '0');
                digits = true;
            }
            EXPECT_TRUE(digits) << e;
            // Colours run from 0 to 15, so the random numbers above that must have been replaced
            // before the line was written.
            EXPECT_LE(value, 15) << e;
        }
    }
}

}  // namespace
