// The next-year estimated tax worksheet (form 14): the following year's
// state, New York City and Yonkers taxes estimated from this year's return
// with next year's deductions and rate schedules, the required payment of
// each (the lesser of 90 % of the estimate and this year's tax), its four
// quarterly installments, and the overpayment credited against them.
#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "calc/calc.h"
#include "calc/float_convert.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int worksheet = 14;
constexpr int nyc_earnings_form = 5;
constexpr int yonkers_earnings_form = 6;

// Form 14's lines.
enum Line : int {
    transfer_box = 0, wages = 1, nyc_nonresident_wages = 2, yonkers_nonresident_wages = 3,
    business_income = 4, nyc_self_employment = 5, yonkers_self_employment = 6, other_income = 7,
    income_adjustments = 8, ny_modifications = 9, estimated_ny_agi = 10, standard_deduction_line = 11,
    itemized_deductions = 12, itemized_adjustment_line = 13, itemized_after_adjustment = 14,
    deduction = 15, income_after_deduction = 16, dependent_count = 17, dependent_exemptions_line = 18,
    taxable_income = 19, state_tax = 20, nyc_resident = 21, nyc_resident_tax = 22,
    nyc_nonresident_answer = 23, nyc_nonresident_tax = 24, city_taxes = 25, nyc_household_credit = 26,
    city_tax_after_credit = 27, household_credit = 28, care_credit_base = 29, care_credit = 30,
    state_credits = 31, income_percentage = 32, state_tax_after_credits = 33, other_state_taxes = 34,
    other_city_taxes = 35, state_total = 36, city_total = 37, attachment_state_credits = 38,
    attachment_city_credits = 39, state_after_credits = 40, city_after_credits = 41,
    property_tax_credit = 42, state_after_property_credit = 43, yonkers_resident = 44,
    yonkers_surcharge = 45, yonkers_nonresident_answer = 46, yonkers_nonresident_tax = 47,
    yonkers_total = 48, estimated_state = 49, estimated_city = 50, estimated_yonkers = 51,
    this_year_state = 52, this_year_city = 53, this_year_yonkers = 54, required_state = 55,
    required_city = 56, required_yonkers = 57, state_withheld = 58, city_withheld = 59,
    yonkers_withheld = 60, state_to_pay = 61, city_to_pay = 62, yonkers_to_pay = 63,
    overpayment_applied = 64,
};

// The three taxes of the estimate, in the order of the installments.
constexpr int tax_count = 3;
constexpr int quarter_count = 4;
constexpr int installment_count = tax_count * quarter_count;
// The position in this array is the tax number t used throughout: 0 state, 1 city, 2 Yonkers. The
// to_pay arrays in quarter_lines and the stored installments use the same order, so the three must
// change together.
constexpr int amounts_to_pay[tax_count] = {state_to_pay, city_to_pay, yonkers_to_pay};
// Per quarter: its total line and the state, city and Yonkers lines to pay.
struct QuarterLines {
    int total;
    int to_pay[tax_count];
};
constexpr QuarterLines quarter_lines[quarter_count] = {
    {65, {66, 67, 68}}, {69, {70, 71, 72}}, {73, {74, 75, 76}}, {77, {78, 79, 80}}};
// The unlined installments are stored right behind this line's field, which makes it the anchor
// for installment_offset. A line added after 80 would overlap them unless this constant moves with
// it.
constexpr int last_line = 80;
constexpr int installment_size = 4;

// The main forms' lines the transfer reads besides the shared fields.
constexpr int resident_form = 1;
constexpr int nonresident_form = 11;
constexpr int short_form = 15;
constexpr int resident_wages = 23;
constexpr int resident_business_income = 35;  // with line 28: the business items
constexpr int resident_farm_income = 28;
constexpr int nonresident_wages = 29;
constexpr int nonresident_business_income = 53;
constexpr int nonresident_farm_income = 39;
constexpr int nonresident_income_percentage = 115;
constexpr int nonresident_attachment_credits = 117;
constexpr int nonresident_other_state_taxes = 119;
constexpr int nonresident_other_city_taxes = 122;
constexpr int nonresident_state_tax = 120;
constexpr int nonresident_city_taxes[] = {121, 122};
constexpr int nonresident_yonkers_taxes[] = {123, 124};
constexpr int short_wages = 23;
constexpr int short_other_income[] = {27, 24, 25, 26};
constexpr int short_adjustments = 29;
constexpr int short_modifications = 31;
constexpr int short_state_tax = 48;
constexpr int short_city_taxes[] = {52, 53};
constexpr int short_yonkers_taxes[] = {55, 56};

