// The twelve graduated rate schedules of the 1991 law: the state and New
// York City taxes of the return year and of the following year's estimate.
// Lower bounds and bases are whole dollars, so a base can be a few cents off
// the exact sum of the brackets below it; the bases are the law's figures.
#include "calc/calc.h"

namespace {

constexpr Money dollars(int32_t whole) { return whole * 100; }

}  // namespace

#define END_ROW {schedule_end_mark, 999999, 9999.0f}

// State tax, return year.
const ScheduleRow schedule_t1[] = {
    {dollars(0), dollars(0), 0.04f},
    {dollars(5500), dollars(220), 0.05f},
    {dollars(8000), dollars(345), 0.06f},
    {dollars(11000), dollars(525), 0.07f},
    {dollars(13000), dollars(665), 0.07875f},
    {dollars(65000), dollars(4760), 0.07875f},
    END_ROW};

const ScheduleRow schedule_t2[] = {
    {dollars(0), dollars(0), 0.04f},
    {dollars(11000), dollars(440), 0.05f},
    {dollars(16000), dollars(690), 0.06f},
    {dollars(22000), dollars(1050), 0.07f},
    {dollars(26000), dollars(1330), 0.07875f},
    {dollars(65000), dollars(4401), 0.07875f},
    END_ROW};

const ScheduleRow schedule_t4[] = {
    {dollars(0), dollars(0), 0.04f},
    {dollars(7500), dollars(300), 0.05f},
    {dollars(11000), dollars(475), 0.06f},
    {dollars(15000), dollars(715), 0.07f},
    {dollars(17000), dollars(855), 0.07875f},
    {dollars(65000), dollars(4635), 0.07875f},
    END_ROW};

// New York City resident tax, return year.
const ScheduleRow schedule_c1[] = {
    {dollars(0), dollars(0), 0.0251f},
    {dollars(8000), dollars(201), 0.0308f},
    {dollars(9000), dollars(232), 0.0366f},
    {dollars(15000), dollars(451), 0.0428f},
    {dollars(25000), dollars(879), 0.0440f},
    {dollars(60000), dollars(2419), 0.0446f},
    {dollars(65000), dollars(2642), 0.0446f},
    END_ROW};

const ScheduleRow schedule_c2[] = {
    {dollars(0), dollars(0), 0.0251f},
    {dollars(14400), dollars(361), 0.0308f},
    {dollars(15500), dollars(395), 0.0366f},
    {dollars(27000), dollars(816), 0.0428f},
    {dollars(45000), dollars(1587), 0.0440f},
    {dollars(65000), dollars(2467), 0.0440f},
    {dollars(108000), dollars(4359), 0.0446f},
    END_ROW};

const ScheduleRow schedule_c4[] = {
    {dollars(0), dollars(0), 0.0251f},
    {dollars(8800), dollars(221), 0.0366f},
    {dollars(16500), dollars(503), 0.0428f},
    {dollars(27500), dollars(974), 0.0440f},
    {dollars(65000), dollars(2624), 0.0440f},
    {dollars(66000), dollars(2668), 0.0446f},
    END_ROW};

// State tax, following year.
const ScheduleRow schedule_n1[] = {
    {dollars(0), dollars(0), 0.0455f},
    {dollars(6500), dollars(296), 0.0555f},
    {dollars(9500), dollars(462), 0.0655f},
    {dollars(12500), dollars(659), 0.0759375f},
    END_ROW};

const ScheduleRow schedule_n2[] = {
    {dollars(0), dollars(0), 0.0455f},
    {dollars(13000), dollars(592), 0.0555f},
    {dollars(19000), dollars(925), 0.0655f},
    {dollars(25000), dollars(1318), 0.0759375f},
    END_ROW};

const ScheduleRow schedule_n4[] = {
    {dollars(0), dollars(0), 0.0455f},
    {dollars(9000), dollars(410), 0.0555f},
    {dollars(14000), dollars(687), 0.0655f},
    {dollars(19000), dollars(1015), 0.0759375f},
    END_ROW};

// New York City tax, following year.
const ScheduleRow schedule_m1[] = {
    {dollars(0), dollars(0), 0.0251f},
    {dollars(8000), dollars(201), 0.0308f},
    {dollars(9000), dollars(232), 0.0366f},
    {dollars(15000), dollars(451), 0.0428f},
    {dollars(25000), dollars(879), 0.0440f},
    {dollars(60000), dollars(2419), 0.0446f},
    END_ROW};

const ScheduleRow schedule_m2[] = {
    {dollars(0), dollars(0), 0.0251f},
    {dollars(14400), dollars(361), 0.0308f},
    {dollars(15500), dollars(395), 0.0366f},
    {dollars(27000), dollars(816), 0.0428f},
    {dollars(45000), dollars(1587), 0.0440f},
    {dollars(108000), dollars(4359), 0.0446f},
    END_ROW};

const ScheduleRow schedule_m4[] = {
    {dollars(0), dollars(0), 0.0251f},
    {dollars(8800), dollars(221), 0.0366f},
    {dollars(16500), dollars(503), 0.0428f},
    {dollars(27500), dollars(974), 0.0440f},
    {dollars(66000), dollars(2668), 0.0446f},
    END_ROW};

#undef END_ROW
