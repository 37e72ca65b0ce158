// The nonresident wage allocation (form 13): the wages earned while a
// nonresident are allocated to New York by the days worked there, other New
// York wages are added, and the federal and New York wages become the two
// columns of the nonresident return's wages line.
#include "calc/calc.h"
#include "calc/day_allocation.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int allocation_form = 13;
constexpr int nonresident_form = 11;

// Form 13's lines.
enum Line : int {
    federal_wages = 0, wages_to_allocate = 1, allocated_wages = 13, other_ny_wages = 14,
    ny_wages = 15,
};

// Form 11's wages line in the federal column and in the New York column.
constexpr int federal_wages_line = 29;
constexpr int ny_wages_line = 30;

}  // namespace

void calculate_wage_allocation(int list_index)
{
    (void)list_index;
    swap_work_area(allocation_form);
    allocate_wages_by_days(allocation_form, wages_to_allocate);
    set_amount(allocation_form, ny_wages,
               sum_amounts({amount(allocation_form, allocated_wages), amount(allocation_form, other_ny_wages)}));

    set_amount(nonresident_form, federal_wages_line, amount(allocation_form, federal_wages));
    set_amount(nonresident_form, ny_wages_line, amount(allocation_form, ny_wages));
}
