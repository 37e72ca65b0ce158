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

#include "forms/forms.h"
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

// ------------------------------------------------------------------ driver

// The calculation of one form type, run on the active values of a list
// entry. A form number without a calculation does nothing.
using FormCalculation = void (*)(int list_index);
extern const FormCalculation form_calculations[19];

// One calculation per form number, each in a file of its own.
void calculate_resident(int list_index);                 // 1
void calculate_credits_attachment(int list_index);       // 2
void calculate_minimum_tax(int list_index);              // 3
void calculate_property_credit(int list_index);          // 4
void calculate_nyc_earnings_tax(int list_index);         // 5
void calculate_yonkers_earnings_tax(int list_index);     // 6
void calculate_statement(int list_index);                // 7
void calculate_estimated_payments(int list_index);       // 8
void calculate_other_state_credit(int list_index);       // 9
void calculate_underpayment_penalty(int list_index);     // 10
void calculate_nonresident(int list_index);              // 11
void calculate_nonresident_attachment(int list_index);   // 12
void calculate_wage_allocation(int list_index);          // 13
void calculate_next_year_estimate(int list_index);       // 14
void calculate_short_resident(int list_index);           // 15
void calculate_high_income_tax(int list_index);          // 16
void calculate_limitation_worksheet(int list_index);     // 17

void recalculate_return();
// The recalculation every road that saves or shows figures takes: whole
// returns, the main form last, until a round changes nothing. The last
// list entry is active afterwards.
void settle_return();
void recalculate_chain(int list_index);
void calculate_form(int list_index);
void show_tax_summary();

// A 32-bit amount of the main value block, by the form-1 line bound to it.
Money main_amount(int form1_line);

