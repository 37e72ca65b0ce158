// The shipped print files, drivers and form images through the print engine:
// every form of the print order prints in draft, data-only and laser mode on
// each printer family, one page per sheet, with no missing file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/forms.h"
#include "print/print.h"
#include "shell/shell.h"
#include "tests/print/print_fixture.h"

namespace {

const int print_order[] = {15, 1, 11, 2, 12, 9, 3, 4, 13, 5, 6, 10, 8, 16, 17, 14};

int count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + piece.size())) ++n;
    return n;
}

class ShippedPrintFiles : public print_test::PrintFixture {
protected:
    std::string message_row() {
        std::string text;
        for (int c = 0; c < 80; ++c) text += static_cast<char>(platform::page().cells[23][c].ch);
        return text;
    }
    // The form's copy 1 in a return of the main form that takes it.
    int entry_of(int form) {
        const int main_form = form == 11 || form == 12 || form == 13 ? 11 : form == 15 ? 15 : 1;
        new_return(main_form);
        if (form != main_form) add_form_to_return(form);
        return forms.form_table[form].first_copy;
    }
    std::string print(int form, char mode) { return print_entry(form, entry_of(form), mode); }
    std::string print_entry(int form, int entry, char mode) {
        settings.main_form_mode = mode;
        settings.other_form_mode = mode;
        printed.clear();
        EXPECT_EQ(open_print_output(), 1);
        select_print_class(form);
        EXPECT_NE(print_form(entry), 27) << message_row();
        close_print_output();
        return printed;
    }
};

TEST_F(ShippedPrintFiles, EveryFormPrintsInEachModeOnEachPrinter) {
    for (char type : {'1', '3', '5'}) {
        settings.printer_type = type;
        load_driver();
        for (int form : print_order) {
            for (char mode : {'1', '2', '3'}) {
                SCOPED_TRACE("printer " + std::string(1, type) + " form " + std::to_string(form) + " mode " +
                             std::string(1, mode));
                const std::string out = print(form, mode);
                EXPECT_EQ(message_row().find("not found"), std::string::npos) << message_row();
                EXPECT_EQ(message_row().find("not installed"), std::string::npos) << message_row();
                const int pages = count(out, "\f");
                EXPECT_GE(pages, 1);
                // Worksheets and statements (catalogue kind Y) always print their draft.
                const bool laser = mode == '3' && print_state.print_mode == '3';
                EXPECT_EQ(count(out, "\x1b(10U\x1b(s0p10h12v0s0b3T"), laser ? pages : 0) << "one form image per page";
            }
        }
    }
}

TEST_F(ShippedPrintFiles, TheDraftPrintsTheNamesAndTheValuesAtTheirPlaces) {
    settings.printer_type = '1';
    load_driver();
    const int entry = entry_of(1);
    activate_form(1);
    set_text(0, "ANN");
    set_text(1, "LEE");
    set_text(2, "123-45-6789");
    set_char(18, '2');
    set_amount(23, 451234500);  // line 1, wages
    const std::string out = print_entry(1, entry, '1');
    EXPECT_NE(out.find("LEE, ANN"), std::string::npos);
    EXPECT_NE(out.find("Your SSN 123-45-6789"), std::string::npos);
    EXPECT_NE(out.find("[X]2 Joint"), std::string::npos);
    EXPECT_NE(out.find("4,512,345.00"), std::string::npos);
}

}  // namespace
