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
#include "calc/settling.h"
#include "forms/forms.h"
#include "settings/settings.h"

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

// Everything a calculation may change, walked in one order: the list of
// forms (but for the work-file places, which mean nothing to the figures),
// each copy's values and link bytes, and the carried amounts. Copies are
// read where they are: a walk that switched to each would save and load
// every one.
template <typename Put>
void walk_state(Put&& put)
{
    for (int k = 0; k <= return_list.last_form_index; ++k) {
        const ReturnForm& entry = return_list.list[k];
        put(reinterpret_cast<const uint8_t*>(&entry), offsetof(ReturnForm, reserved) + 1);
        CopyView copy;
        if (!view_copy(k, copy)) {
            make_current(k);
            copy = {forms.value_record, forms.value_record_size, forms.line_links,
                    forms.form_table[entry.form].last_line + 1};
        }
        if (copy.values) put(copy.values, static_cast<std::size_t>(copy.value_size));
        if (copy.links) put(copy.links, static_cast<std::size_t>(copy.link_size));
    }
    uint8_t carried[carried_values_size];
    serialise_carried_values(carried_values, std::span<uint8_t, carried_values_size>(carried));
    put(carried, carried_values_size);
}

// Whether the state is image, byte for byte.
bool state_is(const std::vector<uint8_t>& image)
{
    std::size_t agreed = 0;
    bool same = true;
    walk_state([&](const uint8_t* bytes, std::size_t count) {
        if (!same) return;
        same = agreed + count <= image.size() && std::memcmp(image.data() + agreed, bytes, count) == 0;
        agreed += count;
    });
    return same && agreed == image.size();
}

// The state into image, which holds an earlier one: compared as it is
// walked and written over only from the first byte that differs, so the
// memory is touched no more than it must be. Given other, the state is
// held against that too.
Taken take_state(std::vector<uint8_t>& image, const std::vector<uint8_t>* other = nullptr)
{
    std::size_t agreed = 0;  // bytes that matched image so far
    std::size_t at = 0;      // bytes walked
    bool comparing = true;
    bool same = other != nullptr;
    // Room for the largest state a return can have, taken once: grown as a
    // round adds forms, the image would move to new memory, every page of
    // it a fault again. Room never written costs nothing.
    constexpr std::size_t most_record = work_area_size > main_values_size ? work_area_size : main_values_size;
    constexpr std::size_t most =
        carried_values_size + std::size_t{max_return_forms} * (offsetof(ReturnForm, reserved) + 1 + most_record +
                                                               max_table_records + 1);
    image.reserve(most);
    walk_state([&](const uint8_t* bytes, std::size_t count) {
        if (same) same = at + count <= other->size() && std::memcmp(other->data() + at, bytes, count) == 0;
        at += count;
        if (comparing) {
            if (agreed + count <= image.size() && std::memcmp(image.data() + agreed, bytes, count) == 0) {
                agreed += count;
                return;
            }
            image.resize(agreed);  // what agreed stays where it is
            comparing = false;
        }
        image.insert(image.end(), bytes, bytes + count);
    });
    same = same && at == other->size();
    if (!comparing) return {false, same};
    if (agreed == image.size()) return {true, same};
    image.resize(agreed);  // the state is the first part of the image only
    return {false, same};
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

// The return in memory as a settling sees it.
class ReturnSteps final : public SettlingSteps {
public:
    void round() override { settle_round(); }
    Taken take(std::vector<uint8_t>& image, const std::vector<uint8_t>* other) override
    {
        return take_state(image, other);
    }
    bool is(const std::vector<uint8_t>& image) override { return state_is(image); }
    char setting() override { return settings.whole_dollars; }
};

Settling settling;

}  // namespace

void settle_return()
{
    ReturnSteps steps;
    settle(settling, steps, max_rounds);
}
