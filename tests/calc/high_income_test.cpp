// The worksheet for New York adjusted gross income over 100,000 dollars
// (form 16): the recapture between 100,000.00 and 150,000.00, the flat rate
// above it, and the lines left when the income is below the range.
#include <gtest/gtest.h>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/support/return_fixture.h"

namespace {

class HighIncomeTax : public fixture::ReturnFixture {
protected:
    int worksheet = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(1);
        worksheet = attach(16, 0, mv::state_tax);
    }
    void run(char status, Money agi, Money taxable)
    {
        set_main_char(mv::filing_status, status);
        set_main_money(mv::ny_agi_for_tax, agi);
        set_main_money(mv::taxable_income, taxable);
        calculate_high_income_tax(worksheet);
        swap_work_area(16);
    }
    Money line(int l) { return amount(16, l); }
};

TEST_F(HighIncomeTax, RecaptureRange)
{
    struct Case {
        Money agi, taxable;
        Money flat, schedule, over;
        const char* fraction;
        Money recaptured, tax;
    };
    // Single filers: above 65,000.00 the flat tax runs 358.75 ahead of the schedule.
    const Case cases[] = {
        // at the floor the worksheet gives the schedule tax
        {10000000, 9000000, 708750, 672875, 0, "    0.0000", 0, 672875},
        {10000001, 9400001, 740250, 704375, 1, "    0.0000", 0, 704375},
        {12345678, 11000000, 866250, 830375, 2345678, "    0.4691", 16829, 847204},
        {12500000, 11500000, 905625, 869750, 2500000, "    0.5000", 17938, 887688},
        // at the ceiling the whole difference: the flat tax
        {15000000, 14000000, 1102500, 1066625, 5000000, "    1.0000", 35875, 1102500},
    };
    for (const Case& c : cases) {
        set_main_money(mv::state_tax, -1);
        run('1', c.agi, c.taxable);
        EXPECT_EQ(line(0), c.agi);
        EXPECT_EQ(line(1), c.taxable);
        EXPECT_EQ(line(2), c.flat) << c.agi;
        EXPECT_EQ(line(3), c.schedule) << c.agi;
        EXPECT_EQ(line(4), c.flat - c.schedule) << c.agi;
        EXPECT_EQ(line(5), c.over) << c.agi;
        EXPECT_STREQ(text(16, 6), c.fraction) << c.agi;
        EXPECT_EQ(line(7), c.recaptured) << c.agi;
        EXPECT_EQ(line(8), c.tax) << c.agi;
        EXPECT_EQ(line(9), 0);
        EXPECT_EQ(line(10), 0);
        EXPECT_EQ(main_money(mv::state_tax), c.tax) << c.agi;
    }
}

TEST_F(HighIncomeTax, AboveTheCeilingTheFlatRate)
{
    run('1', 12500000, 11500000);  // leaves recapture lines filled
    run('1', 15000001, 14000001);
    for (int l = 0; l <= 8; ++l)
        if (l != 6) {
            EXPECT_EQ(line(l), 0) << "line " << l;
        }
    EXPECT_STREQ(text(16, 6), "          ");
    EXPECT_EQ(line(9), 14000001);
    EXPECT_EQ(line(10), 1102500);
    EXPECT_EQ(main_money(mv::state_tax), 1102500);
}

TEST_F(HighIncomeTax, BelowTheFloorClearsTheWorksheetAndLeavesTheTax)
{
    run('1', 15000001, 14000001);
    set_main_money(mv::state_tax, 4321);
    run('1', 9999999, 9000000);
    for (int l = 0; l <= 10; ++l)
        if (l != 6) {
            EXPECT_EQ(line(l), 0) << "line " << l;
        }
    EXPECT_STREQ(text(16, 6), "          ");
    EXPECT_EQ(main_money(mv::state_tax), 4321);
}

TEST_F(HighIncomeTax, WholeDollarOptionRoundsEveryAmount)
{
    WholeDollarOption on('Y');
    run('1', 12500000, 11500000);
    EXPECT_EQ(line(2), 905600);
    EXPECT_EQ(line(3), 869800);
    EXPECT_EQ(line(4), 35800);
    EXPECT_EQ(line(7), 17900);
    EXPECT_EQ(line(8), 887700);
    run('1', 20000000, 19000000);
    EXPECT_EQ(line(10), 1496300);  // 14,962.50 to dollars
}

TEST_F(HighIncomeTax, OtherStatusesUseTheirSchedules)
{
    for (char s : {'2', '3', '4', '5'}) {
        run(s, 12500000, 11500000);
        Money schedule = compute_tax(11500000, 'T', s);
        EXPECT_EQ(line(3), schedule) << s;
        EXPECT_EQ(line(8), schedule + percent_of(line(2) - schedule, 5000)) << s;
    }
    // without a valid status the return has no tax yet: the worksheet is
    // empty and the state tax 0
    for (char s : {' ', '0', '6'}) {
        for (Money agi : {12500000, 15000001}) {
            set_main_money(mv::state_tax, 4321);
            run(s, agi, agi - 1000000);
            for (int l = 0; l <= 10; ++l)
                if (l != 6) {
                    EXPECT_EQ(line(l), 0) << "status '" << s << "' line " << l;
                }
            EXPECT_EQ(main_money(mv::state_tax), 0);
        }
    }
}

}  // namespace
