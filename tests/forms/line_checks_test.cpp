// The checks of a line's validation code when the user leaves it: what is
// accepted, what is refused with which message, and the values a check
// completes (an answer raised to upper case, a blank "whose form" made 1).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calc/calc.h"
#include "forms/forms.h"
#include "screen/screen.h"
#include "tests/forms/line_fixture.h"

namespace {

// Puts one hand-made line on a form, calls check_line on it as if the user were leaving it, and
// compares the result, the message on row 24 and the value afterwards. one_line ties the line to
// the fixture's value buffer, so a test fills the buffer first and sees there whatever a check
// completes. Some checks also depend on the main form's filing status, which has to be set before
// check_line is called.
constexpr int no_message = -1;

struct CheckCase {
    const char* code;
    char letter;
    int width;
    const char* value;   // text of an "A", "B" or "Y" line
    char filing_status;  // of the main form
    int accepted;
    // An index into message_table, or no_message when the message row must stay blank.
    int message;
    const char* after;   // the value afterwards; nullptr = unchanged
};

class LineChecks : public LineFixture {
protected:
    // Shared by all kinds of line: text with its terminating zero, 16-bit numbers and 32-bit
    // amounts, hence the alignment.
    alignas(4) char value[32] = {};

    // Line 0 of form n, with the code, on page 1.
    void one_line(int n, const char* code, char letter, int width)
    {
        load_fixture_lines(n, {{1, 5, 20, letter, width, false, code, value}}, 1);
    }
    // Columns 3 to 52 are 50 characters, the length padded() brings a message to, so the two
    // compare directly.
    std::string message_shown() const { return row_text(24, 3, 52); }
    static std::string padded(int index)
    {
        std::string text = message_text(index);
        text.resize(50, ' ');
        return text;
    }
};

TEST_F(LineChecks, TextCodes)
{
    // Neighbouring rows mark the edges of a rule. DT1 refuses 12-31-90 with message 35 and takes
    // 01-01-91, while 13-01-95 gets message 31, so an impossible date is reported as such and not
    // as out of range. An all-blank date passes, but one with a blank digit does not. The last row
    // shows that X does act on an "A" line: it refuses "abcd", yet has already raised the first
    // letter.
    const CheckCase cases[] = {
        {"EE", 'B', 1, " ", '1', 1, no_message, "1"},
        {"EE", 'B', 1, "1", '1', 1, no_message, nullptr},
        {"EE", 'B', 1, "2", '2', 1, no_message, nullptr},
        {"EE", 'B', 1, "2", '1', 0, 21, nullptr},
        {"EE", 'B', 1, "3", '2', 0, 2, nullptr},
        {"MDY", 'A', 8, "12-31-91", '1', 1, no_message, nullptr},
        {"MDY", 'A', 8, "13-01-91", '1', 0, 31, nullptr},
        {"MDY", 'A', 8, "00-10-91", '1', 0, 31, nullptr},
        {"MDY", 'A', 8, "01-32-91", '1', 0, 31, nullptr},
        {"MDY", 'A', 8, "01-01-00", '1', 0, 31, nullptr},
        {"MDY", 'A', 8, "12-3 -91", '1', 0, 31, nullptr},
        {"MDY", 'A', 8, "        ", '1', 1, no_message, nullptr},
        {"MDY", 'A', 8, "See Stmt", '1', 1, no_message, nullptr},
        {"MDY", 'A', 8, "12/31/91", '1', 1, no_message, nullptr},  // separators unread
        {"DT1", 'A', 8, "12-31-90", '1', 0, 35, nullptr},
        {"DT1", 'A', 8, "01-01-91", '1', 1, no_message, nullptr},
        {"DT1", 'A', 8, "See Stmt", '1', 1, no_message, nullptr},
        {"DT1", 'A', 8, "13-01-95", '1', 0, 31, nullptr},
        {"DT2", 'A', 8, "12-31-91", '1', 0, 36, nullptr},
        {"DT2", 'A', 8, "01-01-92", '1', 1, no_message, nullptr},
        {"X", 'B', 1, "x", '1', 1, no_message, "X"},
        {"X", 'B', 1, "_", '1', 1, no_message, nullptr},
        {"X", 'B', 1, " ", '1', 1, no_message, nullptr},
        {"X", 'B', 1, "Y", '1', 0, 2, nullptr},
        {"T", 'B', 1, "3", '1', 1, no_message, nullptr},
        {"T", 'B', 1, "_", '1', 1, no_message, nullptr},
        {"T", 'B', 1, "4", '1', 0, 2, nullptr},
        {"1-2", 'B', 1, "2", '1', 1, no_message, nullptr},
        {"1-2", 'B', 1, "3", '1', 0, 2, nullptr},
        {"1-2", 'B', 1, " ", '1', 0, 2, nullptr},
        {"1-3", 'B', 1, "3", '1', 1, no_message, nullptr},
        {"1-4", 'B', 1, "4", '1', 1, no_message, nullptr},
        {"1-4", 'B', 1, "0", '1', 0, 2, nullptr},
        {"UP", 'A', 6, "abc 1 ", '1', 1, no_message, "ABC 1 "},
        {"P4", 'A', 11, "AMISH      ", '1', 1, no_message, nullptr},
        {"P4", 'A', 11, "SSA205(c)  ", '1', 1, no_message, nullptr},
        {"P4", 'A', 11, "123-45-6789", '1', 1, no_message, nullptr},
        {"P4", 'A', 11, "123-45-678X", '1', 0, 2, nullptr},
        {"P4", 'A', 11, "amish      ", '1', 0, 2, nullptr},
        {"P4", 'A', 11, "          X", '1', 1, no_message, nullptr},  // first ten blank
        {"P4", 'A', 11, "           ", '1', 1, no_message, nullptr},
        // a label is no check, and a code only applies to its kind of line
        {"12", 'A', 4, "abcd", '1', 1, no_message, nullptr},
        {"X", 'A', 4, "abcd", '1', 0, 2, "Abcd"},
    };
    for (const CheckCase& c : cases) {
        // Clears row 24, so a message from the case before cannot show up in an accepted case,
        // which expects 50 blanks.
        reset_screen_for_test();
        // Removes the rest of a longer earlier value, which would otherwise stay behind the new
        // terminating zero.
        std::memset(value, 0, sizeof value);
        std::strcpy(value, c.value);
        set_main_char(mv::filing_status, c.filing_status);
        one_line(5, c.code, c.letter, c.width);
        const std::string what = std::string(c.code) + " \"" + c.value + "\"";
        EXPECT_EQ(check_line(5, 0), c.accepted) << what;
        EXPECT_EQ(message_shown(), c.message == no_message ? std::string(50, ' ') : padded(c.message))
            << what;
        // Refused values are compared too: a refusal leaves the text as typed unless the case
        // names another result.
        EXPECT_EQ(std::string(value), c.after ? c.after : c.value) << what;
    }
}

TEST_F(LineChecks, MonthsAndDays)
{
    struct Case {
        const char* code;
        int16_t number;
        int accepted;
    };
    // Month 12 and day 31 are the last ones accepted. Month 0 passes as well, so the check does
    // not insist on an entry.
    const Case cases[] = {
        {"mm", 12, 1}, {"mm", 13, 0}, {"mm", 0, 1}, {"dd", 31, 1}, {"dd", 32, 0},
    };
    for (const Case& c : cases) {
        // An "I" line holds a binary 16-bit number, so the bytes are copied in and not written as
        // digits.
        std::memcpy(value, &c.number, sizeof c.number);
        one_line(5, c.code, 'I', 2);
        EXPECT_EQ(check_line(5, 0), c.accepted) << c.code << " " << c.number;
    }
}

TEST_F(LineChecks, FilingStatusOfTheMainForms)
{
    // The value stays "X" throughout. Only the main form's filing status changes, and it alone
    // turns the result from refused at '6' to accepted at '5'.
    std::strcpy(value, "X");
    for (int main_form : {1, 11, 15}) {
        one_line(main_form, "F1", 'B', 1);
        set_main_char(mv::filing_status, '6');
        EXPECT_EQ(check_line(main_form, 0), 0) << "form " << main_form;
        set_main_char(mv::filing_status, '5');
        EXPECT_EQ(check_line(main_form, 0), 1) << "form " << main_form;
    }
    // On any other form the code is not a check.
    one_line(5, "F1", 'B', 1);
    // The same status that was refused on forms 1, 11 and 15 must pass here.
    set_main_char(mv::filing_status, '6');
    EXPECT_EQ(check_line(5, 0), 1);
}

TEST_F(LineChecks, CodesOnAmountLinesAreLabels)
{
    // A "P4", "T" or date code on an amount line reads no text from it.
    for (const char* code : {"P4", "T", "MDY", "UP", "EE", "1-2", "mm"}) {
        // The four bytes are the letters A to D, so a check that took the amount for text would
        // find no digits or blanks and refuse it.
        int32_t amount = 0x41424344;
        std::memcpy(value, &amount, sizeof amount);
        one_line(5, code, '$', 10);
        EXPECT_EQ(check_line(5, 0), 1) << code;
        int32_t after;
        std::memcpy(&after, value, sizeof after);
        EXPECT_EQ(after, amount) << code;
    }
    one_line(5, nullptr, '$', 10);
    EXPECT_EQ(check_line(5, 0), 1);
    // A line with a date code but no value at all must be accepted without reading through the
    // null pointer.
    load_fixture_lines(5, {{1, 5, 20, 'A', 8, false, "MDY", nullptr}}, 1);
    EXPECT_EQ(check_line(5, 0), 1);
}

}  // namespace
