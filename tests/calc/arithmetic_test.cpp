// Whole-dollar rounding, percentages and ratios, with the whole-dollar
// option off and on.
#include <gtest/gtest.h>

#include <climits>

#include "calc/calc.h"
#include "tests/calc/whole_dollar_option.h"

namespace {

struct RoundCase {
    Money amount;
    char option;
    Money expected;
};

TEST(RoundToDollars, HalfAwayFromZeroOnlyWithTheOption)
{
    const RoundCase cases[] = {
        {12349, 'Y', 12300}, {12350, 'Y', 12400}, {-12350, 'Y', -12400},
        {-12349, 'Y', -12300}, {49, 'Y', 0}, {50, 'Y', 100},
        {-49, 'Y', 0}, {-50, 'Y', -100}, {0, 'Y', 0},
        {12300, 'Y', 12300}, {199, 'Y', 200},
        {INT32_MIN, 'Y', -2147483600}, {INT32_MAX, 'Y', 2147483600},
        // any other option value is off
        {12349, 'N', 12349}, {-50, 'N', -50}, {50, ' ', 50}, {12350, 'y', 12350},
    };
    for (const RoundCase& c : cases) {
        WholeDollarOption option(c.option);
        EXPECT_EQ(round_to_dollars(c.amount), c.expected)
            << c.amount << " with option '" << c.option << "'";
    }
}

TEST(RoundToDollars, WholeDollarRoundingIgnoresTheOption)
{
    WholeDollarOption option('N');
    EXPECT_EQ(round_whole_dollars(12349), 12300);
    EXPECT_EQ(round_whole_dollars(12350), 12400);
    EXPECT_EQ(round_whole_dollars(-12350), -12400);
}

struct PercentCase {
    Money amount;
    int32_t rate;
    char option;
    Money expected;
};

TEST(PercentOf, RoundsHalfCentsAwayFromZero)
{
    const PercentCase cases[] = {
        {1, 5000, 'N', 1},        // half a cent rounds up
        {-1, 5000, 'N', -1},      // and down for a negative amount
        {3, 5000, 'N', 2},
        {-3, 5000, 'N', -2},
        {0, 5000, 'N', 0},
        {0, 0, 'N', 0},
        {12345, 0, 'N', 0},
        {12345, 10000, 'N', 12345},
        {12345, 10000, 'Y', 12300},
        {12345, 2000, 'N', 2469},  // 2,469.0
        {12349, 5000, 'N', 6175},
        {12349, 5000, 'Y', 6200},
        {-12349, 5000, 'Y', -6200},
        {1000, -2000, 'N', -200},
        {100000, 2000, 'N', 20000},
        {1234567, 2500, 'N', 308642},
        {1234567, 2500, 'Y', 308600},
        // Single precision: 268.45 x 50 % comes out at 134.22499..., so the
        // half cent is lost; the returns of 1991 printed 134.22.
        {26845, 5000, 'N', 13422},
    };
    for (const PercentCase& c : cases) {
        WholeDollarOption option(c.option);
        EXPECT_EQ(percent_of(c.amount, c.rate), c.expected)
            << c.amount << " x " << c.rate << " with option '" << c.option << "'";
    }
}

TEST(PercentOf, HugeProductsStayInRange)
{
    WholeDollarOption option('N');
    EXPECT_EQ(percent_of(INT32_MAX, 20000), INT32_MAX);
    EXPECT_EQ(percent_of(INT32_MIN, 20000), INT32_MIN);
}

struct RatioCase {
    Money part;
    Money whole;
    int32_t expected;
};

TEST(RatioOf, HundredthsOfAPercentRoundedHalfUp)
{
    const RatioCase cases[] = {
        {1, 3, 3333},
        {2, 3, 6667},
        {3, 2, 15000},  // not capped
        {5, 5, 10000},
        {0, 5, 0},
        {25000000, 50000000, 5000},
        {1, 20000, 1},  // exactly half a hundredth rounds up
        {0, 0, 0},
        {12345, 0, 0},
        {-12345, 0, 0},
        // negative ratios: the same shift, then truncation toward zero
        {-1, 3, -3332},
        {-3, 2, -14999},
    };
    for (const RatioCase& c : cases)
        EXPECT_EQ(ratio_of(c.part, c.whole), c.expected) << c.part << " / " << c.whole;
}

TEST(RatioOf, IgnoresTheWholeDollarOption)
{
    WholeDollarOption option('Y');
    EXPECT_EQ(ratio_of(1, 3), 3333);
}

}  // namespace
