// The NYC and Yonkers nonresident earnings taxes (forms 5 and 6): the
// exclusion bands, the part-year exclusion, the days and business
// allocation worksheets, and the per-copy results the main returns add up.
#include <gtest/gtest.h>

#include <cstring>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/calc/whole_dollar_option.h"
#include "tests/support/return_fixture.h"

namespace {

// Lines both forms share.
constexpr int taxpayer_or_spouse = 0;
// Holds 'X' on a part-year copy. With a blank here the resident months have no effect and the
// exclusion stays whole, even if a month count is typed.
constexpr int part_year_box = 1;
constexpr int resident_months = 5;

// Form 5's lines.
enum NycLine : int {
    nyc_wages = 19, nyc_wage_exclusion = 20, nyc_taxable_wages = 21, nyc_wage_tax = 22,
    nyc_self_employment = 23, nyc_remaining_exclusion = 24, nyc_taxable_self_employment = 25,
    nyc_self_employment_tax = 26, nyc_total_tax = 27, nyc_wages_to_allocate = 28,
    // The days off take five lines in a row starting at nyc_first_day_off, 30 to 34, so the tests
    // fill them with an offset from 0 to 4. The day ratio is in hundredths of a percent: 8696
    // stands for 86.96 %.
    nyc_total_days = 29, nyc_first_day_off = 30, nyc_days_outside = 37, nyc_day_ratio = 39,
    nyc_allocated_wages = 40, nyc_average_percentage = 57, nyc_business_income = 58,
    nyc_allocated_business = 59,
};

// Form 6's lines.
enum YonkersLine : int {
    y_wages = 19, y_self_employment = 20, y_earnings = 21, y_exclusion = 22, y_taxable = 23,
    // From the wages to allocate on, each form 6 line named here lies three below its form 5
    // counterpart: 25 against 28, 36 against 39, 56 against 59. The lines above that point don't
    // follow this offset, since form 6 has one tax where form 5 has two.
    y_tax = 24, y_wages_to_allocate = 25, y_total_days = 26, y_first_day_off = 27,
    y_days_outside = 34, y_day_ratio = 36, y_allocated_wages = 37, y_average_percentage = 54,
    y_business_income = 55, y_allocated_business = 56,
};

// The business worksheets: three factors everywhere (the first on three
// lines) and in the city.
struct FactorLines {
    int everywhere[3];
    int city[3];
};
constexpr FactorLines nyc_factors = {{41, 45, 46}, {47, 52, 54}};
// The same order as for form 5, so one loop index fills matching factors on both forms. Each
// number is three below the one in nyc_factors.
constexpr FactorLines yonkers_factors = {{38, 42, 43}, {44, 49, 51}};

// Form 11's lines with the totals of the copies.
constexpr int nyc_total_line = 121;
// These lines serve twice: attach() hangs the copies on them, and the tests read the sum of the
// copies' taxes back from them.
constexpr int yonkers_total_line = 123;

// Each test starts from a nonresident return with a filing status and one blank copy of each
// earnings form. Tests make a copy current, type its lines, run it and read the results before
// turning to the other form; those about the carried values also recalculate the whole return.
class EarningsTax : public fixture::ReturnFixture {
protected:
    // Entry number of the first form 5, as attach() returned it. It names one copy, while the form
    // number 5 in set_amount() and amount() doesn't tell copies apart.
    int nyc = 0;
    int yonkers = 0;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        new_return(11);
        set_character(11, 18, '1');
        // attach() comes after new_return(), because the copies hang on lines of the form 11 made
        // there.
        nyc = attach(5, 0, nyc_total_line);
        yonkers = attach(6, 0, yonkers_total_line);
    }
    // Runs the copy's calculation as the driver does, on its own values.
    void run(int entry)
    {
        // Making the copy current first matters when several copies of one form exist, since the
        // lines are reached by form number alone.
        make_current(entry);
        calculate_form(entry);
    }
    // Reads form 5 by number, so the answer belongs to the copy that is current. With two or more
    // copies, make the wanted one current before calling this.
    Money nyc_line(int l) { return amount(5, l); }
    Money y_line(int l) { return amount(6, l); }
};

