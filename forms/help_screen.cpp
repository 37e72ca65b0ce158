// The function-key help screen: page 0 of the loaded program screen with
// one sentence for each function key the current screen has active, and
// below them a page of the screen's other keys where it has one.
#include "forms/forms.h"
#include "screen/screen.h"

// One sentence per key label index.
const char* const help_sentences[24] = {
    " ",
    "Display function key HELP screen",
    "Process screen input",
    "Display tax returns on the default drive",
    "Return to the previous screen",
    "Write the tax return to a disk",
    "Get list of all tax forms supported by Tabulon",
    "Access the tax form that supports the highlighted line",
    "Recalculate the tax return",
    "Select features from menu",
    "Turn 'override' feature on / off",
    "Answer 'YES' to the question",
    "Answer 'NO' to the question",
    "Clear the entry line of the calculator",
    "Clear the entry in the calculator memory",
    "Reset the calculator",
    "Add the result to the calculator memory",
    "Subtract result from the calculator memory",
    "Recall the value in the calculator memory",
    "Transfer result to tax form",
    "Do NOT transfer result to tax form",
    "Print the tax return",
    "Prime state forms from a federal tax return",
    "View the highlighted form",
};

namespace {
constexpr int help_page = 0;
constexpr int first_row = 3;
constexpr int last_row = 22;
constexpr int sentence_column = 17;
constexpr int more_keys_top = 13;  // the first row below the function keys' sentences
constexpr int sentence_count = sizeof help_sentences / sizeof help_sentences[0];
}  // namespace

int show_help_screen(int more_keys_page) {
    // What help covers comes back after the key: many screens redraw only
    // their own window on return, and the screen behind must stay whole.
    // Row 2 holds the help page's title.
    static uint8_t covered[(last_row - 1) * platform::screen_columns * 2];
    save_window(2, 1, last_row, platform::screen_columns, covered);
    select_form(0);
    video.current_attribute = colours.attr_blank;
    clear_window(0, first_row, 1, last_row, platform::screen_columns);
    video.current_attribute = colours.attr_screen_text;
    draw_page(0, help_page, 1);
    for (int i = 1; i <= 10; ++i) {
        int label = keys.fkey_labels[i];
        if (label < 0 || label >= sentence_count) label = 0;
        video.current_attribute = colours.attr_screen_text;
        put_text(i + 2, sentence_column, help_sentences[label]);
    }
    const FormEntry& screens = forms.form_table[0];
    const bool more_keys = more_keys_page > 0 && more_keys_page <= screens.page_count &&
                           screens.page_first_text[more_keys_page + 1] > screens.page_first_text[more_keys_page];
    if (more_keys) {
        clear_window(0, more_keys_top, 1, last_row, platform::screen_columns);
        draw_page(0, more_keys_page, 1);
    }
    // Straight from the console: the clock, the indicators and a message
    // on row 24 stay as they are while help is up.
    const int key = read_key(false);
    restore_window(2, 1, last_row, platform::screen_columns, covered);
    return key;
}
