// The value binding: where each entry line of a tax form keeps its value.
//
// Every form's value record is laid out from the form's own line table,
// which the data compiler writes from the same sources as the definition
// file, so the two cannot disagree. The main forms 1, 11 and 15 share one
// record: form 1's lines first, then the fields only form 11 has; form 15's
// lines and most of form 11's use form 1's fields.
#include <cstring>
#include <iterator>

#include "forms/forms.h"

namespace {

struct LayoutRow {
    int form;
    int index;
    char letter;
    int width;
    const char* name;
};

const LayoutRow layout_rows[] = {
#include "form_layout.inc"
    {0, 0, 0, 0, nullptr}};

int field_size(char letter, int width)
{
    switch (letter) {
    case 'A': return width + 1;
    case 'B':
    case 'Y': return 1;
    case 'I': return 2;
    default: return 4;
    }
}

// A range of lines of one main form bound to consecutive lines of form 1.
struct Share {
    int first;
    int last;
    int target;  // form 1's line of `first`
    int step;    // 1, or 2 for form 11's alternate columns
};

// Form 15: every line is one of form 1's.
const Share form15_shares[] = {
    {0, 35, 0, 1},   {36, 36, 77, 1}, {37, 38, 36, 1},   {39, 40, 39, 1},   {41, 42, 81, 1},
    {43, 44, 42, 1}, {45, 46, 84, 1}, {47, 48, 44, 1},   {49, 49, 93, 1},   {50, 53, 47, 1},
    {54, 54, 99, 1}, {55, 56, 51, 1}, {57, 58, 54, 1},   {59, 64, 104, 1},  {65, 66, 111, 1},
    {67, 67, 115, 1}, {68, 68, 118, 1}};

// Form 11: the shared lines; the others (21-26, the even lines 30-58, 61,
// 63, 66, 68, 115-125) have fields of their own.
const Share form11_shares[] = {
    {0, 20, 0, 1},    {27, 29, 21, 1},  {31, 57, 24, 2},   {59, 60, 38, 1},   {62, 62, 40, 1},
    {64, 65, 41, 1},  {67, 67, 43, 1},  {69, 105, 44, 1},  {106, 106, 87, 1}, {107, 112, 81, 1},
    {113, 114, 88, 1}, {126, 127, 104, 1}, {128, 139, 107, 1}};

constexpr int no_field = -1;

struct Layout {
    bool built = false;
    int offset[form_count][max_table_records + 1];
    char letter[form_count][max_table_records + 1];
    uint8_t width[form_count][max_table_records + 1];
    int lines[form_count];
};

Layout layout;

int shared_target(const Share* shares, std::size_t count, int line)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Share& s = shares[i];
        if (line < s.first || line > s.last) continue;
        if ((line - s.first) % s.step != 0) continue;
        return s.target + (line - s.first) / s.step;
    }
    return no_field;
}

void build_layout()
{
    for (auto& row : layout.offset)
        for (int& o : row) o = no_field;
    std::memset(layout.letter, 0, sizeof layout.letter);
    std::memset(layout.width, 0, sizeof layout.width);
    std::memset(layout.lines, 0, sizeof layout.lines);
    for (const LayoutRow& row : layout_rows) {
        if (row.form < 1 || row.form >= form_count || row.index < 0 || row.index > max_table_records)
            continue;
        layout.letter[row.form][row.index] = row.letter;
        layout.width[row.form][row.index] = static_cast<uint8_t>(row.width);
        if (row.index + 1 > layout.lines[row.form]) layout.lines[row.form] = row.index + 1;
    }
    for (int n = 1; n < form_count; ++n) {
        if (n == 11 || n == 15) continue;
        int offset = 0;
        for (int k = 0; k < layout.lines[n]; ++k) {
            if (n == 7 && ((k >= 33 && k <= 35) || (k >= 66 && k <= 68))) {
                layout.offset[n][k] = layout.offset[n][k % 33];
                continue;
            }
            layout.offset[n][k] = offset;
            offset += field_size(layout.letter[n][k], layout.width[n][k]);
        }
        if (n == 1) {
            // form 11's own fields follow form 1's
            for (int k = 0; k < layout.lines[11]; ++k) {
                int target = shared_target(form11_shares, std::size(form11_shares), k);
                if (target != no_field) {
                    layout.offset[11][k] = layout.offset[1][target];
                } else {
                    layout.offset[11][k] = offset;
                    offset += field_size(layout.letter[11][k], layout.width[11][k]);
                }
            }
            for (int k = 0; k < layout.lines[15]; ++k) {
                int target = shared_target(form15_shares, std::size(form15_shares), k);
                layout.offset[15][k] = target == no_field ? no_field : layout.offset[1][target];
            }
        }
    }
    // A record that would not fit its value block binds nothing.
    for (int n = 1; n < form_count; ++n) {
        int limit = (n == 1 || n == 11 || n == 15) ? main_values_size : work_area_size;
        for (int k = 0; k < layout.lines[n]; ++k) {
            int o = layout.offset[n][k];
            if (o != no_field && o + field_size(layout.letter[n][k], layout.width[n][k]) > limit)
                layout.offset[n][k] = no_field;
        }
    }
    layout.built = true;
}

uint8_t* record_of(int n)
{
    return (n == 1 || n == 11 || n == 15) ? forms.main_values : forms.work_area;
}

}  // namespace

void bind_values(int n, LineDef* lines)
{
    if (!layout.built) build_layout();
    if (n < 1 || n >= form_count) return;
    uint8_t* record = record_of(n);
    for (int k = 0; k <= max_table_records; ++k) {
        int o = k < layout.lines[n] ? layout.offset[n][k] : no_field;
        lines[k].value = o == no_field ? nullptr : record + o;
    }
}

void check_binding(int n)
{
    if (!layout.built) build_layout();
    if (n < 1 || n >= form_count) return;
    const FormEntry& entry = forms.form_table[n];
    int count = entry.page_first_line[entry.page_count + 1];
    for (int k = 0; k < count; ++k) {
        LineDef& line = forms.form_set.line_defs[k];
        // A definition file from another build must never make a line
        // reach past its field: such a line shows nothing and takes nothing.
        if (k >= layout.lines[n] || type_letter(line.type_byte) != layout.letter[n][k] ||
            line.width != layout.width[n][k])
            line.value = nullptr;
    }
    // Records past the definition's end are left over from another form.
    for (int k = count; k <= max_table_records; ++k) forms.form_set.line_defs[k].value = nullptr;
}

int bound_offset(int n, int line)
{
    if (!layout.built) build_layout();
    if (n < 1 || n >= form_count || line < 0 || line >= layout.lines[n]) return -1;
    return layout.offset[n][line];
}

int bound_line_count(int n)
{
    if (!layout.built) build_layout();
    return (n >= 1 && n < form_count) ? layout.lines[n] : 0;
}

char bound_letter(int n, int line)
{
    if (!layout.built) build_layout();
    if (n < 1 || n >= form_count || line < 0 || line >= layout.lines[n]) return 0;
    return layout.letter[n][line];
}

int bound_width(int n, int line)
{
    if (!layout.built) build_layout();
    if (n < 1 || n >= form_count || line < 0 || line >= layout.lines[n]) return 0;
    return layout.width[n][line];
}

BoundFields bound_fields(int n)
{
    if (!layout.built) build_layout();
    if (n < 1 || n >= form_count) return BoundFields{layout.offset[0], layout.letter[0], layout.width[0], 0};
    return BoundFields{layout.offset[n], layout.letter[n], layout.width[n], layout.lines[n]};
}
