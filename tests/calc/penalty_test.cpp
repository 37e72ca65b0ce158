// The estimated payments (form 8) and the underpayment penalty (form 10):
// the short and regular methods, payments that cover installments only in
// part, dates in and out of the year, and the paths from form 8 and to the
// main return.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "screen/screen.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/support/return_fixture.h"

namespace {

constexpr int payments_form = 8;
constexpr int penalty_form = 10;
constexpr int resident_payments_line = 110;
constexpr int resident_penalty_line = 117;
constexpr uint8_t override_mark = 0x80;

class UnderpaymentPenalty : public fixture::ReturnFixture {
protected:
    int penalty_entry = 0;

    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
        penalty_entry = attach(penalty_form, 0, resident_penalty_line);
    }
    void type(int line, Money value)
    {
        swap_work_area(penalty_form);
        set_amount(penalty_form, line, value);
    }
    void date(int line, const char* value)
    {
        swap_work_area(penalty_form);
        set_text(penalty_form, line, value);
    }
    void answer(int line, char value)
    {
        swap_work_area(penalty_form);
        set_character(penalty_form, line, value);
    }
    void mark_override(int line) { forms.form_links[penalty_form][line] = override_mark; }
    Money line(int l)
    {
        swap_work_area(penalty_form);
        return amount(penalty_form, l);
    }
    int16_t days(int l)
    {
        swap_work_area(penalty_form);
        return count(penalty_form, l);
    }
    std::string text_of(int l)
    {
        swap_work_area(penalty_form);
        return text(penalty_form, l);
    }
    char answer_of(int l)
    {
        swap_work_area(penalty_form);
        return character(penalty_form, l);
    }
    void calculate() { calculate_form(penalty_entry); }

    // A tax of 10,000.00 with 2,000.00 withheld, a prior-year tax of
    // 8,000.00 (so 2,000.00 due each quarter) and three payments, the
    // second of which comes late and covers the second installment only
    // in part; the balance of 3,500.00 is paid with the return.
    void regular_case()
    {
        set_main_money(mv::total_tax, 1000000);
        set_main_money(mv::total_payments, 650000);
        set_main_money(mv::state_withheld, 200000);
        answer(0, 'Y');
        answer(1, 'Y');
        answer(2, 'N');
        type(22, 800000);
        type(8, 150000);
        date(9, "04-15-91");
        type(10, 100000);
        date(11, "07-15-91");
        type(12, 200000);
        date(13, "09-15-91");
        // the balance as the previous run left it
        type(16, 350000);
    }
};