// Next year's law.
constexpr Money next_year_dependent_exemption = 100000;
constexpr Money phase_in_floor = 10000000;
constexpr Money phase_in_ceiling = 15000000;
constexpr float top_state_rate = 0.0759375f;
// Multiplied one after the other, these two factors turn cents above the floor into a fraction of
// the 50,000.00 range: 5,000,000 cents x 0.0001 = 500, and 500 x 0.002 = 1, the full take-back.
constexpr float phase_in_scale = 0.0001f;
constexpr float phase_in_step = 0.002f;
// This and the rates below are in hundredths of a percent, the unit percent_of takes: 9000 is 90
// %, 45 is 0.45 % and 65 is 0.65 %.
constexpr int32_t ninety_percent_rate = 9000;
constexpr int32_t quarter_rate = 2500;
constexpr int32_t care_credit_rate = 2000;
constexpr int32_t yonkers_surcharge_rate = 1500;
constexpr int32_t nyc_wage_rate = 45;
constexpr int32_t nyc_self_employment_rate = 65;
constexpr int32_t yonkers_earnings_rate = 50;

// The exclusion from nonresident earnings by the earnings it is taken from.
struct ExclusionRow {
    Money earnings_limit;
    Money exclusion;
};
// Both earnings taxes search from the top and stop at the first row that fits, so the limits must
// stay in ascending order. Earnings above 30,000.00 match no row and get no exclusion.
constexpr ExclusionRow earnings_exclusions[] = {
    {1000000, 300000}, {2000000, 200000}, {3000000, 100000}};

Money get(int line) { return amount(worksheet, line); }
// Overwrites the line even when it is linked; lines whose linked value must survive go through
// compute instead.
void set(int line, Money value) { set_amount(worksheet, line, value); }
// A linked line keeps the value it already has and the computed one is dropped. Later steps
// therefore read the line back with get rather than reusing the computed figure, so that a linked
// value flows on into the totals.
void compute(int line, Money value) { compute_amount(worksheet, line, value); }
bool linked_line(int line) { return linked(worksheet, line); }
bool answered_yes(int line) { return character(worksheet, line) == 'Y'; }

// Adds in 64 bits and brings only the final total into range, so a large intermediate sum cannot
// wrap. A line without a field in the form counts as zero, because amount returns 0 for it.
Money sum_of(int form, std::initializer_list<int> lines)
{
    int64_t total = 0;
    for (int line : lines) total += amount(form, line);
    return amount_in_range(total);
}

// The same sum for the named line arrays above, which cannot be passed as an initializer_list. The
// array length is deduced, so lines can be added to an array without touching its callers.
template <std::size_t N>
Money sum_of(int form, const int (&lines)[N])
{
    int64_t total = 0;
    for (int line : lines) total += amount(form, line);
    return amount_in_range(total);
}

Money next_year_standard_deduction(char status, char dependent)
{
    switch (status) {
    case '1': return dependent == 'Y' ? 280000 : 660000;
    case '2':
    case '5': return 1080000;
    case '3': return 540000;
    default: return 815000;
    }
}

// Whole taxable income at the top rate, in single precision, truncated.
float at_top_rate(Money taxable) { return single_product(static_cast<float>(taxable), top_state_rate); }

