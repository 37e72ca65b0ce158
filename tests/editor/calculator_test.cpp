// One step of the pop-up calculator: the entry in dollars applied to the
// running result in cents, rounded, within the calculator's limits.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/editor.h"
#include "forms/forms.h"
#include "screen/screen.h"

namespace {

TEST(CalculatorStep, AppliesTheOperationAndClearsTheEntry)
{
    struct Case {
        char operation;
        const char* entry;
        int32_t before;
        int32_t after;
        bool refused;
    } const cases[] = {
        {'+', "12.50     ", 0, 1250, false},
        {'+', "3         ", 1250, 1550, false},
        {'-', "20        ", 1550, -450, false},
        {'*', "2         ", 1550, 3100, false},
        {'*', "0.5       ", 333, 167, false},      // 166.5 rounds up
        {'/', "3         ", 1000, 333, false},
        {'/', "0         ", 1000, 1000, false},     // division by 0 is ignored
        {'/', "          ", 1000, 1000, false},     // so is a blank entry
        {'+', "          ", 700, 700, false},       // blanks read as 0
        {'-', "      5.00", 500, 0, false},         // the recalled memory's format
        {'+', "-3.456    ", 0, -346, false},        // rounded to the nearest cent
        {'-', "0.005     ", 0, -1, false},          // half a cent away from zero
        {'+', "999999.99 ", 0, 99999999, false},    // the upper limit itself
        {'+', "0.01      ", 99999999, 99999999, true},
        {'-', "99999.99  ", 0, -9999999, false},    // the lower limit itself
        {'-', "0.01      ", -9999999, -9999999, true},
        {'*', "1000000   ", 200, 200, true},
        {' ', "5         ", 40, 40, false},         // no operation waiting
        // what the calculator does not show is no number of its own
        {'+', "NAN       ", 40, 40, true},
        {'*', "nan       ", 40, 40, true},
        {'+', "INF       ", 40, 40, true},
        {'-', "-inf      ", 40, 40, true},
        {'+', "1e9       ", 40, 40, true},
        {'+', "0x10      ", 40, 40, true},
        {'+', "1.2.3     ", 40, 40, true},
        {'+', "--5       ", 40, 40, true},
        {'+', "5-        ", 40, 40, true},
        {'+', "1 2       ", 40, 40, true},
        {'+', "-         ", 40, 40, false},         // a sign alone reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.operation) + " " + c.entry);
        reset_video_state();
        message_showing = 0;
        char entry[calculator_entry_width + 1];
        std::strcpy(entry, c.entry);
        int32_t result = c.before;
        apply_operation(c.operation, entry, result);
        EXPECT_EQ(result, c.after);
        EXPECT_STREQ(entry, "          ");
        EXPECT_EQ(message_showing != 0, c.refused);
    }
}

TEST(CalculatorStep, RefusalShowsMessage42)
{
    reset_video_state();
    char entry[calculator_entry_width + 1] = "1         ";
    int32_t result = calculator_result_high;
    apply_operation('+', entry, result);
    std::string line;
    for (int c = 0; c < 80; ++c) line += static_cast<char>(platform::page().cells[23][c].ch);
    EXPECT_NE(line.find("Calculator result exceeds Tabulon limits"), std::string::npos) << line;
    EXPECT_EQ(result, calculator_result_high);
}

}  // namespace
