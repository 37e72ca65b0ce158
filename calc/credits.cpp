// The small tables of the 1991 law: the standard deduction, the dependent
// exemption, the state and city household credits and the reduction of
// itemized deductions for high incomes. A filing status other than "1" to
// "5" means the return is not yet calculable: every amount here is then 0.
#include <algorithm>
#include <cstdint>

#include "calc/calc.h"

namespace {

// Amounts in these tables are in cents, so this is 1,000 dollars for each dependent.
constexpr Money dependent_exemption_amount = 100000;

struct FlatCreditRow {
    Money income_limit;
    Money credit;
};

struct ExemptionCreditRow {
    Money income_limit;
    Money base;
    Money per_exemption;
};

// State credit: an income equal to a limit gets that row.
constexpr FlatCreditRow state_single_credit[] = {
    {500000, 7500}, {600000, 6000}, {700000, 5000},
    {2000000, 4500}, {2500000, 4000}, {2800000, 2000},
};

// Rows must stay in ascending order of limit, because the lookup stops at the first match. With
// three exemptions, an income of 20,000 dollars gives 45 + 3 * 15 = 90 dollars, and one cent more
// gives 50 + 3 * 10 = 80.
constexpr ExemptionCreditRow state_family_credit[] = {
    {500000, 7500, 1500}, {600000, 6000, 1500}, {700000, 5000, 1500},
    {2000000, 4500, 1500}, {2200000, 5000, 1000}, {2500000, 4000, 1000},
    {2800000, 3500, 500}, {3200000, 1500, 500},
};

// City credit: an income equal to a limit falls into the next row.
constexpr FlatCreditRow city_single_credit[] = {
    {750000, 1500}, {1000000, 1000},
};

struct PerExemptionRow {
    Money income_limit;
    Money per_exemption;
};

constexpr PerExemptionRow city_family_credit[] = {
    {1500000, 5000}, {1750000, 2500}, {2000000, 1500},
};

// The upper limit must equal the phase start plus the width (475,000 + 50,000 dollars), or the
// reduction would jump where the phase ends.
constexpr Money itemized_upper_limit = 52500000;
constexpr Money itemized_phase_start = 47500000;
constexpr Money itemized_phase_width = 5000000;

}  // namespace

Money standard_deduction(char filing_status, char dependent_answer)
{
    switch (filing_status) {
    // The dependent answer matters for status 1 only: 'Y' lowers 6,000 dollars to 2,800.
    case '1': return dependent_answer == 'Y' ? 280000 : 600000;
    case '2':
    case '5': return 950000;
    case '3': return 475000;
    case '4': return 700000;
    default: return 0;
    }
}

Money dependent_exemptions(char filing_status, char dependent_answer, int dependent_count)
{
    if (!filing_status_valid(filing_status) || dependent_answer == 'Y')
        return 0;
    // A 16-bit count of dependents can ask for more than a line holds.
    int64_t total = int64_t{dependent_count} * dependent_exemption_amount;
    // The product is formed in 64 bits so that it can be clamped before narrowing: 32,767
    // dependents would give 3,276,700,000 cents, above INT32_MAX.
    return static_cast<Money>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

Money state_household_credit(Money income, int exemptions, char filing_status,
                             char dependent_answer)
{
    if (!filing_status_valid(filing_status) || dependent_answer == 'Y')
        return 0;
    // Stays 0 when the income is above the last limit of the table searched.
    Money credit = 0;
    if (filing_status == '1') {
        for (const FlatCreditRow& row : state_single_credit) {
            if (income <= row.income_limit) {
                credit = row.credit;
                break;
            }
        }
        return credit;
    }
    for (const ExemptionCreditRow& row : state_family_credit) {
        if (income <= row.income_limit) {
            credit = row.base + exemptions * row.per_exemption;
            break;
        }
    }
    // Status 3 gets half of the family credit: 80 dollars becomes 40.
    if (filing_status == '3')
        credit = round_to_dollars(credit / 2);
    return credit;
}

Money city_household_credit(Money income, int exemptions, char filing_status,
                            char dependent_answer, char nyc_resident)
{
    if (!filing_status_valid(filing_status) || dependent_answer == 'Y' || nyc_resident != 'Y')
        return 0;
    Money credit = 0;
    if (filing_status == '1') {
        for (const FlatCreditRow& row : city_single_credit) {
            // The strict comparison sends an income of exactly 7,500 dollars to the second row,
            // for 10 dollars instead of 15.
            if (income < row.income_limit) {
                credit = row.credit;
                break;
            }
        }
        return credit;
    }
    for (const PerExemptionRow& row : city_family_credit) {
        if (income < row.income_limit) {
            // Unlike the state table there is no base amount, so zero exemptions give no credit.
            credit = exemptions * row.per_exemption;
            break;
        }
    }
    if (filing_status == '3')
        credit = round_to_dollars(percent_of(credit, 5000));
    return credit;
}

// The reduction grows with income in two ramps: from 0 to 25 percent of the deductions above the
// status threshold, then from 25 to 50 percent between 475,000 and 525,000 dollars.
Money itemized_adjustment(char filing_status, Money ny_agi, Money itemized_before_adjustment)
{
    Money threshold;
    switch (filing_status) {
    case '1':
    case '3': threshold = 10000000; break;
    case '2':
    case '5': threshold = 20000000; break;
    case '4': threshold = 15000000; break;
    default: return 0;
    }
    if (ny_agi < threshold)
        return 0;
    Money deductions = itemized_before_adjustment;
    if (ny_agi > itemized_upper_limit)
        return percent_of(deductions, 5000);
    // At 500,000 dollars the share is one half, so the result is 25 + 12.5 = 37.5 percent of the
    // deductions. At 525,000 the share is full and meets the flat 50 percent above.
    if (ny_agi >= itemized_phase_start) {
        Money quarter = percent_of(deductions, 2500);
        int32_t share = ratio_of(ny_agi - itemized_phase_start, itemized_phase_width);
        return quarter + percent_of(quarter, share);
    }
    // The cap holds the first ramp at 25 percent once income is 50,000 dollars past the threshold.
    // Status 1 at 125,000 dollars is halfway, which gives 12.5 percent.
    int32_t share = ratio_of(std::min(ny_agi - threshold, itemized_phase_width),
                             itemized_phase_width);
    return percent_of(percent_of(deductions, 2500), share);
}
