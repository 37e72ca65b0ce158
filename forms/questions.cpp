// The yes/no question: a question line drawn on a page of the program
// screens (page 6 of the loaded file), answered with Y or N (F9 and F10 too) from its choices.
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"

namespace {

constexpr int question_page = 6;
constexpr int centre_column = 40;
constexpr int question_size = 81;  // one screen line and the terminator

// The page keeps a pointer to the question while it is drawn, so the text
// lives here rather than with the caller.
char question_text[question_size] = "";

}  // namespace

int ask_yes_no(const char* question, bool no_first) {
    // The page keeps a pointer to the question while it is drawn, so the
    // text lives here rather than with the caller.
    copy_bounded(question_text, question != nullptr ? question : "",
                 static_cast<int>(sizeof question_text) - 1);
    const int length = static_cast<int>(std::strlen(question_text));
    int column = centre_column - length / 2;
    if (column < 1) column = 1;

    clear_screen_keys();
    keys.fkey_labels[9] = 11;
    keys.fkey_labels[10] = 12;
    keys.page_keys_accepted = 0;
    draw_key_bar();

    select_form(0);
    // The question line is the page's second item; a page without one
    // shows no question rather than changing the next page.
    const int item = forms.form_table[0].page_first_text[question_page] + 1;
    if (forms.text_items != nullptr && item < forms.form_table[0].page_first_text[question_page + 1]) {
        forms.text_items[item].text = question_text;
        forms.text_items[item].column = static_cast<uint8_t>(column);
    }
    video.current_attribute = colours.attr_window_text;
    draw_page(0, question_page, 1);

    keys.remembered_choice = 0;
    if (no_first) {
        const int no = choice_with_letter(question_page, 'N');
        if (no > 0) keys.remembered_choice = static_cast<int16_t>(no);
    }
    const int k = pick_choice(question_page);
    if (k == 'Y' || k == 'y' || k == key::f9) return 1;
    if (k == 'N' || k == 'n' || k == key::f10 || k == key::esc) return 0;
    platform::bell();
    return 0;
}
