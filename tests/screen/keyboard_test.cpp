// Key reading and numbering, the key bar, key classes, the lock and insert
// indicators, and the message line clearing at the next key.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "tests/screen/key_queue_backend.h"

namespace {

// Drives key reading, key classes, the key bar and the status indicators with queued bytes and
// scripted idle actions. Each test starts from a reset screen, a fresh backend and a fixed clock,
// so the drawn time can be compared exactly; the clock is released afterwards. Tests of drawing
// first set distinct colours or scribble on the row, so that a skipped or misplaced redraw shows.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        reset_screen_for_test();
        backend_ = &install_key_queue();
        platform::set_fixed_clock(true, {1992, 1, 2}, {10, 30, 0});
    }
    void TearDown() override { platform::set_fixed_clock(false, {}, {}); }
    KeyQueueBackend* backend_ = nullptr;
};

TEST_F(Keyboard, ReadKeyNumbersExtendedKeys) {
    // A 0 byte announces an extended key, and the scan code after it is added to 122: 59 gives
    // 181, F1. Scan 133 is queued twice because the flag passed to the reader decides which number
    // F11 gets.
    backend_->bytes = {'a', 0, 59, 0, 133, 0, 133, 0, 68, 0, 134};
    EXPECT_EQ(read_key(false), 'a');
    EXPECT_EQ(read_key(false), key::f1);
    EXPECT_EQ(read_key(false), 122 + 133);  // F11 for the unlimited readers
    EXPECT_EQ(read_key(true), key::f11_choice);
    EXPECT_EQ(read_key(true), key::f10);  // scan 68 is within the limit
    EXPECT_EQ(read_key(true), key::f12_choice);
}

TEST_F(Keyboard, KeyBarShowsTenCellsWithF0ForF10) {
    colours.attr_status = 0x1B;
    colours.attr_key_label = 0x71;
    clear_screen_keys();
    keys.fkey_labels[1] = 1;
    keys.fkey_labels[10] = 4;
    keys.fkey_labels[5] = 99;  // out of the table: shown blank
    draw_key_bar();
    // Ten cells of 8 columns fill the row: 2 for the key name and 6 for its label. The tenth
    // starts at column 73, so its label begins at 75.
    EXPECT_EQ(screen_text(25, 1, 80),
              "F1 Help F2      F3      F4      F5      F6      F7      F8      F9      F0Return");
    EXPECT_EQ(screen_attr(25, 73), 0x1B);
    EXPECT_EQ(screen_attr(25, 74), 0x1B);
    EXPECT_EQ(screen_attr(25, 75), 0x71);
    EXPECT_EQ(screen_attr(25, 80), 0x71);
}

// Digits are recognised before the screen's own keys, so "5" stays 1 although it was added. Other
// active keys give -1, letters 2, the blank 3, punctuation 4, movement keys and Enter 5, and the
// rest 0.
TEST_F(Keyboard, ClassifyKey) {
    clear_screen_keys();
    keys.fkey_labels[1] = 1;
    keys.fkey_labels[10] = 4;
    add_screen_key(key::esc);
    add_screen_key('+');
    add_screen_key('5');
    const struct {
        int key;
        int page_keys;
        int expected;
    } cases[] = {
        {'0', 0, 1},      {'9', 0, 1},        {'5', 0, 1},  // a digit even when it is a screen key
        {'A', 0, 2},      {'z', 0, 2},        {' ', 0, 3},
        {key::esc, 0, -1}, {'+', 0, -1},      {key::f1, 0, -1},
        {key::f10, 0, -1}, {key::f2, 0, 0},   {'-', 0, 4},
        {'~', 0, 4},      {'!', 0, 4},        {127, 0, 0},
        {0xE1, 0, 0},     {key::tab, 0, 5},   {key::enter, 0, 5},
        {key::shift_tab, 0, 5}, {key::home, 0, 5}, {key::up, 0, 5},
        {key::end, 0, 5}, {key::down, 0, 5},  {key::left, 0, 0},
        {key::pgup, 0, 0}, {key::pgdn, 0, 0}, {key::pgup, 1, 5},
        {key::pgdn, 1, 5}, {key::backspace, 0, 0}, {key::del, 1, 0},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        // This flag moves PgUp and PgDn from class 0 to 5; Del stays 0 even when it is set.
        keys.page_keys_accepted = static_cast<uint8_t>(c.page_keys);
        EXPECT_EQ(classify_key(c.key), c.expected) << "key " << c.key;
    }
}

