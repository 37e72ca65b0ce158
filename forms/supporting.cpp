// Supporting forms: the table of which form attaches where, creating a new
// copy attached to a line, and adding a form together with its missing
// parents.
#include <algorithm>
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"
#include "settings/settings.h"

// Child, parent, parent's line.
const Attachment attachment_table[attachment_count] = {
    {2, 1, 87},   {5, 15, 53},  {10, 11, 138}, {3, 2, 10},   {6, 1, 101},  {12, 11, 106},
    {3, 12, 10},  {6, 11, 123}, {13, 11, 29},  {4, 1, 106},  {6, 15, 56},  {14, 15, 68},
    {4, 15, 61},  {8, 1, 110},  {14, 1, 118},  {5, 1, 97},   {8, 11, 131}, {14, 11, 139},
    {5, 11, 121}, {9, 2, 0},    {16, 1, 80},   {9, 12, 0},   {10, 1, 117}, {16, 11, 105},
    {17, 1, 66},  {17, 11, 91},
};

namespace {

constexpr int32_t copy_space_needed = 20000;

// Where an amount typed on a parent line goes when a supporting form takes
// the line over: the input of the new form that the amount belongs to.
// Parent 0 is the line the form is attached on (a statement's first detail
// amount); form 13 takes the nonresident return's two wage columns.
struct AmountCarry {
    int child;
    int parent;
    int parent_line;
    int child_line;
};
const AmountCarry amount_carries[] = {
    {statement_form, 0, 0, 4},
    {13, 11, 29, 0},
    {13, 11, 30, 14},
};
constexpr int max_carried = 4;
constexpr int statement_title_line = 2;
constexpr int title_size = 21;

struct CarriedAmounts {
    int count = 0;
    int child_line[max_carried] = {};
    int32_t amount[max_carried] = {};
    // A statement also takes the description typed beside its line as its
    // title (the return shows "See Statement" there once it is attached).
    char title[title_size] = "";
};

// The text typed in the description field on the line's row, before it.
void description_beside(int line, char* out, int size)
{
    out[0] = 0;
    const LineDef& amount_def = forms.line_defs[line];
    for (int k = line - 1; k >= 0; --k) {
        const LineDef& def = forms.line_defs[k];
        if (def.row != amount_def.row) return;
        if (type_letter(def.type_byte) != 'A' || !def.value || line_protected(def)) continue;
        copy_bounded(out, static_cast<const char*>(def.value), std::min<int>(size - 1, def.width));
        trim_trailing_blanks(out);
        return;
    }
}

// A typed amount of a line of the current tables; 0 for other lines.
int32_t typed_amount(int line)
{
    if (line < 0 || line > max_table_records) return 0;
    const LineDef& def = forms.line_defs[line];
    if (!def.value || (forms.line_links[line] & 0x7F) != 0) return 0;
    if (!std::strchr("$%@NXZ", type_letter(def.type_byte))) return 0;
    int32_t value;
    std::memcpy(&value, def.value, sizeof value);
    return value;
}

// The amounts on the parent's lines (the parent is current) that form c
// would take over: those it has an input for are noted in carried; for any
// other the user is asked first, "No" highlighted. False when the user
// keeps the amount and the form is not to be attached.
bool take_typed_amounts(int c, int parent_form, int line1, int line2, CarriedAmounts& carried)
{
    carried = CarriedAmounts{};
    bool dropped = false;
    auto note = [&](int line) {
        const int32_t amount = typed_amount(line);
        if (amount == 0) return;
        for (const AmountCarry& carry : amount_carries) {
            if (carry.child != c) continue;
            if (carry.parent == 0 ? line != line1 : (carry.parent != parent_form || carry.parent_line != line))
                continue;
            if (carried.count < max_carried) {
                carried.child_line[carried.count] = carry.child_line;
                carried.amount[carried.count] = amount;
                ++carried.count;
            }
            return;
        }
        dropped = true;
    };
    note(line1);
    if (line2 != line1) note(line2);
    if (c == statement_form && carried.count > 0) description_beside(line1, carried.title, title_size);
    for (const AmountCarry& carry : amount_carries)
        if (carry.child == c && carry.parent == parent_form && carry.parent_line != line1 &&
            carry.parent_line != line2)
            note(carry.parent_line);
    if (!dropped) return true;
    const bool yes = ask_yes_no("Attach the form and drop the amount on this line?", true) != 0;
    select_form(parent_form);
    return yes;
}

// The new copy n of form c gets the carried amounts as its first values;
// then the parent copy k is current again.
void put_carried_amounts(int c, int n, int k, const CarriedAmounts& carried)
{
    if (carried.count == 0) return;
    const int parent_form = return_list.list[k].form;
    activate_form(c);
    select_copy(c, n);
    clear_form_values(c);
    for (int i = 0; i < carried.count; ++i) {
        const LineDef& def = forms.line_defs[carried.child_line[i]];
        if (def.value) std::memcpy(def.value, &carried.amount[i], sizeof carried.amount[i]);
    }
    if (carried.title[0] != 0) set_text(c, statement_title_line, carried.title);
    activate_form(parent_form);
    select_copy(parent_form, k);
}
constexpr int msg_copies_in_use = 22;

// The form numbers a reachable row can have as its parent: the main form
// and, in turn, the children of reachable rows.
void reachable_parents(bool reachable[form_count])
{
    for (int n = 0; n < form_count; ++n) reachable[n] = false;
    int main_form = return_list.list[0].form;
    if (main_form <= 0 || main_form >= form_count) return;
    reachable[main_form] = true;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Attachment& row : attachment_table) {
            if (reachable[row.parent] && !reachable[row.child]) {
                reachable[row.child] = true;
                grew = true;
            }
        }
    }
}