TEST_F(EarningsTax, ExclusionBandsOfTheCityEndBelowTheirBounds)
{
    // Amounts are in cents. The exclusion drops from 3,000.00 to 2,000.00 at 10,000.00, to
    // 1,000.00 at 20,000.00 and to nothing at 30,000.00, and the bound itself already belongs to
    // the next band. So 9,999.99 is taxed on 6,999.99, which gives 31.50 after rounding, and
    // 10,000.00 on 8,000.00, which gives 36.00.
    struct Case {
        Money wages;
        Money exclusion;
        Money tax;
    };
    const Case cases[] = {
        {0, 0, 0},                 // no earnings: no share of the exclusion
        {999999, 300000, 3150},    // 0.45 % of 6,999.99
        {1000000, 200000, 3600},
        {1999999, 200000, 8100},
        {2000000, 100000, 8550},   // 0.45 % of 19,000.00 = 85.50
        {3000000, 0, 13500},
    };
    // Needed before the first set_amount(), which comes ahead of the run() that would make the
    // copy current.
    make_current(nyc);
    for (const Case& c : cases) {
        set_amount(5, nyc_wages, c.wages);
        run(nyc);
        EXPECT_EQ(nyc_line(nyc_wage_exclusion), c.exclusion) << c.wages;
        EXPECT_EQ(nyc_line(nyc_taxable_wages), c.wages - c.exclusion) << c.wages;
        EXPECT_EQ(nyc_line(nyc_wage_tax), c.tax) << c.wages;
        // The self-employment line is blank throughout, so the total has to equal the wage tax
        // alone.
        EXPECT_EQ(nyc_line(nyc_total_tax), c.tax) << c.wages;
    }
}

TEST_F(EarningsTax, ExclusionBandsOfYonkersIncludeTheirBounds)
{
    // Here the bound still belongs to the lower band: 10,000.00 keeps 3,000.00 and pays 0.50 % of
    // 7,000.00 = 35.00, while one cent more keeps 2,000.00 and pays 40.00. On form 5 the same
    // 10,000.00 already gets the smaller exclusion, so the two band tables can't be shared.
    struct Case {
        Money wages;
        Money exclusion;
        Money tax;
    };
    const Case cases[] = {
        {0, 300000, 0},            // the exclusion stands even with nothing to exclude
        {1000000, 300000, 3500},
        {1000001, 200000, 4000},
        {2000000, 200000, 9000},
        {3000000, 100000, 14500},
        {3000001, 0, 15000},
    };
    make_current(yonkers);
    for (const Case& c : cases) {
        set_amount(6, y_wages, c.wages);
        run(yonkers);
        EXPECT_EQ(y_line(y_earnings), c.wages);
        EXPECT_EQ(y_line(y_exclusion), c.exclusion) << c.wages;
        // The taxable amount stops at 0. With no wages the exclusion is still 3,000.00, and a
        // plain subtraction would give -3,000.00.
        EXPECT_EQ(y_line(y_taxable), c.wages > c.exclusion ? c.wages - c.exclusion : 0) << c.wages;
        EXPECT_EQ(y_line(y_tax), c.tax) << c.wages;
    }
}

TEST_F(EarningsTax, CitySplitsTheExclusionBetweenWagesAndSelfEmployment)
{
    make_current(nyc);
    set_amount(5, nyc_wages, 600000);
    set_amount(5, nyc_self_employment, 400000);
    run(nyc);
    // 10,000.00 of earnings: 2,000.00 excluded, 60 % of it from the wages
    EXPECT_EQ(nyc_line(nyc_wage_exclusion), 120000);
    // Wages of 6,000.00 less 1,200.00 are taxed at 0.45 %, giving 21.60. The 800.00 left of the
    // exclusion goes to the self-employment income, and the remaining 3,200.00 at 0.65 % gives
    // 20.80.
    EXPECT_EQ(nyc_line(nyc_taxable_wages), 480000);
    EXPECT_EQ(nyc_line(nyc_wage_tax), 2160);
    EXPECT_EQ(nyc_line(nyc_remaining_exclusion), 80000);
    EXPECT_EQ(nyc_line(nyc_taxable_self_employment), 320000);
    EXPECT_EQ(nyc_line(nyc_self_employment_tax), 2080);
    EXPECT_EQ(nyc_line(nyc_total_tax), 4240);

    // a self-employment loss leaves the wages with more than the exclusion
    set_amount(5, nyc_self_employment, -200000);
    // The wages of 6,000.00 are still on the copy. With the loss of 2,000.00 the earnings are
    // 4,000.00, so the band gives 3,000.00 and the wages' share is 6,000 / 4,000 = 150 %.
    run(nyc);
    EXPECT_EQ(nyc_line(nyc_wage_exclusion), 450000);  // 3,000.00 x 150 %
    EXPECT_EQ(nyc_line(nyc_taxable_wages), 150000);
    // 3,000.00 less the 4,500.00 used by the wages leaves -1,500.00. The loss less that is
    // -500.00, which is taken as 0 on the next line, so it doesn't reduce the tax of 6.75 on the
    // wages.
    EXPECT_EQ(nyc_line(nyc_remaining_exclusion), -150000);
    EXPECT_EQ(nyc_line(nyc_taxable_self_employment), 0);
    EXPECT_EQ(nyc_line(nyc_total_tax), 675);

    // Yonkers applies one exclusion to the total at one rate
    make_current(yonkers);
    set_amount(6, y_wages, 600000);
    set_amount(6, y_self_employment, 400000);
    run(yonkers);
    EXPECT_EQ(y_line(y_earnings), 1000000);
    EXPECT_EQ(y_line(y_exclusion), 300000);
    EXPECT_EQ(y_line(y_tax), 3500);
}

