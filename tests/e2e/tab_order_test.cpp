// Tab walks the pages whose lines stand in two columns or out of the
// alphabet's way as the pages read: each value typed after a Tab lands on
// the field the eye goes to next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

std::string tabs(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += "<Tab>";
    return out;
}

// Types each value into the next field, Tab after each.
std::string type_each(const std::vector<std::string>& values)
{
    std::string out;
    for (const std::string& v : values) out += v + "<Tab>";
    return out;
}

struct Field {
    int row, column, width;
    const char* shows;
};

void expect_fields(const e2e::Screen& screen, const std::vector<Field>& fields, const char* name)
{
    for (const Field& f : fields)
        EXPECT_EQ(screen.text(f.row, f.column, f.column + f.width - 1), f.shows)
            << name << " row " << f.row << "\n" << screen.all();
}

}  // namespace

// The wage allocation: after line k the cursor goes to the other New York
// wages and then to the days at home, the last line of the page.
TEST(TabOrderE2E, WageAllocationReadsDownToTheDaysAtHome)
{
    e2e::Session session;
    const e2e::RunResult run = session.run("1N<Alt-3>40000<Tab>35000<Home><F6><Home>" + tabs(8) +
                                           type_each({"10", "500", "7"}) + "<dump><Esc><Esc>Y<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const e2e::Screen& s = run.screens[0];
    EXPECT_TRUE(s.contains("Nonresident Wage Allocation IT-203-B")) << s.all();
    EXPECT_NE(s.text(16).find("k Days worked outside New York State"), std::string::npos) << s.all();
    expect_fields(s, {{16, 74, 3, " 10"}, {20, 66, 11, "     500.00"}, {23, 74, 3, "  7"}}, "IT-203-B");
    EXPECT_NE(s.text(20).find("o Other wages earned in New York State"), std::string::npos) << s.all();
    EXPECT_NE(s.text(23).find("q Days of line k you worked at home"), std::string::npos) << s.all();
}

// The business allocation of NYC-203 and Y-203: column (a) from top to
// bottom, then column (b), then the income to allocate; one more Tab goes
// back to the first field.
TEST(TabOrderE2E, BusinessAllocationReadsColumnAThenColumnB)
{
    struct Case {
        const char* name;
        const char* to_form;  // from the main menu to page 8 of IT-201 and F6 on the city's line
    } const cases[] = {
        {"NYC-203", "11<Alt-8><Tab><Tab><Tab><F6>"},
        {"Y-203", "11<Alt-8>" "<Tab><Tab><Tab><Tab><Tab><Tab><F6>"},
    };
    const std::vector<std::string> values = {"101", "102", "103", "104", "105", "201",
                                             "202", "203", "204", "205", "300", "9"};
    for (const Case& c : cases) {
        e2e::Session session;
        const e2e::RunResult run =
            session.run(std::string(c.to_form) + "<Alt-5>" + type_each(values) + "<dump><Esc><Esc>Y<Esc>");
        ASSERT_EQ(run.status, 0) << c.name << run.stderr_text;
        const e2e::Screen& s = run.screens[0];
        ASSERT_TRUE(s.contains(c.name)) << s.all();
        // Twelve values for eleven fields: the last one went round to the
        // first field of the page.
        expect_fields(s,
                      {{4, 50, 11, "       9.00"},
                       {5, 50, 11, "     102.00"},
                       {6, 50, 11, "     103.00"},
                       {8, 50, 11, "     104.00"},
                       {9, 50, 11, "     105.00"},
                       {11, 50, 11, "     201.00"},
                       {12, 50, 11, "     202.00"},
                       {13, 50, 11, "     203.00"},
                       {15, 50, 11, "     204.00"},
                       {16, 50, 11, "     205.00"},
                       {21, 66, 11, "     300.00"}},
                      c.name);
    }
}
