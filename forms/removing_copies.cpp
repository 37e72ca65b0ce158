// Removing a copy from the return: everything attached to it goes too, the
// parent lines it fed are cleared, the remaining copies are renumbered and
// the gaps in the list are closed.
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"

namespace {

bool entry_free(int i) { return return_list.list[i].form == 0; }

// A parent line fed by a supporting form goes back to 0; text lines stay.
void clear_fed_lines(int l1, int l2)
{
    LineDef& first = forms.line_defs[l1];
    char letter = type_letter(first.type_byte);
    std::size_t size = 0;
    switch (letter) {
    case '$': case '%': case '@': case 'N': case 'X': case 'Z': size = 4; break;
    case 'I': size = 2; break;
    default: return;
    }
    for (int l : {l1, l2})
        if (forms.line_defs[l].value) std::memset(forms.line_defs[l].value, 0, size);
}

// The per-copy results of forms 5 and 6 follow a copy that moves down one
// number.
void move_carried_down(int f, int number)
{
    int to = number - 1;
    if (number < 1 || number >= carried_copy_slots || to < 0) return;
    CarriedValues& v = carried_values;
    if (f == 5) {
        v.nyc203_status[to] = v.nyc203_status[number];
        v.nyc203_tax[to] = v.nyc203_tax[number];
        v.nyc203_wages[to] = v.nyc203_wages[number];
        v.nyc203_self_employment[to] = v.nyc203_self_employment[number];
    } else if (f == 6) {
        v.y203_status[to] = v.y203_status[number];
        v.y203_tax[to] = v.y203_tax[number];
        v.y203_wages[to] = v.y203_wages[number];
        v.y203_self_employment[to] = v.y203_self_employment[number];
    }
}

}  // namespace

void delete_entry(int k)
{
    if (k <= 0 || k > return_list.last_form_index || entry_free(k)) return;
    // Entries on the way down from the first deleted one: a return whose
    // forms name each other as parents (a damaged file) must not send the
    // deletion round the loop for ever.
    static bool being_deleted[max_return_forms];
    if (being_deleted[k]) return;
    being_deleted[k] = true;
    for (int i = 1; i <= return_list.last_form_index; ++i) {
        if (i == k || entry_free(i) || being_deleted[i]) continue;
        const ReturnForm& child = return_list.list[i];
        if (child.parent_form == return_list.list[k].form &&
            child.parent_copy == return_list.list[k].copy_number)
            delete_entry(i);
    }
    const ReturnForm copy = return_list.list[k];
    int f = copy.form;
    int p = copy.parent_form;
    int l1 = copy.parent_line;
    int l2 = copy.parent_line2;
    int pe = find_copy(p, copy.parent_copy);

    activate_form(f);
    select_copy(f, k);
    clear_form_values(f);

    // The parent may be gone already when the forms named each other.
    const bool parent_there = pe >= 0 && pe <= return_list.last_form_index && !entry_free(pe) &&
                              return_list.list[pe].form == p;
    if (parent_there) {
        activate_form(p);
        select_copy(p, pe);
        clear_fed_lines(l1, l2);
    }
    unlink_copy(k);
    if (parent_there) {
        select_form(p);
        forms.line_links[l1] = 0;
        forms.line_links[l2] = 0;
    }
    FormEntry& table = forms.form_table[f];
    if (table.copy_count > 0) --table.copy_count;

    activate_form(f);
    select_copy(f, table.first_copy);
    return_list.list[k].form = 0;
    being_deleted[k] = false;
}

void unlink_copy(int k)
{
    ReturnForm& gone = return_list.list[k];
    int f = gone.form;
    int c = gone.copy_number;
    FormEntry& table = forms.form_table[f];
    int first = table.first_copy;
    int last = table.last_copy;
    bool was_last = table.last_copy == k;
    if (first == k) first = gone.next_copy;
    // At most one step per list entry, whatever the chain holds.
    int h = table.first_copy;
    for (int steps = 0; steps < max_return_forms && h >= 0 && h < max_return_forms; ++steps) {
        ReturnForm& here = return_list.list[h];
        if (here.next_copy == k) {
            if (was_last) {
                last = h;
                here.next_copy = static_cast<uint8_t>(h);
            } else {
                here.next_copy = gone.next_copy;
            }
        }
        if (here.form == f && here.copy_number > c) {
            move_carried_down(f, here.copy_number);
            for (int i = h + 1; i <= return_list.last_form_index; ++i) {
                ReturnForm& later = return_list.list[i];
                if (!entry_free(i) && later.parent_form == f && later.parent_copy == here.copy_number)
                    --later.parent_copy;
            }
            --here.copy_number;
        }
        if (here.next_copy == h) break;
        h = here.next_copy;
    }
    if (first == k && last == k) first = last = 0;
    table.first_copy = static_cast<uint8_t>(first);
    table.last_copy = static_cast<uint8_t>(last);
}

void compact_list()
{
    int removed = 0;
    int j = 1;
    while (j <= return_list.last_form_index) {
        if (!entry_free(j)) {
            ++j;
            continue;
        }
        for (int i = j; i < return_list.last_form_index; ++i) return_list.list[i] = return_list.list[i + 1];
        return_list.list[return_list.last_form_index].form = 0;
        --return_list.last_form_index;
        ++removed;
        renumber_from(j);
    }
    if (removed == 0) return;
    for (int i = 1; i <= return_list.last_form_index; ++i) {
        const ReturnForm& r = return_list.list[i];
        int pe = find_copy(r.parent_form, r.parent_copy);
        select_form(r.parent_form);
        select_copy(r.parent_form, pe);
        select_form(r.parent_form);
        forms.line_links[r.parent_line] = static_cast<uint8_t>(i);
        forms.line_links[r.parent_line2] = static_cast<uint8_t>(i);
    }
}

void renumber_from(int j)
{
    for (int i = 0; i <= return_list.last_form_index; ++i) {
        uint8_t& next = return_list.list[i].next_copy;
        if (next >= j && next < 255) --next;
    }
    for (int n = 0; n < form_count - 1; ++n) {
        FormEntry& e = forms.form_table[n];
        if (e.first_copy >= j) --e.first_copy;
        if (e.last_copy >= j) --e.last_copy;
        if (e.current_copy >= j) --e.current_copy;
    }
}
