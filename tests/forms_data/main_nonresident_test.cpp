// The compiled definitions of the nonresident return (form 11) and its wage
// allocation (form 13): the lines that calculations, return files, priming,
// printing and the return summary address by index must have the type,
// width, code and supporting form those readers expect; the lines form 11
// shares with the resident return must be stored exactly as form 1 stores
// them; every page must fit the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/forms_data/compiled_forms.h"
#include "tests/screen/key_queue_backend.h"

namespace {

using compiled_forms::field_bytes;

struct Expected {
    int line;
    char letter;
    int width;         // -1: any width
    int support;       // supporting form, 0 for none
    const char* code;  // nullptr: no code; "": not checked
};

// Form 11. The header and the two income columns (odd lines federal, even
// lines New York), then deductions, tax, allocation, local taxes, payments.
const Expected form11_lines[] = {
    {0, 'A', 12, 0, "UP"},    {1, 'A', 20, 0, "UP"},    {2, 'A', 11, 0, "P4"},
    {3, 'A', 12, 0, "UP"},    {4, 'A', 20, 0, "UP"},    {5, 'A', 11, 0, "P4"},
    {6, 'A', -1, 0, ""},      {7, 'A', -1, 0, ""},      {8, 'A', 2, 0, ""},
    {9, 'A', -1, 0, ""},      {10, 'A', -1, 0, ""},     {13, 'A', -1, 0, ""},
    {14, 'A', -1, 0, ""},     {15, 'A', -1, 0, ""},     {16, 'A', 8, 0, "MDY"},
    {17, 'A', 8, 0, "MDY"},   {18, 'B', 1, 0, "F1"},    {19, 'Y', 1, 0, nullptr},
    {20, 'Y', 1, 0, nullptr}, {21, 'B', 1, 0, "X"},     {22, 'B', 1, 0, "X"},
    {23, 'A', 8, 0, "MDY"},   {24, 'A', 8, 0, "MDY"},   {27, 'I', 2, 0, "mm"},
    {28, 'I', 2, 0, nullptr},
    // income: wages feed from the allocation; the New York wages are where
    // priming puts the state wages of the wage statements
    {29, '$', 11, 13, "1"},   {30, '$', 11, 0, nullptr}, {31, '$', 11, 7, "2"},
    {35, '$', 11, 7, "4"},    {36, '$', 11, 7, "4"},    {39, '$', 11, 7, "6"},
    {53, '$', 11, 7, "13"},   {57, '$', 11, 7, "15"},   {58, '$', 11, 7, "15"},
    {59, 'A', 20, 0, nullptr}, {60, '$', 11, 7, "16"},  {61, '$', 11, 7, "16"},
    {62, '$', 11, 0, nullptr}, {63, '$', 11, 0, nullptr}, {64, 'A', 20, 0, nullptr},
    {65, '$', 11, 7, "18"},   {66, '$', 11, 7, "18"},   {67, '$', 11, 0, nullptr},
    {68, '$', 11, 0, nullptr},
    // additions and subtractions (federal basis)
    {69, '$', 11, 7, "20"},   {70, '$', 11, 7, "21"},   {71, 'A', 20, 0, nullptr},
    {72, '$', 11, 7, "22"},   {73, '$', 11, 0, nullptr}, {74, '$', 11, 0, nullptr},
    {75, '$', 11, 0, nullptr}, {77, '$', 11, 7, "27"},  {78, 'A', 20, 0, nullptr},
    {79, '$', 11, 7, "28"},   {80, '$', 11, 0, nullptr}, {81, '$', 11, 0, nullptr},
    // itemized deductions (82-90 primed from the federal schedule)
    {82, '$', 11, 7, ""},     {89, '$', 11, 7, ""},     {90, '$', 11, 7, "31"},
    {91, '$', 11, 17, "32"},  {92, '$', 11, 0, nullptr}, {94, '$', 11, 0, nullptr},
    {96, '$', 11, 0, nullptr},
    // tax on the federal basis and the credits
    {97, '$', 11, 0, nullptr}, {98, '$', 11, 0, nullptr}, {99, 'B', 1, 0, "X"},
    {100, 'B', 1, 0, "X"},    {101, '$', 11, 0, nullptr}, {102, 'I', 2, 0, nullptr},
    {103, '$', 11, 0, nullptr}, {104, '$', 11, 0, nullptr}, {105, '$', 11, 16, "43"},
    {106, 'B', 0, 12, "44"},  {107, 'I', 2, 0, nullptr}, {108, '$', 11, 0, nullptr},
    {109, '$', 11, 0, nullptr}, {110, '$', 11, 0, nullptr}, {111, 'I', 2, 0, nullptr},
    {112, '$', 11, 0, nullptr}, {113, '$', 11, 0, nullptr}, {114, '$', 11, 0, nullptr},
    // allocation to New York, city and Yonkers taxes
    {115, '%', 6, 0, nullptr}, {116, '$', 11, 0, nullptr}, {117, '$', 11, 7, "54"},
    {118, '$', 11, 0, nullptr}, {119, '$', 11, 7, "56"}, {120, '$', 11, 0, nullptr},
    {121, '$', 11, 5, "58"},  {122, '$', 11, 7, "59"},  {123, '$', 11, 6, "60"},
    {124, '$', 11, 7, "61"},  {125, '$', 11, 0, nullptr}, {126, '$', 11, 7, "63"},
    {127, '$', 11, 0, nullptr},
    // payments and the result
    {128, '$', 11, 7, "65"},  {129, '$', 11, 7, "66"},  {130, '$', 11, 7, "67"},
    {131, '$', 11, 8, "68"},  {132, '$', 11, 0, nullptr}, {133, '$', 11, 0, nullptr},
    {134, '$', 11, 0, nullptr}, {135, '$', 11, 0, nullptr}, {136, '$', 11, 0, nullptr},
    {137, 'B', 1, 0, "X"},    {138, '$', 11, 10, "74"}, {139, 'B', 0, 14, "75"},
};

// Form 13: the days are 16-bit counts, the ratio hundredths of a percent.
const Expected form13_lines[] = {
    {0, '$', 11, 7, "a"},     {1, '$', 11, 7, "b"},     {2, 'I', 3, 0, nullptr},
    {3, 'I', 3, 0, nullptr},  {4, 'I', 3, 0, nullptr},  {5, 'I', 3, 0, nullptr},
    {6, 'I', 3, 0, nullptr},  {7, 'I', 3, 0, nullptr},  {8, 'I', 3, 0, nullptr},
    {9, 'I', 3, 0, nullptr},  {10, 'I', 3, 0, nullptr}, {11, 'I', 3, 0, nullptr},
    {12, '%', 6, 0, nullptr}, {13, '$', 11, 0, nullptr}, {14, '$', 11, 7, "o"},
    {15, '$', 11, 0, nullptr}, {16, 'I', 3, 0, nullptr},
};

// The lines the calculations write carry "C" three columns left of their
// field, where F9 looks for it.
const int form11_calculated[] = {62,  63,  67,  68,  73,  74,  75,  80,  81,  92,
                                 94,  95,  96,  97,  98,  99,  100, 101, 103, 104,
                                 105, 109, 112, 113, 114, 115, 116, 118, 120, 121,
                                 123, 125, 127, 132, 133, 134, 136, 137, 138};
const int form13_calculated[] = {8, 9, 11, 12, 13, 15};

// Calculated lines the calculation leaves alone once linked: the cursor must
// be able to stop on them so that F9 can override them.
const int form11_overridable[] = {74, 98, 104, 112};

// The form 1 line whose value a form 11 line shares, -1 for its own field.
int form1_field(int line) {
    struct Range { int first, last, target, step; };
    static const Range ranges[] = {
        {0, 20, 0, 1},      {27, 29, 21, 1},    {31, 57, 24, 2},  {59, 60, 38, 1},
        {62, 62, 40, 1},    {64, 65, 41, 1},    {67, 67, 43, 1},  {69, 105, 44, 1},
        {106, 106, 87, 1},  {107, 112, 81, 1},  {113, 114, 88, 1}, {126, 127, 104, 1},
        {128, 139, 107, 1}};
    for (const Range& r : ranges)
        if (line >= r.first && line <= r.last && (line - r.first) % r.step == 0)
            return r.target + (line - r.first) / r.step;
    return -1;
}

struct LineInfo {
    char letter;
    int width;
    int row;
    int column;
    int support;
    std::string code;
    bool is_protected;
    const void* value;
};

bool contains(const int* list, std::size_t count, int k) {
    for (std::size_t i = 0; i < count; ++i)
        if (list[i] == k) return true;
    return false;
}

class MainNonresidentForms : public compiled_forms::CompiledFormsTest {
protected:
    static LineInfo info(int line) {
        const LineDef& d = forms.line_defs[line];
        return {type_letter(d.type_byte), d.width, d.row, d.column, d.support_form,
                d.code ? d.code : "", line_protected(d), d.value};
    }