bool list_full() { return return_list.last_form_index >= max_return_forms - 1; }

// The label a copy carries: the parent line's code, at most 3 characters.
void copy_label(char label[4], int line)
{
    const char* code = (line >= 0 && line <= max_table_records) ? forms.line_defs[line].code : nullptr;
    copy_bounded(label, code ? code : "", 3);
}

// Appends a copy of c to the list and chains it behind the form's last copy;
// the caller fills in the parent. Returns its list index.
int append_copy(int c, const ReturnForm& parent, int line1, int line2, int label_line)
{
    int n = ++return_list.last_form_index;
    FormEntry& table = forms.form_table[c];
    ReturnForm& entry = return_list.list[n];
    entry = ReturnForm{};
    entry.form = static_cast<uint8_t>(c);
    ++table.copy_count;
    entry.copy_number = table.copy_count;
    entry.parent_form = parent.form;
    entry.parent_copy = parent.copy_number;
    entry.parent_line = static_cast<uint8_t>(line1);
    entry.parent_line2 = static_cast<uint8_t>(line2);
    copy_label(entry.line_label, label_line);
    entry.next_copy = static_cast<uint8_t>(n);
    entry.depth = static_cast<uint8_t>(parent.depth + 1);
    std::memset(entry.description, ' ', 20);
    entry.description[20] = 0;
    entry.work_file_pos = -1;
    // the parent is current: its attach lines now lead to the new copy
    forms.line_links[line1] = static_cast<uint8_t>(n);
    forms.line_links[line2] = static_cast<uint8_t>(n);
    if (table.copy_count > 1) return_list.list[table.last_copy].next_copy = static_cast<uint8_t>(n);
    if (entry.copy_number == 1) table.first_copy = static_cast<uint8_t>(n);
    table.last_copy = static_cast<uint8_t>(n);
    return n;
}

}  // namespace

int attachment_reachable(int c)
{
    bool reachable[form_count];
    reachable_parents(reachable);
    for (const Attachment& row : attachment_table)
        if (row.child == c && reachable[row.parent]) return 1;
    return 0;
}

AttachPlace find_attachment(int c)
{
    bool reachable[form_count];
    reachable_parents(reachable);
    AttachPlace place;
    bool found = false;
    for (const Attachment& row : attachment_table) {
        if (row.child != c || !reachable[row.parent]) continue;
        if (!found) place.line1 = row.line;
        found = true;
        place.parent = row.parent;
        place.line2 = row.line;
    }
    return place;
}

