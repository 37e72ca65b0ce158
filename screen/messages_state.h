// The state of the message line kept by the message code; tests reset it
// between cases.
#pragma once

constexpr int question_size = 81;  // one screen line and the terminator

struct MessageState {
    int last_shown = -1;   // the table entry show_message showed last
    int kept = -1;         // an entry to show again once the next screen is drawn
    char last_text[question_size] = "";  // the text show_text_message showed last
    char kept_text[question_size] = "";  // such a text to show again, as kept is
    void (*line_filler)() = nullptr;  // redraws what a cleared message covered
};

extern MessageState messages;
void reset_message_state();
