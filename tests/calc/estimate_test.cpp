// The next-year estimated tax worksheet (form 14): the transfer of this
// year's figures from each main form, next year's taxes, the required
// payments, the quarterly installments and the overpayment credited
// against them.
#include <gtest/gtest.h>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/support/return_fixture.h"

namespace {

constexpr int worksheet = 14;
constexpr int nyc_earnings_form = 5;
constexpr int yonkers_earnings_form = 6;
// Stored in the link table for a line, it tells the calculation to keep the value typed there
// instead of computing it.
constexpr uint8_t override_mark = 0x80;

// The line each main form attaches the worksheet to.
int worksheet_parent_line(int main_form)
{
    // The default covers form 15, the third main form these tests use.
    switch (main_form) {
    case 1: return 118;
    case 11: return 139;
    default: return 68;
    }
}

// A test calls start(), types worksheet lines or sets main values, calls calculate() and reads the
// results with line() or answer_of(). The helpers swap the worksheet into the work area
// themselves, so tests can set main form lines in between.
class NextYearEstimate : public fixture::ReturnFixture {
protected:
    // The attached worksheet's entry. Each start() replaces it, so calculate() works on the return
    // made last.
    int entry = 0;

    void start(int main_form)
    {
        new_return(main_form);
        entry = attach(worksheet, 0, worksheet_parent_line(main_form));
        // The main values are addressed through form 1 here even when the return is form 11 or 15.
        set_character(1, mv::filing_status, '1');
        set_character(1, mv::dependent_answer, 'N');
    }
    void type(int line, Money value)
    {
        // The amounts are reached through the work area, so the worksheet has to be in it before
        // the write. Tests that call set_character() or set_count() directly swap it in first for
        // the same reason.
        swap_work_area(worksheet);
        set_amount(worksheet, line, value);
    }
    void check_box()
    {
        swap_work_area(worksheet);
        set_character(worksheet, 0, 'X');
    }
    // Set this before calculate(), or a line that the worksheet computes replaces the typed value.
    void mark_override(int line) { forms.form_links[worksheet][line] = override_mark; }
    Money line(int l)
    {
        swap_work_area(worksheet);
        return amount(worksheet, l);
    }
    char answer_of(int l)
    {
        swap_work_area(worksheet);
        return character(worksheet, l);
    }
    // Runs the worksheet alone. The main form isn't recalculated, so main values set by hand reach
    // the transfer unchanged.
    void calculate() { calculate_form(entry); }
};

TEST_F(NextYearEstimate, ResidentFiguresGiveNextYearsTaxesAndInstallments)
{
    start(1);
    set_main_char(mv::nyc_resident, 'Y');
    set_main_char(mv::yonkers_resident, 'N');
    set_main_money(mv::attachment_other_taxes, 1000);
    set_main_money(mv::attachment_city_taxes, 2000);
    set_main_money(mv::attachment_credits, 3000);
    set_amount(1, 23, 4000000);  // wages
    set_amount(1, 28, 200000);   // the two business items
    set_amount(1, 35, 100000);
    set_main_money(mv::income_total, 4500000);
    set_main_money(mv::income_adjustments, 50000);
    set_main_money(mv::federal_agi, 4450000);
    set_main_money(mv::ny_agi, 4600000);
    set_main_money(mv::itemized_before_adjustment, 500000);
    set_main_count(mv::dependent_count, 2);
    set_main_money(mv::percentage_credit_base, 100000);
    set_main_money(mv::state_withheld, 150000);
    set_main_money(mv::city_withheld, 50000);
    set_main_money(mv::total_state_tax, 200000);
    set_main_money(mv::nyc_net_tax, 100000);
    set_main_money(mv::applied_to_estimate, 20000);
    check_box();
    calculate();

    // The request is used up by the calculation.
    EXPECT_EQ(answer_of(0), ' ');
    struct Expect {
        int line;
        Money value;
    };
    const Expect expected[] = {
        {1, 4000000}, {4, 300000}, {7, 200000}, {8, 50000}, {9, 150000}, {12, 500000},
        {10, 4600000}, {11, 660000}, {13, 0}, {14, 500000}, {15, 660000}, {16, 3940000},
        {18, 200000}, {19, 3740000},
        // 1,250.00 + 24,900.00 x 7.59375 %, truncated, to dollars
        {20, 255000},
        // 879.00 + 12,400.00 x 4.40 %, to dollars
        {22, 142500}, {24, 0}, {25, 142500}, {26, 0}, {27, 142500}, {28, 0},
        {30, 20000}, {31, 20000}, {32, 0}, {33, 235000}, {34, 1000}, {35, 2000},
        {36, 236000}, {37, 144500}, {38, 3000}, {40, 233000}, {41, 144500}, {43, 233000},
        {45, 0}, {47, 0}, {48, 0}, {49, 233000}, {50, 144500}, {51, 0},
        {52, 200000}, {53, 102000}, {54, 0},
        {55, 200000}, {56, 102000}, {57, 0}, {58, 150000}, {59, 50000}, {60, 0},
        {61, 50000}, {62, 52000}, {63, 0}, {64, 20000},
        // 20.00 pays the first state installment and 75.00 of the city's
        {66, 0}, {67, 5500}, {68, 0}, {65, 5500},
        {70, 12500}, {71, 13000}, {72, 0}, {69, 25500},
        {74, 12500}, {75, 13000}, {76, 0}, {73, 25500},
        {78, 12500}, {79, 13000}, {80, 0}, {77, 25500},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(line(e.line), e.value);
    }
    EXPECT_EQ(answer_of(21), 'Y');
    EXPECT_EQ(answer_of(44), 'N');
    swap_work_area(worksheet);
    EXPECT_EQ(count(worksheet, 17), 2);
}

TEST_F(NextYearEstimate, TransferTwiceGivesTheSameEarnings)
{
    start(1);
    attach(nyc_earnings_form, 0, 97);
    attach(nyc_earnings_form, 0, 97);
    attach(yonkers_earnings_form, 0, 101);
    carried_values.nyc203_wages[1] = 2000000;
    carried_values.nyc203_wages[2] = 500000;
    carried_values.nyc203_self_employment[2] = 500000;
    carried_values.y203_wages[1] = 3000000;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        check_box();
        calculate();
        EXPECT_EQ(line(2), 2500000);
        EXPECT_EQ(line(5), 500000);
        EXPECT_EQ(line(3), 3000000);
        EXPECT_EQ(line(6), 0);
        EXPECT_EQ(answer_of(23), 'Y');
        EXPECT_EQ(answer_of(46), 'Y');
        // earnings of exactly 30,000.00 keep the NYC exclusion of 1,000.00
        // (shared 83.33 % to the wages) but lose Yonkers' (bounds exclusive)
        EXPECT_EQ(line(24), 10875 + 3142);
        // 0.50 % of the full 30,000.00. Form 6 itself still grants 1,000.00 at this amount, so the
        // worksheet's bounds can't be taken from that form.
        EXPECT_EQ(line(47), 15000);
        EXPECT_EQ(line(48), 15000);
    }
}