    void check_table(int n, const Expected* rows, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const Expected& e = rows[i];
            SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(e.line));
            LineInfo got = info(e.line);
            EXPECT_EQ(got.letter, e.letter);
            if (e.width >= 0) {
                EXPECT_EQ(got.width, e.width);
            }
            EXPECT_EQ(got.support, e.support);
            if (!e.code) {
                EXPECT_EQ(got.code, "");
            } else if (*e.code) {
                EXPECT_EQ(got.code, e.code);
            }
        }
    }

    void check_layout(int n) {
        const FormEntry& entry = forms.form_table[n];
        EXPECT_GE(entry.page_count, 1);
        EXPECT_LE(entry.page_count, 12);  // Alt-1 to Alt-equals
        for (int k = 0; k < line_count(n); ++k) {
            const LineDef& d = forms.line_defs[k];
            SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(k));
            EXPECT_GE(d.row, 2);
            EXPECT_LE(d.row, 23);
            EXPECT_GE(d.column, 4);  // its marks stand three columns left
            EXPECT_LE(d.column + d.width, 81);
            // a value the program can reach: the line agrees with the binding
            EXPECT_NE(d.value, nullptr);
        }
        for (int t = 0; t <= entry.last_text; ++t) {
            SCOPED_TRACE("form " + std::to_string(n) + " text " + std::to_string(t));
            EXPECT_GE(text_row(forms.text_items[t]), 2);
            EXPECT_LE(text_row(forms.text_items[t]), 23);
        }
        for (int p = 1; p <= entry.page_count; ++p)
            EXPECT_LT(entry.page_first_line[p], entry.page_first_line[p + 1]) << "page " << p;
        EXPECT_EQ(entry.page_first_line[entry.page_count + 1], line_count(n));
    }

    // Draws every page and looks at the character three columns left of each
    // field: "C" exactly on the calculated lines (F9 reads it), and on an
    // attach line nothing the "*" mark would cover. Calculated lines are
    // protected unless the user must reach them (F9 on an overridable line,
    // F6 on an attach line).
    void check_markers(int n, const int* calculated, std::size_t count, const int* overridable,
                       std::size_t override_count) {
        const FormEntry& entry = forms.form_table[n];
        for (int p = 1; p <= entry.page_count; ++p) {
            clear_window(0, 1, 1, 25, 80);
            draw_texts(n, p);
            for (int k = entry.page_first_line[p]; k < entry.page_first_line[p + 1]; ++k) {
                SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(k));
                LineInfo l = info(k);
                const bool calc = contains(calculated, count, k);
                const char mark = static_cast<char>(read_screen_char(l.row, l.column - 3));
                if (calc) {
                    EXPECT_EQ(mark, 'C');
                } else {
                    EXPECT_NE(mark, 'C');
                    EXPECT_NE(mark, 'O');
                    if (l.support != 0) {
                        EXPECT_EQ(mark, ' ');
                    }
                }
                const bool reachable = !calc || l.support != 0 ||
                                       contains(overridable, override_count, k);
                EXPECT_EQ(l.is_protected, !reachable);
            }
        }
    }
};