TEST_F(UnderpaymentPenalty, RegularMethodChargesTheLateInstallments)
{
    regular_case();
    calculate();

    // the withholding is spread evenly over the four periods
    EXPECT_EQ(line(3), 50000);
    EXPECT_EQ(line(4), 50000);
    EXPECT_EQ(line(5), 50000);
    EXPECT_EQ(line(6), 50000);
    EXPECT_EQ(text_of(17), "04-15-92");
    EXPECT_EQ(line(16), 350000);
    EXPECT_EQ(line(18), 1000000);
    EXPECT_EQ(line(19), 900000);
    EXPECT_EQ(line(20), 200000);
    EXPECT_EQ(line(21), 800000);
    EXPECT_EQ(line(23), 800000);

    struct Period {
        int required, paid, available, balance, underpayment;
        Money r, p, a, b, u;
    };
    const Period periods[] = {
        {32, 33, 34, 35, 36, 200000, 200000, 200000, 0, 0},
        {37, 38, 40, 41, 42, 200000, 50000, 50000, -150000, 150000},
        {43, 44, 46, 47, 48, 200000, 350000, 200000, 0, 0},
        {49, 50, 52, 53, 54, 200000, 50000, 50000, -150000, 150000},
    };
    for (const Period& p : periods) {
        SCOPED_TRACE(p.required);
        EXPECT_EQ(line(p.required), p.r);
        EXPECT_EQ(line(p.paid), p.p);
        EXPECT_EQ(line(p.available), p.a);
        EXPECT_EQ(line(p.balance), p.b);
        EXPECT_EQ(line(p.underpayment), p.u);
    }
    EXPECT_EQ(line(39), 0);
    EXPECT_EQ(line(45), -150000);
    EXPECT_EQ(line(51), 0);

    // period 1 was paid on time: nothing charged
    EXPECT_EQ(text_of(56), "        ");
    EXPECT_EQ(days(57), 0);
    EXPECT_EQ(line(59), 0);
    // period 2 was made good by the payment of 07-15-91, which covers it
    // only in part: the rest of that payment goes to period 3
    EXPECT_EQ(text_of(60), "07-15-91");
    EXPECT_EQ(days(61), 30);
    EXPECT_EQ(text_of(62), "0.00740");
    EXPECT_EQ(line(63), 1109);  // 1,500.00 x 30 x (1 / 365) x 0.09, truncated
    EXPECT_EQ(text_of(64), "        ");
    EXPECT_EQ(line(71), 0);
    // period 4 waits for the payment with the return: the whole period
    EXPECT_EQ(text_of(72), "04-15-92");
    EXPECT_EQ(days(73), 91);
    EXPECT_EQ(text_of(74), "0.01988");
    EXPECT_EQ(line(75), 2982);
    EXPECT_EQ(line(76), 1109 + 2982);
    EXPECT_EQ(main_money(mv::penalty), 1109 + 2982);
    // the short method's lines stay clear
    EXPECT_EQ(line(28), 0);
    EXPECT_EQ(line(31), 0);
}

TEST_F(UnderpaymentPenalty, PaymentsCountInDateOrderWhateverLineTheyAreOn)
{
    struct Payment {
        Money amount;
        const char* date;
    };
    const std::vector<Payment> in_order = {
        {150000, "04-15-91"}, {100000, "07-15-91"}, {200000, "09-15-91"}, {0, "        "}};
    std::vector<Payment> shuffled = in_order;
    std::vector<Money> penalties;
    std::vector<int> ordering = {0, 1, 2, 3};
    do {
        regular_case();
        for (int i = 0; i < 4; ++i) {
            type(8 + 2 * i, in_order[ordering[i]].amount);
            date(9 + 2 * i, in_order[ordering[i]].date);
        }
        calculate();
        SCOPED_TRACE(testing::Message() << ordering[0] << ordering[1] << ordering[2] << ordering[3]);
        EXPECT_EQ(line(38), 50000);
        EXPECT_EQ(line(44), 350000);
        EXPECT_EQ(text_of(60), "07-15-91");
        EXPECT_EQ(main_money(mv::penalty), 1109 + 2982);
    } while (std::next_permutation(ordering.begin(), ordering.end()));
}

TEST_F(UnderpaymentPenalty, ShortMethodChargesOneFactorLessTheEarlyDays)
{
    set_main_money(mv::total_tax, 1000000);
    set_main_money(mv::state_withheld, 200000);
    answer(0, 'Y');
    answer(1, 'Y');
    answer(2, '_');  // unanswered counts as yes
    type(22, 800000);
    type(8, 100000);
    type(10, 100000);
    type(12, 0);
    date(17, "03-16-92");
    calculate();

    EXPECT_EQ(answer_of(2), 'Y');
    EXPECT_EQ(line(24), 200000);
    EXPECT_EQ(line(25), 200000);
    EXPECT_EQ(line(26), 400000);
    EXPECT_EQ(line(27), 400000);
    EXPECT_EQ(line(28), 22884);  // 4,000.00 x 0.05721
    EXPECT_EQ(text_of(29), "03-16-92");
    EXPECT_EQ(line(30), 2520);  // 30 days (1992 has 02-29) x 4,000.00 x 0.00021
    EXPECT_EQ(line(31), 22884 - 2520);
    EXPECT_EQ(main_money(mv::penalty), 22884 - 2520);
    // the regular method's lines are cleared
    EXPECT_EQ(line(32), 0);
    EXPECT_EQ(line(49), 0);
    EXPECT_EQ(line(76), 0);
    EXPECT_EQ(text_of(72), "        ");
}

