// A resident return with a copy of form 5, form 4 and two statements,
// built in memory, saved, and printed by the real program with the
// program's own print files: F7 and main menu "2", draft to a port and to
// the print file, copies collated and not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "form_lines.h"
#include "forms/forms.h"
#include "returns/returns.h"
#include "shell/shell.h"
#include "tests/e2e/harness.h"
#include "tests/support/return_fixture.h"

namespace {

class PrintedReturn : public fixture::ReturnFixture {
protected:
    e2e::Session session;

    void SetUp() override {
        ReturnFixture::SetUp();
        new_return(1);
        select_form(1);
        text(lines::f01::first_name, "ANN");
        text(lines::f01::last_name, "LEE");
        text(lines::f01::ssn, "123-45-6789");
        character(lines::f01::filing_status, '1');
        amount(lines::f01::wages, 4000000);
        attach(5, 0, 97);
        character(lines::f05::taxpayer_or_spouse, '1');
        attach(4, 0, 106);
        const char* headings[2] = {"WAGE DETAIL", "BANK DETAIL"};
        for (int i = 0; i < 2; ++i) {
            attach(7, 0, i == 0 ? lines::f01::interest_income : lines::f01::dividend_income);
            text(lines::f07::heading, headings[i]);
            text(lines::f07::description_1, i == 0 ? "ACME WIDGETS" : "FIRST BANK");
            amount(lines::f07::amount_1, 2000000 + i);
        }
        make_current(0);
        recalculate_return();
        std::memcpy(return_file.return_file_name, "LEE     ", 9);
        std::memcpy(return_file.return_description, "LEE, ANN                 ", 26);
        platform::dos::map_drive('D', session.drive_c());
        ASSERT_EQ(write_return_records("D:\\LEE.NY1"), 1);
    }
    void text(int line, const char* value) {
        LineDef& def = forms.line_defs[line];
        char* v = static_cast<char*>(def.value);
        int k = 0;
        for (; k < def.width && value[k] != '\0'; ++k) v[k] = value[k];
        for (; k < def.width; ++k) v[k] = ' ';
        v[def.width] = '\0';
    }
    void character(int line, char c) { *static_cast<char*>(forms.line_defs[line].value) = c; }
    void amount(int line, int32_t cents) { std::memcpy(forms.line_defs[line].value, &cents, 4); }

    std::string sink() const { return "LPT1=" + session.drive_c() + "/OUT.PRN"; }
};

// The first page of each printed form in the order printed: "1" IT-201,
// "4" IT-214, "5" NYC-203, "S" a page of statements.
std::string first_pages(const std::string& out) {
    std::string names;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\f', at);
        if (end == std::string::npos) end = out.size();
        const std::string page = out.substr(at, end - at);
        at = end + 1;
        const char* name = page.find("IT-201       New York State") != std::string::npos ? "1"
                           : page.find("IT-214       Claim") != std::string::npos        ? "4"
                           : page.find("NYC-203      City") != std::string::npos         ? "5"
                           : page.find("(1991)  Other Supporting Detail") != std::string::npos ? "S"
                                                                                          : nullptr;
        if (name != nullptr) names += names.empty() ? std::string(name) : std::string(" ") + name;
    }
    return names;
}

TEST_F(PrintedReturn, MainMenuPrintsEveryFormInTheOrder) {
    const e2e::RunResult r = session.run("2<Enter>3<Esc>", {"--printer", sink()});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    const std::string out = session.read_file("OUT.PRN");
    EXPECT_EQ(first_pages(out), "1 4 5 S");
    EXPECT_NE(out.find("LEE, ANN"), std::string::npos);
    EXPECT_NE(out.find("40,000.00"), std::string::npos);
    EXPECT_NE(out.find("WAGE DETAIL"), std::string::npos);
    EXPECT_NE(out.find("BANK DETAIL"), std::string::npos);
    EXPECT_NE(out.find("ACME WIDGETS"), std::string::npos);
    std::size_t totals = 0;
    for (std::size_t found = 0; (found = out.find("     TOTAL", found)) != std::string::npos; ++found) ++totals;
    EXPECT_EQ(totals, 2u);
    EXPECT_NE(out.find("20,000.01"), std::string::npos);
}

