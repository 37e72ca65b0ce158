// The highlight-bar readers on a hand-made program screen: moving the bar,
// key letters, function keys standing for digits, and item picking.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/screen/key_queue_backend.h"
#include "tests/screen/menu_fixture.h"

namespace {

// Runs the choice readers against a small table of pages and a queue of key bytes, then compares
// the returned code, keys.remembered_choice and the cells on the page. The fixture rebuilds the
// globals, the menus and the active keys before each test, so a test changes only what it needs
// and then queues its keys. Where a test must see the screen while a reader is still waiting, it
// hangs actions on the backend's on_idle queue, and these queue the keys that move the reader on.
constexpr int menu_page = 2;
constexpr int grid_page = 4;

// Items: page 0 = 0-1, page 1 = 2, page 2 = 3-7, page 3 = 8-9, page 4 = 10-14.
void load_menus() {
    // Item numbers run on across the pages, so adding or removing an item here shifts the later
    // numbers that the tests expect. Item 3 is not selectable, so the first choice of page 2 is 4.
    // The blank after \xC9 also ends the escape; the b of box would otherwise be read as another
    // hex digit.
    load_fixture_screen({
        {{3, 30, false, 0, "Help"}, {4, 30, false, 0, "text"}},
        {{2, 30, false, 0, "Heading"}},
        {
            {5, 10, false, 2, "Main Menu"},
            {7, 10, true, 2, "1 Start a return"},
            {8, 10, true, 2, "2 Print"},
            {9, 10, true, 2, "Quit"},
            {10, 10, true, 2, "3 Forms"},
        },
        {{12, 10, true, 2, "\xB5 hidden"}, {13, 10, true, 2, "\xC9 box"}},
        {
            {5, 10, true, 3, "AAA"},
            {5, 20, true, 2, "BBB"},
            {5, 30, false, 0, "---"},
            {6, 10, true, 3, "CCC"},
            {6, 20, true, 3, "DDD"},
        },
    });
}

class Choices : public ::testing::Test {
protected:
    void SetUp() override {
        reset_screen_for_test();
        backend_ = &install_key_queue();
        platform::set_fixed_clock(true, {1992, 1, 2}, {10, 30, 0});
        load_menus();
        clear_screen_keys();
        // A label other than 0 makes a function key active: F1 and F10 come back to the caller in
        // PickChoiceKeys, while F2 is passed over there.
        keys.fkey_labels[1] = 1;
        keys.fkey_labels[10] = 4;
        add_screen_key(key::enter);
        add_screen_key(key::esc);
    }
    void TearDown() override { platform::set_fixed_clock(false, {}, {}); }
    KeyQueueBackend* backend_ = nullptr;
};

TEST_F(Choices, Navigation) {
    EXPECT_EQ(first_choice(menu_page), 4);
    EXPECT_EQ(last_choice(menu_page), 7);
    EXPECT_EQ(next_choice(menu_page, 4), 5);
    EXPECT_EQ(next_choice(menu_page, 7), 4);   // the next selectable item is on page 3
    EXPECT_EQ(prev_choice(menu_page, 4), 7);   // found below the page
    EXPECT_EQ(prev_choice(menu_page, 6), 5);
    EXPECT_EQ(next_choice(grid_page, 14), 10); // wraps past the last item to 0
    EXPECT_EQ(prev_choice(0, 1), last_choice(0));
    EXPECT_EQ(first_choice(0), 3);              // no choice on page 0: one past E
    EXPECT_LT(last_choice(0), 0);

    EXPECT_EQ(next_on_row(grid_page, 10), 11);
    EXPECT_EQ(next_on_row(grid_page, 11), 10);  // wraps to the first item of the page
    EXPECT_EQ(next_on_row(grid_page, 13), 14);
    EXPECT_EQ(prev_on_row(grid_page, 10), 11);
    EXPECT_EQ(prev_on_row(grid_page, 14), 13);
    EXPECT_EQ(next_on_row(menu_page, 4), 4);    // alone on its row
}

TEST_F(Choices, DrawChoiceExpandsRepeatsAndPadsWithBlanks) {
    // The byte after < is a count and the next one the character to repeat, so 5 and - give five
    // dashes. The text then fills columns 30 to 36, the blanks take 29 and 37, and the # at 28 and
    // 38 must survive.
    static char ruled[] = "A<\x05-B";
    forms.text_items[2].text = ruled;
    put_text(2, 28, "############");
    draw_choice(2, 0x4F, 2, 30);
    EXPECT_EQ(screen_text(2, 28, 39), "# A-----B ##");
    EXPECT_EQ(screen_attr(2, 29), 0x4F);
    EXPECT_EQ(screen_attr(2, 37), 0x4F);
    EXPECT_EQ(screen_attr(2, 38), 0x07);
}

TEST_F(Choices, PickChoiceKeys) {
    const struct {
        std::initializer_list<int> keys;
        int result;
        int remembered;
    } cases[] = {
        {{key::enter}, '1', 4},
        {{key::tab, key::enter}, '2', 5},
        {{key::down, key::right, key::enter}, 'Q', 6},
        {{key::down, key::down, key::down, key::down, key::enter}, '1', 4},  // wraps
        {{key::up, key::enter}, '3', 7},
        {{key::left, key::shift_tab, key::enter}, 'Q', 6},
        {{key::end, key::home, key::enter}, '1', 4},
        {{key::end, key::enter}, '3', 7},
        {{'q'}, 'Q', 6},
        {{'2'}, '2', 5},
        {{'z', 'x', key::esc}, key::esc, 4},  // no such choices: ignored
        {{key::tab, key::f10}, key::f10, 5},
        {{key::f2, key::esc}, key::esc, 4},  // F2 is not active here
        {{'+', key::esc}, key::esc, 4},
        {{key::tab, '7'}, '7', 5},       // a digit without a choice goes to the caller
        {{key::down, key::f1}, key::f1, 5},  // so does an active key of the screen
    };
    for (const auto& c : cases) {
        backend_->bytes.clear();
        queue_keys(*backend_, c.keys);
        // Item 0 is not a choice of this page, so the bar starts at the first one, 4. Without the
        // reset it would start where the previous case left it.
        keys.remembered_choice = 0;
        EXPECT_EQ(pick_choice(menu_page), c.result) << "first key " << *c.keys.begin();
        EXPECT_EQ(keys.remembered_choice, c.remembered) << "first key " << *c.keys.begin();
        EXPECT_TRUE(backend_->bytes.empty());
    }
}

TEST_F(Choices, ActiveFunctionKeysStandForDigits) {
    // The label is not the digit itself: F2 with label 5 gives '3', the key letter of item 7.
    keys.fkey_labels[2] = 5;
    add_screen_key('+');
    queue_keys(*backend_, {key::f2});
    EXPECT_EQ(pick_choice(menu_page), '3');
    EXPECT_EQ(keys.remembered_choice, 7);

    // "+" stands for 5, which no choice begins with: the caller gets the 5.
    queue_keys(*backend_, {'+'});
    EXPECT_EQ(pick_choice(menu_page), '5');
}

TEST_F(Choices, PickChoiceStartsFromTheRememberedChoice) {
    keys.remembered_choice = 6;
    queue_keys(*backend_, {key::enter});
    EXPECT_EQ(pick_choice(menu_page), 'Q');
}

TEST_F(Choices, HighlightFollowsTheBar) {
    colours.attr_selection = 0x0F;
    colours.attr_window_text = 0x30;
    colours.attr_window_bright = 0x3F;
    uint8_t first_while_waiting = 0;
    // Runs once pick_choice has drawn the bar and found no key, so it samples item 4 while
    // highlighted. The lambda holds a local by reference and has to run before the test returns.
    backend_->on_idle.push_back([&](KeyQueueBackend& b) {
        first_while_waiting = screen_attr(7, 12);
        queue_keys(b, {key::tab});
    });
    backend_->on_idle.push_back([](KeyQueueBackend& b) { queue_keys(b, {'q'}); });
    EXPECT_EQ(pick_choice(menu_page), 'Q');
    EXPECT_EQ(first_while_waiting, 0x0F);
    // Left by Tab: window text with the key letter bright.
    EXPECT_EQ(screen_attr(7, 10), 0x3F);
    EXPECT_EQ(screen_attr(7, 11), 0x30);
    // Left by a key letter: window text throughout.
    EXPECT_EQ(screen_attr(8, 10), 0x30);
    EXPECT_EQ(screen_attr(8, 9), 0x30);
    // The choice found, with a blank on each side.
    EXPECT_EQ(screen_text(9, 9, 14), " Quit ");
    EXPECT_EQ(screen_attr(9, 9), 0x0F);
    EXPECT_EQ(screen_attr(9, 14), 0x0F);
}

TEST_F(Choices, EnterLeavesTheChoiceHighlighted) {
    colours.attr_selection = 0x0F;
    queue_keys(*backend_, {key::tab, key::enter});
    EXPECT_EQ(pick_choice(menu_page), '2');
    EXPECT_EQ(screen_attr(8, 10), 0x0F);
    EXPECT_EQ(screen_attr(8, 16), 0x0F);
}

TEST_F(Choices, HighKeyLettersAndFunctionKeyBytes) {
    // The key letter comes back as a signed byte.
    keys.remembered_choice = 9;
    queue_keys(*backend_, {key::enter});
    // 0xC9 is 201 unsigned but -55 as a signed byte, so comparing the result with plain 0xC9 would
    // not match.
    EXPECT_EQ(pick_choice(3), static_cast<int8_t>(0xC9));
    // Only the low byte is compared: F1 (181) selects the item that begins
    // with byte 181, even while F1 is inactive.
    keys.fkey_labels[1] = 0;
    keys.remembered_choice = 0;
    queue_keys(*backend_, {key::f1});
    EXPECT_EQ(pick_choice(3), key::f1);
    EXPECT_EQ(keys.remembered_choice, 8);
}

TEST_F(Choices, APageWithoutChoicesIgnoresLetters) {
    const platform::VideoPage before = platform::page();
    // The first call takes four keys and ends at Enter, the second takes Q and Esc. H begins item
    // 0, but that item is not selectable, so the key does nothing.
    queue_keys(*backend_, {'H', 'm', key::tab, key::enter, 'Q', key::esc});
    EXPECT_EQ(pick_choice(0), key::enter);  // nothing to choose
    EXPECT_EQ(pick_choice(0), key::esc);
    for (int r = 1; r <= 23; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(platform::page().cells[r - 1][c - 1], before.cells[r - 1][c - 1]);
}

TEST_F(Choices, AMessageGoesAtTheNextKeyEvenAnIgnoredOne) {
    show_message(2);
    backend_->on_idle.push_back([](KeyQueueBackend& b) { queue_keys(b, {'z'}); });
    // 'z' names no choice, so pick_choice goes on waiting, and this action sees the screen after
    // that key but before the call ends.
    backend_->on_idle.push_back([](KeyQueueBackend& b) {
        EXPECT_EQ(screen_text(24, 1, 53), std::string(53, ' '));
        EXPECT_EQ(message_showing, 0);
        queue_keys(b, {key::esc});
    });
    EXPECT_EQ(pick_choice(menu_page), key::esc);
}

// Down follows item order, not columns: from 10 it goes to 11 and then to 13, while Tab keeps to
// the row and returns from 11 to 10. Esc and F10 give -1, yet the place of the bar is still
// remembered.
TEST_F(Choices, PickItemMovesAlongRowsAndDown) {
    const struct {
        std::initializer_list<int> keys;
        int result;
        int remembered;
    } cases[] = {
        {{key::enter}, 10, 10},
        {{key::tab, key::enter}, 11, 11},
        {{key::tab, key::tab, key::enter}, 10, 10},
        {{key::right, key::left, key::enter}, 10, 10},
        {{key::shift_tab, key::enter}, 11, 11},
        {{key::down, key::enter}, 11, 11},
        {{key::down, key::down, key::tab, key::enter}, 14, 14},
        {{key::end, key::up, key::enter}, 13, 13},
        {{key::end, key::home, key::enter}, 10, 10},
        {{'A', key::pgdn, key::esc}, -1, 10},
        {{key::tab, key::f10}, -1, 11},
    };
    for (const auto& c : cases) {
        backend_->bytes.clear();
        queue_keys(*backend_, c.keys);
        keys.remembered_choice = 0;
        EXPECT_EQ(pick_item(grid_page), c.result) << "first key " << *c.keys.begin();
        EXPECT_EQ(keys.remembered_choice, c.remembered) << "first key " << *c.keys.begin();
    }
}

TEST_F(Choices, PickItemHighlightsReadablyOnEveryWindowColour) {
    // style 3 item 10 at (5, 10), style 2 item 11 at (5, 20)
    const struct {
        // On a coloured window the bar is black behind the item's own foreground, so 0x34 becomes
        // 0x04; a foreground of 0 would vanish there and becomes 7, or 15 for style 3. On a black
        // window the bar's background is 7 instead: 0x0E gives 0x7E, and a foreground of 7 turns
        // into 0 for style 2 and 15 for style 3. Display kind 'M' turns 0x0F into 0x78.
        uint8_t window_background;
        uint8_t window_text;
        uint8_t window_bright;
        char display;
        uint8_t style3;
        uint8_t style2;
    } cases[] = {
        {0x30, 0x30, 0x3F, 'C', 0x0F, 0x07},
        {0x30, 0x34, 0x3E, 'C', 0x0E, 0x04},
        {0x00, 0x07, 0x0F, 'M', 0x78, 0x70},
        {0x00, 0x07, 0x07, 'C', 0x7F, 0x70},
        {0x00, 0x07, 0x0E, 'C', 0x7E, 0x70},
        {0x10, 0x10, 0x10, 'C', 0x0F, 0x07},
    };
    for (const auto& c : cases) {
        colours.window_background = c.window_background;
        colours.attr_window_text = c.window_text;
        colours.attr_window_bright = c.window_bright;
        video.display_kind = c.display;
        uint8_t seen3 = 0, seen2 = 0, blank_before = 0;
        backend_->bytes.clear();
        // Actions left over from a failed case would hold references to locals of an earlier turn
        // of the loop, so they must go before the next call.
        backend_->on_idle.clear();
        backend_->on_idle.push_back([&](KeyQueueBackend& b) {
            seen3 = screen_attr(5, 11);
            blank_before = screen_attr(5, 9);
            queue_keys(b, {key::tab});
        });
        backend_->on_idle.push_back([&](KeyQueueBackend& b) {
            seen2 = screen_attr(5, 21);
            queue_keys(b, {key::esc});
        });
        keys.remembered_choice = 0;
        EXPECT_EQ(pick_item(grid_page), -1);
        EXPECT_EQ(seen3, c.style3) << int(c.window_bright);
        EXPECT_EQ(blank_before, c.style3);
        EXPECT_EQ(seen2, c.style2) << int(c.window_text);
        // Left behind: style 3 in window bright, style 2 in window text.
        EXPECT_EQ(screen_attr(5, 11), c.window_bright);
        // Item 11 still had the bar when Esc came, so pick_item takes the highlight off before it
        // returns, whereas pick_choice keeps it after Enter.
        EXPECT_EQ(screen_attr(5, 21), c.window_text);
    }
    video.display_kind = 'C';
}

}  // namespace