TEST_F(UnderpaymentPenalty, ShortMethodReductionNeverGoesBelowZero)
{
    set_main_money(mv::total_tax, 1000000);
    answer(0, 'Y');
    answer(1, 'Y');
    answer(2, 'Y');
    type(22, 1000000);
    // paid long before the filing date: the reduction exceeds the charge
    date(17, "01-01-60");
    calculate();
    EXPECT_GT(line(30), line(28));
    EXPECT_EQ(line(31), 0);
    EXPECT_EQ(main_money(mv::penalty), 0);
}

TEST_F(UnderpaymentPenalty, AnswersChooseTheMethod)
{
    struct Case {
        char equal_withholding, equal_installments, short_method;
        char expect_0, expect_1, expect_2;
    };
    const Case cases[] = {
        {'Y', 'Y', 'Y', 'Y', 'Y', 'Y'}, {'_', '_', '_', 'Y', 'Y', 'Y'}, {'Y', 'Y', 'N', 'Y', 'Y', 'N'},
        {'N', 'Y', 'Y', 'N', 'Y', 'N'}, {'Y', 'N', 'Y', 'Y', 'N', 'N'}, {'x', 'N', ' ', 'Y', 'N', 'N'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.equal_withholding << c.equal_installments << c.short_method);
        answer(0, c.equal_withholding);
        answer(1, c.equal_installments);
        answer(2, c.short_method);
        calculate();
        EXPECT_EQ(answer_of(0), c.expect_0);
        EXPECT_EQ(answer_of(1), c.expect_1);
        EXPECT_EQ(answer_of(2), c.expect_2);
    }
}

TEST_F(UnderpaymentPenalty, UnderOneHundredDollarsOwedClearsBothMethods)
{
    regular_case();
    calculate();
    ASSERT_GT(main_money(mv::penalty), 0);
    // line 21 of 99.99: withholding just short of the tax
    set_main_money(mv::state_withheld, 1000000 - 9999);
    calculate();
    EXPECT_EQ(line(21), 9999);
    for (int l : {24, 25, 26, 27, 28, 30, 31, 32, 36, 42, 49, 54, 59, 63, 71, 75, 76}) {
        SCOPED_TRACE(l);
        EXPECT_EQ(line(l), 0);
    }
    EXPECT_EQ(days(61), 0);
    EXPECT_EQ(days(73), 0);
    EXPECT_EQ(text_of(60), "        ");
    EXPECT_EQ(text_of(29), "        ");
    EXPECT_EQ(text_of(62), "       ");
    EXPECT_EQ(main_money(mv::penalty), 0);
}

TEST_F(UnderpaymentPenalty, WithholdingSplitLeavesTheRemainderOnTheLastPeriod)
{
    for (char option : {'N', 'Y'}) {
        SCOPED_TRACE(option);
        WholeDollarOption whole(option);
        set_main_money(mv::state_withheld, 50001);
        set_main_money(mv::city_withheld, 30001);
        set_main_money(mv::yonkers_withheld, 20001);
        answer(0, 'Y');
        calculate();
        EXPECT_EQ(line(3), 25000);
        EXPECT_EQ(line(4), 25000);
        EXPECT_EQ(line(5), 25000);
        EXPECT_EQ(line(6), 25003);
        EXPECT_EQ(line(20), 100003);
    }
}

TEST_F(UnderpaymentPenalty, WithholdingOfOnePeriodCanBeTypedOver)
{
    set_main_money(mv::state_withheld, 100000);
    answer(0, 'Y');
    type(4, 40000);
    mark_override(4);
    calculate();
    EXPECT_EQ(line(3), 25000);
    EXPECT_EQ(line(4), 40000);
    EXPECT_EQ(line(5), 25000);
    EXPECT_EQ(line(6), 10000);
    // answered "N", the typed withholding is kept and the rest is period 4's
    answer(0, 'N');
    type(3, 70000);
    type(5, 0);
    calculate();
    EXPECT_EQ(line(3), 70000);
    EXPECT_EQ(line(6), -10000);
}

