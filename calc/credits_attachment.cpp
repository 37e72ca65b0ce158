// The credits and other taxes attachments of the resident and nonresident
// returns (forms 2 and 12). They gather the further credits and the other
// state and city taxes, run the credit for income taxed elsewhere (form 9)
// and the minimum income tax (form 3) when the return has them, and hand
// their totals back to the main form. The lines that the minimum income tax
// reads are passed on through the carried values.
//
// The main returns run these before they compute their own total credits
// and city tax, so the lump-sum limits here read what the previous run of
// the main form left; the driver's second pass brings them up to date.
#include "calc/calc.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int resident_attachment = 2;
constexpr int nonresident_attachment = 12;
constexpr int minimum_tax_form = 3;
constexpr int other_state_credit_form = 9;
constexpr int nonresident_form = 11;

// Lines both attachments have at the same place.
enum SharedLine : int {
    resident_credit = 0, lump_sum_resident_credit = 1, accumulation_distribution_credit = 2,
    investment_credit = 3, solar_wind_credit = 4, mortgage_recording_credit = 5,
    total_credits = 6, accumulation_distribution_tax = 7, trust_tax_credit = 8,
    accumulation_tax_net = 9, min_income_tax = 10, investment_credit_addback = 11,
    other_state_taxes = 12, resident_credit_addback = 13, lump_sum_tax = 14,
    main_credits = 15, main_state_tax = 16, unused_credits = 17, lump_sum_tax_net = 18,
};

// Form 2's city lines.
enum ResidentLine : int {
    r_total_other_taxes = 19, r_nyc_accumulation_tax = 20, r_nyc_min_income_tax = 21,
    r_other_city_taxes = 22, r_nyc_lump_sum_tax = 23, r_main_nyc_household_credit = 24,
    r_main_nyc_tax = 25, r_unused_city_credit = 26, r_nyc_lump_sum_tax_net = 27,
    r_total_city_taxes = 28,
};

// Form 12's allocation and city lines.
enum NonresidentLine : int {
    n_main_income_percentage = 19, n_allocated_lump_sum_tax = 20, n_main_allocated_reduction = 21,
    n_main_allocated_tax = 22, n_unused_allocated_credits = 23, n_allocated_lump_sum_tax_net = 24,
    n_total_other_taxes = 25, n_nyc_accumulation_tax = 26, n_nyc_min_income_tax = 27,
    n_other_city_taxes = 28, n_nyc_lump_sum_tax = 29, n_nyc_household_credit = 30,
    n_nyc_tax = 31, n_unused_city_credit = 32, n_nyc_lump_sum_tax_net = 33,
    n_total_city_taxes = 34,
};

// The nonresident return's lines that only it has.
constexpr int nr_income_percentage = 115;
constexpr int nr_allocated_tax = 116;
constexpr int nr_allocated_tax_reduction = 117;
constexpr int nr_other_state_taxes = 119;
constexpr int nr_city_taxes = 122;

// Steps 2 to 6 of both attachments that differ only by form number: the
// form 9 credit and the credits total. Returns the credits total.
Money credits_total(int form)
{
    if (return_has_form(other_state_credit_form)) {
        run_supporting_calculation(other_state_credit_form);
        swap_work_area(form);
        set_amount(form, resident_credit, carried_values.credit9_first);
        compute_amount(form, resident_credit_addback, carried_values.credit9_second);
    }
    Money total = sum_amounts({amount(form, lump_sum_resident_credit),
                               amount(form, accumulation_distribution_credit),
                               amount(form, investment_credit), amount(form, resident_credit),
                               amount(form, mortgage_recording_credit), amount(form, solar_wind_credit)});
    set_amount(form, total_credits, total);
    return total;
}

// The minimum income tax into the state and city lines given.
void minimum_tax_lines(int form, int city_line)
{
    if (!return_has_form(minimum_tax_form)) return;
    run_supporting_calculation(minimum_tax_form);
    swap_work_area(form);
    set_amount(form, min_income_tax, carried_values.min_tax_state);
    set_amount(form, city_line, carried_values.min_tax_city);
}

void accumulation_tax_difference(int form)
{
    set_amount(form, accumulation_tax_net,
               difference_not_below_zero(amount(form, accumulation_distribution_tax),
                                         amount(form, trust_tax_credit)));
}

// Credits the tax could not use reduce the lump-sum tax: line 18.
void lump_sum_tax_after_credits(int form, Money credits)
{
    set_amount(form, main_credits, credits);
    set_amount(form, main_state_tax, main_money(mv::state_tax));
    set_amount(form, unused_credits,
               difference_not_below_zero(amount(form, main_credits), amount(form, main_state_tax)));
    set_amount(form, lump_sum_tax_net,
               difference_not_below_zero(amount(form, lump_sum_tax), amount(form, unused_credits)));
}

// What the minimum income tax and the form 9 credit read from the attachment.
void carry_lines(int form)
{
    carried_values.attach_line_0 = amount(form, resident_credit);
    carried_values.attach_line_1 = amount(form, lump_sum_resident_credit);
    carried_values.attach_line_2 = amount(form, accumulation_distribution_credit);
    carried_values.attach_line_3 = amount(form, investment_credit);
    carried_values.attach_line_5 = amount(form, mortgage_recording_credit);
    carried_values.attach_line_14 = amount(form, lump_sum_tax);
}

}  // namespace

