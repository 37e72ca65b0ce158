// The message line, status texts, yes/no questions and the help screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/screen.h"
#include "tests/screen/key_queue_backend.h"
#include "tests/screen/menu_fixture.h"

namespace {

// Drives the message line, status texts, yes/no questions and the help screen, then reads back
// characters, attributes, bell counts and answers. SetUp resets the screen, installs a key queue,
// freezes the clock and loads a small form before each test. The question tests queue their keys
// before calling ask_yes_no, which takes them from that queue. The help tests hang a callback on
// the queue instead: it runs while the help screen waits, checks what is drawn and supplies the
// key that ends the wait. question_page is the zero-based index of the form page that carries the
// question.
constexpr int question_page = 6;

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        reset_screen_for_test();
        backend_ = &install_key_queue();
        platform::set_fixed_clock(true, {1992, 1, 2}, {10, 30, 0});
        // The empty pages put the question on page index 6. Page 0 has one item and pages 1 to 5
        // add none, so page_first_text[6] is 1 and the "?" item is text item 2.
        load_fixture_screen({
            {{2, 30, false, 0, "FUNCTION KEYS"}},
            {}, {}, {}, {}, {},
            {
                {10, 30, false, 2, "Please answer"},
                {12, 5, false, 2, "?"},
                {14, 35, true, 2, "Yes"},
                {14, 42, true, 2, "No"},
                {14, 48, true, 2, "Maybe"},
            },
        });
    }
    // The fixed clock is platform state that outlives the fixture object, so it has to be released
    // here.
    void TearDown() override { platform::set_fixed_clock(false, {}, {}); }
    KeyQueueBackend* backend_ = nullptr;
};

TEST_F(Messages, TableEntriesFitTheMessageArea) {
    for (int i = 0; i < 44; ++i) {
        const char* entry = message_table[i];
        if (i == 8 || i == 38) {
            EXPECT_STREQ(entry, "") << i;
            continue;
        }
        if (i == 43) {
            EXPECT_STREQ(entry, " ");
            continue;
        }
        EXPECT_TRUE(entry[0] == '1' || entry[0] == '2') << i;
        // The leading digit is not part of the shown text, so the length is taken from entry + 1.
        // Text starts in column 3: 48 characters fill columns 3 to 50.
        EXPECT_LE(std::strlen(entry + 1), 48u) << i;  // ends by column 50
    }
}

TEST_F(Messages, ANewMessageReplacesTheLastAndEachRings) {
    colours.attr_message = 0x1B;
    colours.attr_blank = 0x17;
    show_message(23);
    show_message(2);
    // Two blanks, 13 characters and 38 blanks make the 53 columns of the message area, so any
    // remainder of message 23 would show up here.
    EXPECT_EQ(screen_text(24, 1, 53), "  Invalid value" + std::string(38, ' '));
    EXPECT_EQ(screen_attr(24, 3), 0x1B);
    // Column 20 lies past the text, which ends in column 15, so it carries the blank attribute.
    EXPECT_EQ(screen_attr(24, 20), 0x17);
    EXPECT_EQ(backend_->bells, 2);
    EXPECT_EQ(message_showing, 1);
}

TEST_F(Messages, TheBlankEntryOnlyRings) {
    put_text(24, 1, "old text");
    show_message(43);
    EXPECT_EQ(screen_text(24, 1, 53), std::string(53, ' '));
    EXPECT_EQ(backend_->bells, 1);
    // The table runs from 0 to 43, so 44 is the first number past it. The bell count stays at 1
    // for both bad numbers.
    show_message(44);  // past the table: nothing happens
    show_message(-1);
    EXPECT_EQ(backend_->bells, 1);
}

TEST_F(Messages, MessagesStayOffTheIndicators) {
    put_text(24, 54, "##NUM CAPS INS");
    show_message(25);
    const std::string text = "Must access this form using F6 on specific line";
    EXPECT_EQ(screen_text(24, 3, 2 + static_cast<int>(text.size())), text);
    // Clearing for a message stops at column 53; the indicators begin in column 54.
    EXPECT_EQ(screen_text(24, 54, 67), "##NUM CAPS INS");
}