TEST_F(EarningsTax, PartYearCopiesKeepTheExclusionOfTheMonthsNotResident)
{
    // A month count from 1 to 12 in a checked copy keeps (12 - months) / 12 of the exclusion, so
    // 12 months leave nothing. Counts outside that range, as well as an unchecked box, leave the
    // whole exclusion. The wages are picked to land in the 3,000.00 band in the city and the
    // 2,000.00 band in Yonkers.
    struct Case {
        char box;
        int16_t months;
        Money nyc_exclusion;  // of 3,000.00
        Money y_exclusion;    // of 2,000.00
        // Yonkers needs a second column because 7 / 12 of 2,000.00 isn't a whole dollar amount:
        // 1,166.66 becomes 1,167.00. The city's results here are whole dollars already, so one
        // column serves both settings.
        Money y_exclusion_whole_dollars;
    };
    const Case cases[] = {
        {'X', 3, 225000, 150000, 150000},   // 9 / 12
        {'X', 5, 175000, 116666, 116700},   // 7 / 12, truncated, then to dollars
        {'X', 12, 0, 0, 0},
        {'X', 0, 300000, 200000, 200000},   // no months: the whole exclusion
        {'X', 13, 300000, 200000, 200000},
        {'X', -1, 300000, 200000, 200000},
        {' ', 3, 300000, 200000, 200000},   // not a part-year copy
    };
    for (char whole : {'N', 'Y'}) {
        // Declared in the outer loop so that one setting covers the full table of cases before the
        // other is tried.
        WholeDollarOption option(whole);
        for (const Case& c : cases) {
            make_current(nyc);
            set_character(5, part_year_box, c.box);
            set_count(5, resident_months, c.months);
            set_amount(5, nyc_wages, 500000);
            run(nyc);
            EXPECT_EQ(nyc_line(nyc_wage_exclusion), c.nyc_exclusion) << c.box << c.months << whole;

            make_current(yonkers);
            set_character(6, part_year_box, c.box);
            set_count(6, resident_months, c.months);
            set_amount(6, y_wages, 1500000);
            run(yonkers);
            Money expected = whole == 'Y' ? c.y_exclusion_whole_dollars : c.y_exclusion;
            EXPECT_EQ(y_line(y_exclusion), expected) << c.box << c.months << whole;
        }
    }
}

