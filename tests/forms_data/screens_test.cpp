// The shipped program screens: every page the program draws is there, with
// the entry lines its code binds in the order it binds them, the choices its
// menus read, and a layout that stays inside the screen areas the program
// saves, clears and writes around it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "tests/e2e/harness.h"
#include "tests/screen/key_queue_backend.h"

namespace {

// One entry line as the program binds it: letter, width, "p" when the cursor
// must never stop on it, ":CODE" for its code; for example "A25:DIR" or "Z11p".
struct LineSpec {
    char letter;
    int width;
    bool is_protected;
    std::string code;
};

std::vector<LineSpec> parse_specs(const std::string& text)
{
    std::vector<LineSpec> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        LineSpec s{token[0], 0, false, ""};
        std::size_t k = 1;
        while (k < token.size() && token[k] >= '0' && token[k] <= '9') s.width = s.width * 10 + (token[k++] - '0');
        if (k < token.size() && token[k] == 'p') {
            s.is_protected = true;
            ++k;
        }
        if (k < token.size() && token[k] == ':') s.code = token.substr(k + 1);
        out.push_back(s);
    }
    return out;
}

std::string repeat(const std::string& tokens, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += tokens + " ";
    return out;
}

struct ScreenPage {
    const char* file;
    int page;
    std::string lines;      // LineSpec tokens, in line order
    std::string menu_keys;  // key letters of the page's menu items, in order
};

const std::string pick_row = "B1 A8p A8p A5p A25p";           // mark, name, date, time, description
const std::string forms_row = "B1 A39p A8p A3p A20p";        // mark, title, parent, label, description

const std::vector<ScreenPage> pages = {
    {"NYSCRN1.S91", 0, "", ""},
    {"NYSCRN1.S91", 1, "", ""},
    {"NYSCRN1.S91", 2, "", "12456Q"},
    {"NYSCRN1.S91", 3, "", "1AN23Q"},
    {"NYSCRN1.S91", 4, "A25:DIR A8 A25", ""},                    // directory, name, description
    {"NYSCRN1.S91", 5, "", "123"},                               // replace with backup, replace, keep
    {"NYSCRN1.S91", 6, "", "YN"},
    {"NYSCRN1.S91", 7, "Z11p Z11p A10 B1p", ""},                 // memory, result, entry, operator
    {"NYSCRN1.S91", 8, repeat(pick_row, 16), ""},
    {"NYSCRN1.S91", 9, "", ""},
    {"NYSCRN1.S91", 10, "A8p " + repeat(forms_row, 14), ""},
    {"NYSCRN1.S91", 11, "", ""},
    {"NYSCRN1.S91", 12, "A50p " + repeat("A20p", 13), ""},       // form title, then the copies
    {"NYSCRN1.S91", 13, "", ""},
    {"NYSCRN1.S91", 14, "", "123Q"},
    {"NYSCRN1.S91", 15, "A25:DIR", ""},
    {"NYSCRN1.S91", 16, "", "123456789PQ"},
    {"NYSCRN1.S91", 17, "", ""},  // the rows become menu items only when the list is built
    {"NYSCRN1.S91", 18, "", ""},
    {"NYSCRN1.S91", 19, "", ""},
    {"NYSCRN1.S91", 20, "", ""},
    {"NYSCRN1.S91", 21, "", ""},
    {"NYSCRN1.S91", 22, "", ""},  // the form editor's keys beyond its function keys
    {"NYSCRN1.S91", 23, "", ""},
    {"NYSCRN1.S91", 24, "", ""},
    {"NYSCRN2.S91", 0, "", ""},
    {"NYSCRN2.S91", 1, "", ""},
    {"NYSCRN2.S91", 2, "A12p A21p", "1234Q"},                    // printer name, print modes
    {"NYSCRN2.S91", 3, "A12p A13p A4p A20p", "1234Q"},          // type, code source, port, set-up string
    {"NYSCRN2.S91", 4, "", "123456Q"},
    {"NYSCRN2.S91", 5, repeat("I4", 55), ""},
    {"NYSCRN2.S91", 6, "", "YN"},
    {"NYSCRN2.S91", 7, "A40", ""},
    // main and other form modes, rule codes, copies, collate, print to file,
    // pause, left margin, top offset, forms data file
    {"NYSCRN2.S91", 8, "B1 B1 Y1 B1 Y1 Y1 Y1 A3 A3 Y1", ""},
    {"NYSCRN2.S91", 9, "", "1234Q"},
    {"NYSCRN3.S91", 0, "", ""},
    {"NYSCRN3.S91", 1, "", ""},
    {"NYSCRN3.S91", 2, "", "123Q"},
    // data, federal and work directories; whole dollars, advance,
    // descriptions, sort order
    {"NYSCRN3.S91", 3, "A25:DIR A25:DIR A25:DIR Y1 Y1 Y1 B1", ""},
    {"NYSCRN3.S91", 4, repeat("A2", 10), ""},
    // p_mark, then the texts 30b, 30a, 30c, 20, 2, 10, 11b, 11a, 12, 6
    {"NYSCRN3.S91", 5, "B1 A30 A30 A30 A20 A2 A10 A11 A11 A12 A6", ""},
    {"NYSCRN3.S91", 6, "", "YN"},
    {"NYSCRN3.S91", 7, "A25", ""},
    {"NYSCRN3.S91", 9, repeat("$11p", 13), ""},
};