// A first-period shortfall made good by one later payment.
TEST_F(UnderpaymentPenalty, FirstPeriodIsChargedForTheDaysUntilItWasPaid)
{
    struct Case {
        const char* paid_on;
        const char* date_line;
        int16_t days;
        const char* factor;
        Money penalty;
    };
    // 2,000.00 short for 30 days: 2,000.00 x 30 x (1 / 365) x 0.09
    const Case cases[] = {
        {"05-15-91", "05-15-91", 30, "0.00740", 1479},
        {"06-15-91", "06-15-91", 61, "0.01504", 3008},
        {"08-01-91", "06-15-91", 61, "0.01504", 3008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid_on);
        set_main_money(mv::total_tax, 1000000);
        set_main_money(mv::total_payments, 1000000);
        answer(0, 'N');
        answer(1, 'Y');
        type(22, 800000);
        type(8, 800000);
        date(9, c.paid_on);
        calculate();
        EXPECT_EQ(line(36), 200000);
        EXPECT_EQ(text_of(56), c.date_line);
        EXPECT_EQ(days(57), c.days);
        EXPECT_EQ(text_of(58), c.factor);
        EXPECT_EQ(line(59), c.penalty);
    }
}

TEST_F(UnderpaymentPenalty, NothingPaidUntilTheReturnChargesEveryWholePeriod)
{
    set_main_money(mv::total_tax, 1000000);
    answer(0, 'N');
    answer(1, 'Y');
    type(22, 800000);
    type(16, 1000000);
    calculate();
    struct Case {
        int date_line;
        const char* date;
        int days_line;
        int16_t days;
        int factor_line;
        const char* factor;
    };
    const Case cases[] = {
        {56, "06-15-91", 57, 61, 58, "0.01504"},
        {60, "09-15-91", 61, 92, 62, "0.02268"},
        {64, "12-31-91", 65, 107, 66, "0.02638"},
        {67, "01-15-92", 68, 15, 69, "0.00327"},
        {72, "04-15-92", 73, 91, 74, "0.01988"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(text_of(c.date_line), c.date);
        EXPECT_EQ(days(c.days_line), c.days);
        EXPECT_EQ(text_of(c.factor_line), c.factor);
    }
    EXPECT_EQ(text_of(70), "0.02965");
    // the shortfalls add up from period to period
    EXPECT_EQ(line(36), 200000);
    EXPECT_EQ(line(42), 400000);
    EXPECT_EQ(line(48), 600000);
    EXPECT_EQ(line(54), 800000);
    EXPECT_EQ(line(59), 3008);
    EXPECT_EQ(line(63), 9072);
    EXPECT_EQ(line(71), 17790);
    EXPECT_EQ(line(75), 15904);
    EXPECT_EQ(main_money(mv::penalty), 3008 + 9072 + 17790 + 15904);
}

// A third installment made good on one date; the first is paid late on
// 06-15-91 and the fourth with the return.
TEST_F(UnderpaymentPenalty, ThirdPeriodChargesItsDaysInEachYear)
{
    struct Case {
        const char* paid_on;
        const char* date_1991;
        int16_t days_1991;
        const char* factor_1991;
        const char* date_1992;
        int16_t days_1992;
        const char* factor_1992;
        const char* factor;
        Money penalty;
    };
    const Case cases[] = {
        // paid within 1991: no days of 1992, never a negative charge
        {"10-15-91", "10-15-91", 30, "0.00740", "10-15-91", 0, "0.00000", "0.00740", 1479},
        {"12-31-91", "12-31-91", 107, "0.02638", "12-31-91", 0, "0.00000", "0.02638", 5276},
        // paid in 1992: the whole of 1991 and the days of 1992
        {"01-05-92", "12-31-91", 107, "0.02638", "01-05-92", 5, "0.00109", "0.02747", 5494},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid_on);
        set_main_money(mv::total_tax, 1000000);
        set_main_money(mv::total_payments, 800000);
        answer(0, 'N');
        answer(1, 'Y');
        type(22, 800000);
        type(8, 400000);
        date(9, "06-15-91");
        type(10, 200000);
        date(11, c.paid_on);
        type(16, 200000);
        calculate();
        EXPECT_EQ(line(36), 200000);
        EXPECT_EQ(line(42), 0);
        EXPECT_EQ(line(48), 200000);
        EXPECT_EQ(text_of(64), c.date_1991);
        EXPECT_EQ(days(65), c.days_1991);
        EXPECT_EQ(text_of(66), c.factor_1991);
        EXPECT_EQ(text_of(67), c.date_1992);
        EXPECT_EQ(days(68), c.days_1992);
        EXPECT_EQ(text_of(69), c.factor_1992);
        EXPECT_EQ(text_of(70), c.factor);
        EXPECT_EQ(line(71), c.penalty);
        EXPECT_EQ(line(59), 3008);
        EXPECT_EQ(line(75), 3976);
        EXPECT_EQ(main_money(mv::penalty), 3008 + c.penalty + 3976);
    }
}