TEST_F(MainNonresidentForms, NonresidentReturnHasItsLinesAndFitsTheScreen) {
    activate(11);
    EXPECT_EQ(line_count(11), 140);
    check_layout(11);
    check_table(11, form11_lines, std::size(form11_lines));
}

TEST_F(MainNonresidentForms, WageAllocationHasItsLinesAndFitsItsRecord) {
    activate(13);
    EXPECT_EQ(line_count(13), 17);
    check_layout(13);
    check_table(13, form13_lines, std::size(form13_lines));
    // all seventeen values inside the 46-byte record, none overlapping
    const uint8_t* record = forms.work_area;
    int used = 0;
    for (int k = 0; k < 17; ++k) {
        LineInfo l = info(k);
        const int offset = static_cast<int>(static_cast<const uint8_t*>(l.value) - record);
        EXPECT_EQ(offset, used) << "line " << k;
        used += field_bytes(l.letter, l.width);
    }
    EXPECT_LE(used, forms.form_table[13].value_size);
}

TEST_F(MainNonresidentForms, CalculatedLinesCarryTheOverrideMark) {
    activate(11);
    check_markers(11, form11_calculated, std::size(form11_calculated), form11_overridable,
                  std::size(form11_overridable));
    activate(13);
    check_markers(13, form13_calculated, std::size(form13_calculated), nullptr, 0);
}