// A rectangle of the screen, rows and columns inclusive.
struct Area {
    int top, left, bottom, right;
};

// What the program keeps, clears or restores around a page: the page must
// draw nothing outside it.
struct PageArea {
    const char* file;
    int page;
    Area area;
};

const std::vector<PageArea> areas = {
    {"NYSCRN1.S91", 7, {8, 27, 20, 51}},   // the calculator clears exactly this
    {"NYSCRN1.S91", 14, {3, 1, 22, 80}},   // the file manager saves rows 3 to 22
    {"NYSCRN1.S91", 16, {3, 1, 22, 80}},   // the editor's menu saves rows 3 to 22
    {"NYSCRN1.S91", 22, {13, 1, 22, 80}},  // the editor's help clears this below the key sentences
    {"NYSCRN2.S91", 2, {3, 12, 22, 78}},   // the print menu restores this after its screens
    {"NYSCRN2.S91", 3, {3, 12, 22, 78}},
    {"NYSCRN2.S91", 4, {3, 12, 22, 78}},
    {"NYSCRN2.S91", 5, {3, 12, 22, 78}},
    {"NYSCRN2.S91", 7, {3, 12, 22, 78}},
    {"NYSCRN2.S91", 8, {3, 12, 22, 78}},
    {"NYSCRN2.S91", 9, {3, 12, 22, 78}},
    {"NYSCRN3.S91", 2, {4, 7, 22, 74}},    // the setup menu saves this
    {"NYSCRN3.S91", 3, {3, 1, 22, 80}},    // the setup screens clear rows 3 to 22
    {"NYSCRN3.S91", 4, {3, 1, 22, 80}},
    {"NYSCRN3.S91", 5, {3, 1, 22, 80}},
};

class ProgramScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::dos::reset();
        platform::dos::map_drive('C', RE91_DATA_DIR);
        platform::dos::set_drive(2);
        reset_screen_for_test();
        reset_forms_state();
        ASSERT_EQ(read_form_catalogue(), 1);
        allocate_form_memory();
        std::memset(filler, 'X', sizeof filler - 1);
        filler[sizeof filler - 1] = 0;
    }
    void TearDown() override { platform::dos::reset(); }

    void load(const char* file)
    {
        switch_screen_file(file);
        ASSERT_EQ(activate_form(0), 1) << file;
        select_form(0);
    }

    static const FormEntry& slot() { return forms.form_table[0]; }
    static int first_line(int p) { return slot().page_first_line[p]; }
    static int end_line(int p) { return slot().page_first_line[p + 1]; }
    static int first_text(int p) { return slot().page_first_text[p]; }
    static int end_text(int p) { return slot().page_first_text[p + 1]; }

    // A page is there when the file has its marker: the parse then leaves
    // its text range starting where the previous page ended.
    static bool page_present(int p)
    {
        if (p > slot().page_count) return false;
        return end_text(p) > first_text(p) || end_line(p) > first_line(p);
    }

    static std::string menu_keys(int p)
    {
        std::string keys;
        for (int t = first_text(p); t < end_text(p); ++t)
            if (text_is_menu(forms.text_items[t])) keys += forms.text_items[t].text[0];
        return keys;
    }

    // Points every line of the page at a text of X's, so that each field
    // shows its full width.
    void bind_filler(int p)
    {
        for (int k = first_line(p); k < end_line(p); ++k) forms.line_defs[k].value = filler;
    }

    void draw_alone(int p)
    {
        reset_screen_for_test();
        bind_filler(p);
        draw_page(0, p, 1);
    }

    // The cells of the screen that hold anything but a blank.
    static std::vector<std::pair<int, int>> used_cells()
    {
        std::vector<std::pair<int, int>> cells;
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                if (read_screen_char(r, c) != ' ') cells.push_back({r, c});
        return cells;
    }

    static void expect_blank(int row, int first, int last, const std::string& what)
    {
        EXPECT_EQ(screen_text(row, first, last), std::string(static_cast<std::size_t>(last - first + 1), ' '))
            << what << " at row " << row << " columns " << first << " to " << last;
    }

    char filler[128];
};