TEST_F(Keyboard, ScreenKeysFillTheFirstFreeEntries) {
    clear_screen_keys();
    // The table has 20 entries, so 300-319 are stored and 320-324 are dropped without disturbing
    // the earlier ones.
    for (int i = 0; i < 25; ++i) add_screen_key(300 + i);  // more than there is room for
    EXPECT_EQ(keys.screen_keys[0], 300);
    EXPECT_EQ(keys.screen_keys[19], 319);
    EXPECT_EQ(classify_key(319), -1);
    EXPECT_EQ(classify_key(320), 0);
    clear_screen_keys();
    EXPECT_EQ(classify_key(300), 0);
}

TEST_F(Keyboard, MessageStaysUntilTheNextKey) {
    colours.attr_blank = 0x17;
    show_message(2);
    EXPECT_EQ(screen_text(24, 3, 15), "Invalid value");
    // The cursor is placed and hidden beforehand to check that clearing the message disturbs
    // neither. Row 8 here is row 7 in the page, which counts from 0.
    set_cursor(8, 9);
    cursor_off(1);
    backend_->on_idle.push_back([](KeyQueueBackend& b) { b.bytes.push_back('x'); });
    wait_key();
    EXPECT_EQ(screen_text(24, 1, 53), std::string(53, ' '));
    EXPECT_EQ(screen_attr(24, 3), 0x17);
    EXPECT_EQ(message_showing, 0);
    EXPECT_TRUE(platform::page().cursor_hidden());
    EXPECT_EQ(platform::page().cursor_row, 7);
    EXPECT_EQ(read_key(false), 'x');  // wait_key does not take the key
}

TEST_F(Keyboard, WaitKeyKeepsTheClockAndIndicatorsUpWhileIdle) {
    colours.attr_status = 0x1B;
    // 0x60 combines 0x20 for Num Lock and 0x40 for Caps Lock, so both words are expected.
    backend_->shift = 0x60;
    backend_->on_idle.push_back([](KeyQueueBackend& b) { b.bytes.push_back('k'); });
    video.current_attribute = 0x4F;
    wait_key();
    EXPECT_EQ(screen_text(1, 66, 79), "01/02/92 10:30");
    EXPECT_EQ(screen_text(24, 56, 63), "NUM CAPS");
    EXPECT_EQ(screen_attr(24, 56), 0x1B);
    EXPECT_EQ(backend_->idles, 1);
    EXPECT_EQ(video.current_attribute, 0x4F);  // drawing around the wait keeps its colour
}

TEST_F(Keyboard, LockIndicatorsRedrawOnEveryShiftChange) {
    // Each step scribbles over the indicators first, so a redraw shows.
    const struct {
        // The order of the steps matters, since each one is compared with the flags of the step
        // before. Going from 0x20 to 0x22 leaves the locks alone, yet the changed Shift bit is
        // enough for a redraw.
        uint16_t shift;
        int force;
        const char* expected;
    } steps[] = {
        {0x20, 0, "NUM#    "},  // Num Lock on (column 59 is nobody's)
        {0x22, 0, "NUM#    "},  // Shift pressed: redrawn
        {0x22, 0, "########"},  // held: nothing changed
        {0x20, 0, "NUM#    "},  // released: redrawn
        {0x20, 1, "NUM#    "},  // forced
        {0x40, 0, "   #CAPS"},
        {0x00, 0, "   #    "},
    };
    for (const auto& step : steps) {
        put_text(24, 56, "########");
        backend_->shift = step.shift;
        show_lock_keys(step.force);
        EXPECT_EQ(screen_text(24, 56, 63), step.expected) << "shift " << step.shift;
    }
}

TEST_F(Keyboard, ToggleInsertShowsTheState) {
    colours.attr_status = 0x1B;
    colours.attr_blank = 0x17;
    // The argument is the current state and the result the new one, which the caller has to keep.
    EXPECT_EQ(toggle_insert(0), 1);
    EXPECT_EQ(screen_text(24, 65, 67), "INS");
    EXPECT_EQ(screen_attr(24, 65), 0x1B);
    EXPECT_EQ(toggle_insert(1), 0);
    EXPECT_EQ(screen_text(24, 65, 67), "   ");
    EXPECT_EQ(screen_attr(24, 65), 0x17);
}

}  // namespace
