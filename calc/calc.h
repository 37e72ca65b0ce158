// The tax calculation: the shared arithmetic of every form calculation, the
// rate schedules and small tax tables of the 1991 law, and the block of
// amounts that form calculations hand to each other across forms.
//
// The table routines are pure: the caller passes the main form's answers
// (filing status, dependent answer, ...) it has read from the main value
// block. Only the whole-dollar option is read from the settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/screen.h"

// ------------------------------------------------------------- arithmetic

// Rounds to whole dollars, half away from zero, when the whole-dollar option
// is on; unchanged otherwise.
Money round_to_dollars(Money amount);
// The same rounding whatever the option says.
Money round_whole_dollars(Money amount);
// amount x rate, rate in hundredths of a percent (2000 = 20.00 %), in single
// precision, rounded half away from zero to the cent, then round_to_dollars.
Money percent_of(Money amount, int32_t rate);
// part / whole in hundredths of a percent, single precision, rounded half up;
// 0 for a zero whole. Not capped at 10000.
int32_t ratio_of(Money part, Money whole);

// ---------------------------------------------------------- rate schedules

struct ScheduleRow {
    Money lower;  // lower bound of the bracket, cents
    Money base;   // tax on the lower bound, whole dollars in cents
    float rate;   // marginal rate as a fraction
};

// Every schedule ends with a row whose lower bound is this mark.
constexpr Money schedule_end_mark = -1;
// Below this amount the state and city taxes of the return year are taken
// at the midpoint of the amount's 50-dollar band and rounded to dollars.
constexpr Money tax_table_limit = 6500000;
constexpr Money tax_band_width = 5000;

// State (T) and city (C) of the return year, state (N) and city (M) of the
// following year; -1 single or married filing separately, -2 joint or
// widow(er), -4 head of household.
extern const ScheduleRow schedule_t1[];
extern const ScheduleRow schedule_t2[];
extern const ScheduleRow schedule_t4[];
extern const ScheduleRow schedule_c1[];
extern const ScheduleRow schedule_c2[];
extern const ScheduleRow schedule_c4[];
extern const ScheduleRow schedule_n1[];
extern const ScheduleRow schedule_n2[];
extern const ScheduleRow schedule_n4[];
extern const ScheduleRow schedule_m1[];
extern const ScheduleRow schedule_m2[];
extern const ScheduleRow schedule_m4[];

// True for the filing statuses "1" to "5"; any other value means the return
// is not yet calculable and every table routine gives 0.
bool filing_status_valid(char filing_status);
// The schedule of a kind letter ("T", "C", "1", "2") for a filing status;
// nullptr when there is none.
const ScheduleRow* choose_schedule(char kind, char filing_status);
// The tax on an amount from the schedule of that kind for the filing status.
Money compute_tax(Money amount, char kind, char filing_status);

// ---------------------------------------------------- deductions, credits

Money standard_deduction(char filing_status, char dependent_answer);
Money dependent_exemptions(char filing_status, char dependent_answer, int dependent_count);
Money state_household_credit(Money income, int exemptions, char filing_status,
                             char dependent_answer);
Money city_household_credit(Money income, int exemptions, char filing_status,
                            char dependent_answer, char nyc_resident);
// The reduction of itemized deductions for high incomes, from the New York
// adjusted gross income and the itemized deductions before the adjustment.
Money itemized_adjustment(char filing_status, Money ny_agi, Money itemized_before_adjustment);

// ---------------------------------------------------------- carried values

constexpr std::size_t carried_values_size = 146;
// Per-copy slots of forms 5 and 6, indexed by copy number; slot 0 unused.
constexpr int carried_copy_slots = 3;
constexpr int estimate_payment_count = 6;

// Amounts passed between form calculations; stored whole in the return file.
struct CarriedValues {
    Money min_tax_state;
    Money min_tax_city;
    Money attach_line_0;
    Money attach_line_1;
    Money attach_line_2;
    Money attach_line_3;
    Money attach_line_5;
    Money credit9_first;
    Money credit9_second;
    Money estimate_payments[estimate_payment_count];
    Money reserved;
    char nyc203_status[carried_copy_slots];
    char y203_status[carried_copy_slots];
    Money nyc203_tax[carried_copy_slots];
    Money y203_tax[carried_copy_slots];
    Money nyc203_wages[carried_copy_slots];
    Money y203_wages[carried_copy_slots];
    Money nyc203_self_employment[carried_copy_slots];
    Money y203_self_employment[carried_copy_slots];
    Money attach_line_14;
};

extern CarriedValues carried_values;

// Every byte to zero, as at program start (for tests).
void reset_carried_values();
// The clearing of a new return: the per-copy entries of copies 1 to the
// given counts (bounded by the slots there are) to a blank status and zero
// amounts, the amounts at offsets 0 to 63 and attach_line_14 to zero.
// Slot 0 of the per-copy arrays is left alone.
void clear_carried_values(CarriedValues& values, int form5_copies, int form6_copies);
// The same on carried_values with the max_copies of forms 5 and 6 from the
// form table.
void clear_carried_values();

// The 146-byte image of the return file, field by field, little-endian.
void serialise_carried_values(const CarriedValues& values,
                              std::span<uint8_t, carried_values_size> out);
void deserialise_carried_values(CarriedValues& values,
                                std::span<const uint8_t, carried_values_size> in);