TEST_F(ProgramScreens, EveryPageHasTheLinesItsCodeBinds)
{
    for (const ScreenPage& sp : pages) {
        SCOPED_TRACE(std::string(sp.file) + " page " + std::to_string(sp.page));
        load(sp.file);
        ASSERT_TRUE(page_present(sp.page));
        const std::vector<LineSpec> want = parse_specs(sp.lines);
        ASSERT_EQ(end_line(sp.page) - first_line(sp.page), static_cast<int>(want.size()));
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i) + " of the page");
            const LineDef& d = forms.line_defs[first_line(sp.page) + static_cast<int>(i)];
            EXPECT_EQ(type_letter(d.type_byte), want[i].letter);
            EXPECT_EQ(d.width, want[i].width);
            EXPECT_EQ(line_protected(d), want[i].is_protected);
            EXPECT_EQ(d.code ? std::string(d.code) : std::string(), want[i].code);
            EXPECT_EQ(d.support_form, 0);
        }
        EXPECT_EQ(menu_keys(sp.page), sp.menu_keys);
    }
}

// Everything stays between the heading and the message line; fields leave
// room for the blank the highlight puts on each side.
TEST_F(ProgramScreens, PagesKeepToTheirRows)
{
    for (const char* file : {"NYSCRN1.S91", "NYSCRN2.S91", "NYSCRN3.S91"}) {
        load(file);
        for (int p = 0; p <= slot().page_count; ++p) {
            if (!page_present(p)) continue;
            SCOPED_TRACE(std::string(file) + " page " + std::to_string(p));
            draw_alone(p);
            for (auto [r, c] : used_cells()) {
                EXPECT_GE(r, p == 1 ? 1 : 2) << "column " << c;
                EXPECT_LE(r, 23) << "column " << c;
            }
            for (int k = first_line(p); k < end_line(p); ++k) {
                const LineDef& d = forms.line_defs[k];
                EXPECT_GE(d.column, 2) << "line " << k;
                EXPECT_LE(d.column + d.width, 80) << "line " << k;
            }
        }
    }
}

TEST_F(ProgramScreens, WindowsStayInsideTheAreaTheProgramKeepsForThem)
{
    for (const PageArea& pa : areas) {
        SCOPED_TRACE(std::string(pa.file) + " page " + std::to_string(pa.page));
        load(pa.file);
        draw_alone(pa.page);
        const Area& a = pa.area;
        for (auto [r, c] : used_cells()) {
            EXPECT_TRUE(r >= a.top && r <= a.bottom && c >= a.left && c <= a.right)
                << "drawn at row " << r << " column " << c;
        }
    }
}

