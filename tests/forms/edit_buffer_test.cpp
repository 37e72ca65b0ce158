// The text helpers of the edit buffer: each keeps the width of the text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/forms.h"

namespace {

// Failure messages print the operation as its position in this list, from 0 for insert to 8 for
// shr, so reordering changes what they show.
enum class Op { insert, remove, rub, clear, right, left, justify, shl, shr };

struct EditCase {
    const char* text;
    Op op;
    int arg;
    const char* expected;
    int result;  // the returned position or status; unchecked for void helpers
};

// Insertion types an 'X' in every case, and justify ignores its argument. The void helpers yield a
// fixed 0.
int apply(const EditCase& c)
{
    switch (c.op) {
    case Op::insert: insert_char('X', c.arg); return 0;
    case Op::remove: delete_char(c.arg); return 0;
    case Op::rub: return rub_out(c.arg);
    case Op::clear: clear_to_end(c.arg); return 0;
    case Op::right: return cursor_right(c.arg);
    case Op::left: return cursor_left(c.arg);
    case Op::justify: right_justify(); return 0;
    case Op::shl: return shift_left(c.arg);
    case Op::shr: return shift_right(c.arg);
    }
    return 0;
}

TEST(EditBuffer, HelpersKeepTheWidth)
{
    // The shifts refuse differently: shl 3 on "  ab" would push out the 'a', so it returns -1 and
    // leaves the text alone, while shr 2 on "abcd" may drop "cd"; only shr 4, the full width, is
    // refused.
    const EditCase cases[] = {
        {"abcd", Op::insert, 1, "aXbc", 0},
        {"abcd", Op::insert, 3, "abcX", 0},
        {"abcd", Op::remove, 1, "acd ", 0},
        {"abcd", Op::remove, 3, "abc ", 0},
        {"abcd", Op::rub, 2, "a cd", 1},
        {"abcd", Op::rub, 0, " bcd", 0},
        {"abcd", Op::clear, 2, "ab  ", 0},
        {"abcd", Op::right, 1, "abcd", 2},
        {"abcd", Op::right, 3, "abcd", 3},
        {"abcd", Op::left, 2, "abcd", 1},
        {"abcd", Op::left, 0, "abcd", 0},
        {"ab  ", Op::justify, 0, "  ab", 0},
        {"a b ", Op::justify, 0, " a b", 0},
        {"    ", Op::justify, 0, "    ", 0},
        {"  ab", Op::shl, 2, "ab  ", 0},
        {"  ab", Op::shl, 3, "  ab", -1},
        {"abcd", Op::shr, 2, "  ab", 0},
        {"abcd", Op::shr, 4, "abcd", -1},
    };
    for (const EditCase& c : cases) {
        // The buffer is shared state, so each case reloads it; strlen counts trailing blanks,
        // making them part of the width.
        fill_edit_buffer(c.text, static_cast<int>(std::strlen(c.text)));
        int result = apply(c);
        EXPECT_EQ(std::string(input_state.edit_buffer), c.expected)
            << "on \"" << c.text << "\" op " << static_cast<int>(c.op) << " " << c.arg;
        if (c.op == Op::rub || c.op == Op::right || c.op == Op::left || c.op == Op::shl ||
            c.op == Op::shr) {
            EXPECT_EQ(result, c.result) << "on \"" << c.text << "\" op " << static_cast<int>(c.op);
        }
    }
}

TEST(EditBuffer, FillIsBoundedByTheBuffer)
{
    // The bound is exercised only while 300 exceeds edit_buffer_size - 1.
    std::string wide(300, 'w');
    fill_edit_buffer(wide.c_str(), 300);
    EXPECT_EQ(input_state.edit_width, edit_buffer_size - 1);
    EXPECT_EQ(std::strlen(input_state.edit_buffer), static_cast<std::size_t>(edit_buffer_size - 1));
    // Three characters in a width of 6 gain three blanks, and no 'w' from the earlier fill may
    // remain.
    fill_edit_buffer("abc", 6);
    EXPECT_STREQ(input_state.edit_buffer, "abc   ");
}

}  // namespace