// Chooses by income but taxes the taxable amount. Exactly 100,000.00 and exactly 150,000.00 both
// take the blended path, where the fraction is about 0 and about 1, so the result joins up with
// the schedule tax at one end and the flat tax at the other.
Money next_year_state_tax(Money income, Money taxable, char status)
{
    // The second argument of compute_tax selects the schedule: '1' here for next year's state tax,
    // '2' further down for the New York City resident tax.
    if (income < phase_in_floor) return compute_tax(taxable, '1', status);
    if (income > phase_in_ceiling) return round_to_dollars(truncate_to_int32(at_top_rate(taxable)));
    // Between the two the benefit of the lower brackets is taken back in
    // proportion to the income above the floor, the fraction unrounded.
    float flat = at_top_rate(taxable);
    Money schedule = compute_tax(taxable, '1', status);
    float over = static_cast<float>(income - phase_in_floor);
    // An income of 125,000.00 is 2,500,000 cents over the floor; times 0.0001 is 250, times 0.002
    // is 0.5, so half the gap between flat and schedule tax is added. Each product is rounded to
    // single precision on its own, and merging the factors could change the truncated result.
    float fraction = single_product(single_product(over, phase_in_scale), phase_in_step);
    float taken_back = single_product(fraction, flat - static_cast<float>(schedule));
    float tax = static_cast<float>(schedule) + taken_back;
    return round_to_dollars(truncate_to_int32(tax));
}

// Copies this year's figures from the main form.
void transfer_figures(int main_form)
{
    // Clearing the mark first makes the transfer happen once per 'X'. Later calculations then
    // leave the copied figures alone, so changes typed over them are kept.
    set_character(worksheet, transfer_box, ' ');
    switch (main_form) {
    // Forms 1 and 11 set only the lines that differ between them in this switch; their income,
    // adjustment and deduction lines are filled by the shared block after it. The short form fills
    // all of those in its own case.
    case resident_form:
        set(income_percentage, 0);
        set_character(worksheet, nyc_resident, main_char(mv::nyc_resident));
        set_character(worksheet, yonkers_resident, main_char(mv::yonkers_resident));
        set(other_state_taxes, main_money(mv::attachment_other_taxes));
        set(other_city_taxes, main_money(mv::attachment_city_taxes));
        set(attachment_state_credits, main_money(mv::attachment_credits));
        break;
    case short_form:
        set(income_percentage, 0);
        set_character(worksheet, nyc_resident, main_char(mv::nyc_resident));
        set_character(worksheet, yonkers_resident, main_char(mv::yonkers_resident));
        set(other_state_taxes, 0);
        set(other_city_taxes, 0);
        set(attachment_state_credits, 0);
        set(wages, amount(short_form, short_wages));
        set(business_income, 0);
        set(other_income, sum_of(short_form, short_other_income));
        set(income_adjustments, amount(short_form, short_adjustments));
        set(ny_modifications, amount(short_form, short_modifications));
        set(itemized_deductions, 0);
        break;
    case nonresident_form:
        set(income_percentage, amount(nonresident_form, nonresident_income_percentage));
        // Blank answers make answered_yes false, so a nonresident return gets no computed city
        // resident tax and no computed Yonkers surcharge.
        set_character(worksheet, nyc_resident, ' ');
        set_character(worksheet, yonkers_resident, ' ');
        set(other_state_taxes, amount(nonresident_form, nonresident_other_state_taxes));
        set(other_city_taxes, amount(nonresident_form, nonresident_other_city_taxes));
        set(attachment_state_credits, amount(nonresident_form, nonresident_attachment_credits));
        break;
    default: break;
    }
    if (main_form == resident_form || main_form == nonresident_form) {
        set(wages, main_form == resident_form ? amount(resident_form, resident_wages)
                                              : amount(nonresident_form, nonresident_wages));
        // Other income is what remains of the income total once wages and the business items are
        // taken out: a total of 60,000.00 with wages of 45,000.00 and business items of 5,000.00
        // leaves 10,000.00. The wages line must be set before this, since the remainder reads it
        // back.
        Money business = main_form == resident_form
                             ? sum_of(resident_form, {resident_business_income, resident_farm_income})
                             : sum_of(nonresident_form, {nonresident_business_income, nonresident_farm_income});
        set(business_income, business);
        // Form 11's business lines are the same fields as form 1's.
        Money items = sum_of(resident_form, {resident_farm_income, resident_business_income});
        set(other_income, amount_in_range(int64_t{main_money(mv::income_total)} - items - get(wages)));
        set(income_adjustments, main_money(mv::income_adjustments));
        set(ny_modifications, difference(main_money(mv::ny_agi), main_money(mv::federal_agi)));
        set(itemized_deductions, main_money(mv::itemized_before_adjustment));
    }

    // From here on the copying is the same for every main form.
    set_count(worksheet, dependent_count, main_count(mv::dependent_count));
    // The loops below add copy by copy onto these lines, so they must start from zero; otherwise a
    // second transfer would add to the totals of the first.
    for (int line : {nyc_nonresident_wages, yonkers_nonresident_wages, nyc_self_employment,
                     yonkers_self_employment})
        set(line, 0);
    // The per-copy results of forms 5 and 6, as far as there are slots.
    int nyc_copies = std::clamp<int>(forms.form_table[nyc_earnings_form].copy_count, 0, carried_copy_slots - 1);
    if (forms.form_table[nyc_earnings_form].copy_count != 0) {
        set_character(worksheet, nyc_nonresident_answer, 'Y');
        // Copies are numbered from 1 and slot 0 is not read, which is why the count is held to
        // carried_copy_slots - 1. Copies beyond the last slot still cause the 'Y' answer but add
        // nothing to the sums.
        for (int c = 1; c <= nyc_copies; ++c) {
            set(nyc_nonresident_wages, sum_amounts({get(nyc_nonresident_wages), carried_values.nyc203_wages[c]}));
            set(nyc_self_employment,
                sum_amounts({get(nyc_self_employment), carried_values.nyc203_self_employment[c]}));
        }
    }
    int yonkers_copies = std::clamp<int>(forms.form_table[yonkers_earnings_form].copy_count, 0, carried_copy_slots - 1);
    if (forms.form_table[yonkers_earnings_form].copy_count != 0) {
        set_character(worksheet, yonkers_nonresident_answer, 'Y');
        // Works like the loop for form 5, with its own slots for Yonkers wages and self-employment
        // income.
        for (int c = 1; c <= yonkers_copies; ++c) {
            set(yonkers_nonresident_wages,
                sum_amounts({get(yonkers_nonresident_wages), carried_values.y203_wages[c]}));
            set(yonkers_self_employment,
                sum_amounts({get(yonkers_self_employment), carried_values.y203_self_employment[c]}));
        }
    }
    set(care_credit_base, main_money(mv::percentage_credit_base));
    set(property_tax_credit, main_money(mv::property_tax_credit));
    set(state_withheld, main_money(mv::state_withheld));
    set(city_withheld, main_money(mv::city_withheld));
    set(yonkers_withheld, main_money(mv::yonkers_withheld));
}

