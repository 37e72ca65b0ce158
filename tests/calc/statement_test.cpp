// The statement total (form 7) written into the line it is attached to, and
// the limitation worksheet (form 17) that limits the itemized subtraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/e2e/harness.h"
#include "tests/support/return_fixture.h"

namespace {

// Attaches a statement or a limitation worksheet to a line, fills it in, calculates it and checks
// both the form and the line it feeds. attach() returns the entry number that calculate_form and
// make_current take, and parent 0 is the return itself. The supporting forms are read and written
// through one work area, so a test swaps the wanted form in before it touches a line, and again
// after a calculation. One test reaches a statement by keystrokes through the real program.
constexpr int statement_form = 7;
constexpr int payments_form = 8;
constexpr int nyc_earnings_form = 5;
constexpr int limitation_form = 17;
constexpr int total_line = 67;
constexpr int resident_other_income = 39;
constexpr int resident_nyc_nonresident_tax = 97;
constexpr int resident_itemized_subtraction = 66;
// Sits in a line's link byte together with the entry number of the attached form, so both can be
// present at once.
constexpr uint8_t override_mark = 0x80;

// The 45 amount lines over the statement's three pages.
std::vector<int> amount_lines()
{
    // The pages have the same layout, 33 line numbers apart, with 15 amounts each: the first page
    // runs from 4 to 32, the second from 37 to 65 and the third from 70 to 98.
    std::vector<int> lines;
    for (int l = 4; l <= 32; l += 2) lines.push_back(l);
    for (int l = 37; l <= 65; l += 2) lines.push_back(l);
    for (int l = 70; l <= 98; l += 2) lines.push_back(l);
    return lines;
}

class StatementTotal : public fixture::ReturnFixture {
protected:
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
    }
    // Swaps the statement in first, because after a calculation or a look at another form the work
    // area may hold something else. Nothing is added up until calculate_form runs.
    void type(int line, Money value)
    {
        swap_work_area(statement_form);
        set_amount(statement_form, line, value);
    }
    Money statement_line(int line)
    {
        swap_work_area(statement_form);
        return amount(statement_form, line);
    }
};

TEST_F(StatementTotal, EveryAmountLineOfTheThreePagesCounts)
{
    // The entry number of this statement. It is needed to calculate it and to compare with the
    // current copy at the end.
    int k = attach(statement_form, 0, resident_other_income);
    const std::vector<int> lines = amount_lines();
    ASSERT_EQ(lines.size(), 45u);
    Money expected = 0;
    // The lines get 1.00, 2.00 and so on up to 45.00, together 1,035.00. Since no two are equal, a
    // line left out shows by the size of the difference.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        type(lines[i], static_cast<Money>(100 * (i + 1)));
        expected += static_cast<Money>(100 * (i + 1));
    }
    // descriptions are texts, not amounts
    swap_work_area(statement_form);
    // Both descriptions consist of digits, so a sum that took in the text lines would come out too
    // high.
    set_text(statement_form, 3, "12345");
    set_text(statement_form, 36, "999");
    calculate_form(k);
    EXPECT_EQ(statement_line(total_line), expected);
    // the three pages show the one total
    EXPECT_EQ(statement_line(1), expected);
    EXPECT_EQ(statement_line(34), expected);
    EXPECT_EQ(amount(1, resident_other_income), expected);
    // the statement's copy is current again
    EXPECT_EQ(forms.form_table[statement_form].current_copy, k);
    EXPECT_EQ(forms.work_area_form, statement_form);
}

