// The limits a definition must keep so that the program can read it: record
// counts, pool sizes, places on the screen, and for tax forms the number of
// entry lines and the size of the value record the program binds them to.
#include <map>

#include "tools/re91c.h"

namespace re91c {

// Declared outside the unnamed namespace so that it refers to a function defined in another source
// file. Inside it, the declaration would name a separate local function and the link would fail.
std::string item_bytes(const PageDef& page, std::size_t index);

namespace {

constexpr int main_record_size = 932;  // shared by forms 1, 11 and 15
constexpr int marker_offset = 3;       // the override and detail marks stand left of a field

struct FormShape {
    int lines;       // entry lines the binding expects; 0 = no binding
    int value_size;  // bytes of the value record
};

// Index = form number.
const FormShape form_shapes[form_numbers + 1] = {
    {0, 0},      {119, main_record_size}, {32, 128}, {44, 170}, {69, 512}, {60, 284},
    {57, 272},   {99, 1662},              {7, 28},   {73, 336}, {77, 372}, {140, main_record_size},
    {38, 152},   {17, 46},                {81, 356}, {69, main_record_size}, {12, 52}, {7, 28},
    {0, 0},
};

bool is_main_form(int n) { return n == 1 || n == 11 || n == 15; }

// Bytes one line takes in the value record. Only for type A does the width count: width 30 takes
// 31 bytes, while a type not named here takes 4 at any width.
int value_bytes(const LineDefSrc& l) {
    switch (l.type) {
    case 'A': return l.width + 1;
    case 'B':
    case 'Y': return 1;
    case 'I': return 2;
    default: return 4;
    }
}

// Form 7's second and third pages repeat the heading lines 0 to 2.
int statement_shared_line(int i) {
    if (i >= 33 && i <= 35) return i - 33;
    if (i >= 66 && i <= 68) return i - 66;
    return -1;
}

// The form 1 line whose value a form 11 line shares, or -1 for its own.
int nonresident_shared_line(int i) {
    if (i <= 20) return i;
    if (i <= 26) return -1;
    if (i <= 29) return i - 6;
    if (i <= 58) return (i % 2 == 1) ? 24 + (i - 31) / 2 : -1;
    if (i <= 60) return i - 21;
    if (i == 61 || i == 63 || i == 66 || i == 68) return -1;
    if (i == 62) return 40;
    if (i <= 65) return i - 23;
    if (i == 67) return 43;
    if (i <= 105) return i - 25;
    if (i == 106) return 87;
    if (i <= 112) return i - 26;
    if (i <= 114) return i - 25;
    if (i <= 125) return -1;
    if (i <= 127) return i - 22;
    if (i <= 139) return i - 21;
    return -1;
}

// The form 1 line whose value a form 15 line shares (all of them share).
int short_resident_shared_line(int i) {
    struct Range {
        int from, to, target;
    };
    static const Range ranges[] = {
        {0, 35, 0},   {36, 36, 77}, {37, 38, 36}, {39, 40, 39},   {41, 42, 81},   {43, 44, 42},
        {45, 46, 84}, {47, 48, 44}, {49, 49, 93}, {50, 53, 47},   {54, 54, 99},   {55, 56, 51},
        {57, 58, 54}, {59, 64, 104}, {65, 66, 111}, {67, 67, 115}, {68, 68, 118},
    };
    for (const Range& r : ranges)
        if (i >= r.from && i <= r.to) return r.target + (i - r.from);
    return -1;
}

// The pointer leads into the definition's own pages, so an entry is valid only while that
// definition lives and its line lists stay unchanged.
struct IndexedLine {
    const LineDefSrc* line;
    int index;
};

// Numbers the lines through the whole definition, not per page. The sharing functions above expect
// this running index: a second page goes on where the first one stopped.
std::vector<IndexedLine> all_lines(const Definition& def) {
    std::vector<IndexedLine> out;
    for (const PageDef& p : def.pages)
        for (const LineDefSrc& l : p.lines) out.push_back({&l, static_cast<int>(out.size())});
    return out;
}

// Stops at the first fault, so a line gets at most one error from here. The later tests can count
// on a row and column that are on the screen.
void check_line(const Definition& def, const LineDefSrc& l) {
    auto fail = [&](const std::string& m) { report_error(def.path, l.source_line, m); };
    if (l.row < 1 || l.row > screen_rows) return fail("row " + std::to_string(l.row) + " outside 1 to 25");
    if (l.column < 1 || l.column > screen_columns)
        return fail("column " + std::to_string(l.column) + " outside 1 to 80");
    if (l.width > max_width) return fail("width " + std::to_string(l.width) + " outside 0 to 127");
    // The last column is column + width - 1: a field of width 10 fits at column 71 and fails at
    // 72. Width 0 passes even at column 80.
    if (l.column + l.width - 1 > screen_columns) return fail("field runs past column 80");
    if ((l.type == 'B' || l.type == 'Y') && l.width > 1)
        return fail(std::string("a ") + l.type + " line holds one character: width 0 or 1");
    if (def.is_form && l.column <= marker_offset)
        return fail("a tax form's field must start in column 4 or later (its mark stands 3 columns left)");
    if (static_cast<int>(l.code.size()) > max_code_length)
        return fail("code longer than 8 characters");
    if (l.support != 0 && static_cast<int>(l.code.size()) > max_label_length)
        return fail("a line with a supporting form carries its code as a label of at most 3 characters");
}

// Checks the number of lines first and then the sum of their bytes. The form number indexes
// form_shapes directly, so it must lie between 0 and form_numbers.
void check_value_record(const Definition& def) {
    const int n = def.form_number;
    const FormShape& shape = form_shapes[n];
    if (shape.lines == 0) return;
    const std::vector<IndexedLine> lines = all_lines(def);
    const int count = static_cast<int>(lines.size());
    // A draft may have fewer lines than the program binds, but not more. After a wrong count the
    // byte total is not checked.
    if (count > shape.lines || (!def.draft && count != shape.lines)) {
        report_error(def.path, def.source_line,
                     "form " + std::to_string(n) + " has " + std::to_string(count) +
                         " entry lines; the program binds " + std::to_string(shape.lines) +
                         (def.draft ? " (at most that many in a draft)" : ""));
        return;
    }
    if (is_main_form(n)) return;  // the shared main record is checked with all main forms together
    int total = 0;
    // A shared line adds nothing to the total, but must be as large as the line it repeats. That
    // line has a lower index, so lines[shared] exists even in a draft with few lines.
    for (const IndexedLine& il : lines) {
        const int shared = n == 7 ? statement_shared_line(il.index) : -1;
        if (shared >= 0) {
            if (value_bytes(*il.line) != value_bytes(*lines[shared].line))
                report_error(def.path, il.line->source_line,
                             "line " + std::to_string(il.index) + " shares the value of line " +
                                 std::to_string(shared) + " and must have the same type and width");
            continue;
        }
        total += value_bytes(*il.line);
    }
    // The next-year worksheet keeps its twelve installment amounts, which
    // have no lines, in its record after the lines.
    if (n == 14) total += 12 * 4;
    // Too many bytes is an error. Four or more left over is a warning, given only when the form is
    // no draft: for a record of 28 bytes, a total of 24 warns and 25 passes silently.
    if (total > shape.value_size)
        report_error(def.path, def.source_line,
                     "the values of form " + std::to_string(n) + " take " + std::to_string(total) +
                         " bytes; its value record holds " + std::to_string(shape.value_size));
    else if (total + 4 <= shape.value_size && !def.draft)
        report_warning(def.path, def.source_line,
                       "the values of form " + std::to_string(n) + " take " + std::to_string(total) +
                           " of the " + std::to_string(shape.value_size) + " bytes of its value record");
}

}  // namespace

// Each code counts one byte more than its length; lines without a code take nothing.
int form_code_bytes(const Definition& def) {
    int total = 0;
    for (const PageDef& p : def.pages)
        for (const LineDefSrc& l : p.lines)
            if (!l.code.empty()) total += static_cast<int>(l.code.size()) + 1;
    return total;
}

// Checks one definition by itself and collects errors without stopping. Limits that several forms
// share are left to check_forms_together.
void check_definition(const Definition& def) {
    int lines = 0, texts = 0, pool = 0;
    for (const PageDef& p : def.pages) {
        for (std::size_t i = 0; i < p.texts.size(); ++i) {
            const TextDef& t = p.texts[i];
            if (i == 0 && !t.box && t.menu && !t.bytes.empty() && t.bytes[0] == '@')
                report_error(def.path, t.source_line,
                             "the first text of a page cannot be a menu item beginning with @ (it would be read as a box)");
            if (!t.box && t.column + static_cast<int>(t.bytes.size()) - 1 > screen_columns)
                report_error(def.path, t.source_line, "text runs past column 80");
            // The pool is charged for what item_bytes returns, plus one byte per item, and not for
            // the bare text.
            pool += static_cast<int>(item_bytes(p, i).size()) + 1;
        }
        for (const LineDefSrc& l : p.lines) check_line(def, l);
        lines += static_cast<int>(p.lines.size());
        texts += static_cast<int>(p.texts.size());
    }
    const std::string what = def.is_form ? "form " + std::to_string(def.form_number) : def.file_name;
    if (lines > max_records)
        report_error(def.path, def.source_line,
                     what + " has " + std::to_string(lines) + " entry lines; at most 255 fit");
    if (texts > max_records)
        report_error(def.path, def.source_line,
                     what + " has " + std::to_string(texts) + " text items; at most 255 fit");
    const int pool_size = def.is_form ? form_text_pool_size : screen_text_pool_size;
    if (pool > pool_size)
        report_error(def.path, def.source_line,
                     "the texts of " + what + " take " + std::to_string(pool) + " bytes; the pool holds " +
                         std::to_string(pool_size));
    // Applies to screens only, since the codes of the tax forms share one pool that is summed over
    // all forms.
    if (!def.is_form && form_code_bytes(def) > screen_code_pool_size)
        report_error(def.path, def.source_line,
                     "the codes of " + what + " take " + std::to_string(form_code_bytes(def)) +
                         " bytes; the pool holds " + std::to_string(screen_code_pool_size));
    if (def.is_form) check_value_record(def);
}

// Needs the full set of forms at once: the code pool and the main record are shared, so a form
// that fits alone can still push the total over.
void check_forms_together(const std::vector<const Definition*>& forms) {
    int codes = 0;
    for (const Definition* d : forms) codes += form_code_bytes(*d);
    if (codes > form_code_pool_size && !forms.empty())
        report_error(forms[0]->path, 0,
                     "the codes of all tax forms take " + std::to_string(codes) + " bytes; the pool holds " +
                         std::to_string(form_code_pool_size));

    // The main record: one field per form 1 line plus form 11's own lines.
    struct Field {
        int bytes;
        const Definition* def;
        int index;
    };
    // Keyed by form 1 line index, so a value shared by several main forms is held and counted
    // once. Lines without a form 1 counterpart go into own.
    std::map<int, Field> main_fields;
    int own = 0;
    // Puts the main forms in the order 1, 11, 15, however the caller lists them. Form 1 then sets
    // the field sizes that the others are compared with; a form not given stays null and is
    // skipped.
    const Definition* order[3] = {nullptr, nullptr, nullptr};
    for (const Definition* d : forms) {
        if (d->form_number == 1) order[0] = d;
        if (d->form_number == 11) order[1] = d;
        if (d->form_number == 15) order[2] = d;
    }
    const Definition* blamed = nullptr;
    for (const Definition* d : order) {
        if (!d) continue;
        blamed = d;
        for (const IndexedLine& il : all_lines(*d)) {
            int target = il.index;
            if (d->form_number == 11) target = nonresident_shared_line(il.index);
            if (d->form_number == 15) target = short_resident_shared_line(il.index);
            const int bytes = value_bytes(*il.line);
            if (target < 0) {
                own += bytes;
                continue;
            }
            // The first form to reach a field sets its size. If form 1 is absent, form 11 does so,
            // and form 15 is compared with that.
            auto found = main_fields.find(target);
            if (found == main_fields.end()) {
                main_fields[target] = Field{bytes, d, il.index};
            } else if (found->second.bytes != bytes) {
                report_error(d->path, il.line->source_line,
                             "line " + std::to_string(il.index) + " of form " + std::to_string(d->form_number) +
                                 " shares the value of line " + std::to_string(found->second.index) +
                                 " of form " + std::to_string(found->second.def->form_number) +
                                 " and must have the same type and width");
            }
        }
    }
    // blamed is the last main form present and carries the error for the total; null means there
    // is no main record to check.
    if (!blamed) return;
    int total = own;
    for (const auto& [index, f] : main_fields) total += f.bytes;
    if (total > main_record_size)
        report_error(blamed->path, blamed->source_line,
                     "the values of the main forms take " + std::to_string(total) +
                         " bytes; the main record holds " + std::to_string(main_record_size));
}

}  // namespace re91c