// The print menu over the list of saved returns leaves nothing of the
// list behind, and the main menu comes back whole after the job.
TEST_F(PrintedReturn, MainMenuPrintMenuReplacesTheListWhole) {
    const e2e::RunResult r = session.run("2<Enter><dump>3<dump><Esc>", {"--printer", sink()});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    ASSERT_GE(r.screens.size(), 2u);
    EXPECT_TRUE(r.screens[0].contains("PRINT MENU"));
    EXPECT_FALSE(r.screens[0].contains("LEE")) << r.screens[0].all();
    for (int row = 20; row <= 23; ++row) EXPECT_EQ(r.screens[0].text(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(r.screens[1].contains("MAIN MENU"));
    for (int row = 20; row <= 23; ++row) EXPECT_EQ(r.screens[1].text(row), std::string(80, ' ')) << row;
}

// Where the batch went stays on the main menu drawn after it.
TEST_F(PrintedReturn, MainMenuTellsWhereTheJobWent) {
    const e2e::RunResult r = session.run("2<Enter>3<dump><Esc>", {"--printer", "LPT1=pdf:"});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_TRUE(r.screens[0].contains("MAIN MENU"));
    EXPECT_EQ(r.screens[0].text(24, 3, 46), "Printed to C:\\PRINTS\\LEE-19920415-093000.pdf") << r.screens[0].all();
    EXPECT_TRUE(session.file_exists("PRINTS/LEE-19920415-093000.pdf"));
}

// Typed in the editor: names, wages with a statement, interest with a
// second one, a copy of form 5 from line 66 and form 4 from line 74; F7
// prints it, F2 saves it, and main menu "2" prints the saved file the same.
TEST(TypedReturn, F7AndTheMainMenuPrintTheSame) {
    e2e::Session session;
    const std::string sink = "LPT1=" + session.drive_c() + "/OUT.PRN";
    const e2e::RunResult typed = session.run(
        "11ANN<Tab>LEE<Tab>123456789<Alt-3>40000<F6>WAGE DETAIL<Tab>ACME<F10>"
        "<Tab>500<F6>BANK DETAIL<Tab>FIRST BANK<F10>"
        "<Alt-8><Tab><Tab><Tab><F6>1<F10><Alt-9><F6><F10>"
        "<F7>3<F2><Tab>LEE<Tab>typed<Enter><Esc><Esc>",
        {"--printer", sink});
    ASSERT_EQ(typed.status, 0) << typed.stderr_text;
    ASSERT_TRUE(session.file_exists("LEE.NY1"));
    const std::string from_editor = session.read_file("OUT.PRN");
    EXPECT_EQ(first_pages(from_editor), "1 4 5 S");
    EXPECT_NE(from_editor.find("LEE, ANN"), std::string::npos);
    EXPECT_NE(from_editor.find("40,000.00"), std::string::npos);
    EXPECT_NE(from_editor.find("ACME"), std::string::npos);
    EXPECT_NE(from_editor.find("FIRST BANK"), std::string::npos);

    const e2e::RunResult batch = session.run("2<Enter>3<Esc>", {"--printer", sink});
    ASSERT_EQ(batch.status, 0) << batch.stderr_text;
    EXPECT_EQ(session.read_file("OUT.PRN"), from_editor);
}

TEST_F(PrintedReturn, F7PrintsTheLoadedReturnToThePortOrThePrintFile) {
    const e2e::RunResult port = session.run("12<Enter><F7>3<Esc><Esc>", {"--printer", sink()});
    ASSERT_EQ(port.status, 0) << port.stderr_text;
    const std::string out = session.read_file("OUT.PRN");
    EXPECT_EQ(first_pages(out), "1 4 5 S");
    // Option 6, print to a file: the same bytes in the return's ".LDT"; the
    // options changed, the return did not (no question when leaving it).
    const e2e::RunResult file = session.run(
        "12<Enter><F7>2<Tab><Tab><Tab><Tab><Tab>Y<Esc>3<Esc><Esc>", {"--printer", "LPT1="});
    ASSERT_EQ(file.status, 0) << file.stderr_text;
    EXPECT_EQ(session.read_file("LEE.LDT"), out);
}

TEST_F(PrintedReturn, SelectedFormsOnly) {
    // The list of the return's forms: the main form, form 4, form 5 and the
    // two statements; "+" marks form 4 and the second statement.
    const e2e::RunResult r = session.run("12<Enter><F7>4<dump><Down>+<Down><Down><Down>+<Enter><Esc><Esc>",
                                         {"--printer", sink()});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    ASSERT_FALSE(r.screens.empty());
    EXPECT_TRUE(r.screens[0].contains("IT-214")) << r.screens[0].all();
    const std::string out = session.read_file("OUT.PRN");
    EXPECT_EQ(first_pages(out), "4 S");
    EXPECT_EQ(out.find("WAGE DETAIL"), std::string::npos);
    EXPECT_NE(out.find("BANK DETAIL"), std::string::npos);
}

TEST_F(PrintedReturn, CopiesCollatedOrNot) {
    struct Case {
        const char* collate;
        const char* pages;
    };
    for (const Case& c : {Case{"Y", "1 1 4 4 5 5 S S"}, Case{"N", "1 4 5 S 1 4 5 S"}}) {
        SCOPED_TRACE(c.collate);
        const e2e::RunResult r = session.run(
            std::string("2<Enter>2<Tab><Tab><Tab>2") + c.collate + "<Esc>3<Esc>", {"--printer", sink()});
        ASSERT_EQ(r.status, 0) << r.stderr_text;
        EXPECT_EQ(first_pages(session.read_file("OUT.PRN")), c.pages);
    }
}

}  // namespace