// The NYC nonresident earnings tax on next year's wages and self-employment
// income, the exclusion shared between them in proportion to the wages.
Money nyc_earnings_tax()
{
    Money wages_part = get(nyc_nonresident_wages);
    Money self_employment = get(nyc_self_employment);
    Money earnings = sum_amounts({self_employment, wages_part});
    Money exclusion = 0;
    // The row is chosen by wages and self-employment income together, so there is one exclusion
    // for both kinds of earnings rather than one for each.
    for (const ExclusionRow& row : earnings_exclusions) {
        if (earnings <= row.earnings_limit) {
            exclusion = row.exclusion;
            break;
        }
    }
    // Wages of 12,000.00 and self-employment income of 3,000.00 make 15,000.00 and an exclusion of
    // 2,000.00. Wages are 80 % of the earnings and take 1,600.00 of it.
    Money share = percent_of(exclusion, ratio_of(wages_part, earnings));
    // The split matters because the two parts are taxed at different rates. The self-employment
    // part gets the rest of the exclusion by subtraction, so no cent is lost or used twice: in the
    // example 10,400.00 is taxed at 0.45 % and 2,600.00 at 0.65 %.
    return sum_amounts({percent_of(difference(wages_part, share), nyc_wage_rate),
                        percent_of(difference(self_employment, difference(exclusion, share)),
                                   nyc_self_employment_rate)});
}

