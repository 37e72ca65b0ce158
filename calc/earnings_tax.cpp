// The NYC and Yonkers nonresident earnings taxes (forms 5 and 6), one copy
// per person: wages allocated by days worked in the city, self-employment
// income allocated by the average of the business allocation percentages,
// an exclusion that shrinks as earnings grow, and the tax on the rest. Each
// copy's results are kept in the carried values under its copy number, from
// which the main returns and next year's estimate add them up.
#include <algorithm>

#include "calc/calc.h"
#include "calc/day_allocation.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int nyc_form = 5;
constexpr int yonkers_form = 6;

// Lines both forms share.
constexpr int taxpayer_or_spouse = 0;
constexpr int part_year_box = 1;
constexpr int resident_months = 5;

constexpr int months_in_year = 12;

// Rates in hundredths of a percent.
constexpr int32_t nyc_wage_rate = 45;
constexpr int32_t nyc_self_employment_rate = 65;
constexpr int32_t yonkers_rate = 50;

// The exclusion by earnings: below (NYC) or up to (Yonkers) each bound.
struct ExclusionRow {
    Money earnings_bound;
    Money exclusion;
};
constexpr ExclusionRow exclusion_rows[] = {
    {1000000, 300000}, {2000000, 200000}, {3000000, 100000},
};

// Form 5's lines.
enum NycLine : int {
    nyc_wages = 19, nyc_wage_exclusion = 20, nyc_taxable_wages = 21, nyc_wage_tax = 22,
    nyc_self_employment = 23, nyc_remaining_exclusion = 24, nyc_taxable_self_employment = 25,
    nyc_self_employment_tax = 26, nyc_total_tax = 27, nyc_days_worksheet = 28,
    nyc_allocated_wages = 40,
};

// Form 6's lines.
enum YonkersLine : int {
    y_wages = 19, y_self_employment = 20, y_earnings = 21, y_exclusion = 22, y_taxable = 23,
    y_tax = 24, y_days_worksheet = 25, y_allocated_wages = 37,
};

// The business allocation worksheet of one form: three factors everywhere
// and in the city, their percentages, the average and the allocated income.
struct BusinessLines {
    int first_factor[3];       // everywhere, and its total
    int first_factor_total;
    int second_factor;
    int third_factor;
    int city_first_factor[3];  // in the city, and its total
    int city_first_factor_total;
    int first_percentage;
    int city_second_factor;
    int second_percentage;
    int city_third_factor;
    int third_percentage;
    int percentage_sum;
    int average_percentage;
    int business_income;
    int allocated_business_income;
};

constexpr BusinessLines nyc_business = {
    {41, 42, 43}, 44, 45, 46, {47, 48, 49}, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
};
constexpr BusinessLines yonkers_business = {
    {38, 39, 40}, 41, 42, 43, {44, 45, 46}, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
};

// Which percentages count in the average: form 5 always counts its third,
// form 6 only the factors with a positive amount everywhere.
enum class Counting { third_always, positive_factors };

// Steps of the business worksheet; returns the allocated business income.
Money allocate_business_income(int form, const BusinessLines& b, Counting counting)
{
    auto get = [form](int line) { return amount(form, line); };
    auto set = [form](int line, Money value) { set_amount(form, line, value); };

    set(b.first_factor_total,
        sum_amounts({get(b.first_factor[0]), get(b.first_factor[1]), get(b.first_factor[2])}));
    set(b.city_first_factor_total,
        sum_amounts({get(b.city_first_factor[0]), get(b.city_first_factor[1]), get(b.city_first_factor[2])}));

    set(b.first_percentage, ratio_of(get(b.city_first_factor_total), get(b.first_factor_total)));
    set(b.second_percentage, ratio_of(get(b.city_second_factor), get(b.second_factor)));
    set(b.third_percentage, ratio_of(get(b.city_third_factor), get(b.third_factor)));
    set(b.percentage_sum,
        sum_amounts({get(b.second_percentage), get(b.third_percentage), get(b.first_percentage)}));

    int factors = 0;
    if (get(b.first_factor_total) > 0) ++factors;
    if (get(b.second_factor) > 0) ++factors;
    if (counting == Counting::third_always || get(b.third_factor) > 0) ++factors;
    set(b.average_percentage, factors == 0 ? 0 : get(b.percentage_sum) / factors);

    Money allocated = percent_of(get(b.business_income), get(b.average_percentage));
    set(b.allocated_business_income, allocated);
    return allocated;
}

