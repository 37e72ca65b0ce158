// The DOS clock: the --clock text, the fixed clock and the local one.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/platform.h"

using platform::DosDate;
using platform::DosTime;

namespace {

// Exercises the program's clock in its three uses: parsing the --clock text, standing still at a
// set time, and following the host. The fixed clock is state that lasts from one test to the next,
// so the fixture releases it after each test; otherwise a time fixed in one test would be what the
// next one reads.
class DosClock : public ::testing::Test {
protected:
    void TearDown() override { platform::set_fixed_clock(false, DosDate{1980, 1, 1}, DosTime{0, 0, 0}); }
};

TEST_F(DosClock, ParsesTheClockOption) {
    // Two-digit years below 80 belong to the 2000s: 80 gives 1980, 79 gives 2079 and 00 gives
    // 2000, which is a leap year, so 02/29/00 passes while 02/29/91 does not. Month and day need
    // both their digits, and a trailing blank already spoils the text.
    const struct { const char* text; bool valid; DosDate date; DosTime time; } cases[] = {
        {"04/15/91 13:45", true, {1991, 4, 15}, {13, 45, 0}},
        {"12/31/80 00:00", true, {1980, 12, 31}, {0, 0, 0}},
        {"01/01/79 23:59", true, {2079, 1, 1}, {23, 59, 0}},
        {"01/01/00 00:00", true, {2000, 1, 1}, {0, 0, 0}},
        {"02/29/92 12:00", true, {1992, 2, 29}, {12, 0, 0}},
        {"02/29/00 12:00", true, {2000, 2, 29}, {12, 0, 0}},
        {"02/29/91 12:00", false, {}, {}},
        {"04/31/91 12:00", false, {}, {}},
        {"13/01/91 12:00", false, {}, {}},
        {"00/10/91 12:00", false, {}, {}},
        {"01/00/91 12:00", false, {}, {}},
        {"01/01/91 24:00", false, {}, {}},
        {"01/01/91 12:60", false, {}, {}},
        {"1/1/91 12:00", false, {}, {}},
        {"01-01-91 12:00", false, {}, {}},
        {"01/01/91 12:00 ", false, {}, {}},
        {"01/01/91", false, {}, {}},
        {"", false, {}, {}},
        {"ab/cd/ef gh:ij", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DosDate date{1, 2, 3};
        DosTime time{4, 5, 6};
        ASSERT_EQ(platform::parse_clock(c.text, date, time), c.valid);
        // After a refusal the contents of date and time are left unchecked, so callers should go
        // by the result alone.
        if (!c.valid) continue;
        EXPECT_EQ(date.year, c.date.year);
        EXPECT_EQ(date.month, c.date.month);
        EXPECT_EQ(date.day, c.date.day);
        EXPECT_EQ(time.hour, c.time.hour);
        EXPECT_EQ(time.minute, c.time.minute);
        EXPECT_EQ(time.second, 0);
    }
}

TEST_F(DosClock, AFixedClockStandsStill) {
    platform::set_fixed_clock(true, DosDate{1992, 4, 15}, DosTime{23, 59, 0});
    for (int i = 0; i < 2; ++i) {
        DosDate date = platform::get_date();
        DosTime time = platform::get_time();
        EXPECT_EQ(date.year, 1992);
        EXPECT_EQ(date.month, 4);
        EXPECT_EQ(date.day, 15);
        EXPECT_EQ(time.hour, 23);
        EXPECT_EQ(time.minute, 59);
        EXPECT_EQ(time.second, 0);
    }
}

TEST_F(DosClock, TheFreeClockIsLocalTime) {
    // With the flag false the date and time passed here must have no effect.
    platform::set_fixed_clock(false, DosDate{1992, 4, 15}, DosTime{23, 59, 0});
    // Read the host clock around ours; retry across a minute boundary.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::time_t before = std::time(nullptr);
        DosDate date = platform::get_date();
        DosTime time = platform::get_time();
        std::time_t after = std::time(nullptr);
        struct tm local;
        ::localtime_r(&before, &local);
        // The readings are comparable only if both host times lie in the same minute; seconds are
        // not compared, since they may move on in between.
        if (before / 60 != after / 60) continue;
        EXPECT_EQ(date.year, local.tm_year + 1900);
        EXPECT_EQ(date.month, local.tm_mon + 1);
        EXPECT_EQ(date.day, local.tm_mday);
        EXPECT_EQ(time.hour, local.tm_hour);
        EXPECT_EQ(time.minute, local.tm_min);
        return;
    }
}

}  // namespace