Money yonkers_earnings_tax()
{
    Money earnings = sum_amounts({get(yonkers_self_employment), get(yonkers_nonresident_wages)});
    Money exclusion = 0;
    for (const ExclusionRow& row : earnings_exclusions) {
        if (earnings < row.earnings_limit) {
            exclusion = row.exclusion;
            break;
        }
    }
    return percent_of(difference(earnings, exclusion), yonkers_earnings_rate);
}

// Fills the three lines that later cap the required payments. Each main form keeps its final taxes
// on different lines, hence one case per form; with any other form the lines keep their earlier
// values.
void this_year_taxes(int main_form)
{
    switch (main_form) {
    case resident_form:
        set(this_year_state, main_money(mv::total_state_tax));
        set(this_year_city, sum_amounts({main_money(mv::nyc_nonresident_tax), main_money(mv::attachment_city_taxes),
                                         main_money(mv::nyc_net_tax)}));
        set(this_year_yonkers, sum_amounts({main_money(mv::other_local_amount), main_money(mv::yonkers_surcharge),
                                            main_money(mv::yonkers_nonresident_tax)}));
        break;
    case short_form:
        set(this_year_state, amount(short_form, short_state_tax));
        set(this_year_city, sum_of(short_form, short_city_taxes));
        set(this_year_yonkers, sum_of(short_form, short_yonkers_taxes));
        break;
    case nonresident_form:
        set(this_year_state, amount(nonresident_form, nonresident_state_tax));
        set(this_year_city, sum_of(nonresident_form, nonresident_city_taxes));
        set(this_year_yonkers, sum_of(nonresident_form, nonresident_yonkers_taxes));
        break;
    default: break;
    }
}

// The twelve installment amounts have no lines: they are kept in the
// worksheet's value record after its last line, quarter by quarter, state,
// city and Yonkers in each. An index whose four bytes would leave the
// record is not kept.
int installment_offset(int index)
{
    int base = bound_offset(worksheet, last_line);
    if (base < 0 || index < 0 || index >= installment_count) return -1;
    int offset = base + installment_size + index * installment_size;
    // Both bounds count: the form's own record may be shorter than the work area, and the work
    // area is the memory actually written.
    int limit = std::min<int>(forms.form_table[worksheet].value_size, work_area_size);
    return offset + installment_size <= limit ? offset : -1;
}

// Stores the amount low byte first, one byte at a time, so the layout depends neither on the
// machine's byte order nor on alignment. The unsigned copy keeps the shifts well defined for a
// negative amount.
void set_installment(int index, Money value)
{
    int offset = installment_offset(index);
    if (offset < 0) return;
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < installment_size; ++i)
        forms.work_area[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The exact reverse of set_installment; the byte order of the two must match. An installment that
// has no room in the record reads as zero.
Money installment(int index)
{
    int offset = installment_offset(index);
    if (offset < 0) return 0;
    uint32_t bits = 0;
    for (int i = 0; i < installment_size; ++i)
        bits |= static_cast<uint32_t>(forms.work_area[offset + i]) << (8 * i);
    return static_cast<Money>(bits);
}

// Splits each tax's amount to pay into quarters before any overpayment is credited. The first
// three are 25 % each and the fourth is the remainder, so rounding in percent_of never changes the
// sum: if three quarters of 1,001.00 came to 250.00 each, the fourth would be 251.00.
void installments()
{
    for (int t = 0; t < tax_count; ++t) {
        Money required = get(amounts_to_pay[t]);
        Money quarter[quarter_count];
        for (int q = 0; q < quarter_count - 1; ++q) quarter[q] = percent_of(required, quarter_rate);
        quarter[quarter_count - 1] =
            amount_in_range(int64_t{required} - quarter[0] - (int64_t{quarter[1]} + quarter[2]));
        // The loop runs tax by tax but the index runs quarter by quarter, so that walking the
        // index upward later meets the installments in the order they fall due.
        for (int q = 0; q < quarter_count; ++q) set_installment(q * tax_count + t, quarter[q]);
    }
}

// The overpayment is credited against the installments in the order they
// fall due.
void apply_overpayment()
{
    Money credit = get(overpayment_applied);
    // The credit is not tied to one tax. With 500.00 to apply and a first quarter of 300.00 state,
    // 150.00 city and 100.00 Yonkers, the first two lines become zero, Yonkers still owes 50.00
    // and later quarters stay whole.
    for (int index = 0; index < installment_count; ++index) {
        // The stored installment stays at its full amount; only the printed line is reduced. Each
        // run can therefore start again from the uncredited figures.
        Money due = installment(index);
        int line = quarter_lines[index / tax_count].to_pay[index % tax_count];
        if (credit > due) {
            set(line, 0);
            credit = difference(credit, due);
        } else {
            set(line, difference(due, credit));
            credit = 0;
        }
    }
    for (const QuarterLines& q : quarter_lines)
        set(q.total, sum_amounts({get(q.to_pay[1]), get(q.to_pay[0]), get(q.to_pay[2])}));
}

}  // namespace