TEST_F(Messages, StatusTextsFlipTheBlinkBit) {
    const struct {
        uint8_t message;
        uint8_t shown;
    } cases[] = {{0x1B, 0x9B}, {0x9B, 0x1B}, {0x07, 0x87}};
    // The bit is toggled, not set: 0x1B becomes 0x9B, and 0x9B goes back to 0x1B. Setting it would
    // leave the second case unchanged.
    for (const auto& c : cases) {
        colours.attr_message = c.message;
        put_text(24, 1, "##########");
        show_status("Working");
        EXPECT_EQ(screen_text(24, 1, 10), "##Working#");  // drawn over, not cleared
        EXPECT_EQ(screen_attr(24, 3), c.shown);
    }
    // A status text does not count as a message on show.
    EXPECT_EQ(message_showing, 0);
}

TEST_F(Messages, ClearMessageLineStopsBeforeTheLastColumn) {
    colours.attr_blank = 0x17;
    video.current_attribute = 0x4E;
    put_char_repeat(24, 1, '#', 80);
    clear_message_line();
    EXPECT_EQ(screen_text(24, 1, 80), std::string(79, ' ') + "#");
    // The blanks take attr_blank, not the current attribute 0x4E.
    EXPECT_EQ(screen_attr(24, 79), 0x17);
}

TEST_F(Messages, QuestionsAreCentred) {
    const struct {
        std::size_t length;
        int column;
    } cases[] = {{41, 20}, {40, 20}, {1, 40}, {2, 39}, {79, 1}, {80, 1}, {120, 1}};
    // The expected columns follow (81 - length) / 2 rounded down, but never below 1: length 40
    // gives 41 / 2 = 20, and 80 gives 0, raised to 1. Text beyond 80 characters is cut.
    for (const auto& c : cases) {
        std::string question(c.length, 'Q');
        queue_keys(*backend_, {'y'});
        EXPECT_EQ(ask_yes_no(question.c_str()), 1);
        const TextItem& line = forms.text_items[forms.form_table[0].page_first_text[question_page] + 1];
        EXPECT_EQ(line.column, c.column) << c.length;
        EXPECT_EQ(std::strlen(line.text), std::min<std::size_t>(c.length, 80)) << c.length;
    }
}

TEST_F(Messages, TheQuestionOutlivesTheCallersText) {
    {
        std::string question = "Are you sure you want to delete tax return(s)?";
        queue_keys(*backend_, {'n'});
        EXPECT_EQ(ask_yes_no(question.c_str()), 0);
        // Overwriting the string, then letting it go out of scope, shows that the text item holds
        // its own copy and does not point into the caller's buffer.
        question.assign(question.size(), 'x');
    }
    const TextItem& line = forms.text_items[forms.form_table[0].page_first_text[question_page] + 1];
    EXPECT_STREQ(line.text, "Are you sure you want to delete tax return(s)?");
    // 46 characters start in column (81 - 46) / 2 = 17 and end in column 62.
    EXPECT_EQ(screen_text(12, 17, 62), "Are you sure you want to delete tax return(s)?");
    EXPECT_EQ(screen_text(25, 65, 80), "F9  Yes F0  No  ");
}

