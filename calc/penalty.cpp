// The underpayment of estimated tax penalty (form 10). The short method
// charges one factor on the whole underpayment, less a daily reduction for
// paying before the filing date. The regular method splits the required
// annual payment into four installments, counts the withholding and the
// payments in the period they fall in, and charges each installment's
// underpayment interest for the days until payments made it good: 9 % a
// year in 1991 and 8 % a year in 1992.
#include <algorithm>
#include <cstdio>

#include "calc/calc.h"
#include "calc/float_convert.h"
#include "calc/return_steps.h"
#include "forms/forms.h"
#include "screen/screen.h"

namespace {

constexpr int penalty_form = 10;
constexpr int estimated_payments_form = 8;

// Form 10's lines.
enum Line : int {
    equal_withholding = 0, equal_installments = 1, short_method = 2,
    period1_withheld = 3, period2_withheld = 4, period3_withheld = 5, period4_withheld = 6,
    prior_overpayment = 7,
    payment1_amount = 8, payment1_date = 9, payment2_amount = 10, payment2_date = 11,
    payment3_amount = 12, payment3_date = 13, payment4_amount = 14, payment4_date = 15,
    balance_amount = 16, balance_date = 17,
    penalty_tax = 18, ninety_percent = 19, total_withheld = 20, tax_after_withholding = 21,
    prior_year_tax = 22, required_payment = 23,
    short_withheld = 24, short_payments = 25, short_total_paid = 26, short_underpayment = 27,
    short_charge = 28, short_paid_date = 29, short_reduction = 30, short_penalty = 31,
    period1_date = 56, period1_days = 57, period1_factor = 58, period1_penalty = 59,
    period2_date = 60, period2_days = 61, period2_factor = 62, period2_penalty = 63,
    period3_1991_date = 64, period3_1991_days = 65, period3_1991_factor = 66,
    period3_1992_date = 67, period3_1992_days = 68, period3_1992_factor = 69,
    period3_factor = 70, period3_penalty = 71,
    period4_date = 72, period4_days = 73, period4_factor = 74, period4_penalty = 75,
    regular_penalty = 76,
};

constexpr int period_count = 4;

// The installment lines of each period; period 1 carries nothing in.
struct PeriodLines {
    int required;
    int paid;
    int carried;  // -1 for none
    int available;
    int balance;
    int underpayment;
};
constexpr PeriodLines period_lines[period_count] = {
    {32, 33, -1, 34, 35, 36},
    {37, 38, 39, 40, 41, 42},
    {43, 44, 45, 46, 47, 48},
    {49, 50, 51, 52, 53, 54},
};
constexpr int first_installment_line = 32;
constexpr int last_installment_line = 54;

constexpr int regular_date_lines[] = {period1_date, period2_date, period3_1991_date,
                                      period3_1992_date, period4_date};
constexpr int regular_factor_lines[] = {period1_factor, period2_factor, period3_1991_factor,
                                        period3_1992_factor, period3_factor, period4_factor};
constexpr int regular_count_lines[] = {period1_days, period2_days, period3_1991_days,
                                       period3_1992_days, period4_days};
constexpr int regular_penalty_lines[] = {period1_penalty, period2_penalty, period3_penalty,
                                         period4_penalty, regular_penalty};

// The payment lines (amount, date) in the order of the payment entries.
struct PaymentLines {
    int amount;
    int date;
};
constexpr PaymentLines payment_lines[] = {
    {payment1_amount, payment1_date}, {payment2_amount, payment2_date},
    {payment3_amount, payment3_date}, {payment4_amount, payment4_date},
    {balance_amount, balance_date},
};
constexpr int entered_payment_count = 5;
// The four payment dates a paid-by date is looked up among.
constexpr int payment_date_lines[] = {payment1_date, payment2_date, payment3_date, payment4_date};

// The installment due dates, the end of 1991 and the filing date.
constexpr const char due_1[] = "04-15-91";
constexpr const char due_2[] = "06-15-91";
constexpr const char due_3[] = "09-15-91";
constexpr const char due_4[] = "01-15-92";
constexpr const char filing_date[] = "04-15-92";
constexpr const char year_end[] = "12-31-91";
constexpr const char* const due_texts[] = {due_1, due_2, due_3};

constexpr const char blank_date[] = "        ";
constexpr const char blank_factor[] = "       ";
constexpr int date_width = 8;
constexpr int factor_text_size = 32;

// Amounts and rates of the 1991 law.
constexpr Money short_method_floor = 10000;
constexpr int32_t ninety_percent_rate = 9000;
constexpr int32_t quarter_rate = 2500;
constexpr int withholding_parts = 4;
constexpr float short_method_factor = 0.05721f;
constexpr float daily_reduction = 0.00021f;
constexpr float rate_1991 = 0.09f;
constexpr float rate_1992 = 0.08f;
constexpr float days_1991 = 365.0f;
constexpr float days_1992 = 366.0f;

// A period's interest when the underpayment stood for the whole period.
struct FullPeriod {
    int days;
    float factor;
};
constexpr FullPeriod period1_full = {61, 0.01504f};
constexpr FullPeriod period2_full = {92, 0.02268f};
constexpr FullPeriod period3_1991_full = {107, 0.02638f};
constexpr FullPeriod period3_1992_full = {15, 0.00327f};
constexpr FullPeriod period4_full = {91, 0.01988f};

// Payment entries: the five entered payments and the withholding of the
// four periods, each on its date.
constexpr int payment_entry_count = entered_payment_count + period_count;
struct PaymentEntry {
    uint16_t day;
    Money amount;
};

struct DueDays {
    uint16_t due[period_count];  // d1 to d4
    uint16_t filing;             // d5
};

Money get(int line) { return amount(penalty_form, line); }
void set(int line, Money value) { set_amount(penalty_form, line, value); }
bool linked_line(int line) { return linked(penalty_form, line); }
uint16_t day_of(int line) { return date_to_days(text(penalty_form, line)); }

// A text line of nothing but blanks (or nothing at all).
bool blank_text(const char* value)
{
    for (int i = 0; i < date_width && value[i]; ++i)
        if (value[i] != ' ') return false;
    return true;
}

// Copies another text line of the form; through a buffer, since both live
// in the WorkArea.
void copy_text(int to, int from)
{
    char buffer[date_width + 1];
    const char* source = text(penalty_form, from);
    int i = 0;
    for (; i < date_width && source[i]; ++i) buffer[i] = source[i];
    buffer[i] = 0;
    set_text(penalty_form, to, buffer);
}

// "Y" unless the answer is "N".
char yes_unless_no(int line) { return character(penalty_form, line) == 'N' ? 'N' : 'Y'; }

void set_factor_text(int line, float factor)
{
    char buffer[factor_text_size];
    std::snprintf(buffer, sizeof buffer, "%6.5f", static_cast<double>(factor));
    set_text(penalty_form, line, buffer);
}

// days x (1 / days in the year) x the year's rate, or the period's own
// factor when the underpayment stood for the whole period.
float interest_factor(int days, const FullPeriod& full, float year_days, float rate)
{
    if (days == full.days) return full.factor;
    float per_day = 1.0f / year_days;
    return single_product(single_product(static_cast<float>(days), per_day), rate);
}

// underpayment x factor in single precision, truncated to the cent.
Money charge(Money underpayment, float factor)
{
    return round_to_dollars(truncate_to_int32(single_product(static_cast<float>(underpayment), factor)));
}

// The date a period's underpayment counts as paid: the period's last day
// when payments made it good only later; otherwise the date of the payment
// that did, or the due date whose withholding did; otherwise the last day.
void set_paid_date(int line, uint16_t paid_by, const char* last_day, const DueDays& due,
                   int due_fallbacks, const char* otherwise)
{
    if (date_to_days(last_day) < paid_by) {
        set_text(penalty_form, line, last_day);
        return;
    }
    for (int date_line : payment_date_lines) {
        if (day_of(date_line) == paid_by) {
            copy_text(line, date_line);
            return;
        }
    }
    for (int q = 0; q < due_fallbacks; ++q) {
        if (paid_by == due.due[q]) {
            set_text(penalty_form, line, due_texts[q]);
            return;
        }
    }
    set_text(penalty_form, line, otherwise);
}

int16_t days_between(uint16_t from, uint16_t to) { return static_cast<int16_t>(int{to} - int{from}); }

void clear_short_method()
{
    for (int line : {short_payments, short_withheld, short_underpayment, short_total_paid,
                     short_reduction, short_charge, short_penalty})
        set(line, 0);
    set_text(penalty_form, short_paid_date, blank_date);
}

void clear_regular_method()
{
    for (int line = first_installment_line; line <= last_installment_line; ++line) set(line, 0);
    for (int line : regular_date_lines) set_text(penalty_form, line, blank_date);
    for (int line : regular_factor_lines) set_text(penalty_form, line, blank_factor);
    for (int line : regular_count_lines) set_count(penalty_form, line, 0);
    for (int line : regular_penalty_lines) set(line, 0);
}

void short_method_penalty(const DueDays& due)
{
    set(short_withheld, get(total_withheld));
    set(short_payments, sum_amounts({get(payment1_amount), get(payment2_amount), get(payment4_amount),
                                     get(payment3_amount)}));
    set(short_total_paid, sum_amounts({get(short_withheld), get(short_payments)}));
    set(short_underpayment, difference_not_below_zero(get(required_payment), get(short_total_paid)));
    Money underpayment = get(short_underpayment);

    set(short_charge, charge(underpayment, short_method_factor));
    if (!linked_line(short_paid_date)) copy_text(short_paid_date, balance_date);
    int early_days = int{due.filing} - int{day_of(short_paid_date)};
    if (early_days < 0) early_days = 0;
    float reduction = single_product(single_product(static_cast<float>(early_days),
                                                    static_cast<float>(underpayment)),
                                     daily_reduction);
    set(short_reduction, round_to_dollars(truncate_to_int32(reduction)));
    set(short_penalty, difference_not_below_zero(get(short_charge), get(short_reduction)));
}

// Counts the payments in the period they fall in and carries each period's
// surplus or shortfall into the next.
void installment_balances(const PaymentEntry (&entries)[payment_entry_count], const DueDays& due)
{
    for (const PeriodLines& p : period_lines) set(p.paid, 0);
    // The latest payment is the one that settles the return and counts in
    // no period.
    for (int i = 0; i < payment_entry_count - 1; ++i) {
        int q = period_count - 1;
        for (int d = 0; d < period_count - 1; ++d) {
            if (entries[i].day <= due.due[d]) {
                q = d;
                break;
            }
        }
        set(period_lines[q].paid, sum_amounts({get(period_lines[q].paid), entries[i].amount}));
    }
    Money carried = 0;
    for (int q = 0; q < period_count; ++q) {
        const PeriodLines& p = period_lines[q];
        if (p.carried >= 0) set(p.carried, carried);
        set(p.available, sum_amounts({carried, get(p.paid)}));
        set(p.balance, difference(get(p.available), get(p.required)));
        Money balance = get(p.balance);
        set(p.underpayment, balance < 0 ? difference(0, balance) : 0);
        carried = balance;
    }
}

// The date each installment was paid in full: payments are used up by the
// earliest installments first, in date order; an installment never made
// good counts as paid on the filing date.
void paid_by_dates(PaymentEntry (&entries)[payment_entry_count], const DueDays& due,
                   uint16_t (&paid_by)[period_count])
{
    Money remaining[period_count];
    for (int q = 0; q < period_count; ++q) remaining[q] = get(period_lines[q].required);
    for (int q = 0; q < period_count; ++q) {
        paid_by[q] = due.filing;
        for (int i = 0; i < payment_entry_count && remaining[q] > 0; ++i) {
            PaymentEntry& e = entries[i];
            if (e.amount <= remaining[q]) {
                if (e.amount != 0) {
                    remaining[q] = difference(remaining[q], e.amount);
                    e.amount = 0;
                    paid_by[q] = e.day;
                }
            } else {
                if (paid_by[q] == due.filing || paid_by[q] <= due.due[q]) paid_by[q] = e.day;
                e.amount -= remaining[q];
                remaining[q] = 0;
            }
        }
    }
}

// One period's date, days, factor and penalty lines.
struct PeriodCharge {
    int underpayment;
    int date;
    int days;
    int factor;
    int penalty;
    const char* last_day;
    int due_fallbacks;
    FullPeriod full;
    float year_days;
    float rate;
};

void clear_period(const PeriodCharge& p)
{
    set_text(penalty_form, p.date, blank_date);
    set_count(penalty_form, p.days, 0);
    set_text(penalty_form, p.factor, blank_factor);
    set(p.penalty, 0);
}

// Periods 1, 2 and 4: one rate for the whole period.
void charge_period(const PeriodCharge& p, int period, uint16_t paid_by, const DueDays& due,
                   const char* otherwise)
{
    if (get(p.underpayment) <= 0) {
        clear_period(p);
        return;
    }
    if (!linked_line(p.date)) set_paid_date(p.date, paid_by, p.last_day, due, p.due_fallbacks, otherwise);
    set_count(penalty_form, p.days, days_between(due.due[period], day_of(p.date)));
    float f = interest_factor(count(penalty_form, p.days), p.full, p.year_days, p.rate);
    set_factor_text(p.factor, f);
    set(p.penalty, charge(get(p.underpayment), f));
    set(regular_penalty, sum_amounts({get(regular_penalty), get(p.penalty)}));
}

// Period 3 runs over the turn of the year: its days in 1991 and in 1992
// are charged at their own rates.
void charge_period3(uint16_t paid_by, const DueDays& due)
{
    constexpr int underpayment = period_lines[2].underpayment;
    if (get(underpayment) <= 0) {
        for (int line : {period3_1991_date, period3_1992_date}) set_text(penalty_form, line, blank_date);
        for (int line : {period3_1991_days, period3_1992_days}) set_count(penalty_form, line, 0);
        for (int line : {period3_1991_factor, period3_1992_factor}) set_text(penalty_form, line, blank_factor);
        set(period3_penalty, 0);
        return;
    }
    constexpr int fallbacks = 3;
    if (!linked_line(period3_1991_date))
        set_paid_date(period3_1991_date, paid_by, year_end, due, fallbacks, year_end);
    set_count(penalty_form, period3_1991_days, days_between(due.due[2], day_of(period3_1991_date)));
    float f1 = interest_factor(count(penalty_form, period3_1991_days), period3_1991_full, days_1991, rate_1991);
    set_factor_text(period3_1991_factor, f1);

    if (!linked_line(period3_1992_date))
        set_paid_date(period3_1992_date, paid_by, due_4, due, fallbacks, due_4);
    // An installment made good within 1991 stood for no days of 1992; a
    // date before the year's end must not give a negative charge.
    int16_t days_1992_part = days_between(date_to_days(year_end), day_of(period3_1992_date));
    set_count(penalty_form, period3_1992_days, days_1992_part < 0 ? int16_t{0} : days_1992_part);
    float f2 = interest_factor(count(penalty_form, period3_1992_days), period3_1992_full, days_1992, rate_1992);
    set_factor_text(period3_1992_factor, f2);

    float f = f1 + f2;
    set_factor_text(period3_factor, f);
    set(period3_penalty, charge(get(underpayment), f));
    set(regular_penalty, sum_amounts({get(regular_penalty), get(period3_penalty)}));
}

void regular_method_penalty(PaymentEntry (&entries)[payment_entry_count], const DueDays& due)
{
    if (character(penalty_form, equal_installments) == 'Y') {
        Money quarter = percent_of(get(required_payment), quarter_rate);
        for (int q = 0; q < period_count - 1; ++q) set(period_lines[q].required, quarter);
    }
    int64_t last = int64_t{get(required_payment)} - get(period_lines[0].required) -
                   get(period_lines[1].required) - get(period_lines[2].required);
    set(period_lines[3].required, amount_in_range(last));

    entries[entered_payment_count + 0] = {due.due[0], sum_amounts({get(prior_overpayment), get(period1_withheld)})};
    entries[entered_payment_count + 1] = {due.due[1], get(period2_withheld)};
    entries[entered_payment_count + 2] = {due.due[2], get(period3_withheld)};
    entries[entered_payment_count + 3] = {due.due[3], get(period4_withheld)};

    for (int i = 0; i < payment_entry_count; ++i) {
        for (int j = i + 1; j < payment_entry_count; ++j) {
            if (entries[j].day < entries[i].day) {
                PaymentEntry swap = entries[i];
                entries[i] = entries[j];
                entries[j] = swap;
            }
        }
    }

    installment_balances(entries, due);
    uint16_t paid_by[period_count];
    paid_by_dates(entries, due, paid_by);

    set(regular_penalty, 0);
    constexpr PeriodCharge period1 = {36, period1_date, period1_days, period1_factor, period1_penalty,
                                      due_2, 1, period1_full, days_1991, rate_1991};
    constexpr PeriodCharge period2 = {42, period2_date, period2_days, period2_factor, period2_penalty,
                                      due_3, 2, period2_full, days_1991, rate_1991};
    constexpr PeriodCharge period4 = {54, period4_date, period4_days, period4_factor, period4_penalty,
                                      filing_date, 3, period4_full, days_1992, rate_1992};
    charge_period(period1, 0, paid_by[0], due, due_2);
    charge_period(period2, 1, paid_by[1], due, due_3);
    charge_period3(paid_by[2], due);
    char balance_text[date_width + 1];
    const char* balance = text(penalty_form, balance_date);
    int i = 0;
    for (; i < date_width && balance[i]; ++i) balance_text[i] = balance[i];
    balance_text[i] = 0;
    charge_period(period4, 3, paid_by[3], due, balance_text);
}

}  // namespace

