// The one recalculation that every road which saves or shows a return's
// figures takes: loading a return that asks for it, the editor's save and
// Recalc keys, priming, deleting forms and the batch commands. The whole
// return is calculated and the main form calculated last, round after
// round, until a round changes no byte of the return: the figures then do
// not depend on which road brought the return here, and calculating again
// changes nothing.
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "screen/screen.h"

namespace {

// A return whose figures chase each other round a loop of forms stops
// here; no return of the 1991 forms needs more than a few rounds.
constexpr int max_rounds = 8;

void make_current(int k)
{
    const int n = return_list.list[k].form;
    select_form(n);
    select_copy(n, k);
}

// Everything a calculation may change: the list of forms (but for the
// work-file places, which mean nothing to the figures), each copy's values
// and link bytes, and the carried amounts.
void take_image(std::vector<uint8_t>& image)
{
    image.clear();
    for (int k = 0; k <= return_list.last_form_index; ++k) {
        const ReturnForm& entry = return_list.list[k];
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&entry);
        image.insert(image.end(), bytes, bytes + offsetof(ReturnForm, reserved) + 1);
        make_current(k);
        if (forms.value_record)
            image.insert(image.end(), forms.value_record, forms.value_record + forms.value_record_size);
        if (forms.line_links) {
            const int links = forms.form_table[entry.form].last_line + 1;
            image.insert(image.end(), forms.line_links, forms.line_links + links);
        }
    }
    uint8_t carried[carried_values_size];
    serialise_carried_values(carried_values, std::span<uint8_t, carried_values_size>(carried));
    image.insert(image.end(), carried, carried + carried_values_size);
}

}  // namespace

void settle_return()
{
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    take_image(before);
    for (int round = 0; round < max_rounds; ++round) {
        recalculate_return();
        // The second pass ends on supporting forms that write lines of the
        // main form (a statement's total on a capped line): the main form
        // has the last word, as when the editor saves from it.
        recalculate_chain(0);
        take_image(after);
        if (getenv("RE91_DEBUG_ROUNDS")) fprintf(stderr, "round %d %s\n", round, after == before ? "same" : "changed");
        if (after == before) break;
        before.swap(after);
    }
}
