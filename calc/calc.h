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

// ------------------------------------------------------------ line values

// The values of a form's lines in its value record: the main value block
// for forms 1, 11 and 15, the WorkArea for the others (the caller has made
// the form's record current with select_form or swap_work_area). A line
// without a field reads as 0 or blank and ignores writes.
Money amount(int form, int line);
void set_amount(int form, int line, Money value);
char character(int form, int line);
void set_character(int form, int line, char value);
int16_t count(int form, int line);
void set_count(int form, int line, int16_t value);
// The text of an "A" line (NUL-terminated, its width long); "" for none.
const char* text(int form, int line);
// Copies value into an "A" line, blank-padded to the line's width.
void set_text(int form, int line, const char* value);
// The line's link byte; a computed line whose link byte is not 0 keeps its
// value.
uint8_t link(int form, int line);
bool linked(int form, int line);
// set_amount unless the line is linked.
void compute_amount(int form, int line, Money value);

// The shared fields of the main value block, named by the form-1 line bound
// to them; read and written with main_money and the like.
namespace mv {
enum Field : int {
    filing_status = 18, dependent_answer = 20, exemption_count = 22,
    refund_income = 26, last_income_item = 37, income_total = 40, income_adjustments = 42,
    federal_agi = 43, income_with_additions = 48, subtractions_total = 55, ny_agi = 56,
    itemized_federal = 65, itemized_subtraction = 66, itemized_before_adjustment = 69,
    ny_agi_for_tax = 72, standard_box = 74, itemized_box = 75, dependent_count = 77,
    taxable_income = 79, state_tax = 80, percentage_credit_base = 82, percentage_credit = 83,
    spouse_income = 84, spouse_exemptions = 85, household_credit = 86,
    attachment_credits = 88, total_credits = 89, attachment_other_taxes = 91,
    total_state_tax = 92, nyc_resident = 93, nyc_tax = 94, nyc_household_credit = 95,
    nyc_net_tax = 96, nyc_nonresident_tax = 97, attachment_city_taxes = 98,
    yonkers_resident = 99, yonkers_surcharge = 100, yonkers_nonresident_tax = 101,
    other_local_amount = 102, local_taxes_total = 103, added_tax = 104, total_tax = 105,
    property_tax_credit = 106, state_withheld = 107, city_withheld = 108,
    yonkers_withheld = 109, estimated_payments = 110, total_payments = 111, overpaid = 112,
    refund = 113, applied_to_estimate = 114, balance_due = 115, penalty_box = 116,
    penalty = 117,
};
}  // namespace mv

inline Money main_money(mv::Field field) { return amount(1, field); }
inline void set_main_money(mv::Field field, Money value) { set_amount(1, field, value); }
inline char main_char(mv::Field field) { return character(1, field); }
inline void set_main_char(mv::Field field, char value) { set_character(1, field, value); }
inline int16_t main_count(mv::Field field) { return count(1, field); }
inline void set_main_count(mv::Field field, int16_t value) { set_count(1, field, value); }
