// Filling in the lines of a program screen: moving between them, the
// dialog that ends with Enter on its last line, the fields that only
// program screens check (directories, setup choices, colour numbers), and
// the keys that leave a field without its check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/forms/line_fixture.h"

namespace {

constexpr int key_alt_f1 = 226;

class ScreenInput : public LineFixture {
protected:
    std::filesystem::path root;
    char texts[12][32] = {};

    void SetUp() override
    {
        LineFixture::SetUp();
        char pattern[] = "/tmp/re91-screen-input-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
        std::filesystem::create_directories(root / "TAX" / "1991");
        platform::dos::reset();
        platform::dos::map_drive('C', root.string());
        platform::dos::set_drive(2);
        clear_screen_keys();
        keys.fkey_labels[1] = 1;
        keys.fkey_labels[10] = 4;
        for (auto& t : texts) {
            std::memset(t, ' ', sizeof t - 1);
            t[sizeof t - 1] = 0;
        }
    }
    void TearDown() override
    {
        platform::dos::reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        LineFixture::TearDown();
    }
    void set(int which, const char* text, int width)
    {
        std::memset(texts[which], ' ', static_cast<std::size_t>(width));
        std::memcpy(texts[which], text, std::strlen(text));
        texts[which][width] = 0;
    }
    std::string value(int which) const { return texts[which]; }
    void run_keys(std::initializer_list<int> codes) { queue_keys(*backend, codes); }
};

// A one-line page holding a directory field of width 25.
TEST_F(ScreenInput, DirectoryFields)
{
    struct Case {
        const char* typed;
        int accepted;
        const char* after;
    };
    const Case cases[] = {
        {"c", 1, "c:\\"},
        {"C:", 1, "C:\\"},
        {"C:\\", 1, "C:\\"},
        {"", 1, ""},
        {"C:\\TAX", 1, "C:\\TAX"},
        {"c:\\tax\\1991", 1, "c:\\tax\\1991"},
        {"1:", 0, "1:"},
        {"C:\\NOWHERE", 0, "C:\\NOWHERE"},
        {"Q:\\TAX", 0, "Q:\\TAX"},
    };
    for (const Case& c : cases) {
        reset_screen_for_test();
        set(0, c.typed, 25);
        load_fixture_lines(0, {{1, 5, 20, 'A', 25, false, "DIR", texts[0]}}, 1);
        EXPECT_EQ(check_screen_field(0, 1), c.accepted) << c.typed;
        std::string expected = c.after;
        expected.resize(25, ' ');
        EXPECT_EQ(value(0), expected) << c.typed;
        std::string message = c.accepted ? "" : message_text(24);
        message.resize(30, ' ');
        EXPECT_EQ(row_text(24, 3, 32), message) << c.typed;
    }
}

// Pages of the setup screens whose lines hold choices and colour numbers:
// page 3 has eight lines, page 4 eleven and page 8 ten, after two lines
// on page 1.
void load_setup_pages()
{
    std::vector<FixtureLine> lines;
    static char values[31][4];
    int k = 0;
    auto add = [&](int page, int count) {
        for (int i = 0; i < count; ++i, ++k)
            lines.push_back({page, 4 + i, 20, 'A', 2, false, nullptr, values[k]});
    };
    add(1, 2);
    add(3, 8);
    add(4, 11);
    add(8, 10);
    load_fixture_lines(0, lines, 8);
}

TEST_F(ScreenInput, SetupChoicesAndColourNumbers)
{
    struct Case {
        const char* file;
        int page;
        int on_page;  // the line's place among the page's lines
        const char* value;
        int accepted;
    };
    const Case cases[] = {
        {"NYSCRN3.S91", 3, 6, "4", 1},  {"NYSCRN3.S91", 3, 6, "5", 0},
        {"NYSCRN3.S91", 3, 6, " ", 0},  {"NYSCRN3.S91", 3, 5, "5", 1},
        {"NYSCRN3.S91", 4, 0, "15", 1}, {"NYSCRN3.S91", 4, 9, "16", 0},
        {"NYSCRN3.S91", 4, 3, " 7", 1}, {"NYSCRN3.S91", 4, 3, "7_", 1},
        {"NYSCRN3.S91", 4, 3, "__", 1}, {"NYSCRN3.S91", 4, 3, "1A", 0},
        {"NYSCRN3.S91", 4, 3, "-1", 0}, {"NYSCRN3.S91", 4, 10, "99", 1},
        // The print options: each field takes only its own values.
        {"NYSCRN2.S91", 8, 0, "3", 1},  {"NYSCRN2.S91", 8, 1, "4", 0},
        {"NYSCRN2.S91", 8, 1, "0", 0},  {"NYSCRN2.S91", 8, 0, "Y", 0},
        {"NYSCRN2.S91", 8, 2, "Y", 1},  {"NYSCRN2.S91", 8, 2, "N", 1},
        {"NYSCRN2.S91", 8, 2, "4", 0},  {"NYSCRN2.S91", 8, 4, " ", 0},
        {"NYSCRN2.S91", 8, 5, "X", 0},  {"NYSCRN2.S91", 8, 6, "_", 0},
        {"NYSCRN2.S91", 8, 9, "N", 1},  {"NYSCRN2.S91", 8, 9, "1", 0},
        {"NYSCRN2.S91", 8, 3, "9", 1},  {"NYSCRN2.S91", 8, 3, "0", 0},
        {"NYSCRN2.S91", 8, 3, "A", 0},  {"NYSCRN2.S91", 8, 7, "12", 1},
        {"NYSCRN2.S91", 8, 7, "__", 1}, {"NYSCRN2.S91", 8, 7, "-1", 0},
        {"NYSCRN2.S91", 8, 7, "1A", 0}, {"NYSCRN2.S91", 8, 7, "1_", 1},
        {"NYSCRN2.S91", 8, 8, "-3", 1}, {"NYSCRN2.S91", 8, 8, " 7", 1},
        {"NYSCRN2.S91", 8, 8, "-_", 0}, {"NYSCRN2.S91", 8, 8, "3-", 0},
        {"NYSCRN1.S91", 4, 0, "99", 1}, {"NYSCRN2.S91", 3, 6, "9", 1},
    };
    for (const Case& c : cases) {
        load_setup_pages();
        std::strcpy(forms.screen_file_name, c.file);
        int line = forms.form_table[0].page_first_line[c.page] + c.on_page;
        std::strcpy(static_cast<char*>(forms.line_defs[line].value), c.value);
        EXPECT_EQ(check_screen_field(line, c.page), c.accepted)
            << c.file << " page " << c.page << " line " << c.on_page << " \"" << c.value << "\"";
    }
}

TEST_F(ScreenInput, EnterOnTheLastLineCompletesADialog)
{
    load_fixture_lines(0, {{1, 5, 20, 'A', 8, false, nullptr, texts[0]},
                           {1, 6, 20, 'A', 8, false, nullptr, texts[1]}}, 1);
    shell.end_of_screen_key = key::enter;
    run_keys({'x', key::tab, 'y', key::enter});
    EXPECT_EQ(screen_input(0, 1), key::enter);
    EXPECT_EQ(value(0).substr(0, 8), "x       ");
    EXPECT_EQ(value(1).substr(0, 8), "y       ");

    // Without an end key Enter on the last line goes round to the first.
    shell.end_of_screen_key = 0;
    run_keys({'a', key::tab, 'b', key::enter, 'c', key::f10});
    EXPECT_EQ(screen_input(0, 1), key::f10);
    EXPECT_EQ(value(0).substr(0, 8), "c       ");
    EXPECT_EQ(value(1).substr(0, 8), "b       ");
}

TEST_F(ScreenInput, RefusedFieldKeepsTheCursor)
{
    set(0, "", 25);
    load_fixture_lines(0, {{1, 5, 20, 'A', 25, false, "DIR", texts[0]},
                           {1, 6, 20, 'A', 8, false, nullptr, texts[1]}}, 1);
    draw_page(0, 1, 0);
    std::string shown;
    run_keys({'1', ':', key::tab});
    backend->on_idle.push_back([&](KeyQueueBackend& b) {
        shown = row_text(24, 3, 2 + static_cast<int>(message_text(24).size()));
        // Still on the directory line: typing replaces its text.
        queue_keys(b, {'c', key::tab, 'z', key::f10});
    });
    EXPECT_EQ(screen_input(0, 1), key::f10);
    EXPECT_EQ(shown, message_text(24));
    EXPECT_EQ(value(0).substr(0, 4), "c:\\ ");
    EXPECT_EQ(value(1).substr(0, 2), "z ");
}

TEST_F(ScreenInput, HelpLeavesAFieldWithoutItsCheck)
{
    load_setup_pages();
    std::strcpy(forms.screen_file_name, "NYSCRN3.S91");
    const int first = forms.form_table[0].page_first_line[4];
    add_screen_key(key_alt_f1);
    add_screen_key(key::alt_1);
    for (int key_code : {key::f1, key_alt_f1, static_cast<int>(key::alt_1)}) {
        draw_page(0, 4, 0);
        run_keys({'9', '9', key_code});
        EXPECT_EQ(screen_input(0, 4), key_code);
        EXPECT_STREQ(static_cast<char*>(forms.line_defs[first].value), "99");
        EXPECT_EQ(row_text(24, 3, 20), std::string(18, ' '));
    }
    // Any other key reports the colour number first.
    run_keys({'9', '9', key::f10});
    backend->on_idle.push_back([&](KeyQueueBackend& b) { queue_keys(b, {'3', key::f10}); });
    EXPECT_EQ(screen_input(0, 4), key::f10);
    EXPECT_STREQ(static_cast<char*>(forms.line_defs[first].value), "3 ");
}

TEST_F(ScreenInput, PagesFollowTheLine)
{
    set(0, "ONE", 8);
    set(1, "TWO", 8);
    load_fixture_lines(0, {{1, 5, 20, 'A', 8, false, nullptr, texts[0]},
                           {2, 5, 20, 'A', 8, true, nullptr, texts[2]},
                           {3, 7, 30, 'A', 8, false, nullptr, texts[1]}}, 3);
    keys.page_keys_accepted = 1;
    draw_page(0, 1, 0);
    put_text(12, 1, "left over");
    run_keys({key::pgdn, key::f10});
    // PgDn finds nothing to stop on on page 2 and goes on to page 3.
    EXPECT_EQ(screen_input(0, 1), key::f10);
    EXPECT_EQ(row_text(12, 1, 9), "         ");
    EXPECT_EQ(row_text(7, 30, 37), "TWO_____");
    EXPECT_EQ(row_text(5, 20, 27), "        ");

    // Starting on a page without an enterable line does the same.
    reset_screen_for_test();
    keys.fkey_labels[10] = 4;
    run_keys({key::f10});
    EXPECT_EQ(screen_input(0, 2), key::f10);
    EXPECT_EQ(row_text(7, 30, 37), "TWO_____");
}

// A screen file is outside input: a line wider than the variable bound to
// it is narrowed to the variable, and a line of another kind shows blanks
// and takes no input, so typing never writes past a variable.
TEST_F(ScreenInput, LinesAreHeldToTheVariablesBoundToThem)
{
    struct Guarded {
        char field[6];
        char after[16];
    };
    struct Case {
        const char* what;
        char letter;   // the screen file's line
        int width;
        char kind;     // the variable's
        std::size_t size;
        int bound;
        int width_after;
        bool too_big;  // eleven 7s are more than the amount line takes
    };
    const Case cases[] = {
        {"wider text line", 'A', 60, 'A', 6, 1, 5, false},
        {"text line that fits", 'A', 4, 'A', 6, 1, 4, false},
        {"money line on a text", '$', 11, 'A', 6, 0, 11, true},
        {"text line on an amount", 'A', 11, '$', 4, 0, 11, false},
        {"amount line on a character", 'N', 6, 'B', 1, 0, 6, false},
        {"amount line on an amount", 'Z', 11, '$', 4, 1, 11, true},
        {"yes/no line on a character", 'Y', 1, 'B', 1, 1, 1, false},
        {"number line on a short variable", 'I', 4, 'I', 1, 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Guarded guarded;
        std::memset(&guarded, '#', sizeof guarded);
        guarded.field[sizeof guarded.field - 1] = 0;
        load_fixture_lines(0, {{1, 5, 20, c.letter, c.width, false, nullptr, nullptr}}, 1);
        EXPECT_EQ(bind_screen_line(0, guarded.field, c.kind, c.size), c.bound);
        EXPECT_EQ(forms.line_defs[0].width, c.width_after);
        EXPECT_EQ(forms.line_defs[0].value, c.bound ? static_cast<void*>(guarded.field) : nullptr);
        shell.end_of_screen_key = key::enter;
        std::vector<int> typed(40, '7');
        typed.push_back(key::enter);
        if (c.too_big) {
            // Refused: the line is cleared and left empty.
            typed.push_back(key::ctrl_end);
            typed.push_back(key::enter);
        }
        for (int k : typed) queue_keys(*backend, {k});
        draw_page(0, 1, 1);
        screen_input(0, 1);
        backend->bytes.clear();
        EXPECT_EQ(std::string(guarded.after, sizeof guarded.after), std::string(sizeof guarded.after, '#'));
        if (c.kind == 'A' && c.bound) {
            EXPECT_EQ(std::string(guarded.field), std::string(c.width_after, '7'));
        }
    }
}

}  // namespace