// A value form 11 shares with the resident return is the same field, stored
// the same way; form 11's own lines have fields no form 1 line uses.
TEST_F(MainNonresidentForms, SharedLinesAreTheResidentFields) {
    activate(1);
    LineInfo form1[119];
    for (int k = 0; k < 119; ++k) form1[k] = info(k);
    activate(11);
    for (int k = 0; k < line_count(11); ++k) {
        SCOPED_TRACE("form 11 line " + std::to_string(k));
        LineInfo mine = info(k);
        const int target = form1_field(k);
        if (target < 0) {
            for (const LineInfo& r : form1) EXPECT_NE(mine.value, r.value);
            continue;
        }
        EXPECT_EQ(mine.letter, form1[target].letter) << "form 1 line " << target;
        EXPECT_EQ(mine.width, form1[target].width) << "form 1 line " << target;
        EXPECT_EQ(mine.value, form1[target].value) << "form 1 line " << target;
    }
    // the first page is the resident return's, place for place
    for (int k = 0; k <= 17; ++k) {
        SCOPED_TRACE("header line " + std::to_string(k));
        EXPECT_EQ(info(k).row, form1[k].row);
        EXPECT_EQ(info(k).column, form1[k].column);
        EXPECT_EQ(info(k).code, form1[k].code);
    }
}

// F6 must reach every attach line; a label becomes the copy's three-character
// heading, and statements total into amounts.
TEST_F(MainNonresidentForms, AttachLinesAreEnterable) {
    for (int n : {11, 13}) {
        activate(n);
        for (int k = 0; k < line_count(n); ++k) {
            LineInfo l = info(k);
            if (l.support == 0) continue;
            SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(k));
            EXPECT_FALSE(l.is_protected);
            EXPECT_GE(l.code.size(), 1u);
            EXPECT_LE(l.code.size(), 3u);
            if (l.support == 7) {
                EXPECT_EQ(l.letter, '$');
            }
        }
    }
}

}  // namespace
