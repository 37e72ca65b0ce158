// Choosing a rate schedule and computing a tax from it. Below 65,000.00 the
// return-year taxes come from the tax table: the amount is taken at the
// midpoint of its 50-dollar band and the tax is rounded to whole dollars.
#include "calc/calc.h"
#include "calc/float_convert.h"
#include "settings/settings.h"

namespace {

// Column of the schedule tables: 0 single or separate, 1 joint or
// widow(er), 2 head of household; -1 for no valid status.
int status_column(char filing_status)
{
    switch (filing_status) {
    case '1':
    case '3':
        return 0;
    case '2':
    case '5':
        return 1;
    case '4':
        return 2;
    default:
        return -1;
    }
}

}  // namespace

bool filing_status_valid(char filing_status) { return status_column(filing_status) >= 0; }

const ScheduleRow* choose_schedule(char kind, char filing_status)
{
    static const ScheduleRow* const by_kind[4][3] = {
        {schedule_t1, schedule_t2, schedule_t4},
        {schedule_c1, schedule_c2, schedule_c4},
        {schedule_n1, schedule_n2, schedule_n4},
        {schedule_m1, schedule_m2, schedule_m4},
    };
    int column = status_column(filing_status);
    if (column < 0)
        return nullptr;
    switch (kind) {
    case 'T': return by_kind[0][column];
    case 'C': return by_kind[1][column];
    case '1': return by_kind[2][column];
    case '2': return by_kind[3][column];
    default: return nullptr;
    }
}

Money compute_tax(Money amount, char kind, char filing_status)
{
    if (amount <= 0)
        return 0;
    const ScheduleRow* schedule = choose_schedule(kind, filing_status);
    if (schedule == nullptr)
        return 0;
    bool below_limit = amount < tax_table_limit;
    if (below_limit && (kind == 'T' || kind == 'C'))
        amount = amount - amount % tax_band_width + tax_band_width / 2;

    const ScheduleRow* row = &schedule[0];
    for (const ScheduleRow* next = row + 1;
         next->lower != schedule_end_mark && next->lower <= amount; ++next)
        row = next;

    float over = static_cast<float>(amount - row->lower);
    float tax = single_product(over, row->rate) + static_cast<float>(row->base);
    Money cents = truncate_to_int32(tax);
    if (below_limit || settings.whole_dollars == 'Y')
        cents = round_whole_dollars(cents);
    return cents;
}
