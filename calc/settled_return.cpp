// The one recalculation that every road which saves or shows a return's
// figures takes: loading a return that asks for it, the editor's save and
// Recalc keys, priming, deleting forms and the batch commands. The whole
// return is calculated and the main form calculated last, round after
// round, until a round changes no byte of the return (or, where a loop of
// forms rounds a cent back and forth, until the least state of that cycle):
// the figures then do not depend on which road brought the return here,
// and calculating again changes nothing.
#include <cstddef>
#include <cstring>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "screen/screen.h"

namespace {

// Rounds before the figures are left as they stand. Most returns settle in
// two or three; a credit measured against the tax it lowers shrinks by a
// part each round and may take some dozens.
constexpr int max_rounds = 120;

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

// One round: the whole return, then the main form again.
void settle_round()
{
    recalculate_return();
    // The second pass ends on supporting forms that write lines of the
    // main form (a statement's total on a capped line): the main form has
    // the last word, as when the editor saves from it.
    recalculate_chain(0);
}

}  // namespace

void settle_return()
{
    // Every state a round has left, the first the one found.
    std::vector<std::vector<uint8_t>> seen(1);
    take_image(seen[0]);
    std::vector<uint8_t> now;
    for (int round = 0; round < max_rounds; ++round) {
        settle_round();
        take_image(now);
        if (now == seen.back()) return;
        // A loop of forms whose figures feed each other can round a cent
        // one way and back for ever: the rounds then come round to a state
        // seen before. Of the states of that cycle the least (byte by byte)
        // is taken, whichever the road came in by, so that settling again
        // comes back to it.
        for (std::size_t j = 0; j < seen.size(); ++j) {
            if (seen[j] != now) continue;
            std::vector<uint8_t> least = now;
            for (std::size_t k = j; k < seen.size(); ++k)
                if (seen[k] < least) least = seen[k];
            for (std::size_t step = j; step < seen.size() && now != least; ++step) {
                settle_round();
                take_image(now);
            }
            return;
        }
        seen.push_back(now);
    }
}