// Runs down the form in dependency order, storing each result and reading it back with get. Moving
// a step above one it reads from would make it use the value of the previous run.
void calculate_next_year_estimate(int list_index)
{
    (void)list_index;
    // Has to come before the first access, since form 14's lines and the stored installments are
    // both in the shared work area.
    swap_work_area(worksheet);
    int main_form = return_list.list[0].form;
    char status = main_char(mv::filing_status);
    char dependent = main_char(mv::dependent_answer);

    // Without the 'X' the income and deduction lines keep what they hold, whether copied earlier
    // or typed in, and only the figures derived from them are renewed.
    if (character(worksheet, transfer_box) == 'X') transfer_figures(main_form);

    // Without a filing status the worksheet computes no tax, credit,
    // deduction or exemption; what the user typed still counts. Every such
    // figure passes through here.
    bool calculable = filing_status_valid(status);
    // The argument is evaluated before the test, so the tax and credit functions are still called
    // with an invalid status; only their result is replaced by zero.
    auto allowed = [calculable](Money computed) { return calculable ? computed : 0; };

    set(estimated_ny_agi, sum_amounts({get(business_income), get(wages),
                                       sum_amounts({difference(get(ny_modifications), get(income_adjustments)),
                                                    get(other_income)})}));
    set(standard_deduction_line, allowed(next_year_standard_deduction(status, dependent)));
    set(itemized_adjustment_line,
        allowed(itemized_adjustment(status, get(estimated_ny_agi), get(itemized_deductions))));
    set(itemized_after_adjustment, difference_not_below_zero(get(itemized_deductions), get(itemized_adjustment_line)));
    set(deduction, get(itemized_after_adjustment) >= get(standard_deduction_line) ? get(itemized_after_adjustment)
                                                                                   : get(standard_deduction_line));
    set(income_after_deduction, difference_not_below_zero(get(estimated_ny_agi), get(deduction)));
    set(dependent_exemptions_line,
        allowed(amount_in_range(int64_t{count(worksheet, dependent_count)} * next_year_dependent_exemption)));
    set(taxable_income, difference_not_below_zero(get(income_after_deduction), get(dependent_exemptions_line)));

    set(state_tax, allowed(next_year_state_tax(get(estimated_ny_agi), get(taxable_income), status)));
    // Tests the worksheet's own resident answer, so changing it there changes the estimate without
    // touching the main return.
    compute(nyc_resident_tax,
            allowed(answered_yes(nyc_resident) ? compute_tax(get(taxable_income), '2', status) : 0));
    // Unanswered, the nonresident earnings tax is left as it stands.
    if (!linked_line(nyc_nonresident_tax) && answered_yes(nyc_nonresident_answer))
        set(nyc_nonresident_tax, allowed(nyc_earnings_tax()));
    set(city_taxes, sum_amounts({get(nyc_nonresident_tax), get(nyc_resident_tax)}));

    // Differs from the estimated New York income in leaving out the New York modifications: both
    // household credits are measured by income before them.
    Money household_income = sum_amounts(
        {difference(get(business_income), get(income_adjustments)), get(wages), get(other_income)});
    // The taxpayer counts as one exemption and status '2' adds a second, so three dependents give
    // 5 exemptions with status '2' and 4 with any other.
    int exemptions = count(worksheet, dependent_count) + (status == '2' ? 2 : 1);
    compute(household_credit, allowed(state_household_credit(household_income, exemptions, status, dependent)));
    compute(nyc_household_credit, allowed(city_household_credit(household_income, exemptions, status, dependent,
                                                                main_char(mv::nyc_resident))));
    set(city_tax_after_credit, difference_not_below_zero(get(city_taxes), get(nyc_household_credit)));

    set(care_credit, allowed(percent_of(get(care_credit_base), care_credit_rate)));
    set(state_credits, sum_amounts({get(care_credit), get(household_credit)}));
    set(state_tax_after_credits, difference_not_below_zero(get(state_tax), get(state_credits)));
    // The percentage applies to the tax after credits and before the other state taxes are added,
    // so those are not scaled. It is in hundredths of a percent: 6000 turns 5,000.00 into
    // 3,000.00.
    if (main_form == nonresident_form)
        set(state_tax_after_credits, percent_of(get(state_tax_after_credits), get(income_percentage)));

    set(state_total, sum_amounts({get(state_tax_after_credits), get(other_state_taxes)}));
    set(city_total, sum_amounts({get(other_city_taxes), get(city_tax_after_credit)}));
    set(state_after_credits, difference_not_below_zero(get(state_total), get(attachment_state_credits)));
    set(city_after_credits, difference_not_below_zero(get(city_total), get(attachment_city_credits)));
    set(state_after_property_credit, difference_not_below_zero(get(state_after_credits), get(property_tax_credit)));

    // The base is the state tax after every credit, including the property tax credit, so this
    // must follow the state lines: 2,000.00 left there gives a surcharge of 300.00.
    compute(yonkers_surcharge, allowed(answered_yes(yonkers_resident)
                                           ? percent_of(get(state_after_property_credit), yonkers_surcharge_rate)
                                           : 0));
    // Any answer other than 'Y' puts zero on this line unless it is linked, whereas the city's
    // nonresident tax above keeps its value.
    compute(yonkers_nonresident_tax, allowed(answered_yes(yonkers_nonresident_answer) ? yonkers_earnings_tax() : 0));
    set(yonkers_total, sum_amounts({get(yonkers_surcharge), get(yonkers_nonresident_tax)}));
    set(estimated_state, get(state_after_property_credit));
    set(estimated_city, get(city_after_credits));
    set(estimated_yonkers, get(yonkers_total));

    // Read again on every run, not just on a transfer, so the caps follow changes in the main
    // return.
    this_year_taxes(main_form);
    // An estimate of 4,000.00 asks for 3,600.00, but a tax of 3,000.00 this year lowers the
    // requirement to 3,000.00. No tax this year means nothing is required, however high the
    // estimate.
    compute(required_state, std::min(percent_of(get(estimated_state), ninety_percent_rate), get(this_year_state)));
    compute(required_city, std::min(percent_of(get(estimated_city), ninety_percent_rate), get(this_year_city)));
    compute(required_yonkers,
            std::min(percent_of(get(estimated_yonkers), ninety_percent_rate), get(this_year_yonkers)));
    set(state_to_pay, difference_not_below_zero(get(required_state), get(state_withheld)));
    set(city_to_pay, difference_not_below_zero(get(required_city), get(city_withheld)));
    set(yonkers_to_pay, difference_not_below_zero(get(required_yonkers), get(yonkers_withheld)));

    // Needs the three amounts to pay set just above, and must run before apply_overpayment, which
    // reads the installments back from the record.
    installments();
    set(overpayment_applied, main_form == short_form ? 0 : main_money(mv::applied_to_estimate));
    // Comes last because it needs both the stored installments and the overpayment line, which is
    // zero for the short form.
    apply_overpayment();
}