// The file pick list and the list of the return's forms get an instruction
// page drawn over them, and the program writes "PGUP" and "PGDN" on row 22:
// neither may cover the list's fields, and the list's own texts must leave
// those two places free.
TEST_F(ProgramScreens, InstructionPagesLeaveTheListsAndPageMarksFree)
{
    struct Overlay {
        int list;
        std::vector<int> instructions;
        std::vector<int> page_mark_columns;  // where "PGUP" and "PGDN" go on row 22
    };
    const std::vector<Overlay> overlays = {
        {8, {9, 18, 19, 20, 21, 23}, {11, 17}},
        {10, {11, 13, 24}, {11, 17}},
        {12, {}, {22, 28}},
    };
    load("NYSCRN1.S91");
    for (const Overlay& o : overlays) {
        SCOPED_TRACE("list page " + std::to_string(o.list));
        draw_alone(o.list);
        for (int c : o.page_mark_columns) expect_blank(22, c, c + 3, "the list's own text");
        for (int ins : o.instructions) {
            SCOPED_TRACE("instruction page " + std::to_string(ins));
            draw_alone(ins);
            for (int c : o.page_mark_columns) expect_blank(22, c, c + 3, "the instruction");
            // drawn over the list, the instruction leaves every field showing
            draw_alone(o.list);
            draw_page(0, ins, 1);
            for (int k = first_line(o.list); k < end_line(o.list); ++k) {
                const LineDef& d = forms.line_defs[k];
                EXPECT_EQ(screen_text(d.row, d.column, d.column + d.width - 1),
                          std::string(d.width, 'X'))
                    << "line " << k << " at row " << static_cast<int>(d.row);
            }
        }
    }
}

// The lists draw one row of fields per screen row, top to bottom, in the
// same columns.
TEST_F(ProgramScreens, ListRowsStackInColumns)
{
    struct List {
        int page;
        int head_lines;  // lines before the rows (the file name, the form's title)
        int rows;
        int per_row;
    };
    load("NYSCRN1.S91");
    for (const List& l : {List{8, 0, 16, 5}, List{10, 1, 14, 5}, List{12, 1, 13, 1}}) {
        SCOPED_TRACE("page " + std::to_string(l.page));
        const int first = first_line(l.page) + l.head_lines;
        ASSERT_EQ(end_line(l.page) - first, l.rows * l.per_row);
        for (int r = 0; r < l.rows; ++r) {
            for (int f = 0; f < l.per_row; ++f) {
                const LineDef& d = forms.line_defs[first + r * l.per_row + f];
                const LineDef& top = forms.line_defs[first + f];
                EXPECT_EQ(d.row, top.row + r) << "row " << r << " field " << f;
                EXPECT_EQ(d.column, top.column) << "row " << r << " field " << f;
            }
        }
        if (l.head_lines) {
            EXPECT_LT(forms.line_defs[first_line(l.page)].row, forms.line_defs[first].row);
        }
    }
}

// The question line is the second text of page 6: the program moves it to
// centre each question, so it must share its row with no other text.
TEST_F(ProgramScreens, QuestionLineStandsAloneOnItsRow)
{
    for (const char* file : {"NYSCRN1.S91", "NYSCRN2.S91", "NYSCRN3.S91"}) {
        SCOPED_TRACE(file);
        load(file);
        ASSERT_GE(end_text(6) - first_text(6), 2);
        const TextItem& question = forms.text_items[first_text(6) + 1];
        EXPECT_FALSE(text_is_menu(question));
        for (int t = first_text(6) + 2; t < end_text(6); ++t)
            EXPECT_NE(text_row(forms.text_items[t]), text_row(question)) << "text " << t;
    }
}

// The list of all forms: three fixed texts, then one row for each form the
// program may list, which it fills with the form's title (up to 50
// characters) and turns into a menu item.
TEST_F(ProgramScreens, AllFormsListHasARowForEveryForm)
{
    load("NYSCRN1.S91");
    const int first = first_text(17);
    const int rows = end_text(17) - first - 3;
    ASSERT_GE(rows, static_cast<int>(std::size(display_order)));
    std::set<int> used_rows;
    for (int t = first; t < end_text(17); ++t) {
        const TextItem& item = forms.text_items[t];
        EXPECT_FALSE(text_is_menu(item)) << "text " << t;
        if (t < first + 3) continue;
        EXPECT_TRUE(used_rows.insert(text_row(item)).second) << "text " << t << " shares its row";
        EXPECT_EQ(item.column, forms.text_items[first + 3].column) << "text " << t;
        EXPECT_LE(item.column + 50, 80) << "text " << t;
        EXPECT_GE(text_row(item), 3);
        EXPECT_LE(text_row(item), 22);
    }
    // the three fixed texts keep clear of the rows
    for (int t = first + 1; t < first + 3; ++t)
        EXPECT_EQ(used_rows.count(text_row(forms.text_items[t])), 0u) << "text " << t;
}