void calculate_credits_attachment(int list_index)
{
    (void)list_index;
    constexpr int form = resident_attachment;
    swap_work_area(form);
    set_main_money(mv::attachment_credits, credits_total(form));
    minimum_tax_lines(form, r_nyc_min_income_tax);
    accumulation_tax_difference(form);

    if (amount(form, lump_sum_tax) != 0) {
        lump_sum_tax_after_credits(form, main_money(mv::total_credits));
    } else {
        for (int line : {main_state_tax, main_credits, unused_credits, lump_sum_tax_net})
            set_amount(form, line, 0);
    }
    Money other_taxes = sum_amounts({amount(form, min_income_tax), amount(form, investment_credit_addback),
                                     amount(form, accumulation_tax_net), amount(form, lump_sum_tax_net),
                                     amount(form, other_state_taxes), amount(form, resident_credit_addback)});
    set_amount(form, r_total_other_taxes, other_taxes);
    set_main_money(mv::attachment_other_taxes, other_taxes);

    // The city's household credit the city tax could not use reduces the
    // city lump-sum tax.
    if (amount(form, r_nyc_lump_sum_tax) != 0) {
        set_amount(form, r_main_nyc_household_credit, main_money(mv::nyc_household_credit));
        set_amount(form, r_main_nyc_tax, main_money(mv::nyc_tax));
        set_amount(form, r_unused_city_credit,
                   difference_not_below_zero(amount(form, r_main_nyc_household_credit),
                                             amount(form, r_main_nyc_tax)));
        set_amount(form, r_nyc_lump_sum_tax_net,
                   difference_not_below_zero(amount(form, r_nyc_lump_sum_tax),
                                             amount(form, r_unused_city_credit)));
    } else {
        for (int line : {r_main_nyc_tax, r_main_nyc_household_credit, r_unused_city_credit,
                         r_nyc_lump_sum_tax_net})
            set_amount(form, line, 0);
    }
    Money city_taxes = sum_amounts({amount(form, r_nyc_accumulation_tax), amount(form, r_nyc_min_income_tax),
                                    amount(form, r_other_city_taxes), amount(form, r_nyc_lump_sum_tax_net)});
    set_amount(form, r_total_city_taxes, city_taxes);
    set_main_money(mv::attachment_city_taxes, city_taxes);

    carry_lines(form);
}

void calculate_nonresident_attachment(int list_index)
{
    (void)list_index;
    constexpr int form = nonresident_attachment;
    swap_work_area(form);
    set_amount(nonresident_form, nr_allocated_tax_reduction, credits_total(form));
    minimum_tax_lines(form, n_nyc_min_income_tax);
    accumulation_tax_difference(form);

    // The lump-sum tax is allocated like the return's tax, and the part of
    // the allocated-tax reduction the allocated tax could not use reduces it.
    if (amount(form, lump_sum_tax) != 0) {
        lump_sum_tax_after_credits(form, main_money(mv::attachment_credits));
        set_amount(form, n_main_income_percentage, amount(nonresident_form, nr_income_percentage));
        set_amount(form, n_allocated_lump_sum_tax,
                   percent_of(amount(form, lump_sum_tax_net), amount(form, n_main_income_percentage)));
        set_amount(form, n_main_allocated_reduction, amount(nonresident_form, nr_allocated_tax_reduction));
        set_amount(form, n_main_allocated_tax, amount(nonresident_form, nr_allocated_tax));
        set_amount(form, n_unused_allocated_credits,
                   difference_not_below_zero(amount(form, n_main_allocated_reduction),
                                             amount(form, n_main_allocated_tax)));
        set_amount(form, n_allocated_lump_sum_tax_net,
                   difference_not_below_zero(amount(form, n_allocated_lump_sum_tax),
                                             amount(form, n_unused_allocated_credits)));
    } else {
        for (int line = main_credits; line <= n_allocated_lump_sum_tax_net; ++line) set_amount(form, line, 0);
    }
    Money other_taxes = sum_amounts({amount(form, min_income_tax), amount(form, investment_credit_addback),
                                     amount(form, accumulation_tax_net), amount(form, n_allocated_lump_sum_tax_net),
                                     amount(form, other_state_taxes), amount(form, resident_credit_addback)});
    set_amount(form, n_total_other_taxes, other_taxes);
    set_amount(nonresident_form, nr_other_state_taxes, other_taxes);

    if (amount(form, n_nyc_lump_sum_tax) != 0) {
        set_amount(form, n_unused_city_credit,
                   difference_not_below_zero(amount(form, n_nyc_household_credit), amount(form, n_nyc_tax)));
        set_amount(form, n_nyc_lump_sum_tax_net,
                   difference_not_below_zero(amount(form, n_nyc_lump_sum_tax),
                                             amount(form, n_unused_city_credit)));
    } else {
        for (int line : {n_nyc_household_credit, n_unused_city_credit, n_nyc_tax, n_nyc_lump_sum_tax_net})
            set_amount(form, line, 0);
    }
    Money city_taxes = sum_amounts({amount(form, n_nyc_accumulation_tax), amount(form, n_nyc_min_income_tax),
                                    amount(form, n_other_city_taxes), amount(form, n_nyc_lump_sum_tax_net)});
    set_amount(form, n_total_city_taxes, city_taxes);
    set_amount(nonresident_form, nr_city_taxes, city_taxes);

    carry_lines(form);
}
