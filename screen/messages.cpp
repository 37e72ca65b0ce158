// The numbered message table and the message line on row 24, status texts
// for long operations, and the fatal end (a message, then the program ends).
#include <cstring>

#include "screen/messages_state.h"
#include "screen/screen.h"

// Paints row 24 and remembers what it painted, so that a message can outlive a screen redraw. A
// message comes either from the table by index or as free text, and both ways set message_showing
// and record the message in messages. Before a redraw the caller runs keep_message_over_redraw,
// and after it show_kept_message, which uses the kept message up. Status texts and clearing touch
// only the screen, not this record.
uint8_t message_showing = 0;
MessageState messages;

// Each entry starts with its beep digit: "0" shows silently, any other
// digit rings the bell. Entries 8 and 38 are unused; 43 shows nothing and
// only rings.
const char* const message_table[44] = {
    "2Program disk not in B: or not installed",
    "1Invalid drive for temp work file",
    "1Invalid value",
    "1Not enough temp work space",
    "2Not enough memory",
    "1Diskette error (probably full)",
    "1Invalid filename",
    "1Drive for temp work disk not ready",
    "",
    "1Can't delete main form",
    "1Disk drive error",
    "1Can't write tax return to disk",
    "1First load a tax return into memory",
    "1No tax returns on diskette",
    "2Printer not ready. Correct and press any key.",
    "1No supporting detail for this line",
    "1Can't support any more forms",
    "1Tabulon federal program not found",
    "1Can't change control codes on HP printer",
    "1Error with temp storage file",
    "1Can't chain any more forms to this form",
    "1Not filing joint return",
    "1Max number of copies in use",
    "2Must start a new return from the main menu",
    "1Drive and/or path invalid.",
    "2Must access this form using F6 on specific line",
    "1Max number of returns listed",
    "1Supporting form cannot attach to this tax return",
    "1Error loading tax return",
    "1Entry not permitted. Supporting form present.",
    "2Form not available in this Tabulon version.",
    "2Bad date format. Enter as MM-DD-YY (01-01-92)",
    "1Can't find print driver (.DRV)",
    "1Not enough memory to convert w/i Tabulon.",
    "1Conversion program not found.",
    "2Date must be 01-01-91 or later",
    "2Date must be 01-01-92 or later",
    "1Can't open tax file",
    "",
    "1Can't create tax file",
    "1Print file for form not found",
    "1Laser Forms Software not installed",
    "1Calculator result exceeds Tabulon limits",
    " ",
};

namespace {

// Taken from the table itself, 44 entries here, so the valid indexes are 0 to 43.
constexpr int message_count = sizeof message_table / sizeof message_table[0];
constexpr int message_row = 24;
constexpr int message_column = 3;
// Columns 3 to 53 leave room for 51 characters of message.
constexpr int message_last_column = 53;
constexpr int line_last_column = 79;
constexpr uint8_t blink_bit = 0x80;

}  // namespace

void reset_message_state() {
    message_showing = 0;
    messages = MessageState{};
}

// An index outside the table leaves the line and the state untouched. An empty entry still blanks
// the line and is recorded as the last shown, but draws no text and rings no bell.
void show_message(int index) {
    if (index < 0 || index >= message_count) return;
    const char* entry = message_table[index];
    video.current_attribute = colours.attr_blank;
    clear_window(0, message_row, 1, message_row, message_last_column);
    if (entry[0] != '\0') {
        video.current_attribute = colours.attr_message;
        put_text(message_row, message_column, entry + 1);
        if (entry[0] != '0') platform::bell();
    }
    message_showing = 1;
    messages.last_shown = index;
}

void show_text_message(const char* text) {
    video.current_attribute = colours.attr_blank;
    clear_window(0, message_row, 1, message_row, message_last_column);
    // 53 - 3 + 2 = 52 bytes: 51 visible characters and the terminator. copy_bounded writes its
    // terminator after the count it is given, hence the size less one; a longer text is cut.
    char shown[message_last_column - message_column + 2];
    copy_bounded(shown, text, static_cast<int>(sizeof shown) - 1);
    video.current_attribute = colours.attr_message;
    put_text(message_row, message_column, shown);
    message_showing = 1;
    // No table index is negative, so -1 marks a free text and sends keep_message_over_redraw to
    // last_text.
    messages.last_shown = -1;
    copy_bounded(messages.last_text, shown, static_cast<int>(sizeof messages.last_text) - 1);
}

void set_message_line_filler(void (*filler)()) { messages.line_filler = filler; }

// Fills at most one of the two slots: kept for a table entry, kept_text for a free text. With no
// message showing both end up empty, which also drops anything kept earlier.
void keep_message_over_redraw() {
    messages.kept = message_showing ? messages.last_shown : -1;
    messages.kept_text[0] = '\0';
    if (message_showing && messages.last_shown < 0)
        copy_bounded(messages.kept_text, messages.last_text, static_cast<int>(sizeof messages.kept_text) - 1);
}

// Both slots are emptied before drawing, so a second call without a new keep shows nothing.
void show_kept_message() {
    const int index = messages.kept;
    messages.kept = -1;
    if (messages.kept_text[0] != '\0') {
        // A text of the program's own (what was just done) comes back as it was.
        char text[sizeof messages.kept_text];
        // Copied out first because the slot is emptied before the text is shown.
        copy_bounded(text, messages.kept_text, static_cast<int>(sizeof text) - 1);
        messages.kept_text[0] = '\0';
        show_text_message(text);
        return;
    }
    if (index < 0 || index >= message_count || message_table[index][0] == '\0') return;
    // Shown once already with its bell: now only the text.
    video.current_attribute = colours.attr_blank;
    clear_window(0, message_row, 1, message_row, message_last_column);
    video.current_attribute = colours.attr_message;
    put_text(message_row, message_column, message_table[index] + 1);
    message_showing = 1;
}

void show_status(const char* text) {
    // The sum is cut to eight bits, so an attr_message that already had the blink bit would lose
    // it: 0x87 + 0x80 gives 0x07.
    video.current_attribute = static_cast<uint8_t>(colours.attr_message + blink_bit);
    put_text(message_row, message_column, text);
}

// Clears to column 79, past the message area that ends at 53.
void clear_message_line() {
    video.current_attribute = colours.attr_blank;
    clear_window(0, message_row, 1, message_row, line_last_column);
}

// The program ends with code 8 even when the index is out of range and no message appears.
void fatal_error(int message_index)
{
    show_message(message_index);
    cursor_off(0);
    platform::terminate(8);
}