TEST_F(NextYearEstimate, OverpaymentIsCreditedAgainstInstallmentsInOrder)
{
    start(1);
    // the required payments typed over: 1,200.00, 400.00 and 800.00
    for (int l : {55, 56, 57}) mark_override(l);
    // With nothing withheld, each quarter asks for a fourth of these: 300.00 for the state, 100.00
    // for the city and 200.00 for Yonkers.
    type(55, 120000);
    type(56, 40000);
    type(57, 80000);
    // The credit is used up in the order state, city, Yonkers within a quarter, then moves to the
    // next quarter. For 700.00 the first quarter takes 600.00 and the last 100.00 lowers the
    // second state installment to 200.00. A credit larger than the installments leaves them at 0,
    // not below.
    struct Case {
        Money overpayment;
        Money q1_state, q1_city, q1_yonkers, q2_state;
    };
    const Case cases[] = {
        {0, 30000, 10000, 20000, 30000},
        // 500.00 pays quarter 1's state and city and 100.00 of Yonkers
        {50000, 0, 0, 10000, 30000},
        // exactly the first installment
        {30000, 0, 10000, 20000, 30000},
        {70000, 0, 0, 0, 20000},
        {1000000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overpayment);
        set_main_money(mv::applied_to_estimate, c.overpayment);
        calculate();
        EXPECT_EQ(line(64), c.overpayment);
        EXPECT_EQ(line(66), c.q1_state);
        EXPECT_EQ(line(67), c.q1_city);
        EXPECT_EQ(line(68), c.q1_yonkers);
        EXPECT_EQ(line(65), c.q1_state + c.q1_city + c.q1_yonkers);
        EXPECT_EQ(line(70), c.q2_state);
    }
}

TEST_F(NextYearEstimate, ShortReturnCreditsNoOverpayment)
{
    start(15);
    mark_override(55);
    type(55, 120000);
    set_main_money(mv::applied_to_estimate, 50000);
    calculate();
    // The 500.00 set above is ignored on form 15, so the first state installment stays at the full
    // 300.00.
    EXPECT_EQ(line(64), 0);
    EXPECT_EQ(line(66), 30000);
}