// The calculator, the save screen and the setup screens start input on their
// first enterable line: it must be the line the user types into first.
TEST_F(ProgramScreens, InputStartsOnTheFieldTheUserFills)
{
    struct Start {
        const char* file;
        int page;
        int line_of_page;
    };
    for (const Start& s : {Start{"NYSCRN1.S91", 7, 2}, Start{"NYSCRN1.S91", 4, 0}, Start{"NYSCRN1.S91", 15, 0},
                           Start{"NYSCRN2.S91", 5, 0}, Start{"NYSCRN2.S91", 8, 0}, Start{"NYSCRN3.S91", 3, 0},
                           Start{"NYSCRN3.S91", 4, 0}, Start{"NYSCRN3.S91", 5, 0}, Start{"NYSCRN3.S91", 7, 0}}) {
        SCOPED_TRACE(std::string(s.file) + " page " + std::to_string(s.page));
        load(s.file);
        EXPECT_EQ(first_entry_line(0, s.page), first_line(s.page) + s.line_of_page);
    }
}

// ------------------------------------------------- the real program and data

// The editor's windows as the program opens them over a new resident
// return: the calculator with its result, the menu with every choice, and
// the list of the return's forms under its instruction.
TEST(ProgramScreensE2E, EditorWindowsShowTheirFieldsAndChoices)
{
    e2e::Session session;
    e2e::RunResult r = session.run("11+<dump>12.50+3<Enter><dump><F10><F5><dump><Esc><Alt-R><dump><Esc>");
    ASSERT_GE(r.screens.size(), 4u) << r.stderr_text;

    const e2e::Screen& opened = r.screens[0];
    EXPECT_NE(opened.text(8, 27, 51).find("CALCULATOR"), std::string::npos) << opened.all();
    EXPECT_EQ(opened.text(10, 29, 49), "Memory           0.00");
    EXPECT_EQ(opened.text(12, 29, 49), "Result           0.00");
    EXPECT_EQ(opened.text(14, 40, 49), "__________");  // the entry, empty
    EXPECT_EQ(r.screens[1].text(12, 39, 49), "      15.50") << r.screens[1].all();

    const e2e::Screen& menu = r.screens[2];
    const char* const choices[] = {"1  List of all forms",  "2  Delete forms",
                                   "3  Save the tax return", "4  Print the tax return",
                                   "5  Calculator",          "6  Return summary",
                                   "7  Setup",               "8  Return file manager",
                                   "9  Forms of this return", "P  Prime from a federal return",
                                   "Q  Close the menu"};
    for (std::size_t k = 0; k < std::size(choices); ++k) {
        const std::string want = choices[k];
        EXPECT_EQ(menu.text(7 + static_cast<int>(k), 25, 24 + static_cast<int>(want.size())), want)
            << menu.all();
    }

    const e2e::Screen& list = r.screens[3];
    EXPECT_EQ(list.text(4, 3, 27), "Tax return file:         ") << list.all();
    EXPECT_EQ(list.text(7, 5, 37), "Resident Income Tax Return IT-201");
    EXPECT_NE(list.text(22, 21, 79).find("Highlight a form and press Enter to go to it"), std::string::npos);
    EXPECT_EQ(list.text(8, 2, 79), std::string(78, ' '));  // no second form yet
}

}  // namespace

// Every line of a screen file starts at the shared blank: a variable the
// file before bound to one of its lines (a character under a one-character
// line) is never read as a line of the new file (a text, an amount).
TEST_F(ProgramScreens, NewScreenFileKeepsNothingTheFileBeforeBound)
{
    const char* files[] = {"NYSCRN1.S91", "NYSCRN2.S91", "NYSCRN3.S91"};
    char character = '+';
    for (const char* before : files) {
        for (const char* after : files) {
            if (std::strcmp(before, after) == 0) continue;
            SCOPED_TRACE(std::string(before) + " then " + after);
            load(before);
            for (int k = 0; k <= max_table_records; ++k) forms.screen_set.line_defs[k].value = &character;
            load(after);
            int stale = 0;
            for (int k = 0; k <= max_table_records; ++k)
                if (forms.screen_set.line_defs[k].value == &character) ++stale;
            EXPECT_EQ(stale, 0);
        }
    }
}
