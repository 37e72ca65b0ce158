// Every form the print order reaches prints from the program's own print
// files and form images in draft, data-only and laser mode, without a
// missing file.
#include <gtest/gtest.h>

#include <string>

#include "forms/forms.h"
#include "print_fixture.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace print_test {
namespace {

// Builds a new return for each of three main forms, attaches the same thirteen others, and prints
// each entry of the return list in modes 1, 2 and 3. A print is judged by the bytes collected in
// printed and by the message row on the screen. Both are cleared before each print, or an earlier
// form's result would be counted again.
class EveryForm : public PrintFixture {};

std::string message_row() {
    std::string text;
    for (int c = 0; c < 56; ++c) text += static_cast<char>(platform::page().cells[23][c].ch);
    return text;
}

TEST_F(EveryForm, PrintsInModesOneToThree) {
    const int others[] = {2, 12, 9, 3, 4, 13, 5, 6, 10, 8, 16, 17, 14};
    for (int main_form : {15, 1, 11}) {
        new_return(main_form);
        for (int f : others) attach(f, 0, 23);
        for (char mode : {'1', '2', '3'}) {
            settings.main_form_mode = mode;
            settings.other_form_mode = mode;
            for (int k = 0; k <= return_list.last_form_index; ++k) {
                const int f = return_list.list[k].form;
                SCOPED_TRACE("form " + std::to_string(f) + " mode " + mode);
                clear_message_line();
                printed.clear();
                ASSERT_EQ(open_print_output(), 1);
                // Starts each form without a rule flag carried over from the one printed before.
                print_state.rule_flag = false;
                select_print_class(f);
                // 27 is the code of Esc, the result of a print that was stopped.
                EXPECT_NE(print_form(k), 27);
                close_print_output();
                EXPECT_EQ(message_row().find("not found"), std::string::npos) << message_row();
                EXPECT_EQ(message_row().find("not installed"), std::string::npos) << message_row();
                EXPECT_GT(printed.size(), 100u);
                if (mode == '1') {
                    EXPECT_NE(printed.find('\f'), std::string::npos);
                }
            }
        }
    }
}

}  // namespace
}  // namespace print_test
