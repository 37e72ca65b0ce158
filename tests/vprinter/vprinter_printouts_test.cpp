// The program's own printouts through the virtual printer: a resident
// return printed by the print engine in each mode for each printer type,
// then laid out whole, cut at many lengths and mutated. Whole, every
// printout gives one page per form feed and its values; damaged, it never
// crashes, hangs or places anything off the sheet.
#include <random>

#include "print/print.h"
#include "shell/shell.h"
#include "tests/print/print_fixture.h"
#include "vprinter/vprinter.h"
#include "vprinter_fixture.h"

namespace {

using namespace vprinter_test;

class VprinterPrintouts : public print_test::PrintFixture {
protected:
    // One job of the whole return, as the port received it.
    std::string print(char type, char main_mode, char other_mode) {
        settings.printer_type = type;
        settings.code_source = 'D';
        settings.main_form_mode = main_mode;
        settings.other_form_mode = other_mode;
        settings.print_selection = '1';
        settings.copies = '1';
        settings.collate = 'Y';
        load_driver();
        printed.clear();
        print_current_return();
        std::string out = printed;
        if (!out.empty() && out.back() == '|') out.pop_back();
        return out;
    }
};

TEST_F(VprinterPrintouts, WholeCutAndMutated) {
    set_text(0, "JOHN");
    set_text(1, "SMITH");
    struct Job {
        char type;
        char main_mode;
        char other_mode;
    };
    const Job jobs[] = {{'1', '1', '1'}, {'2', '2', '2'}, {'3', '1', '1'},
                        {'4', '2', '1'}, {'5', '3', '3'}, {'6', '1', '1'}};
    std::mt19937 random(1992);
    for (const Job& job : jobs) {
        SCOPED_TRACE(std::string("type ") + job.type + " mode " + job.main_mode);
        const std::string bytes = print(job.type, job.main_mode, job.other_mode);
        ASSERT_FALSE(bytes.empty());
        PrinterModel model = model_of_printer_type(job.type);

        Document whole = interpret(bytes, model);
        check_sound(whole);
        std::size_t form_feeds = 0;
        for (char ch : bytes) form_feeds += ch == '\f';
        EXPECT_EQ(whole.pages.size(), form_feeds);
        EXPECT_NE(render_text(whole).find("SMITH"), std::string::npos);

        const std::size_t step = std::max<std::size_t>(bytes.size() / 400, 1);
        for (std::size_t length = 0; length < bytes.size(); length += step) {
            check_sound(interpret(bytes.substr(0, length), model));
            if (HasFatalFailure()) return;
        }
        for (int round = 0; round < 150; ++round) {
            Document damaged = interpret(mutate(bytes, random), model);
            check_sound(damaged);
            if (round % 30 == 0) check_text(damaged);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