TEST_F(UnderpaymentPenalty, WithoutAFilingStatusNoPenaltyIsCharged)
{
    for (char status : {' ', '0', '6', '\0'}) {
        SCOPED_TRACE(static_cast<int>(status));
        regular_case();
        set_main_char(mv::filing_status, status);
        calculate();
        for (int l : {31, 59, 63, 71, 75, 76}) EXPECT_EQ(line(l), 0) << l;
        EXPECT_EQ(text_of(60), "        ");
        EXPECT_EQ(main_money(mv::penalty), 0);
        answer(2, 'Y');
        calculate();
        EXPECT_EQ(line(28), 0);
        EXPECT_EQ(main_money(mv::penalty), 0);
    }
    set_main_char(mv::filing_status, '1');
    regular_case();
    calculate();
    EXPECT_EQ(main_money(mv::penalty), 1109 + 2982);
}

TEST_F(UnderpaymentPenalty, BlankBalanceDateBecomesTheFilingDateFirst)
{
    date(17, "        ");
    calculate();
    EXPECT_EQ(text_of(17), "04-15-92");
    date(17, "03-01-92");
    calculate();
    EXPECT_EQ(text_of(17), "03-01-92");
}

TEST_F(UnderpaymentPenalty, PaymentEntriesAreTakenBeforeTheBalanceIsRecomputed)
{
    // The balance paid on 12-01-91 falls in period 4 (the withholding of
    // 01-15-92 is then the latest entry and counts nowhere). The entries
    // are read before this run computes the balance, so the first run
    // counts the balance the line held, the next one the new balance.
    regular_case();
    type(16, 0);
    date(17, "12-01-91");
    calculate();
    EXPECT_EQ(line(16), 350000);
    EXPECT_EQ(line(50), 0);
    calculate();
    EXPECT_EQ(line(50), 350000);
    EXPECT_EQ(line(54), 0);
}

TEST_F(UnderpaymentPenalty, DatesOutsideTheYearNeverCrash)
{
    // invalid months and years count as day 0; days of 99 run past the
    // month; a year far ahead gives day counts above the year
    const char* odd_dates[] = {"13-01-91", "00-00-00", "12-99-91", "01-01-59", "12-31-99",
                               "ab-cd-ef", "        ", "99-99-99"};
    for (const char* d1 : odd_dates) {
        for (const char* d2 : odd_dates) {
            SCOPED_TRACE(testing::Message() << d1 << " / " << d2);
            regular_case();
            date(9, d1);
            date(11, d2);
            date(17, d2);
            calculate();
            calculate();
            // the result is the same on every run with the same lines
            Money once = main_money(mv::penalty);
            date(17, d2);
            calculate();
            EXPECT_EQ(main_money(mv::penalty), once);
        }
    }
}