TEST_F(EarningsTax, DaysWorkedInTheCityAllocateTheWages)
{
    // The days worked are the total less the five days-off lines, and the ratio is the share of
    // them not spent outside. For the first case 250 - 5 x 4 = 230, and 200 / 230 = 86.96 %, which
    // gives 34,784.00 of the 40,000.00. The allocated amount replaces the wages line when it is
    // above 0; otherwise the typed wages stand.
    struct Case {
        int16_t total, off_each, outside;
        int32_t ratio;
        Money allocated;
        Money wages_line;
    };
    // 40,000.00 to allocate; 1,234.00 typed on the wages line
    const Case cases[] = {
        {250, 4, 30, 8696, 3478400, 3478400},  // 200 of 230 days
        {0, 0, 0, 0, 0, 123400},               // no days: the typed wages stay
        {100, 30, 0, 0, 0, 123400},            // more days off than days
        {230, 0, 230, 0, 0, 123400},           // every day outside
        {230, 0, 0, 10000, 4000000, 4000000},
    };
    for (const Case& c : cases) {
        make_current(nyc);
        // Typed again on each pass, because a case with a positive allocation overwrites this line
        // and the next case has to start from 1,234.00.
        set_amount(5, nyc_wages, 123400);
        set_amount(5, nyc_wages_to_allocate, 4000000);
        set_count(5, nyc_total_days, c.total);
        for (int k = 0; k < 5; ++k) set_count(5, nyc_first_day_off + k, c.off_each);
        set_count(5, nyc_days_outside, c.outside);
        run(nyc);
        EXPECT_EQ(nyc_line(nyc_day_ratio), c.ratio) << c.total << " " << c.outside;
        EXPECT_EQ(nyc_line(nyc_allocated_wages), c.allocated) << c.total << " " << c.outside;
        EXPECT_EQ(nyc_line(nyc_wages), c.wages_line) << c.total << " " << c.outside;

        make_current(yonkers);
        set_amount(6, y_wages, 123400);
        set_amount(6, y_wages_to_allocate, 4000000);
        set_count(6, y_total_days, c.total);
        for (int k = 0; k < 5; ++k) set_count(6, y_first_day_off + k, c.off_each);
        set_count(6, y_days_outside, c.outside);
        run(yonkers);
        EXPECT_EQ(y_line(y_day_ratio), c.ratio) << c.total << " " << c.outside;
        EXPECT_EQ(y_line(y_allocated_wages), c.allocated) << c.total << " " << c.outside;
        EXPECT_EQ(y_line(y_wages), c.wages_line) << c.total << " " << c.outside;
    }
}

// Factor amounts everywhere and in the city; the average percentage each
// form gives.
struct BusinessCase {
    // Each factor is its city amount divided by its amount everywhere, and the average is their
    // sum over a divisor that differs by form. For the third case 50 % + 25 % is divided by 3 on
    // form 5, giving 25.00 %, and by 2 on form 6, giving 37.50 %.
    Money everywhere[3];
    Money city[3];
    int32_t nyc_average;
    int32_t yonkers_average;
};

TEST_F(EarningsTax, BusinessIncomeIsAllocatedByTheAveragePercentage)
{
    const BusinessCase cases[] = {
        // 50 %, 25 % and 100 %: form 5 and form 6 both divide by 3
        {{100000, 200000, 400000}, {50000, 50000, 400000}, 5833, 5833},
        // only the third factor: both divide by 1
        {{0, 0, 400000}, {0, 0, 100000}, 2500, 2500},
        // no third factor: form 5 still counts it, form 6 does not
        {{100000, 200000, 0}, {50000, 50000, 0}, 2500, 3750},
        // nothing everywhere: form 5 divides by 1, form 6 gives 0
        {{0, 0, 0}, {50000, 50000, 50000}, 0, 0},
        // a city amount with nothing everywhere counts for nothing
        {{0, 200000, 0}, {70000, 100000, 0}, 2500, 5000},
    };
    for (const BusinessCase& c : cases) {
        make_current(nyc);
        // An income that the worksheet replaces when the allocation is above 0. It is typed again
        // for each case, since an earlier case may have overwritten it.
        set_amount(5, nyc_self_employment, 111100);
        set_amount(5, nyc_business_income, 1000000);
        for (int k = 0; k < 3; ++k) {
            set_amount(5, nyc_factors.everywhere[k], c.everywhere[k]);
            set_amount(5, nyc_factors.city[k], c.city[k]);
        }
        run(nyc);
        Money nyc_allocated = percent_of(1000000, c.nyc_average);
        EXPECT_EQ(nyc_line(nyc_average_percentage), c.nyc_average) << c.everywhere[0] << " " << c.everywhere[2];
        EXPECT_EQ(nyc_line(nyc_allocated_business), nyc_allocated);
        // An average of 0 allocates nothing, and then the typed 1,111.00 stays instead of being
        // cleared.
        EXPECT_EQ(nyc_line(nyc_self_employment), nyc_allocated > 0 ? nyc_allocated : 111100);

        make_current(yonkers);
        set_amount(6, y_self_employment, 111100);
        set_amount(6, y_business_income, 1000000);
        for (int k = 0; k < 3; ++k) {
            set_amount(6, yonkers_factors.everywhere[k], c.everywhere[k]);
            set_amount(6, yonkers_factors.city[k], c.city[k]);
        }
        run(yonkers);
        Money y_allocated = percent_of(1000000, c.yonkers_average);
        EXPECT_EQ(y_line(y_average_percentage), c.yonkers_average) << c.everywhere[0] << " " << c.everywhere[2];
        EXPECT_EQ(y_line(y_allocated_business), y_allocated);
        EXPECT_EQ(y_line(y_self_employment), y_allocated > 0 ? y_allocated : 111100);
    }
    // the first factor everywhere is the sum of its three lines
    make_current(nyc);
    set_amount(5, 42, 100000);
    set_amount(5, 43, 100000);
    set_amount(5, 48, 100000);
    set_amount(5, 49, 100000);
    run(nyc);
    EXPECT_EQ(nyc_line(44), 200000);
    EXPECT_EQ(nyc_line(50), 270000);
    EXPECT_EQ(nyc_line(51), 13500);
}