TEST_F(NextYearEstimate, RequiredPaymentSplitsIntoFourQuarters)
{
    for (char option : {'N', 'Y'}) {
        SCOPED_TRACE(option);
        WholeDollarOption whole(option);
        start(1);
        mark_override(55);
        type(55, 100001);
        calculate();
        EXPECT_EQ(line(61), 100001);
        EXPECT_EQ(line(66), 25000);
        EXPECT_EQ(line(70), 25000);
        EXPECT_EQ(line(74), 25000);
        // The fourth quarter takes what the division leaves: 1,000.01 is three times 250.00 plus
        // 250.01. The whole dollar option changes none of these amounts.
        EXPECT_EQ(line(78), 25001);
    }
}

TEST_F(NextYearEstimate, StateTaxAcrossTheHighIncomeRange)
{
    // Between 100,000.00 and 150,000.00 of income the tax moves from the schedule to the flat
    // rate. For 123,456.78 the share is 23,456.78 / 50,000.00, about 0.469; times the difference
    // of 290.22 that adds 136.15 to 8,583.59, giving 8,719.74.
    struct Case {
        Money wages;
        Money state_tax;
    };
    // single, standard deduction 6,600.00, no dependents
    const Case cases[] = {
        // taxable 93,400.00: the schedule, cents kept above 65,000.00
        {10000000 - 1, 680234},
        // 123,456.78: the schedule tax 8,583.59 and 47 % of the way to
        // the flat 8,873.81, the fraction unrounded
        {12345678, 871974},
        // exactly 150,000.00: the whole difference, the flat tax
        {15000000, 1088943},
        // above 150,000.00: taxable 143,400.01 at 7.59375 %
        {15000001, 1088943},
    };
    start(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wages);
        type(1, c.wages);
        calculate();
        // Confirms the taxable income first, so that a failure in the tax on the next line points
        // to the rate and not to the deduction.
        EXPECT_EQ(line(19), c.wages - 660000);
        EXPECT_EQ(line(20), c.state_tax);
    }
}

TEST_F(NextYearEstimate, NonresidentStateTaxIsTakenAtTheIncomePercentage)
{
    start(11);
    set_amount(11, 115, 5000);  // 50.00 %
    set_amount(11, 29, 5000000);
    set_main_money(mv::income_total, 5000000);
    check_box();
    calculate();
    EXPECT_EQ(line(32), 5000);
    EXPECT_EQ(answer_of(21), ' ');
    EXPECT_EQ(answer_of(44), ' ');
    EXPECT_EQ(line(1), 5000000);
    Money before_percentage = line(20) - line(31);
    // Stops the test if there is no tax to reduce, since the comparison below would then hold as 0
    // = 0 and prove nothing.
    ASSERT_GT(before_percentage, 0);
    EXPECT_EQ(line(33), percent_of(before_percentage, 5000));
}

TEST_F(NextYearEstimate, ShortReturnTransfersItsOwnLines)
{
    start(15);
    set_amount(15, 23, 3000000);
    set_amount(15, 24, 1000);
    set_amount(15, 25, 2000);
    set_amount(15, 26, 3000);
    set_amount(15, 27, 4000);
    set_amount(15, 29, 5000);
    set_amount(15, 31, 6000);
    set_amount(15, 48, 7000);
    set_amount(15, 52, 100);
    set_amount(15, 53, 200);
    set_amount(15, 55, 300);
    set_amount(15, 56, 400);
    check_box();
    type(4, 99999);
    type(12, 99999);
    calculate();
    EXPECT_EQ(line(1), 3000000);
    EXPECT_EQ(line(4), 0);
    EXPECT_EQ(line(7), 10000);
    EXPECT_EQ(line(8), 5000);
    EXPECT_EQ(line(9), 6000);
    EXPECT_EQ(line(12), 0);
    EXPECT_EQ(line(10), 3000000 + 6000 - 5000 + 10000);
    EXPECT_EQ(line(52), 7000);
    EXPECT_EQ(line(53), 300);
    EXPECT_EQ(line(54), 700);
}