TEST_F(UnderpaymentPenalty, TypedDatePaidKeepsTheUsersDateAndCountsFromIt)
{
    regular_case();
    date(60, "12-31-99");
    mark_override(60);
    calculate();
    EXPECT_EQ(text_of(60), "12-31-99");
    // 12-31-99 is day 14600, the second due date day 11481
    EXPECT_EQ(days(61), 14600 - 11481);
    EXPECT_GT(line(63), 0);
}

TEST_F(UnderpaymentPenalty, UnequalInstallmentsUseTheTypedAmounts)
{
    regular_case();
    answer(1, 'N');
    type(32, 100000);
    type(37, 300000);
    type(43, 100000);
    calculate();
    EXPECT_EQ(answer_of(2), 'N');
    EXPECT_EQ(line(32), 100000);
    EXPECT_EQ(line(37), 300000);
    EXPECT_EQ(line(43), 100000);
    EXPECT_EQ(line(49), 800000 - 500000);
    // period 1 now has 1,000.00 over, carried into period 2
    EXPECT_EQ(line(35), 100000);
    EXPECT_EQ(line(39), 100000);
}

TEST_F(UnderpaymentPenalty, ResidentReturnTakesThePenaltyFromItsPayments)
{
    attach(payments_form, 0, resident_payments_line);
    swap_work_area(payments_form);
    set_amount(payments_form, 1, 20000);
    set_amount(payments_form, 2, 20000);
    answer(0, 'Y');
    answer(1, 'Y');
    answer(2, 'N');
    type(22, 800000);
    date(9, "04-15-91");
    date(11, "07-15-91");
    set_character(1, mv::filing_status, '1');
    set_amount(1, 23, 5000000);  // wages
    recalculate_return();

    // form 8's payments reach the main return and the penalty worksheet
    EXPECT_EQ(main_money(mv::estimated_payments), 40000);
    EXPECT_EQ(line(8), 20000);
    EXPECT_EQ(line(10), 20000);
    EXPECT_EQ(line(18), main_money(mv::total_tax));
    EXPECT_EQ(line(16), main_money(mv::balance_due));
    EXPECT_EQ(line(23), percent_of(main_money(mv::total_tax), 9000));
    EXPECT_EQ(line(33), 20000);
    EXPECT_GT(line(36), 0);
    EXPECT_GT(main_money(mv::penalty), 0);
    EXPECT_EQ(main_money(mv::penalty), line(76) + line(31));
    EXPECT_EQ(main_char(mv::penalty_box), 'X');
}

class EstimatedPayments : public fixture::ReturnFixture {
protected:
    int entry = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
        entry = attach(payments_form, 0, resident_payments_line);
    }
};

TEST_F(EstimatedPayments, TotalGoesToTheReturnAndEachPaymentIsCarried)
{
    const Money payments[] = {10001, 20000, -3000, 0, 45000, 99};
    swap_work_area(payments_form);
    for (int i = 0; i < 6; ++i) set_amount(payments_form, i, payments[i]);
    calculate_form(entry);
    swap_work_area(payments_form);
    EXPECT_EQ(amount(payments_form, 6), 10001 + 20000 - 3000 + 45000 + 99);
    EXPECT_EQ(main_money(mv::estimated_payments), 10001 + 20000 - 3000 + 45000 + 99);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(carried_values.estimate_payments[i], payments[i]);
}

TEST_F(EstimatedPayments, TotalStaysInRangeForHugePayments)
{
    swap_work_area(payments_form);
    for (int i = 0; i < 6; ++i) set_amount(payments_form, i, 2000000000);
    calculate_form(entry);
    swap_work_area(payments_form);
    EXPECT_EQ(amount(payments_form, 6), INT32_MAX);
}

}  // namespace