TEST_F(EarningsTax, EachCopyKeepsItsResultsUnderItsCopyNumber)
{
    // The second form 5 of the return. Its results belong in slot 2, after those of the copy
    // attached in SetUp().
    int spouse_nyc = attach(5, 0, nyc_total_line);
    make_current(nyc);
    set_character(5, taxpayer_or_spouse, '1');
    set_amount(5, nyc_wages, 2900000);
    set_amount(5, nyc_self_employment, 200000);
    make_current(spouse_nyc);
    set_character(5, taxpayer_or_spouse, '2');
    set_amount(5, nyc_wages, 3000000);
    make_current(yonkers);
    set_character(6, taxpayer_or_spouse, '1');
    set_amount(6, y_wages, 1000000);
    // Marks a slot that no copy writes. Copies are numbered from 1, so slot 0 has to keep its 77,
    // and the totals checked below must not include it or the 88 in slot 2 of Yonkers.
    carried_values.nyc203_tax[0] = 77;
    carried_values.y203_tax[2] = 88;  // no second copy of form 6: kept
    // Runs the whole return, not one copy, because the sums on form 11 are checked as well as the
    // carried slots.
    recalculate_return();

    EXPECT_EQ(carried_values.nyc203_status[1], '1');
    EXPECT_EQ(carried_values.nyc203_status[2], '2');
    EXPECT_EQ(carried_values.nyc203_wages[1], 2900000);
    EXPECT_EQ(carried_values.nyc203_self_employment[1], 200000);
    EXPECT_EQ(carried_values.nyc203_wages[2], 3000000);
    EXPECT_EQ(carried_values.nyc203_self_employment[2], 0);
    EXPECT_EQ(carried_values.nyc203_tax[2], 13500);
    // 31,000.00: nothing excluded; 0.45 % of the wages, 0.65 % of the rest
    EXPECT_EQ(carried_values.nyc203_tax[1], 13050 + 1300);
    EXPECT_EQ(carried_values.nyc203_tax[0], 77);
    EXPECT_EQ(carried_values.y203_status[1], '1');
    EXPECT_EQ(carried_values.y203_tax[1], 3500);
    EXPECT_EQ(carried_values.y203_wages[1], 1000000);
    EXPECT_EQ(carried_values.y203_tax[2], 88);

    // the nonresident return adds the copies up
    EXPECT_EQ(amount(11, nyc_total_line), 14350 + 13500);
    EXPECT_EQ(amount(11, yonkers_total_line), 3500);
    EXPECT_EQ(main_money(mv::total_tax), 14350 + 13500 + 3500);
}

TEST_F(EarningsTax, CopiesBeyondTheCarriedSlotsWriteNothing)
{
    int second = attach(5, 0, nyc_total_line);
    int third = attach(5, 0, nyc_total_line);
    // In order of attachment, so the last one is the third copy. The carried values have slots for
    // copies 1 and 2.
    const int copies[] = {nyc, second, third};
    for (int k : copies) {
        make_current(k);
        set_character(5, taxpayer_or_spouse, '1');
        set_amount(5, nyc_wages, 3000000);
    }
    uint8_t before[carried_values_size];
    // the Yonkers slots follow the city's in the block: they must not move
    carried_values.y203_status[0] = 'a';
    carried_values.y203_status[1] = 'b';
    carried_values.y203_tax[0] = 5;
    // The snapshot is taken after the marks are set and before the third copy runs. Comparing the
    // serialised bytes covers the whole block, not just the fields named in this test.
    serialise_carried_values(carried_values, before);
    run(third);
    uint8_t after[carried_values_size];
    serialise_carried_values(carried_values, after);
    EXPECT_EQ(std::memcmp(before, after, carried_values_size), 0);

    recalculate_return();
    // Only slot 0 is checked again. The attached form 6 is copy 1 and writes its own status over
    // the 'b' in slot 1 when the return is recalculated.
    EXPECT_EQ(carried_values.y203_status[0], 'a');
    EXPECT_EQ(carried_values.y203_tax[0], 5);
    EXPECT_EQ(amount(11, nyc_total_line), 2 * 13500);  // the two copies there is room for
}

