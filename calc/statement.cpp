// The statement total (form 7): the general statement's described amounts
// add up to the value of the parent line the statement is attached to.
#include "calc/calc.h"
#include "calc/return_steps.h"
#include "forms/forms.h"

namespace {

constexpr int statement = 7;
constexpr int total_line = 67;

// The amount lines of the three pages, each after its description line.
struct AmountRun {
    int first;
    int last;
};
constexpr AmountRun amount_runs[] = {{4, 32}, {37, 65}, {70, 98}};
constexpr int amount_step = 2;

bool is_main_form(int n) { return n == 1 || n == 11 || n == 15; }

// Only a line that keeps a 32-bit amount can take the total: the statement
// must never write four bytes into a text or a count.
bool holds_amount(int form, int line)
{
    char letter = bound_letter(form, line);
    return letter != 0 && letter != 'A' && letter != 'B' && letter != 'Y' && letter != 'I';
}

// The list index of the copy the statement is attached to, -1 for none.
int parent_entry(const ReturnForm& entry)
{
    int form = entry.parent_form;
    if (is_main_form(form)) return 0;
    if (form < 2 || form >= form_count || forms.form_table[form].copy_count == 0) return -1;
    int k = find_copy(form, entry.parent_copy);
    if (k <= 0 || k > return_list.last_form_index || return_list.list[k].form != form) return -1;
    return k;
}

}  // namespace

void calculate_statement(int list_index)
{
    if (list_index < 0 || list_index > return_list.last_form_index) return;
    swap_work_area(statement);
    int64_t total = 0;
    for (const AmountRun& run : amount_runs) total += sum_of_amounts(statement, run.first, run.last, amount_step);
    set_amount(statement, total_line, amount_in_range(total));
    Money value = amount(statement, total_line);

    const ReturnForm& entry = return_list.list[list_index];
    int parent = parent_entry(entry);
    if (parent < 0) return;
    int parent_form = entry.parent_form;
    int parent_line = entry.parent_line;
    // The parent's value goes through the value binding: its record is made
    // current, its definition need not be resident.
    select_form(parent_form);
    select_copy(parent_form, parent);
    // The parent line takes the total whatever its link byte says: the
    // link byte is what ties it to this statement.
    if (holds_amount(parent_form, parent_line)) set_amount(parent_form, parent_line, value);
    select_form(statement);
    select_copy(statement, list_index);
}
