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
// and link bytes, and the carried amounts. The image keeps its memory from
// one taking to the next.
//
// Given same_as, the state is only compared with that image as it is
// walked, and nothing is stored while they agree: true when the state is
// that image. At the first difference the image is stored after all (what
// agreed so far taken from same_as) and the result is false.
bool take_image(std::vector<uint8_t>& image, const std::vector<uint8_t>* same_as = nullptr)
{
    std::size_t agreed = 0;  // bytes that matched same_as so far
    bool comparing = same_as != nullptr;
    if (!comparing) {
        image.clear();
        // Room for it all at once: grown piece by piece, it would be
        // copied over and over into ever larger memory.
        std::size_t size = carried_values_size;
        for (int k = 0; k <= return_list.last_form_index; ++k) {
            const FormEntry& form = forms.form_table[return_list.list[k].form];
            size += offsetof(ReturnForm, reserved) + 1 + form.value_size + form.last_line + 1;
        }
        image.reserve(size);
    }
    auto put = [&](const uint8_t* bytes, std::size_t count) {
        if (comparing) {
            if (agreed + count <= same_as->size() && std::memcmp(same_as->data() + agreed, bytes, count) == 0) {
                agreed += count;
                return;
            }
            // They part here: the image is stored from now on.
            image.reserve(same_as->size());
            image.assign(same_as->begin(), same_as->begin() + static_cast<std::ptrdiff_t>(agreed));
            comparing = false;
        }
        image.insert(image.end(), bytes, bytes + count);
    };
    for (int k = 0; k <= return_list.last_form_index; ++k) {
        const ReturnForm& entry = return_list.list[k];
        put(reinterpret_cast<const uint8_t*>(&entry), offsetof(ReturnForm, reserved) + 1);
        make_current(k);
        if (forms.value_record) put(forms.value_record, forms.value_record_size);
        if (forms.line_links) put(forms.line_links, static_cast<std::size_t>(forms.form_table[entry.form].last_line + 1));
    }
    uint8_t carried[carried_values_size];
    serialise_carried_values(carried_values, std::span<uint8_t, carried_values_size>(carried));
    put(carried, carried_values_size);
    if (!comparing) return false;
    if (agreed == same_as->size()) return true;
    // The state is a part of same_as only: it is that part.
    image.assign(same_as->begin(), same_as->begin() + static_cast<std::ptrdiff_t>(agreed));
    return false;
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

// The images of the states, kept for the whole run: a return of a hundred
// forms makes images of some hundreds of kilobytes, and memory taken anew
// for each round and each settling cost a page fault for every page of it.
struct Images {
    std::vector<std::vector<uint8_t>> kept;  // the first `used` hold this settling's states
};
Images images;

}  // namespace

void settle_return()
{
    // Every state a round has left, the first the one found.
    std::size_t used = 1;
    if (images.kept.empty()) images.kept.emplace_back();
    std::vector<std::vector<uint8_t>>& seen = images.kept;
    take_image(seen[0]);
    for (int round = 0; round < max_rounds; ++round) {
        settle_round();
        // The state goes to the next free image; one like the last is not
        // stored at all.
        if (used == seen.size()) seen.emplace_back();
        std::vector<uint8_t>& now = seen[used];
        if (take_image(now, &seen[used - 1])) return;
        // A loop of forms whose figures feed each other can round a cent
        // one way and back for ever: the rounds then come round to a state
        // seen before. Of the states of that cycle the least (byte by byte)
        // is taken, whichever the road came in by, so that settling again
        // comes back to it.
        for (std::size_t j = 0; j < used; ++j) {
            if (seen[j] != now) continue;
            std::vector<uint8_t> least = now;
            for (std::size_t k = j; k < used; ++k)
                if (seen[k] < least) least = seen[k];
            for (std::size_t step = j; step < used && now != least; ++step) {
                settle_round();
                take_image(now);
            }
            return;
        }
        ++used;
    }
}
