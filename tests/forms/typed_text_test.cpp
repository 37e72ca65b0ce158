// A value given as text is stored as the keyboard stores the same keys
// typed into the line from its first place: the same bytes for every type
// letter, the whole-dollar rounding included, and the same refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/forms/line_fixture.h"

namespace {

class TypedText : public LineFixture {
protected:
    alignas(4) unsigned char typed[64] = {};
    alignas(4) unsigned char given[64] = {};

    // The line's value after the keys were typed, and after the text was
    // given; the old value (a previous entry) is the same for both.
    void both(char letter, int width, const std::string& text, int* result)
    {
        std::memset(typed, 0, sizeof typed);
        std::memset(given, 0, sizeof given);
        std::memcpy(typed, "OLD VALUE OF THE LINE", 21);
        std::memcpy(given, typed, sizeof typed);
        load_fixture_lines(0, {{1, 5, 20, letter, width, false, nullptr, typed}}, 1);
        draw_page(0, 1, 0);
        // An empty text clears the line, as Ctrl-End on its first place does.
        if (text.empty()) queue_keys(*backend, {key::ctrl_end});
        for (char c : text) queue_keys(*backend, {static_cast<unsigned char>(c)});
        queue_keys(*backend, {key::tab});
        input_line(0);
        load_fixture_lines(0, {{1, 5, 20, letter, width, false, nullptr, given}}, 1);
        *result = type_line_text(0, text.c_str());
    }
};

TEST_F(TypedText, StoresWhatTheKeyboardStores)
{
    struct Case {
        char letter;
        int width;
        const char* text;
        char whole_dollars;
    };
    const Case cases[] = {
        {'$', 10, "123", 'N'},       {'$', 10, "12.345", 'N'},   {'$', 10, "-30000.5", 'N'},
        {'$', 10, "99.50", 'Y'},     {'$', 10, "99.49", 'Y'},
        {'Z', 10, "0.", 'N'},        {'X', 8, "7.99", 'N'},      {'X', 8, "1234.", 'N'},
        {'%', 6, "6.5", 'N'},        {'@', 6, "100", 'N'},       {'N', 6, "42", 'N'},
        {'I', 3, "12", 'N'},         {'A', 12, "John Smith", 'N'}, {'A', 12, " lead", 'N'},
        {'A', 12, "", 'N'},          {'B', 1, "X", 'N'},         {'Y', 1, "y", 'N'},
        {'$', 10, "", 'N'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " \"" + c.text + "\"");
        settings.whole_dollars = c.whole_dollars;
        int result = 0;
        both(c.letter, c.width, c.text, &result);
        EXPECT_EQ(result, type_stored);
        EXPECT_EQ(std::memcmp(typed, given, sizeof typed), 0);
    }
}

TEST_F(TypedText, RefusesWhatTheKeyboardWouldNotTake)
{
    struct Case {
        char letter;
        int width;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {'$', 10, "12a", type_bad_character}, {'%', 6, "-5", type_bad_character},
        {'Y', 1, "X", type_bad_character},    {'I', 3, "1,2", type_bad_character},
        {'A', 12, "tab\there", type_bad_character},
        {'A', 4, "toolong", type_too_long},   {'B', 1, "XY", type_too_long},
        // Past what the line takes: refused with the message of the keyboard.
        {'$', 11, "30000000", type_refused},  {'$', 4, "1234", type_refused},
        {'N', 10, "3000000000", type_refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " \"" + c.text + "\"");
        alignas(4) unsigned char value[64] = "KEPT";
        load_fixture_lines(0, {{1, 5, 20, c.letter, c.width, false, nullptr, value}}, 1);
        EXPECT_EQ(type_line_text(0, c.text), c.result);
        EXPECT_STREQ(reinterpret_cast<char*>(value), "KEPT") << "a refused value changes nothing";
        if (c.result == type_refused) {
            EXPECT_EQ(row_text(24, 3, 10), "Largest ");
        }
    }
    // A line with a form attached takes no typing, with the editor's message.
    alignas(4) unsigned char value[64] = {};
    load_fixture_lines(0, {{1, 5, 20, '$', 10, false, nullptr, value}}, 1);
    forms.line_links[0] = 3;
    EXPECT_EQ(type_line_text(0, "5"), type_refused);
    EXPECT_EQ(row_text(24, 3, 47), "Entry not permitted. Supporting form present.");
}

}  // namespace