// The parent line is replaced, not added to, even when the new total is zero or negative. The
// override mark does not protect it here.
TEST_F(StatementTotal, ParentLineTakesTheTotalWhateverItHeld)
{
    struct Case {
        const char* name;
        Money amount_4;
        Money amount_70;
        uint8_t parent_link_extra;
        Money expected;
    };
    const Case cases[] = {
        {"all zero", 0, 0, 0, 0},
        {"negative amounts", -5000, 2000, 0, -3000},
        {"overridden parent line", 1234, 0, override_mark, 1234},
    };
    int k = attach(statement_form, 0, resident_other_income);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An old amount of 7,777.77 is put back before each round, so the zero case shows a real
        // write and not a line that was empty anyway.
        set_amount(1, resident_other_income, 777777);
        // The entry number and the mark share the byte, so the line stays linked to its statement
        // when the mark is added.
        forms.main_links[resident_other_income] = static_cast<uint8_t>(k | c.parent_link_extra);
        type(4, c.amount_4);
        type(70, c.amount_70);
        calculate_form(k);
        EXPECT_EQ(amount(1, resident_other_income), c.expected);
    }
}

// Two lines of 20,000,000.00 already exceed what 32 bits hold in cents. The total has to stop at
// the largest value, 21,474,836.47, and must not wrap round to a negative one.
TEST_F(StatementTotal, TotalOfHugeAmountsStaysInRange)
{
    int k = attach(statement_form, 0, resident_other_income);
    for (int l : amount_lines()) type(l, 2000000000);
    calculate_form(k);
    EXPECT_EQ(statement_line(total_line), INT32_MAX);
    EXPECT_EQ(amount(1, resident_other_income), INT32_MAX);
}

TEST_F(StatementTotal, StatementOnASupportingFormLineWritesThatForm)
{
    int payments = attach(payments_form, 0, 110);
    int k = attach(statement_form, payments, 2);
    type(6, 12500);
    type(8, 2500);
    calculate_form(k);
    swap_work_area(payments_form);
    EXPECT_EQ(amount(payments_form, 2), 15000);
    // and the return's recalculation carries it on into the payments
    recalculate_return();
    EXPECT_EQ(main_money(mv::estimated_payments), 15000);
}

// Two copies of form 5 hang on the same line, and the statement belongs to the second.
TEST_F(StatementTotal, StatementWritesTheCopyItIsAttachedTo)
{
    int first = attach(nyc_earnings_form, 0, resident_nyc_nonresident_tax);
    int second = attach(nyc_earnings_form, 0, resident_nyc_nonresident_tax);
    constexpr int federal_wages = 10;
    make_current(second);
    set_amount(nyc_earnings_form, federal_wages, 100);
    int k = attach(statement_form, second, federal_wages);
    // The first copy is made current last, so it is the one a statement would reach if it wrote to
    // whichever copy was at hand. Its 2.00 must survive while the second copy's 1.00 becomes
    // 42.42.
    make_current(first);
    set_amount(nyc_earnings_form, federal_wages, 200);
    make_current(k);
    type(4, 4242);
    calculate_form(k);

    make_current(second);
    EXPECT_EQ(amount(nyc_earnings_form, federal_wages), 4242);
    make_current(first);
    EXPECT_EQ(amount(nyc_earnings_form, federal_wages), 200);
}

TEST_F(StatementTotal, StatementWithoutAParentOnlyAddsUp)
{
    int k = attach(statement_form, 0, resident_other_income);
    set_amount(1, resident_other_income, 500);
    // a damaged list entry naming no form there is
    return_list.list[k].parent_form = 9;
    // With no such parent to be found, the statement still adds up its own lines, and the 5.00 on
    // the return stays as it was.
    return_list.list[k].parent_copy = 3;
    type(4, 100);
    calculate_form(k);
    EXPECT_EQ(statement_line(total_line), 100);
    EXPECT_EQ(amount(1, resident_other_income), 500);
}

