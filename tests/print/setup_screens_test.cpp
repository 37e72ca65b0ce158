// The print menu and its setup screens driven by keys: the printer type,
// the control codes set by hand (kept or dropped), an HP printer's codes,
// the port, the set-up string and the print options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "forms/forms.h"
#include "print_fixture.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace print_test {
namespace {

class SetupScreens : public PrintFixture {
protected:
    std::string dumps;
    int menu(const std::string& keys) {
        dumps.clear();
        std::string error;
        auto backend = platform::make_script_backend(keys, &dumps, &error);
        EXPECT_TRUE(backend) << error;
        platform::set_backend(std::move(backend));
        int result = -1;
        try {
            result = print_menu();
        } catch (const platform::KeysExhausted&) {
            ADD_FAILURE() << "the keys ran out\n" << dumps;
        }
        platform::set_backend(nullptr);
        return result;
    }
    std::string code(int k) { return reinterpret_cast<const char*>(driver_code(k)); }
};

TEST_F(SetupScreens, PrintMenuResults) {
    settings.print_selection = '1';
    EXPECT_EQ(menu("4"), key::f2);
    EXPECT_EQ(settings.print_selection, '2');
    EXPECT_EQ(menu("3"), key::f2);
    EXPECT_EQ(settings.print_selection, '1');
    for (const char* leave : {"<Esc>", "Q", "q", "<F10>"}) EXPECT_EQ(menu(leave), key::f10) << leave;
    // Anything else: "Invalid value", and the menu reads again.
    EXPECT_EQ(menu("9<dump>3"), key::f2);
    EXPECT_NE(dumps.find("Invalid value"), std::string::npos);
    // Back on the first program-screen file afterwards.
    EXPECT_STREQ(forms.screen_file_name, "NYSCRN1.S91");
}

TEST_F(SetupScreens, PrinterTypeLoadsItsDriver) {
    settings.printer_type = '1';
    settings.code_source = 'D';
    load_driver();
    const std::string epson = code(0);
    EXPECT_EQ(menu("115<dump><Esc><Esc>"), key::f10);
    EXPECT_EQ(settings.printer_type, '5');
    EXPECT_NE(code(0), epson);  // the HP driver's initialisation
    EXPECT_NE(dumps.find("HP Laserjet"), std::string::npos);
    EXPECT_NE(dumps.find("N/A"), std::string::npos);
}

TEST_F(SetupScreens, HpCodesCannotBeSetByHand) {
    settings.printer_type = '6';
    EXPECT_EQ(menu("12<dump><Esc><Esc>"), key::f10);
    EXPECT_NE(dumps.find("Can't change control codes on HP printer"), std::string::npos);
    EXPECT_EQ(settings.code_source, 'D');
}

TEST_F(SetupScreens, ControlCodesKeptOnlyOnYes) {
    settings.printer_type = '1';
    settings.code_source = 'D';
    load_driver();
    const std::string before = code(0);
    int16_t manual[5][11];
    std::memcpy(manual, settings.manual_codes, sizeof manual);
    // No: every code as it was.
    EXPECT_EQ(menu("1299<Esc>N<Esc><Esc>"), key::f10);
    EXPECT_EQ(settings.code_source, 'D');
    EXPECT_EQ(code(0), before);
    EXPECT_EQ(std::memcmp(manual, settings.manual_codes, sizeof manual), 0);
    // Yes: the codes are the ones typed.
    EXPECT_EQ(menu("1299<Esc>Y<dump><Esc><Esc>"), key::f10);
    EXPECT_EQ(settings.code_source, 'M');
    EXPECT_EQ(static_cast<uint8_t>(code(0)[0]), 99);
    EXPECT_NE(dumps.find("Manually Set"), std::string::npos);
    // A new type asks whether to go back to the driver's codes.
    EXPECT_EQ(menu("111Y<Esc><Esc>"), key::f10);
    EXPECT_EQ(settings.code_source, 'D');
    EXPECT_EQ(code(0), before);
}

TEST_F(SetupScreens, PortAndSetUpString) {
    EXPECT_EQ(menu("133<Esc><Esc>"), key::f10);
    EXPECT_EQ(settings.printer_port, '3');
    EXPECT_EQ(menu("13<Esc><Esc><Esc>"), key::f10);  // Esc keeps it
    EXPECT_EQ(settings.printer_port, '3');
    EXPECT_EQ(menu("14\\27 E<Enter><dump><Esc><Esc>"), key::f10);
    EXPECT_EQ(std::string(settings.setup_string, 5), "\\27 E");
    EXPECT_NE(dumps.find("\\27 E"), std::string::npos);
}

TEST_F(SetupScreens, PrintOptionsAndTheirNumbers) {
    std::strcpy(settings.left_margin_text, "   ");
    std::strcpy(settings.top_offset_text, "   ");
    // Fields 8 and 9: the margin and the offset, typed as texts.
    EXPECT_EQ(menu("2<Tab><Tab><Tab><Tab><Tab><Tab><Tab>12<Tab>-3<Esc><dump><Esc>"), key::f10);
    EXPECT_EQ(settings.left_margin, 12);
    EXPECT_EQ(settings.top_offset, -3);
    // Field 1 takes only 1 to 3.
    EXPECT_EQ(menu("24<dump>2<Esc><dump><Esc>"), key::f10);
    EXPECT_NE(dumps.find("Invalid value"), std::string::npos);
    EXPECT_EQ(settings.main_form_mode, '2');
    EXPECT_NE(dumps.find("Data Only; Substitute"), std::string::npos) << dumps;
}

TEST_F(SetupScreens, RefusedOptionsKeepTheirValues) {
    // A value a field refuses shows "Invalid value" and the field, and the
    // option, go back to what they held.
    std::strcpy(settings.left_margin_text, "5  ");
    std::strcpy(settings.top_offset_text, "-2 ");
    struct Case {
        int field;
        const char* typed;
        std::string (*value)();
    };
    const Case cases[] = {
        {0, "Y", [] { return std::string(1, settings.main_form_mode); }},
        {1, "4", [] { return std::string(1, settings.other_form_mode); }},
        {2, "<C-End>", [] { return std::string(1, settings.rule_codes); }},
        {3, "X", [] { return std::string(1, settings.copies); }},
        {3, "0", [] { return std::string(1, settings.copies); }},
        {4, "<C-End>", [] { return std::string(1, settings.collate); }},
        {5, "<C-End>", [] { return std::string(1, settings.print_to_file); }},
        {6, "<C-End>", [] { return std::string(1, settings.pause_each_page); }},
        {7, "1A", [] { return std::string(settings.left_margin_text); }},
        {8, "3-", [] { return std::string(settings.top_offset_text); }},
        {9, "<C-End>", [] { return std::string(1, settings.forms_data_file); }},
    };
    for (const Case& c : cases) {
        const std::string before = c.value();
        std::string keys = "2";
        for (int k = 0; k < c.field; ++k) keys += "<Tab>";
        keys += std::string(c.typed) + "<dump><Tab><dump><Esc><Esc>";
        EXPECT_EQ(menu(keys), key::f10) << c.field;
        EXPECT_EQ(c.value(), before) << c.field << " " << c.typed;
        EXPECT_NE(dumps.find("Invalid value"), std::string::npos) << c.field;
    }
    EXPECT_EQ(settings.left_margin, 5);
    EXPECT_EQ(settings.top_offset, -2);
    // Help in the middle of a wrong value: input starts again on the first
    // field afterwards, and the wrong value is not left behind.
    EXPECT_EQ(menu("2<Tab><Tab><Tab><Tab><Tab><Tab><Tab>1A<F1><Space><Esc><Esc>"), key::f10);
    EXPECT_STREQ(settings.left_margin_text, "5  ");
    EXPECT_EQ(settings.left_margin, 5);
    // The refused "Y" is not left on the screen either.
    EXPECT_EQ(menu("2Y<dump><Esc><Esc>"), key::f10);
    EXPECT_NE(dumps.find("3 laser ............ 1"), std::string::npos) << dumps;
}

// The screens of a dump, each row split into its characters.
using Cells = std::vector<std::vector<std::string>>;
std::vector<Cells> screens_of(const std::string& dumps)
{
    std::vector<Cells> screens;
    std::size_t at = 0;
    while (at < dumps.size()) {
        std::size_t end = dumps.find('\n', at);
        if (end == std::string::npos) end = dumps.size();
        const std::string row = dumps.substr(at, end - at);
        at = end + 1;
        if (row.rfind("=== screen", 0) == 0) {
            screens.emplace_back();
            continue;
        }
        if (screens.empty() || screens.back().size() == 25) continue;
        std::vector<std::string> cells;
        for (std::size_t k = 0; k < row.size();) {
            std::size_t n = 1;
            const unsigned char c = static_cast<unsigned char>(row[k]);
            if (c >= 0xF0) n = 4;
            else if (c >= 0xE0) n = 3;
            else if (c >= 0xC0) n = 2;
            cells.push_back(row.substr(k, n));
            k += n;
        }
        screens.back().push_back(cells);
    }
    return screens;
}

TEST_F(SetupScreens, SubScreensShowCleanlyOverWhatTheyCover) {
    // What a sub-screen or a question changes is one framed box, with
    // blanks beside it on every row it covers: nothing of the screen below
    // sticks to its frame. Each case dumps the screen below, then the one
    // over it.
    struct Case {
        const char* keys;
        char code_source;
        const char* title;  // of the screen below, still in sight
    };
    const Case cases[] = {
        {"1<dump>1<dump><Esc><Esc><Esc>", 'D', "PRINTER SETUP"},
        {"1<dump>3<dump><Esc><Esc><Esc>", 'D', "PRINTER SETUP"},
        {"1<dump>4<dump><Esc><Esc><Esc>", 'D', "PRINTER SETUP"},
        {"1<dump>2<dump><Esc>N<Esc><Esc>", 'D', "PRINTER CONTROL CODES"},
        // The type is chosen again over codes set by hand: the question.
        {"1<dump>11<dump>N<Esc><Esc>", 'M', "PRINTER SETUP"},
        {"12<dump><Esc><dump>N<Esc><Esc>", 'D', "PRINTER CONTROL CODES"},
    };
    for (const Case& c : cases) {
        settings.printer_type = '1';
        settings.code_source = c.code_source;
        load_driver();
        menu(c.keys);
        const std::vector<Cells> screens = screens_of(dumps);
        ASSERT_GE(screens.size(), 2u) << c.keys;
        const Cells& below = screens[0];
        const Cells& over = screens[1];
        ASSERT_EQ(below.size(), 25u);
        ASSERT_EQ(over.size(), 25u);
        int top = -1, bottom = -1, left = 80, right = -1;
        for (int r = 0; r < 24; ++r)  // the key bar below is the question's own
            for (int c = 0; c < 80; ++c)
                if (below[r][c] != over[r][c]) {
                    if (top < 0) top = r;
                    bottom = r;
                    left = std::min(left, c);
                    right = std::max(right, c);
                }
        ASSERT_GE(top, 0) << c.keys;
        EXPECT_EQ(over[top][left], "╔") << c.keys;
        EXPECT_EQ(over[bottom][right], "╝") << c.keys;
        ASSERT_GT(left, 0);
        ASSERT_LT(right, 79);
        for (int r = top; r <= bottom; ++r) {
            EXPECT_EQ(over[r][left - 1], " ") << c.keys << " row " << r + 1;
            EXPECT_EQ(over[r][right + 1], " ") << c.keys << " row " << r + 1;
        }
        std::string shown;
        for (const auto& row : over)
            for (const std::string& cell : row) shown += cell;
        EXPECT_NE(shown.find(c.title), std::string::npos) << c.keys;
    }
}

}  // namespace
}  // namespace print_test
