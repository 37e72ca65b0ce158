// What the user types on a line is never lost without a word: a supporting
// form attached to the line takes the amount into its own input, or asks
// first; a calculated line says that F9 opens it.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

// The row of the screen that holds label; empty when none does.
std::string row_of(const e2e::Screen& screen, const std::string& label)
{
    for (int row = 1; row <= 25; ++row)
        if (screen.text(row).find(label) != std::string::npos) return screen.text(row);
    return "";
}

bool row_has(const e2e::Screen& screen, const std::string& label, const std::string& text)
{
    return row_of(screen, label).find(text) != std::string::npos;
}

}  // namespace

TEST(TypedAmountsE2E, SupportingFormTakesTheAmountIntoItsInput)
{
    struct Case {
        const char* name;
        std::string keys;  // ends with a dump of the new form and one of its parent
        std::string form_row;  // a label of the row
        std::string form_text;
        std::string parent_row;
        std::string parent_text;
    } cases[] = {
        // A statement: its first detail amount, and the total carried back.
        {"statement", "11<Alt-3>30000<Home><F6><dump><F10><dump><Esc>Y<Esc>", "   1.  ", "30000.00", "Wages",
         "*     30000.00"},
        // The description typed beside the amount becomes the statement's title.
        {"statement title", "11<Alt-3><End><Up><Up><Up>LOTTERY<Tab>5000<S-Tab><Tab><F6><dump><F10><dump><Esc>Y<Esc>",
         "Title of statement", "LOTTERY", "16  Other income", "*      5000.00"},
        // Form 13 on the nonresident wages: both columns, into lines a and o.
        {"wage allocation federal column", "1N<Alt-3>40000<Tab>35000<Home><F6><dump><F10><dump><Esc>Y<Esc>",
         "a Federal wages", "a       40000.00", "Wages", "*     40000.00          35000.00"},
        {"wage allocation New York column", "1N<Alt-3>40000<Tab>35000<Home><F6><dump><F10><dump><Esc>Y<Esc>",
         "o Other wages", "o       35000.00", "Wages", "*     40000.00          35000.00"},
        // The same form added from the list of all forms.
        {"wage allocation from the list",
         "1N<Alt-3>40000<Tab>35000<Tab><F8><Down><Down><Down><Down><Down><Enter><dump><F10><Esc><dump><Esc>Y<Esc>",
         "o Other wages", "o       35000.00", "Wages", "*     40000.00          35000.00"},
    };
    for (const Case& c : cases) {
        e2e::Session session;
        e2e::RunResult run = session.run(c.keys);
        ASSERT_EQ(run.status, 0) << c.name << run.stderr_text;
        ASSERT_GE(run.screens.size(), 2u) << c.name;
        EXPECT_TRUE(row_has(run.screens[0], c.form_row, c.form_text)) << c.name << "\n" << run.screens[0].all();
        EXPECT_TRUE(row_has(run.screens[1], c.parent_row, c.parent_text)) << c.name << "\n" << run.screens[1].all();
    }
}

TEST(TypedAmountsE2E, FormWithoutSuchAnInputAsksFirstWithNoHighlighted)
{
    e2e::Session session;
    // Line 40 of the itemized deduction page holds 500; its worksheet has no
    // input for it.
    const std::string to_line_40 = "11<Alt-5><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab>500";
    e2e::RunResult kept = session.run(to_line_40 + "<F6><dump><Enter><dump><Esc>Y<Esc>");
    ASSERT_EQ(kept.status, 0) << kept.stderr_text;
    ASSERT_GE(kept.screens.size(), 2u);
    EXPECT_TRUE(kept.screens[0].contains("Attach the form and drop the amount on this line?"));
    EXPECT_TRUE(row_has(kept.screens[1], "  40  ", " 500.00")) << kept.screens[1].all();
    EXPECT_FALSE(row_has(kept.screens[1], "  40  ", "*")) << kept.screens[1].all();

    e2e::RunResult dropped = session.run(to_line_40 + "<F6>Y<dump><F10><dump><Esc>Y<Esc>");
    ASSERT_EQ(dropped.status, 0) << dropped.stderr_text;
    ASSERT_GE(dropped.screens.size(), 2u);
    EXPECT_TRUE(dropped.screens[0].contains("Limitation Worksheet")) << dropped.screens[0].all();
    EXPECT_TRUE(row_has(dropped.screens[1], "  40  ", "....  *")) << dropped.screens[1].all();
}

TEST(TypedAmountsE2E, TypingOnACalculatedLineNamesF9)
{
    e2e::Session session;
    // Line 24 is calculated from line 4.
    e2e::RunResult run = session.run("11<Alt-4><Tab><Tab><Tab><Tab>5<dump><F9>75<Tab><dump><Esc>Y<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    EXPECT_EQ(run.screens[0].text(24, 3, 51), "Calculated line: press F9 to type your own amount");
    EXPECT_TRUE(row_has(run.screens[1], "  24  ", "O        75.00")) << run.screens[1].all();

    // The calculator's result is not put there either, and says so.
    e2e::RunResult calculator = session.run("11<Alt-4><Tab><Tab><Tab><Tab>+12<Enter><F9><dump><Esc>Y<Esc>");
    ASSERT_EQ(calculator.status, 0) << calculator.stderr_text;
    EXPECT_EQ(calculator.screens[0].text(24, 3, 51), "Calculated line: press F9 to type your own amount");
    EXPECT_FALSE(row_has(calculator.screens[0], "  24  ", "12.00")) << calculator.screens[0].all();
}