// The exclusion of earnings t; NYC's bounds are exclusive, Yonkers' inclusive.
Money exclusion_for(Money earnings, bool bound_included)
{
    for (const ExclusionRow& row : exclusion_rows) {
        bool within = bound_included ? earnings <= row.earnings_bound : earnings < row.earnings_bound;
        if (within) return row.exclusion;
    }
    return 0;
}

// A part-year copy keeps the share of the exclusion for the months not
// resident.
Money part_year_exclusion(int form, Money exclusion)
{
    int16_t months = count(form, resident_months);
    if (character(form, part_year_box) != 'X' || months <= 0 || months > months_in_year)
        return exclusion;
    return round_to_dollars(exclusion * (months_in_year - months) / months_in_year);
}

// The copy number of a list entry when it has a slot in the carried values,
// else 0 (slot 0 is never written).
int carried_slot(int list_index)
{
    if (list_index < 0 || list_index > return_list.last_form_index) return 0;
    int copy = return_list.list[list_index].copy_number;
    return copy >= 1 && copy < carried_copy_slots ? copy : 0;
}

}  // namespace

void calculate_nyc_earnings_tax(int list_index)
{
    const int f = nyc_form;
    auto get = [](int line) { return amount(nyc_form, line); };
    auto set = [](int line, Money value) { set_amount(nyc_form, line, value); };
    swap_work_area(f);

    allocate_wages_by_days(f, nyc_days_worksheet);
    allocate_business_income(f, nyc_business, Counting::third_always);
    if (get(nyc_allocated_wages) > 0) set(nyc_wages, get(nyc_allocated_wages));
    if (get(nyc_business.allocated_business_income) > 0)
        set(nyc_self_employment, get(nyc_business.allocated_business_income));

    Money earnings = sum_amounts({get(nyc_self_employment), get(nyc_wages)});
    Money exclusion = part_year_exclusion(f, exclusion_for(earnings, false));

    set(nyc_wage_exclusion, percent_of(exclusion, ratio_of(get(nyc_wages), earnings)));
    set(nyc_taxable_wages, difference_not_below_zero(get(nyc_wages), get(nyc_wage_exclusion)));
    set(nyc_wage_tax, percent_of(get(nyc_taxable_wages), nyc_wage_rate));

    set(nyc_remaining_exclusion, difference(exclusion, get(nyc_wage_exclusion)));
    set(nyc_taxable_self_employment,
        difference_not_below_zero(get(nyc_self_employment), get(nyc_remaining_exclusion)));
    set(nyc_self_employment_tax, percent_of(get(nyc_taxable_self_employment), nyc_self_employment_rate));
    // A return without a filing status is not calculable yet: no tax.
    if (!filing_status_valid(main_char(mv::filing_status))) {
        set(nyc_wage_tax, 0);
        set(nyc_self_employment_tax, 0);
    }
    set(nyc_total_tax, sum_amounts({get(nyc_self_employment_tax), get(nyc_wage_tax)}));

    if (int c = carried_slot(list_index)) {
        carried_values.nyc203_status[c] = character(f, taxpayer_or_spouse);
        carried_values.nyc203_tax[c] = get(nyc_total_tax);
        carried_values.nyc203_wages[c] = get(nyc_wages);
        carried_values.nyc203_self_employment[c] = get(nyc_self_employment);
    }
}

void calculate_yonkers_earnings_tax(int list_index)
{
    const int f = yonkers_form;
    auto get = [](int line) { return amount(yonkers_form, line); };
    auto set = [](int line, Money value) { set_amount(yonkers_form, line, value); };
    swap_work_area(f);

    allocate_wages_by_days(f, y_days_worksheet);
    allocate_business_income(f, yonkers_business, Counting::positive_factors);
    if (get(y_allocated_wages) > 0) set(y_wages, get(y_allocated_wages));
    if (get(yonkers_business.allocated_business_income) > 0)
        set(y_self_employment, get(yonkers_business.allocated_business_income));

    set(y_earnings, sum_amounts({get(y_wages), get(y_self_employment)}));
    set(y_exclusion, part_year_exclusion(f, exclusion_for(get(y_earnings), true)));
    set(y_taxable, difference_not_below_zero(get(y_earnings), get(y_exclusion)));
    set(y_tax, filing_status_valid(main_char(mv::filing_status)) ? percent_of(get(y_taxable), yonkers_rate) : 0);

    if (int c = carried_slot(list_index)) {
        carried_values.y203_status[c] = character(f, taxpayer_or_spouse);
        carried_values.y203_tax[c] = get(y_tax);
        carried_values.y203_wages[c] = get(y_wages);
        carried_values.y203_self_employment[c] = get(y_self_employment);
    }
}
