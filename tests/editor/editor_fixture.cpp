// The editor tests' data files and the in-process editor run.
#include "editor/editor.h"
#include "editor_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "calc/calc.h"
#include "forms/forms.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/tools/compiler_harness.h"

namespace editor_fixture {

namespace {

// The compiler numbers the "line" statements from 0 straight through all pages, and "text"
// statements take no number: the one at row 5 of page 3 does not shift the line beside it. Adding
// or removing a "line" renumbers those after it, so tests that name lines by number change with
// it.
const char* const form_source = R"(form 1 draft
page 1
text 2 30 style=1 "PAGE ONE"
line 4 10 A 12
line 4 40 A 20
line 5 10 A 11
line 6 10 A 12
line 7 10 A 20
line 8 10 A 11
line 9 10 A 30
line 10 10 A 20
line 11 10 A 2
line 12 10 A 10
line 13 10 A 15
line 14 10 A 15
line 15 10 A 3
line 16 10 A 30
line 17 10 A 25
line 18 10 A 10
line 20 10 A 8 code=MDY
line 20 40 A 8 code=MDY
page 2
text 2 30 style=1 "PAGE TWO"
line 4 10 B 1 code=F1
line 5 10 Y 1
line 6 10 Y 1
line 7 10 I 2 code=mm
line 8 10 I 2
page 3
text 2 30 style=1 "PAGE THREE"
line 4 40 $ 11
text 5 37 "C"
line 5 40 $ 11
line 6 40 $ 11 protected
line 7 40 $ 11
)";

// Takes the place of everything from page 7 onward in the shipped screen source; the pages before
// it come from first_screen_source().
const char* const screen_pages = R"(
page 7
box 8 27 20 51
text 9 34 style=3 "CALCULATOR"
text 11 29 style=2 "Memory"
line 11 38 $ 12 protected
text 13 29 style=2 "Result"
line 13 38 $ 12 protected
text 15 29 style=2 "Entry"
line 15 40 A 10
text 17 29 style=2 "Operation"
line 17 49 B 1 protected

page 16
box 4 25 20 56
text 5 35 style=3 "EDITOR MENU"
text 7 28 style=2 menu "1  List of all forms"
text 8 28 style=2 menu "2  Delete forms"
text 9 28 style=2 menu "3  Save the return"
text 10 28 style=2 menu "4  Print the return"
text 11 28 style=2 menu "5  Calculator"
text 12 28 style=2 menu "6  Return summary"
text 13 28 style=2 menu "7  Setup"
text 14 28 style=2 menu "8  File manager"
text 15 28 style=2 menu "9  Forms of the return"
text 16 28 style=2 menu "P  Prime from federal"
text 18 28 style=2 menu "Q  Quit the menu"
)";

std::string slurp(const std::string& path)
{
    // A file that cannot be opened gives an empty string here, not an error, so a wrong path only
    // shows up later, when the compiler gets the empty source.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The shipped first screen file up to its calculator page: the help page,
// the heading, the menus and the question stay as the program has them.
std::string first_screen_source()
{
    std::istringstream in(slurp(std::string(RE91_SOURCE_DIR) + "/data/screens/nyscrn1.src"));
    std::string out, line;
    while (std::getline(in, line)) {
        // Copying stops for good at the first page numbered 7 or higher, so this relies on the
        // pages standing in ascending order: "page 6" is kept, "page 7" ends the loop. A line that
        // merely starts with "page " and has no number gives 0 and is kept.
        if (line.rfind("page ", 0) == 0 && std::atoi(line.c_str() + 5) >= 7) break;
        out += line + "\n";
    }
    return out + screen_pages;
}

// Owns the scratch folder together with the compile result, so the folder lives as long as the
// static object in compiled(). An empty error means the compile succeeded.
struct Compiled {
    std::unique_ptr<compiler_harness::Scratch> scratch;
    std::string error;
};

Compiled& compiled()
{
    // The static initialiser runs on the first call only. A failed compile is kept too, so later
    // tests report the same error without compiling again.
    static Compiled c = [] {
        Compiled made;
        made.scratch = std::make_unique<compiler_harness::Scratch>();
        made.scratch->write("catalogue.cat",
                            slurp(std::string(RE91_SOURCE_DIR) + "/data/catalogue.cat"));
        made.scratch->write("form1.src", form_source);
        made.scratch->write("nyscrn1.src", first_screen_source());
        compiler_harness::Run run = made.scratch->compile();
        if (run.status != 0) made.error = run.output;
        return made;
    }();
    return c;
}

}  // namespace

std::string data_dir(std::string* error)
{
    Compiled& c = compiled();
    // Written on success as well, which clears an old message in the caller's string.
    if (error) *error = c.error;
    if (!c.error.empty()) return "";
    return c.scratch->output("").string();
}