TEST_F(EarningsTax, WithoutAFilingStatusNoCopyIsTaxed)
{
    make_current(nyc);
    set_amount(5, nyc_wages, 2000000);
    set_amount(5, nyc_self_employment, 1000000);
    make_current(yonkers);
    set_amount(6, y_wages, 2000000);
    // '0' and '6' are the characters next to the range '1' to '5'; the others are a blank and a
    // zero byte.
    for (char status : {' ', '0', '6', '\0'}) {
        SCOPED_TRACE(static_cast<int>(status));
        set_character(11, 18, status);
        recalculate_return();
        make_current(nyc);
        // the earnings are still allocated and carried, the tax is not
        EXPECT_EQ(nyc_line(nyc_taxable_wages), 2000000);
        EXPECT_EQ(nyc_line(nyc_wage_tax), 0);
        EXPECT_EQ(nyc_line(nyc_self_employment_tax), 0);
        EXPECT_EQ(nyc_line(nyc_total_tax), 0);
        make_current(yonkers);
        // The exclusion is still applied: 20,000.00 falls in Yonkers' 2,000.00 band. The city's
        // earnings are 30,000.00 in all, so nothing is taken from the wages there.
        EXPECT_EQ(y_line(y_taxable), 1800000);
        EXPECT_EQ(y_line(y_tax), 0);
        EXPECT_EQ(carried_values.nyc203_tax[1], 0);
        EXPECT_EQ(carried_values.nyc203_wages[1], 2000000);
        EXPECT_EQ(carried_values.y203_tax[1], 0);
        EXPECT_EQ(amount(11, nyc_total_line), 0);
        EXPECT_EQ(amount(11, yonkers_total_line), 0);
        EXPECT_EQ(main_money(mv::total_tax), 0);
    }
    // The typed lines are unchanged, so a valid status alone brings the taxes back: 90.00 and
    // 65.00 in the city, and 90.00 in Yonkers.
    set_character(11, 18, '1');
    recalculate_return();
    // 30,000.00 of city earnings: nothing excluded
    EXPECT_EQ(carried_values.nyc203_tax[1], 9000 + 6500);
    EXPECT_EQ(carried_values.y203_tax[1], 9000);
}

TEST_F(EarningsTax, TypedExtremesNeitherCrashNorGoNegative)
{
    make_current(nyc);
    // Two amounts of this size don't fit in 32 bits when added, and the days off below make a day
    // count of 196,607, beyond 16 bits. The -1 puts a negative amount under a division. The test
    // asks for a tax that isn't negative, not for a particular figure.
    set_amount(5, nyc_wages, INT32_MAX);
    set_amount(5, nyc_self_employment, INT32_MAX);
    set_amount(5, nyc_wages_to_allocate, INT32_MIN);
    set_count(5, nyc_total_days, INT16_MAX);
    for (int k = 0; k < 5; ++k) set_count(5, nyc_first_day_off + k, INT16_MIN);
    set_amount(5, nyc_factors.everywhere[2], -1);
    set_amount(5, nyc_factors.city[2], INT32_MAX);
    set_amount(5, nyc_business_income, INT32_MAX);
    set_character(5, part_year_box, 'X');
    set_count(5, resident_months, INT16_MAX);
    run(nyc);
    EXPECT_GE(nyc_line(nyc_total_tax), 0);

    make_current(yonkers);
    set_amount(6, y_wages, INT32_MAX);
    set_amount(6, y_self_employment, INT32_MAX);
    set_count(6, y_total_days, INT16_MIN);
    set_amount(6, yonkers_factors.everywhere[0], INT32_MAX);
    set_amount(6, 39, INT32_MAX);
    set_amount(6, 40, INT32_MAX);
    run(yonkers);
    // The sum of the two incomes stops at the largest amount instead of wrapping to a negative
    // one.
    EXPECT_EQ(y_line(y_earnings), INT32_MAX);
    EXPECT_GE(y_line(y_tax), 0);
}

}  // namespace
