// The estimated tax payments (form 8): the six payments made for the year,
// their total for the main return's payments, and each payment handed to
// the underpayment penalty worksheet.
#include "calc/calc.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int payments_form = 8;
constexpr int total_line = 6;

}  // namespace

void calculate_estimated_payments(int list_index)
{
    (void)list_index;
    swap_work_area(payments_form);
    auto get = [](int line) { return amount(payments_form, line); };
    set_amount(payments_form, total_line,
               sum_amounts({get(1), get(2), get(3), get(0), get(5), get(4)}));
    set_main_money(mv::estimated_payments, get(total_line));
    for (int i = 0; i < estimate_payment_count; ++i) carried_values.estimate_payments[i] = get(i);
}