TEST_F(NextYearEstimate, WithoutAFilingStatusNothingIsTaxed)
{
    for (char status : {' ', '0', '6', '\0'}) {
        SCOPED_TRACE(static_cast<int>(status));
        start(1);
        set_character(1, mv::filing_status, status);
        type(1, 20000000);
        // dependents, nonresident earnings and a Yonkers residence, with
        // other state taxes that would leave a state tax to surcharge
        swap_work_area(worksheet);
        set_count(worksheet, 17, 2);
        // A 'Y' on these lines calls for the city nonresident tax, the Yonkers surcharge and the
        // Yonkers nonresident tax, so the zeros below come from the missing filing status and not
        // from unanswered questions.
        for (int l : {23, 44, 46}) set_character(worksheet, l, 'Y');
        type(2, 2500000);
        type(3, 2500000);
        type(34, 100000);
        calculate();
        EXPECT_EQ(line(11), 0);
        EXPECT_EQ(line(13), 0);
        EXPECT_EQ(line(18), 0);
        EXPECT_EQ(line(20), 0);
        EXPECT_EQ(line(28), 0);
        EXPECT_EQ(line(24), 0);
        EXPECT_EQ(line(45), 0);
        EXPECT_EQ(line(47), 0);
        EXPECT_EQ(line(49), 100000);  // only the other taxes typed
        EXPECT_EQ(line(50), 0);
        EXPECT_EQ(line(51), 0);
    }
    // the same lines with a filing status
    set_character(1, mv::filing_status, '1');
    calculate();
    // The return of the last pass is still in place with its typed lines. Two dependents give
    // 1,000.00 each, and 25,000.00 of earnings keep an exclusion of 1,000.00, so 24,000.00 is
    // taxed at 0.45 % in the city and 0.50 % in Yonkers.
    EXPECT_EQ(line(18), 200000);
    EXPECT_EQ(line(24), percent_of(2500000 - 100000, 45));
    EXPECT_EQ(line(47), percent_of(2500000 - 100000, 50));
    EXPECT_GT(line(45), 0);
}

// Without a filing status the 20 % credit is not taken either, whatever its
// base (a very negative one once made a huge tax), and a typed NYC
// nonresident earnings tax that the worksheet does not compute stays and
// flows on.
TEST_F(NextYearEstimate, WithoutAFilingStatusNoCreditAndTypedTaxesStay)
{
    struct Case {
        int main_form;
        Money credit_base;
    };
    const Case cases[] = {{1, 46251}, {15, 46251}, {11, 46251}, {15, -200000000}, {1, -2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << c.main_form << " base " << c.credit_base);
        start(c.main_form);
        set_character(1, mv::filing_status, '9');
        type(29, c.credit_base);
        type(24, 13600);
        calculate();
        EXPECT_EQ(line(30), 0);
        EXPECT_EQ(line(31), 0);
        EXPECT_EQ(line(33), 0);
        EXPECT_EQ(line(43), 0);
        EXPECT_EQ(line(49), 0);
        for (int l : {24, 25, 27, 37, 41, 50}) {
            SCOPED_TRACE(l);
            EXPECT_EQ(line(l), 13600);
        }
        EXPECT_EQ(line(65) + line(69) + line(73) + line(77), 0);  // nothing this year to require
    }
    // with a filing status the credit is taken again
    start(1);
    type(29, 46251);
    calculate();
    // 20 % of 462.51 is 92.502, which rounds to 92.50.
    EXPECT_EQ(line(30), 9250);
}

TEST_F(NextYearEstimate, TypedOverLinesKeepTheUsersValues)
{
    start(1);
    type(1, 3000000);
    swap_work_area(worksheet);
    // The four answers call for the taxes that are typed over below. Without them, an unchanged
    // line could also mean that the worksheet had nothing to compute.
    set_character(worksheet, 21, 'Y');
    set_character(worksheet, 23, 'Y');
    set_character(worksheet, 44, 'Y');
    set_character(worksheet, 46, 'Y');
    for (int l : {22, 24, 26, 28, 45, 47}) {
        mark_override(l);
        type(l, 1111 * l);
    }
    calculate();
    for (int l : {22, 24, 26, 28, 45, 47}) {
        SCOPED_TRACE(l);
        EXPECT_EQ(line(l), 1111 * l);
    }
    EXPECT_EQ(line(25), 1111 * 22 + 1111 * 24);
    EXPECT_EQ(line(48), 1111 * 45 + 1111 * 47);
}

TEST_F(NextYearEstimate, NonresidentEarningsTaxKeepsItsValueWhenNotAnswered)
{
    start(1);
    type(24, 4321);
    calculate();
    EXPECT_EQ(line(24), 4321);
    // Yonkers' is cleared instead
    type(47, 4321);
    calculate();
    EXPECT_EQ(line(47), 0);
}

TEST_F(NextYearEstimate, ResidentReturnRunsTheWorksheetLast)
{
    start(1);
    set_amount(1, 23, 4000000);
    set_main_money(mv::state_withheld, 300000);
    recalculate_return();
    // the box is checked on a return calculated before
    check_box();
    recalculate_return();
    EXPECT_EQ(line(1), 4000000);
    EXPECT_EQ(line(58), 300000);
    EXPECT_EQ(line(52), main_money(mv::total_state_tax));
    EXPECT_GT(line(20), 0);
}

}  // namespace