// Beyond its catalogue count a form's copies would make a return that
// loading refuses. Statements are the exception: one goes on every line that
// asks for it, up to the list's own limit.
bool copy_limit_reached(int c)
{
    if (c <= 0 || c >= form_count || c == 1 || c == 11 || c == 15 || c == statement_form) return false;
    const FormEntry& table = forms.form_table[c];
    return table.copy_count >= (table.max_copies > 1 ? table.max_copies : 1);
}

int create_supporting_form(int c, int k, int line)
{
    if (c <= 0 || c >= form_count || k < 0 || k > return_list.last_form_index) return -2;
    const FormEntry& table = forms.form_table[c];
    int message = 0;
    if (table.def_offset == 0) message = 30;
    if (copy_limit_reached(c)) message = msg_copies_in_use;
    if (table.max_copies > 1 && disk_free(shell.work_file_name[0]) < copy_space_needed) message = 3;
    if (list_full()) message = 16;
    if (return_list.list[k].depth >= max_form_depth) message = 20;
    if (message != 0) {
        show_message(message);
        return -2;
    }
    AttachPlace place = find_attachment(c);
    if (place.parent == 0) place.line1 = place.line2 = line;
    const ReturnForm parent = return_list.list[k];
    select_form(parent.form);
    CarriedAmounts carried;
    // Kept after the question: the caller draws its form again.
    if (!take_typed_amounts(c, parent.form, place.line1, place.line2, carried)) return -1;
    const int n = append_copy(c, parent, place.line1, place.line2, line);
    put_carried_amounts(c, n, k, carried);
    return n;
}

int add_form_for_user(int c)
{
    AttachPlace place = find_attachment(c);
    const int p = place.parent;
    CarriedAmounts carried;
    int parent_entry = -1;
    if (p > 0 && p < form_count && forms.form_table[p].copy_count > 0) {
        const int remembered = forms.resident_form;
        const int remembered_copy = remembered > 0 ? forms.form_table[remembered].current_copy : 0;
        activate_form(p);
        parent_entry = find_copy(p, 1);
        select_copy(p, parent_entry);
        const bool go_on = take_typed_amounts(c, p, place.line1, place.line2, carried);
        if (remembered > 0) {
            activate_form(remembered);
            if (remembered_copy != 0) select_copy(remembered, remembered_copy);
        }
        if (!go_on) return 0;
    }
    const int before = forms.form_table[c].copy_count;
    add_form_to_return(c);
    if (forms.form_table[c].copy_count == before) return 0;
    if (parent_entry >= 0 && carried.count > 0) {
        const int remembered = forms.resident_form;
        const int remembered_copy = remembered > 0 ? forms.form_table[remembered].current_copy : 0;
        put_carried_amounts(c, forms.form_table[c].last_copy, parent_entry, carried);
        if (remembered > 0) {
            activate_form(remembered);
            if (remembered_copy != 0) select_copy(remembered, remembered_copy);
        }
    }
    return 1;
}

void add_form_to_return(int c)
{
    AttachPlace place = find_attachment(c);
    int p = place.parent;
    if (p <= 0 || p >= form_count) return;
    int remembered = forms.resident_form;
    int remembered_copy = remembered > 0 ? forms.form_table[remembered].current_copy : 0;
    if (forms.form_table[p].copy_count == 0) add_form_to_return(p);
    if (forms.form_table[p].copy_count == 0) return;  // the parent could not be added
    activate_form(p);
    if (list_full()) {
        show_message(16);
    } else {
        int parent_entry = find_copy(p, 1);
        select_copy(p, parent_entry);
        ReturnForm parent = return_list.list[parent_entry];
        parent.copy_number = 1;
        int n = append_copy(c, parent, place.line1, place.line2, place.line1);
        activate_form(c);
        select_copy(c, n);
        clear_form_values(c);
    }
    if (remembered > 0) {
        activate_form(remembered);
        if (remembered_copy != 0 || forms.form_table[remembered].max_copies <= 1)
            select_copy(remembered, remembered_copy);
    }
}

int can_add_form(int c)
{
    bool main_form = c == 1 || c == 11 || c == 15;
    if (main_form) return return_list.list[0].form == c ? 0 : 23;
    bool has_row = false;
    for (const Attachment& row : attachment_table)
        if (row.child == c) has_row = true;
    if (!has_row) return 25;
    if (!attachment_reachable(c)) return 27;
    return 0;
}