std::string Screen::text(int row, int from, int to) const
{
    if (row < 1 || row > static_cast<int>(rows.size())) return "";
    const std::string& r = rows[static_cast<std::size_t>(row - 1)];
    // Fixture screens hold only ASCII where the tests look; other cells
    // are multi-byte, so count characters.
    std::string out;
    int column = 0;
    for (std::size_t i = 0; i < r.size();) {
        unsigned char c = static_cast<unsigned char>(r[i]);
        // The lead byte of a UTF-8 character gives its length: 0xE2, which starts a box-drawing
        // character, is below 0xF0 and so takes 3 bytes but counts as one column.
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++column;
        if (column >= from && column <= to) out += r.substr(i, n);
        i += n;
    }
    return out;
}

bool Screen::contains(const std::string& needle) const
{
    // Each row is searched on its own, so text that runs over from one row to the next is not
    // found.
    for (const std::string& r : rows)
        if (r.find(needle) != std::string::npos) return true;
    return false;
}

std::vector<Screen> parse_dumps(const std::string& dumps)
{
    std::vector<Screen> screens;
    std::istringstream in(dumps);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("=== screen ", 0) != 0) continue;
        Screen s;
        // A dump cut short gives a screen with fewer than 25 rows; text() returns an empty string
        // for the missing ones.
        for (int r = 0; r < 25 && std::getline(in, line); ++r) s.rows.push_back(line);
        screens.push_back(s);
    }
    return screens;
}

void EditorTest::SetUp()
{
    std::string error;
    std::string data = data_dir(&error);
    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs,
    // so it has to cope with a half-finished set-up. Here drive_c is still empty.
    ASSERT_FALSE(data.empty()) << error;
    // mkdtemp writes the folder's name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/re91-editor-XXXXXX";
    drive_c = mkdtemp(pattern);
    platform::dos::reset();
    platform::dos::map_drive('C', drive_c);
    // Drive B is the one compiled folder shared by all tests, while drive C is new for each; a
    // test that writes files belongs on C.
    platform::dos::map_drive('B', data);
    platform::dos::set_drive(2);
    reset_shell_state();
    reset_forms_state();
    reset_return_file_state();
    reset_video_state();
    reset_key_state();
    reset_input_state();
    video.display_kind = 'C';
    default_options();
    settings.whole_dollars = 'N';
    std::strcpy(settings.work_directory, "C:\\");
    shell.work_file_mode = '2';
    std::strcpy(shell.program_directory, "C:\\");
    ASSERT_EQ(read_form_catalogue(), 1);
    allocate_form_memory();
    // Uses the work directory set above, so it has to come after that copy.
    make_path(shell.work_file_name, sizeof shell.work_file_name, settings.work_directory, "TEMP!",
              ".S91");
    switch_screen_file("NYSCRN1.S91");
    ASSERT_EQ(activate_form(0), 1);

    ASSERT_EQ(prepare_work_file('1'), 1);
    clear_return();
    // This is the index of the last entry, not a count: 0 means a list of one, the main form
    // filled in below.
    return_list.last_form_index = 0;
    forms.resident_form = 0;
    forms.work_area_form = 0;
    ASSERT_EQ(activate_form(1), 1);
    clear_form_values(1);
    ReturnForm& entry = return_list.list[0];
    entry = ReturnForm{};
    entry.form = 1;
    entry.copy_number = 1;
    // Copies three blanks and the terminator; the memset below writes twenty blanks and no
    // terminator.
    std::memcpy(entry.line_label, "   ", 4);
    std::memset(entry.description, ' ', 20);
    entry.work_file_pos = -1;
}

void EditorTest::TearDown()
{
    platform::set_backend(nullptr);
    // The work file is closed before the folder that holds it is removed.
    if (shell.work_file_handle > 0) platform::dos::close_file(shell.work_file_handle);
    shell.work_file_handle = -1;
    // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ignored;
    if (!drive_c.empty()) std::filesystem::remove_all(drive_c, ignored);
}

EditorTest::Result EditorTest::edit(const std::string& script)
{
    Result result;
    std::string dumps, error;
    std::unique_ptr<platform::Backend> backend = platform::make_script_backend(script, &dumps, &error);
    EXPECT_TRUE(backend) << error;
    if (!backend) return result;
    // Taken before the move, which leaves the unique_ptr empty. If the backend is of another type
    // the pointer is null and bells stays 0.
    auto* headless = dynamic_cast<platform::HeadlessBackend*>(backend.get());
    platform::set_backend(std::move(backend));
    try {
        edit_form(0);
        // Reached only when edit_form returns by itself. A script that runs out of keys ends in
        // KeysExhausted, which is an ordinary end: left stays false and the dumps made so far are
        // still returned.
        result.left = true;
    } catch (const platform::KeysExhausted&) {
    }
    if (headless) result.bells = headless->bells();
    result.screens = parse_dumps(dumps);
    // The final page is added only when the editor was left: a script with one <dump> then gives
    // two screens, but one if its keys ran out.
    if (result.left) {
        Screen last;
        for (int r = 0; r < 25; ++r) {
            std::string row;
            for (int c = 0; c < 80; ++c) row += platform::cp437_utf8(platform::page().cells[r][c].ch);
            last.rows.push_back(row);
        }
        result.screens.push_back(last);
    }
    return result;
}

}  // namespace editor_fixture