TEST_F(Messages, YesNoAnswers) {
    const struct {
        std::initializer_list<int> keys;
        int answer;
        int bells;
    } cases[] = {
        {{'y'}, 1, 0},          {{'Y'}, 1, 0},
        {{'n'}, 0, 0},          {{'N'}, 0, 0},
        {{key::enter}, 1, 0},   // on the highlighted "Yes"
        {{key::tab, key::enter}, 0, 0},
        {{key::esc}, 0, 0},     {{key::f10}, 0, 0},
        {{'x', 'y'}, 1, 0},     // "x" is no choice: ignored
        {{'m'}, 0, 1},          // a choice that is neither: a bell and no
        {{key::f9}, 1, 0},      {{key::f2, 'y'}, 1, 0},  // F2 is not active
        {{'7'}, 0, 1},          // a digit goes back unanswered: a bell and no
    };
    for (const auto& c : cases) {
        // The cases share one backend; a byte left over from one would answer the next.
        backend_->bytes.clear();
        backend_->bells = 0;
        queue_keys(*backend_, c.keys);
        EXPECT_EQ(ask_yes_no("Continue?"), c.answer) << "first key " << *c.keys.begin();
        EXPECT_EQ(backend_->bells, c.bells) << "first key " << *c.keys.begin();
        // Ignored keys must be consumed too, not left for the next reader.
        EXPECT_TRUE(backend_->bytes.empty());
    }
}

TEST_F(Messages, HelpListsTheActiveKeysAndLeavesRow24) {
    clear_screen_keys();
    // A label number also picks the help sentence, and the key number picks the row: key n is
    // described on row n + 2, so F9 lands on row 11 and F10 on row 12.
    keys.fkey_labels[9] = 11;
    keys.fkey_labels[10] = 12;
    video.current_attribute = 0x4E;
    for (int r = 2; r <= 23; ++r) put_char_repeat(r, 1, '#', 80);
    show_message(2);
    put_text(1, 66, "clock");
    backend_->bells = 0;
    // The screen while help waits for its key.
    backend_->on_idle.push_back([](KeyQueueBackend& backend) {
        EXPECT_EQ(screen_text(11, 17, 44), "Answer 'YES' to the question");
        EXPECT_EQ(screen_text(12, 17, 43), "Answer 'NO' to the question");
        EXPECT_EQ(screen_attr(11, 17), colours.attr_screen_text);
        // Keys 1 to 8 have no label, so their rows are blanked but stay empty.
        for (int r = 3; r <= 10; ++r) EXPECT_EQ(screen_text(r, 1, 80), std::string(80, ' ')) << r;
        EXPECT_EQ(screen_text(2, 30, 42), "FUNCTION KEYS");
        EXPECT_EQ(screen_text(23, 1, 3), "###");
        EXPECT_EQ(screen_text(24, 3, 15), "Invalid value");
        queue_scan(backend, 133);
    });

    EXPECT_EQ(show_help_screen(), 122 + 133);  // read straight, F11 included
    EXPECT_EQ(message_showing, 1);
    EXPECT_EQ(screen_text(1, 66, 70), "clock");  // no clock update while help is up
    // The help screen's wait bypasses the idle call, which is why the clock text is untouched.
    EXPECT_EQ(backend_->idles, 0);
    // The screen it came from is back whole.
    for (int r = 2; r <= 23; ++r) {
        EXPECT_EQ(screen_text(r, 1, 80), std::string(80, '#')) << r;
        EXPECT_EQ(screen_attr(r, 40), 0x4E) << r;
    }
    EXPECT_EQ(screen_text(24, 3, 15), "Invalid value");
}

TEST_F(Messages, HelpSentencesFollowTheLabels) {
    clear_screen_keys();
    // Keys 1 to 10 get labels 13 to 22, so key 10 shows sentence 22 on row 12.
    for (int i = 1; i <= 10; ++i) keys.fkey_labels[i] = static_cast<int16_t>(i + 12);
    backend_->on_idle.push_back([](KeyQueueBackend& backend) {
        for (int i = 1; i <= 10; ++i) {
            const char* sentence = help_sentences[i + 12];
            EXPECT_EQ(screen_text(i + 2, 17, 16 + static_cast<int>(std::strlen(sentence))), sentence);
        }
        queue_keys(backend, {key::esc});
    });
    EXPECT_EQ(show_help_screen(), key::esc);
    EXPECT_STREQ(help_sentences[23], "View the highlighted form");
}

}  // namespace