void calculate_underpayment_penalty(int list_index)
{
    (void)list_index;
    swap_work_area(penalty_form);
    if (blank_text(text(penalty_form, balance_date))) set_text(penalty_form, balance_date, filing_date);

    set_character(penalty_form, equal_withholding, yes_unless_no(equal_withholding));
    set_character(penalty_form, equal_installments, yes_unless_no(equal_installments));
    if (character(penalty_form, equal_withholding) == 'N' || character(penalty_form, equal_installments) == 'N')
        set_character(penalty_form, short_method, 'N');
    else
        set_character(penalty_form, short_method, yes_unless_no(short_method));

    DueDays due;
    due.due[0] = date_to_days(due_1);
    due.due[1] = date_to_days(due_2);
    due.due[2] = date_to_days(due_3);
    due.due[3] = date_to_days(due_4);
    due.filing = date_to_days(filing_date);

    // The entered payments as the lines stand now, before this run brings
    // form 8's payments and the balance due onto them.
    PaymentEntry entries[payment_entry_count] = {};
    for (int i = 0; i < entered_payment_count; ++i)
        entries[i] = {day_of(payment_lines[i].date), get(payment_lines[i].amount)};

    Money withheld = sum_amounts({main_money(mv::state_withheld), main_money(mv::city_withheld),
                                  main_money(mv::yonkers_withheld)});
    if (character(penalty_form, equal_withholding) == 'Y') {
        Money part = round_to_dollars(withheld / withholding_parts);
        for (int line : {period1_withheld, period2_withheld, period3_withheld})
            compute_amount(penalty_form, line, part);
    }
    set(period4_withheld, amount_in_range(int64_t{withheld} - get(period1_withheld) - get(period2_withheld) -
                                          get(period3_withheld)));

    if (return_has_form(estimated_payments_form)) {
        set(prior_overpayment, carried_values.estimate_payments[0]);
        set(payment1_amount, carried_values.estimate_payments[1]);
        set(payment2_amount, carried_values.estimate_payments[2]);
        set(payment3_amount, carried_values.estimate_payments[3]);
        set(payment4_amount, carried_values.estimate_payments[4]);
    }
    compute_amount(penalty_form, balance_amount,
                   difference_not_below_zero(main_money(mv::total_tax), main_money(mv::total_payments)));

    set(penalty_tax, amount_in_range(int64_t{main_money(mv::total_tax)} - main_money(mv::added_tax) -
                                     main_money(mv::property_tax_credit)));
    set(ninety_percent, percent_of(get(penalty_tax), ninety_percent_rate));
    set(total_withheld, withheld);
    set(tax_after_withholding, difference_not_below_zero(get(penalty_tax), get(total_withheld)));
    set(required_payment, std::min(get(prior_year_tax), get(ninety_percent)));

    // Without a filing status the return is not calculable yet: no penalty.
    bool owes_penalty = get(tax_after_withholding) >= short_method_floor &&
                        filing_status_valid(main_char(mv::filing_status));
    bool short_chosen = character(penalty_form, short_method) == 'Y';
    if (!owes_penalty || !short_chosen) clear_short_method();
    if (!owes_penalty || short_chosen) clear_regular_method();
    if (owes_penalty) {
        if (short_chosen)
            short_method_penalty(due);
        else
            regular_method_penalty(entries, due);
    }
    set_main_money(mv::penalty, sum_amounts({get(regular_penalty), get(short_penalty)}));
}
