// The settled recalculation: whole returns with the main form last until a
// round changes nothing, so that the figures are the same whichever road
// brought the return there and settling again changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/support/return_fixture.h"

namespace {

class SettledReturn : public fixture::ReturnFixture {
protected:
    // Every value of every copy, the main form's and the carried amounts.
    std::vector<Money> figures()
    {
        std::vector<Money> out;
        for (int k = 0; k <= return_list.last_form_index; ++k) {
            make_current(k);
            const int f = return_list.list[k].form;
            for (int line = 0; line <= forms.form_table[f].last_line; ++line) out.push_back(amount(f, line));
        }
        out.push_back(carried_values.attach_line_14);
        out.push_back(carried_values.credit9_first);
        return out;
    }
};

TEST_F(SettledReturn, TheAttachmentSeesTheMainFormsFinalCredits)
{
    // Form 2's line 14 is cut by the credits the main form has left over,
    // which the main form works out after running the attachment: one
    // whole recalculation of a freshly typed return leaves the main form's
    // tax behind the attachment's final figure.
    new_return(1);
    set_main_char(mv::filing_status, '1');
    set_amount(1, 23, 500000);
    const int attachment = attach(2, 0, 87);
    set_amount(2, 14, 50000);
    recalculate_return();
    EXPECT_EQ(main_money(mv::total_tax), 50000);

    settle_return();
    EXPECT_EQ(main_money(mv::total_tax), 42500);
    make_current(attachment);
    EXPECT_EQ(amount(2, 18), 42500);

    const std::vector<Money> settled = figures();
    settle_return();
    EXPECT_EQ(figures(), settled);
    recalculate_return();
    recalculate_chain(0);
    EXPECT_EQ(figures(), settled) << "a whole recalculation of a settled return changes it";
}

TEST_F(SettledReturn, TheMainFormHasTheLastWordOnACappedLine)
{
    // A joint return excludes at most 40,000.00 of pensions; the statement
    // on the line adds up to more, and writes its total there when it runs.
    new_return(1);
    set_main_char(mv::filing_status, '2');
    set_amount(1, 23, 9000000);
    constexpr int pension_line = 52;
    attach(7, 0, pension_line);
    set_amount(7, 4, 5000000);
    set_amount(7, 6, 2068105);
    recalculate_return();
    EXPECT_EQ(main_money(static_cast<mv::Field>(pension_line)), 7068105) << "the statement ran last";
    settle_return();
    EXPECT_EQ(main_money(static_cast<mv::Field>(pension_line)), 4000000);
    const std::vector<Money> settled = figures();
    settle_return();
    EXPECT_EQ(figures(), settled);
}

TEST_F(SettledReturn, AReturnOfTheMainFormAloneSettlesAtOnce)
{
    new_return(15);
    set_main_char(mv::filing_status, '1');
    set_amount(15, 23, 2200000);
    settle_return();
    const std::vector<Money> settled = figures();
    EXPECT_GT(main_money(mv::total_tax), 0);
    settle_return();
    EXPECT_EQ(figures(), settled);
}

TEST_F(SettledReturn, ASettledReturnIsSettledAgainOnceChangedOrUnderTheOtherWholeDollarSetting)
{
    // What settling the same figures from scratch gives.
    auto fresh = [&](Money wages) {
        new_return(15);
        set_main_char(mv::filing_status, '1');
        set_amount(15, 23, wages);
        settle_return();
        return figures();
    };
    const std::vector<Money> cents = fresh(8000077);
    const std::vector<Money> other = fresh(9100077);
    std::vector<Money> whole;
    {
        WholeDollarOption option('Y');
        whole = fresh(8000077);
    }
    ASSERT_NE(whole, cents) << "the whole-dollar setting makes no difference to this return";

    fresh(8000077);
    set_amount(15, 23, 9100077);
    settle_return();
    EXPECT_EQ(figures(), other) << "a typed change after settling";

    fresh(8000077);
    WholeDollarOption option('Y');
    settle_return();
    EXPECT_EQ(figures(), whole) << "the whole-dollar setting changed after settling";
}

}  // namespace