// Through the real program: F6 on the wages line opens a statement; the
// amounts typed on its first two pages show as its total and, back on the
// return, as the wages.
TEST(StatementScreen, TotalReachesTheLineItSupports)
{
    e2e::Session session;
    e2e::RunResult r = session.run(
        "11<PgDn><PgDn>30000<Tab><F4><Up><F6>"
        "<Tab>Job one<Tab>20000<Tab>Job two<Tab>10000.50<Tab>"
        "<PgDn>Job three<Tab>500<Tab><F4><dump><F10><dump>");
    // Two screens are dumped, the statement and then the return, and the test reads both by index.
    ASSERT_GE(r.screens.size(), 2u) << r.stderr_text;
    const e2e::Screen& statement = r.screens[0];
    EXPECT_NE(statement.text(3).find("Total"), std::string::npos) << statement.all();
    // 20,000.00 and 10,000.50 from the first page plus 500.00 from the second. On the return this
    // sum replaces the 30,000.00 typed as wages before the statement was opened.
    EXPECT_NE(statement.text(3).find("30500.50"), std::string::npos) << statement.all();
    const e2e::Screen& form = r.screens[1];
    EXPECT_NE(form.text(3).find("Wages"), std::string::npos) << form.all();
    EXPECT_NE(form.text(3).find("30500.50"), std::string::npos) << form.all();
}

// Starts each test with a resident return and one worksheet on its itemized subtraction line.
class LimitationWorksheet : public fixture::ReturnFixture {
protected:
    int entry = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
        entry = attach(limitation_form, 0, resident_itemized_subtraction);
    }
};

TEST_F(LimitationWorksheet, LimitsTheSubtractionByTheFederalReduction)
{
    struct Case {
        // The amounts typed in. The next row of fields holds what the worksheet works out from
        // them.
        Money line0, line1, line3;
        Money line2, line4, line5, line6;
    };
    const Case cases[] = {
        // no federal reduction: the whole income taxes are subtracted
        {1000000, 300000, 0, 700000, 560000, 0, 300000},
        // a reduction within 80 % of the other deductions changes nothing
        {1000000, 300000, 500000, 700000, 560000, 0, 300000},
        // line 3 above 80 % of line 2: the excess comes off line 1
        {1000000, 300000, 660000, 700000, 560000, 100000, 200000},
        // an excess above line 1 leaves nothing
        {1000000, 300000, 900000, 700000, 560000, 340000, 0},
        // income taxes above the deductions: line 2 not below zero
        {100000, 300000, 50000, 0, 0, 50000, 250000},
        // 80 % of an odd cent rounds half away from zero
        {1000001, 0, 0, 1000001, 800001, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line0 << " " << c.line1 << " " << c.line3);
        swap_work_area(limitation_form);
        set_amount(limitation_form, 0, c.line0);
        set_amount(limitation_form, 1, c.line1);
        set_amount(limitation_form, 3, c.line3);
        calculate_form(entry);
        // The calculation also writes the parent line, so the worksheet is swapped in again before
        // it is read.
        swap_work_area(limitation_form);
        EXPECT_EQ(amount(limitation_form, 2), c.line2);
        EXPECT_EQ(amount(limitation_form, 4), c.line4);
        EXPECT_EQ(amount(limitation_form, 5), c.line5);
        EXPECT_EQ(amount(limitation_form, 6), c.line6);
        EXPECT_EQ(main_money(mv::itemized_subtraction), c.line6);
    }
}

TEST_F(LimitationWorksheet, EightyPercentFollowsTheWholeDollarOption)
{
    // Has to be in place before the calculation, since the rounding takes place there.
    WholeDollarOption whole('Y');
    swap_work_area(limitation_form);
    set_amount(limitation_form, 0, 12345);
    calculate_form(entry);
    swap_work_area(limitation_form);
    EXPECT_EQ(amount(limitation_form, 4), 9900);  // 98.76 to whole dollars
}

TEST_F(LimitationWorksheet, ResidentReturnSubtractsTheLimitedAmount)
{
    set_character(1, mv::filing_status, '1');
    set_amount(1, 23, 5000000);
    set_amount(1, mv::itemized_federal, 1000000);
    swap_work_area(limitation_form);
    set_amount(limitation_form, 0, 1000000);
    set_amount(limitation_form, 1, 300000);
    set_amount(limitation_form, 3, 660000);
    recalculate_return();
    EXPECT_EQ(main_money(mv::itemized_subtraction), 200000);
    EXPECT_EQ(amount(1, 67), 1000000 - 200000);
}

}  // namespace
