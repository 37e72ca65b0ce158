// Typing into one entry line: the characters each type letter accepts, the
// editing keys, insert mode, auto-advance, the keys that leave a line, the
// value stored, and what the field shows while and after it is edited.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/forms/line_fixture.h"

namespace {

// The field's place on the screen, counted from 1. Column 20 leaves a cell free on each side,
// which the highlight and overrun tests look at.
constexpr int row = 5;
constexpr int column = 20;

// Key codes for a script: the characters of text, then the keys of tail.
std::vector<int> keys_of(const std::string& text, std::vector<int> tail = {key::tab})
{
    // Each character becomes its own key code. The default Tab at the end matters because
    // input_line returns when a key leaves the line, so a script without one has to end some other
    // way, as auto-advance does.
    std::vector<int> out(text.begin(), text.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Each test binds one line to storage with one_line, sends a script through type, then compares
// the stored bytes (value32, value16, text) with the screen cells (field). Both sides are checked
// because a line is edited on the screen and converted when it is left.
class LineInput : public LineFixture {
protected:
    // Zeroed for each test, as every test gets a fresh fixture, but kept between the cases of one
    // test, so loops clear or refill it themselves. The alignment suits the 32-bit values stored
    // in it.
    alignas(4) unsigned char value[64] = {};

    // One line on page 1 of the program-screen slot, drawn as the program
    // shows its value.
    void one_line(char letter, int width, void* where, bool bright = false)
    {
        // The line keeps a pointer to where, so that storage must outlive the editing. Drawing
        // comes after loading because the editor works on the characters the screen shows.
        load_fixture_lines(0, {{1, row, column, letter, width, false, nullptr, where, bright}}, 1);
        draw_page(0, 1, 0);
    }
    // Queues the whole script before editing starts and returns what input_line gives for the key
    // that left the line. The line is not redrawn here, so a second call goes on from what the
    // first one left on the screen.
    int type(const std::vector<int>& codes)
    {
        for (int code : codes) queue_keys(*backend, {code});
        return input_line(0);
    }
    // row_text includes both end columns, hence the minus one: a width of 10 reads columns 20 to
    // 29.
    std::string field(int width) const { return row_text(row, column, column + width - 1); }
    // For lines that store 32 bits. Amounts and percentages are in hundredths, so 123 typed into a
    // "$" line reads back as 12300, while an "N" line holds the plain number.
    int32_t value32() const
    {
        int32_t v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
    // For "I" lines, whose value takes two bytes.
    int16_t value16() const
    {
        int16_t v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
    // Copies the closing zero too, so the text must be shorter than the 64 bytes of value. Callers
    // pad it with blanks to the width of the line.
    void set_text(const char* text) { std::strcpy(reinterpret_cast<char*>(value), text); }
    std::string text() const { return reinterpret_cast<const char*>(value); }
};

// One script for a number line, with the value expected in the units of its letter: hundredths for
// "$", "Z", "X", "%" and "@", whole units for "N" and "I".
struct NumberCase {
    char letter;
    int width;
    const char* typed;
    int32_t stored;
    const char* shown;  // the field as left
    int bells;
};

TEST_F(LineInput, NumbersByTypeLetter)
{
    // Excess decimals are dropped, not rounded: "12.345" stores 1234, and "7.99" in an "X" line
    // stores 700. A refused character beeps and is skipped while the rest still counts, so "1.5"
    // in an "N" line becomes 15 with one bell.
    const NumberCase cases[] = {
        {'$', 10, "123", 12300, "    123.00", 0},
        {'$', 10, "12.345", 1234, "     12.34", 0},
        {'$', 10, "12a3", 12300, "    123.00", 1},  // a letter beeps
        {'Z', 10, "-5", -500, "     -5.00", 0},
        {'X', 10, "7", 700, "        7.", 0},
        {'X', 10, "7.99", 700, "        7.", 0},
        {'%', 10, "6.5", 650, "      6.50", 0},
        {'%', 10, "-5", 500, "      5.00", 1},  // no sign in a percentage
        {'@', 8, "12.5", 1250, "   12.50", 0},
        {'N', 6, "123", 123, "   123", 0},
        {'N', 6, "1.5", 15, "    15", 1},
        {'I', 3, "12", 12, " 12", 0},
        {'I', 3, "7x", 7, "  7", 1},
    };
    for (const NumberCase& c : cases) {
        // Without this a case that stored nothing could pass on the value left by the case before.
        std::memset(value, 0, sizeof value);
        one_line(c.letter, c.width, value);
        backend->bells = 0;
        EXPECT_EQ(type(keys_of(c.typed)), key::tab);
        int32_t stored = c.letter == 'I' ? value16() : value32();
        EXPECT_EQ(stored, c.stored) << c.letter << " \"" << c.typed << "\"";
        EXPECT_EQ(field(c.width), c.shown) << c.letter << " \"" << c.typed << "\"";
        EXPECT_EQ(backend->bells, c.bells) << c.letter << " \"" << c.typed << "\"";
    }
}

// before is the stored text when editing starts, stored the text after leaving. An "A" value stays
// padded to its width, so "abc" in a line of 8 ends in five blanks.
struct TextCase {
    char letter;
    int width;
    const char* before;
    const char* typed;
    const char* stored;
    int bells;
};

TEST_F(LineInput, TextsAndAnswers)
{
    // The refused "x" leaves the unanswered "_" in place, so a wrong key does not count as an
    // answer.
    const TextCase cases[] = {
        {'A', 8, "        ", "abc", "abc     ", 0},
        {'A', 8, "        ", "a-b c!", "a-b c!  ", 0},
        {'A', 8, "OLD TEXT", "N", "N       ", 0},  // typing at the start replaces
        {'Y', 1, "_", "y", "Y", 0},
        {'Y', 1, "_", "n", "N", 0},
        {'Y', 1, "_", "x", "_", 1},
        {'B', 1, " ", "%", "%", 0},
        {'B', 1, " ", "7", "7", 0},
    };
    for (const TextCase& c : cases) {
        std::memset(value, 0, sizeof value);
        set_text(c.before);
        one_line(c.letter, c.width, value);
        backend->bells = 0;
        EXPECT_EQ(type(keys_of(c.typed)), key::tab);
        EXPECT_EQ(text(), c.stored) << c.letter << " \"" << c.typed << "\"";
        EXPECT_EQ(backend->bells, c.bells) << c.letter << " \"" << c.typed << "\"";
    }
}

struct EditCase {
    const char* what;
    std::vector<int> keys;
    const char* stored;
};

TEST_F(LineInput, EditingKeys)
{
    // The cursor starts on the first place, so two Rights put it on the first L of HELLO. Del
    // closes the gap there and gives HELO, whereas Backspace blanks the place to its left and
    // pulls nothing in, giving "H LLO".
    const EditCase cases[] = {
        {"Del", {key::right, key::right, key::del, key::tab}, "HELO    "},
        {"overwrite", {key::right, 'A', key::tab}, "HALLO   "},
        {"Left", {key::right, key::right, key::right, key::left, 'P', key::tab}, "HEPLO   "},
        {"Backspace", {key::right, key::right, key::backspace, key::tab}, "H LLO   "},
        {"Backspace at the start", {key::backspace, key::tab}, " ELLO   "},
        {"Ctrl-End", {key::right, key::right, key::ctrl_end, key::tab}, "HE      "},
        // The blanks shown as "_" are read from the screen as they are
        // shown; only the trailing ones become blanks again.
        {"Right stops at the last place",
         {key::right, key::right, key::right, key::right, key::right, key::right, key::right,
          key::right, key::right, '!', key::tab},
         "HELLO__!"},
        {"insert", {key::ins, key::right, 'X', key::tab}, "HXELLO  "},
        {"insert at the start replaces", {key::ins, 'A', 'B', key::tab}, "AB      "},
    };
    for (const EditCase& c : cases) {
        // Insert mode outlasts a line, so the Ins of the first insert case would still be on, and
        // the Ins of the last case would switch it off instead of on.
        reset_input_state();
        set_text("HELLO   ");
        one_line('A', 8, value);
        type(c.keys);
        EXPECT_EQ(text(), c.stored) << c.what;
    }
}

TEST_F(LineInput, InsertModeShowsAndLasts)
{
    // With the mode still on from the previous call, one Right puts the cursor on "b" and "c"
    // pushes it along: "ab" becomes "acb". Overwriting would have given "ac".
    set_text("ab      ");
    one_line('A', 8, value);
    type({key::ins, key::tab});
    EXPECT_EQ(input_state.insert_mode, 1);
    EXPECT_EQ(row_text(24, 65, 67), "INS");
    // The mode stays for the next line until Ins is pressed again.
    type({key::right, 'c', key::tab});
    EXPECT_EQ(text(), "acb     ");
    type({key::ins, key::tab});
    EXPECT_EQ(input_state.insert_mode, 0);
    EXPECT_EQ(row_text(24, 65, 67), "   ");
}

TEST_F(LineInput, EditsWhatTheScreenShows)
{
    int32_t amount = 12300;
    std::memcpy(value, &amount, sizeof amount);
    one_line('$', 10, value);
    ASSERT_EQ(field(10), "    123.00");
    // Eight places right is the first decimal.
    std::vector<int> codes(8, key::right);
    codes.push_back('5');
    codes.push_back(key::tab);
    type(codes);
    EXPECT_EQ(value32(), 12350);
    EXPECT_EQ(field(10), "    123.50");
}

TEST_F(LineInput, WholeDollarsRoundTheTypedAmount)
{
    // The rounding reaches the stored value, not just the display: 99.50 becomes 10000 hundredths
    // and 99.49 becomes 9900. The second amount needs no clearing, as typing at the start replaces
    // the first.
    settings.whole_dollars = 'Y';
    one_line('$', 10, value);
    type(keys_of("99.50"));
    EXPECT_EQ(value32(), 10000);
    EXPECT_EQ(field(10), "    100.00");
    type(keys_of("99.49"));
    EXPECT_EQ(value32(), 9900);
}

// A value past what the line takes (its field, and the 32-bit range of its
// value, 16 bits for "I") is refused as typed: the line keeps what it held,
// the message names the largest value, and the cursor stays; a Tab after
// that leaves the line unchanged.
TEST_F(LineInput, RefusesAValuePastTheLinesLargest)
{
    struct Case {
        char letter;
        int width;
        const char* typed;
        char whole_dollars;
        const char* message;  // empty: taken (the end-to-end tests see the text)
        int32_t stored;       // when taken
    };
    // The lower of two limits applies. A "$" line of 8 has room for 99999.99, while one of 11 is
    // held by the largest 32-bit count of hundredths, 2147483647. Rounding comes before the check:
    // 21474836.50 in whole dollars becomes 2147483700 hundredths and is refused. An "X" line also
    // stores hundredths, so 21474836 fits and 21474837 does not. An "I" line of 5 could show 99999
    // but stops at 32767.
    const Case cases[] = {
        {'$', 11, "30000000", 'N', "Largest amount for this line: 21,474,836.47", 0},
        {'$', 11, "21474836.48", 'N', "Largest amount for this line: 21,474,836.47", 0},
        {'$', 11, "9999999999", 'N', "Largest amount for this line: 21,474,836.47", 0},
        {'$', 11, "21474836.50", 'Y', "Largest amount for this line: 21,474,836.47", 0},
        {'$', 11, "21474836.47", 'N', "", 2147483647},
        {'$', 11, "-2147483.64", 'N', "", -214748364},
        {'$', 8, "99999999", 'N', "Largest amount for this line: 99,999.99", 0},
        {'X', 10, "21474837", 'N', "Largest amount for this line: 21,474,836", 0},
        {'X', 10, "21474836", 'N', "", 2147483600},
        {'N', 10, "2147483648", 'N', "Largest number for this line: 2,147,483,647", 0},
        {'N', 10, "2147483647", 'N', "", 2147483647},
        {'%', 6, "999999", 'N', "Largest percentage for this line: 999.99", 0},
        {'%', 11, "30000000", 'N', "Largest percentage for this line: 21,474,836.47", 0},
        {'I', 5, "40000", 'N', "Largest number for this line: 32,767", 0},
        {'I', 5, "32767", 'N', "", 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + std::to_string(c.width) + " \"" + c.typed + "\"");
        settings.whole_dollars = c.whole_dollars;
        std::memset(value, 0, sizeof value);
        // A starting value that is not zero, so that a refusal which cleared the line would be
        // noticed. The "X" line gets 700 because it shows whole dollars.
        const int32_t old = c.letter == 'I' ? 7 : c.letter == 'X' ? 700 : 1234;
        if (c.letter == 'I') {
            const int16_t small = static_cast<int16_t>(old);
            std::memcpy(value, &small, sizeof small);
        } else {
            std::memcpy(value, &old, sizeof old);
        }
        one_line(c.letter, c.width, value);
        const std::string before = field(c.width);
        clear_message_line();
        backend->bells = 0;
        // Set again for each case, since an accepted edit clears it. After a refusal it must still
        // be 1.
        shell.return_saved = 1;
        const bool refused = c.message[0] != 0;
        // A refused value needs two Tabs: the first is turned down and the cursor stays, the
        // second leaves with the old value shown again. An accepted value gets one, as a spare Tab
        // would stay queued for the next case.
        EXPECT_EQ(type(keys_of(c.typed, refused ? std::vector<int>{key::tab, key::tab} : std::vector<int>{key::tab})),
                  key::tab);
        const int32_t stored = c.letter == 'I' ? value16() : value32();
        if (refused) {
            EXPECT_EQ(stored, old);
            EXPECT_EQ(field(c.width), before);
            EXPECT_EQ(backend->bells, 1);
            EXPECT_EQ(shell.return_saved, 1) << "nothing changed";
        } else {
            EXPECT_EQ(stored, c.stored);
            EXPECT_EQ(backend->bells, 0);
        }
    }
}

// A value handed to a line from elsewhere (the calculator's transfer) is
// held to the same limits: what the field shows, what the value holds, and
// for a loss one place less for its sign.
TEST_F(LineInput, ALineTakesOnlyWhatItsFieldShowsAndItsValueHolds)
{
    struct Case {
        char letter;
        int width;
        // Wider than the line's storage, so that values just past the 32-bit range, such as
        // 2147483648, can be handed over at all.
        int64_t value;
        const char* message;  // empty: taken
    };
    // In a "$" line of 8, 9999999 shows as 99999.99 and just fits, while 10000000 needs nine
    // places. The sign takes one place, so -999999 fits as -9999.99 and -1000000 does not.
    const Case cases[] = {
        {'$', 8, 9999999, ""},
        {'$', 8, 10000000, "Largest amount for this line: 99,999.99"},
        {'$', 8, -999999, ""},
        {'$', 8, -1000000, "Smallest amount for this line: -9,999.99"},
        {'$', 11, 2147483647, ""},
        {'$', 11, 2147483648, "Largest amount for this line: 21,474,836.47"},
        {'X', 11, 2147483600, ""},
        {'X', 11, 2147483700, "Largest amount for this line: 21,474,836"},
        {'N', 6, 999999, ""},
        {'N', 6, 1000000, "Largest number for this line: 999,999"},
        {'A', 4, 99999999, ""},  // texts are not numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + std::to_string(c.width) + " " + std::to_string(c.value));
        one_line(c.letter, c.width, value);
        clear_message_line();
        backend->bells = 0;
        const bool taken = c.message[0] == 0;
        // The check also reports: a refusal beeps once and writes its message from column 3 of row
        // 24, and an accepted value makes no sound.
        EXPECT_EQ(line_takes_value(forms.line_defs[0], c.value), taken);
        EXPECT_EQ(backend->bells, taken ? 0 : 1);
        if (!taken) {
            EXPECT_EQ(row_text(24, 3, 2 + static_cast<int>(std::strlen(c.message))), c.message);
        }
    }
}

TEST_F(LineInput, AutoAdvanceLeavesOnTheLastPlace)
{
    settings.auto_advance = 'Y';
    one_line('N', 3, value);
    // No Tab is queued: the third digit fills the field and input_line returns as if Tab had been
    // pressed. The empty queue below shows that all three keys were read.
    queue_keys(*backend, {'1', '2', '3'});
    EXPECT_EQ(input_line(0), key::tab);
    EXPECT_EQ(value32(), 123);
    EXPECT_TRUE(backend->bytes.empty());

    // Without it the last place is typed over.
    settings.auto_advance = 'N';
    // The 1 replaces the old number, 2 and 3 fill the field, and 4 overwrites the 3 on the last
    // place, leaving 124.
    EXPECT_EQ(type(keys_of("1234", {key::enter})), key::enter);
    EXPECT_EQ(value32(), 124);
}

TEST_F(LineInput, NeverWritesPastTheField)
{
    // The line may use bytes 0 to 3, three characters and the closing zero. The pattern after them
    // shows any write that goes too far.
    unsigned char guarded[16];
    std::memset(guarded, 0x55, sizeof guarded);
    guarded[3] = 0;
    one_line('A', 3, guarded);
    // The Z stands two cells past the field, since the cell right after it belongs to the field's
    // highlight. C to G all land on the last place, so ABG remains and the Z must survive.
    put_char(row, column + 4, 'Z');
    type(keys_of("ABCDEFG"));
    EXPECT_STREQ(reinterpret_cast<char*>(guarded), "ABG");
    for (std::size_t k = 4; k < sizeof guarded; ++k) EXPECT_EQ(guarded[k], 0x55) << "byte " << k;
    EXPECT_EQ(row_text(row, column, column + 4), "ABG Z");

    // A line without a value stores nothing and shows what was typed.
    one_line('A', 5, nullptr);
    EXPECT_EQ(type(keys_of("AB")), key::tab);
    EXPECT_EQ(field(5), "AB   ");

    // Nor is the shared blank of unbound program-screen lines written.
    one_line('A', 10, blank_value);
    type(keys_of("ABCDEFGHIJ"));
    EXPECT_STREQ(blank_value, " ");
}

// Navigation keys come back as themselves, function keys and screen keys negated, so a caller can
// tell them apart by sign.
struct LeaveCase {
    const char* what;
    std::vector<int> keys;
    int result;
    int bells;
};

TEST_F(LineInput, KeysThatLeave)
{
    // Keys registered earlier would change which cases leave the line, so the list is emptied
    // before the two screen keys are added.
    clear_screen_keys();
    keys.fkey_labels[1] = 1;  // F1 active, F2 not
    add_screen_key('+');
    add_screen_key(key::esc);
    // A key that does not leave the line beeps, and editing goes on until the Tab behind it. The
    // "1" before F1 and "+" shows that these keys also leave a line that has been typed in.
    const LeaveCase cases[] = {
        {"Tab", {key::tab}, key::tab, 0},
        {"Enter", {key::enter}, key::enter, 0},
        {"Shift-Tab", {key::shift_tab}, key::shift_tab, 0},
        {"Up", {key::up}, key::up, 0},
        {"Down", {key::down}, key::down, 0},
        {"Home", {key::home}, key::home, 0},
        {"End", {key::end}, key::end, 0},
        {"PgDn is not navigation here", {key::pgdn, key::tab}, key::tab, 1},
        {"an active function key", {'1', key::f1}, -key::f1, 0},
        {"an inactive function key", {key::f2, key::tab}, key::tab, 1},
        {"a screen key", {'1', '+'}, -'+', 0},
        {"Esc as a screen key", {key::esc}, -key::esc, 0},
    };
    for (const LeaveCase& c : cases) {
        one_line('$', 10, value);
        backend->bells = 0;
        EXPECT_EQ(type(c.keys), c.result) << c.what;
        EXPECT_EQ(backend->bells, c.bells) << c.what;
    }
    // Switched on after the loop, because the PgDn case there expects the key to be refused.
    keys.page_keys_accepted = 1;
    EXPECT_EQ(type({key::pgdn}), key::pgdn);
    EXPECT_EQ(type({key::pgup}), key::pgup);
}

TEST_F(LineInput, AnyEditMarksTheReturnChanged)
{
    int32_t amount = 12300;
    std::memcpy(value, &amount, sizeof amount);
    one_line('$', 10, value);
    // A Tab alone is no edit, so the return still counts as saved. A single Right is enough to
    // clear the flag, even though the stored amount comes out the same.
    type({key::tab});
    EXPECT_EQ(shell.return_saved, 1);
    type({key::right, key::tab});
    EXPECT_EQ(shell.return_saved, 0);
    EXPECT_EQ(value32(), 12300);
}

TEST_F(LineInput, SupportingFormBlocksTyping)
{
    int32_t amount = 4200;
    std::memcpy(value, &amount, sizeof amount);
    one_line('$', 10, value);
    // A link other than zero here means that a supporting form supplies the amount, so typing is
    // refused with message 29.
    forms.line_links[0] = 3;
    std::string shown;
    queue_keys(*backend, {'1'});
    // Runs once the "1" has been used up and input_line is waiting for more, so the message is
    // read while the line is still being edited. It must queue the Tab, or the wait would not end.
    backend->on_idle.push_back([&](KeyQueueBackend& b) {
        shown = row_text(24, 3, 2 + static_cast<int>(message_text(29).size()));
        queue_keys(b, {key::tab});
    });
    EXPECT_EQ(input_line(0), key::tab);
    EXPECT_EQ(shown, message_text(29));
    EXPECT_EQ(value32(), 4200);
    EXPECT_EQ(shell.return_saved, 1);

    // An overridden line (bit 7 alone) takes typing.
    forms.line_links[0] = 0x80;
    type(keys_of("5"));
    EXPECT_EQ(value32(), 500);
}

TEST_F(LineInput, WidthZeroTakesNothing)
{
    int32_t amount = 4200;
    std::memcpy(value, &amount, sizeof amount);
    // A field without places swallows the digits without a bell and leaves both the value and the
    // saved flag alone.
    one_line('$', 0, value);
    backend->bells = 0;
    EXPECT_EQ(type(keys_of("12")), key::tab);
    EXPECT_EQ(value32(), 4200);
    EXPECT_EQ(backend->bells, 0);
    EXPECT_EQ(shell.return_saved, 1);
}

TEST_F(LineInput, FieldHighlightAndCursor)
{
    // What the screen looks like during editing: the cell before the field, its first cell and the
    // cell after it, then the cursor. It has to be taken from the idle callback, as leaving the
    // line restores the colours and hides the cursor.
    struct Seen {
        uint8_t before, first, after;
        int cursor_column;
        bool cursor_hidden;
    };
    for (bool bright : {false, true}) {
        one_line('$', 10, value, bright);
        Seen seen{};
        queue_keys(*backend, {'1', '2'});
        backend->on_idle.push_back([&](KeyQueueBackend& b) {
            seen = {screen_attr(row, column - 1), screen_attr(row, column),
                    screen_attr(row, column + 10), platform::page().cursor_column,
                    platform::page().cursor_hidden()};
            queue_keys(b, {key::tab});
        });
        input_line(0);
        const uint8_t editing = bright ? colours.attr_selection : colours.attr_key_label;
        const uint8_t normal = bright ? colours.attr_window_bright : colours.attr_entry;
        EXPECT_EQ(seen.before, editing);
        EXPECT_EQ(seen.first, editing);
        EXPECT_EQ(seen.after, editing);
        // Two digits typed put the cursor on the third place, screen column 22, which the page
        // numbers as 21.
        EXPECT_EQ(seen.cursor_column, column + 2 - 1);  // the page counts from 0
        EXPECT_FALSE(seen.cursor_hidden);
        EXPECT_EQ(screen_attr(row, column), normal);
        EXPECT_EQ(screen_attr(row, column - 1), normal);
        EXPECT_TRUE(platform::page().cursor_hidden());
    }
}

}  // namespace
