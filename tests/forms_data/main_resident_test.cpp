// The compiled definitions of the resident return (form 1) and the short
// resident return (form 15): the lines that calculations, return files,
// priming and printing address by index must have the type, width, code and
// supporting form those readers expect, and every page must fit the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/forms_data/compiled_forms.h"
#include "tests/screen/key_queue_backend.h"

namespace {

struct Expected {
    int line;
    char letter;
    int width;       // -1: any width
    int support;     // supporting form, 0 for none
    const char* code;  // nullptr: no code; "" : not checked
};

// Form 1. Header (0-22): the names, numbers and address that printing and
// priming read; then the fields the calculations share.
const Expected form1_lines[] = {
    {0, 'A', 12, 0, "UP"},   {1, 'A', 20, 0, "UP"},   {2, 'A', 11, 0, "P4"},
    {3, 'A', 12, 0, "UP"},   {4, 'A', 20, 0, "UP"},   {5, 'A', 11, 0, "P4"},
    {6, 'A', -1, 0, ""},     {7, 'A', -1, 0, ""},     {8, 'A', 2, 0, ""},
    {9, 'A', -1, 0, ""},     {10, 'A', -1, 0, ""},    {13, 'A', -1, 0, ""},
    {14, 'A', -1, 0, ""},    {15, 'A', -1, 0, ""},    {16, 'A', 8, 0, "MDY"},
    {17, 'A', 8, 0, "MDY"},  {18, 'B', 1, 0, "F1"},   {19, 'Y', 1, 0, nullptr},
    {20, 'Y', 1, 0, nullptr}, {22, 'I', 2, 0, nullptr},
    // income items, the four description lines and the totals
    {23, '$', 11, 7, "1"},   {26, '$', 11, 0, nullptr}, {37, '$', 11, 0, nullptr},
    {38, 'A', 20, 0, nullptr}, {39, '$', 11, 7, "16"}, {40, '$', 11, 0, nullptr},
    {41, 'A', 20, 0, nullptr}, {42, '$', 11, 7, "18"}, {43, '$', 11, 0, nullptr},
    {44, '$', 11, 7, "20"},  {45, '$', 11, 7, "21"},  {46, 'A', 20, 0, nullptr},
    {47, '$', 11, 7, "22"},  {48, '$', 11, 0, nullptr}, {52, '$', 11, 7, "27"},
    {53, 'A', 20, 0, nullptr}, {54, '$', 11, 7, "28"}, {55, '$', 11, 0, nullptr},
    {56, '$', 11, 0, nullptr},
    // itemized deductions (57-65 are primed from the federal schedule)
    {57, '$', 11, 0, nullptr}, {64, '$', 11, 0, nullptr}, {65, '$', 11, 0, nullptr},
    {66, '$', 11, 17, "40"}, {69, '$', 11, 0, nullptr}, {71, '$', 11, 0, nullptr},
    {72, '$', 11, 0, nullptr}, {73, '$', 11, 0, nullptr},
    {74, 'B', 1, 0, "X"},    {75, 'B', 1, 0, "X"},
    {77, 'I', 2, 0, nullptr}, {78, '$', 11, 0, nullptr}, {79, '$', 11, 0, nullptr},
    {80, '$', 11, 16, "51"},
    // credits
    {81, 'I', 2, 0, nullptr}, {82, '$', 11, 0, nullptr}, {83, '$', 11, 0, nullptr},
    {84, '$', 11, 0, nullptr}, {85, 'I', 2, 0, nullptr}, {86, '$', 11, 0, nullptr},
    {87, 'B', 0, 2, "57"},   {88, '$', 11, 0, nullptr}, {91, '$', 11, 0, nullptr},
    {92, '$', 11, 0, nullptr},
    // city and Yonkers
    {93, 'Y', 1, 0, nullptr}, {94, '$', 11, 0, nullptr}, {97, '$', 11, 5, "66"},
    {98, '$', 11, 0, nullptr}, {99, 'Y', 1, 0, nullptr}, {100, '$', 11, 0, nullptr},
    {101, '$', 11, 6, "69"}, {102, '$', 11, 7, "70"}, {104, '$', 11, 7, "72"},
    {105, '$', 11, 0, nullptr},
    // payments and the result
    {106, '$', 11, 4, "74"}, {107, '$', 11, 7, "75"}, {108, '$', 11, 7, "76"},
    {109, '$', 11, 7, "77"}, {110, '$', 11, 8, "78"}, {111, '$', 11, 0, nullptr},
    {112, '$', 11, 0, nullptr}, {113, '$', 11, 0, nullptr}, {114, '$', 11, 0, nullptr},
    {115, '$', 11, 0, nullptr}, {116, 'B', 1, 0, "X"}, {117, '$', 11, 10, "84"},
    {118, 'B', 0, 14, nullptr},
};

// Form 15: its own meanings where they matter; the header is form 1's.
const Expected form15_lines[] = {
    {0, 'A', 12, 0, "UP"},   {1, 'A', 20, 0, "UP"},   {2, 'A', 11, 0, "P4"},
    {5, 'A', 11, 0, "P4"},   {16, 'A', 8, 0, "MDY"},  {18, 'B', 1, 0, "F1"},
    {19, 'Y', 1, 0, nullptr}, {20, 'Y', 1, 0, nullptr}, {22, 'I', 2, 0, nullptr},
    {23, '$', 11, 7, "1"},   {26, '$', 11, 0, nullptr}, {27, '$', 11, 0, nullptr},
    {29, '$', 11, 0, nullptr}, {30, '$', 11, 0, nullptr}, {31, '$', 11, 7, "9"},
    {33, '$', 11, 0, nullptr}, {35, '$', 11, 0, nullptr}, {36, 'I', 2, 0, nullptr},
    {37, '$', 11, 0, nullptr}, {39, '$', 11, 0, nullptr}, {40, '$', 11, 0, nullptr},
    {41, 'I', 2, 0, nullptr}, {42, '$', 11, 0, nullptr}, {43, '$', 11, 0, nullptr},
    {45, '$', 11, 0, nullptr}, {46, 'I', 2, 0, nullptr}, {47, '$', 11, 0, nullptr},
    {49, 'Y', 1, 0, nullptr}, {50, '$', 11, 0, nullptr}, {53, '$', 11, 5, "27"},
    {54, 'Y', 1, 0, nullptr}, {55, '$', 11, 0, nullptr}, {56, '$', 11, 6, "29"},
    {59, '$', 11, 7, "32"},  {60, '$', 11, 0, nullptr}, {61, '$', 11, 4, "34"},
    {62, '$', 11, 7, "35"},  {65, '$', 11, 0, nullptr}, {66, '$', 11, 0, nullptr},
    {67, '$', 11, 0, nullptr}, {68, 'B', 0, 14, nullptr},
};

// The lines the calculations write: each shows "C" three columns left of
// its field, where F9 looks for it.
const int form1_calculated[] = {40, 43, 48, 49, 50, 55, 56, 67, 69, 70, 71, 72, 73, 74,
                                75, 76, 78, 79, 80, 83, 86, 88, 89, 90, 91, 92, 94, 95,
                                96, 98, 100, 103, 105, 111, 112, 113, 115, 116};
const int form15_calculated[] = {28, 30, 32, 33, 35, 37, 38, 39, 40, 43, 44, 47, 48,
                                 50, 51, 52, 55, 57, 58, 60, 65, 66, 67};

// Calculated lines the calculations leave alone once linked: the cursor
// must be able to stop on them so that F9 can override them.
const int form1_overridable[] = {49, 73, 79, 80, 86, 94, 95, 100};
const int form15_overridable[] = {39, 47, 50, 51, 55};

// Where form 15's lines keep their values: form 1's line of the same value.
int form15_field(int line) {
    struct Range { int first, last, target; };
    static const Range ranges[] = {
        {0, 35, 0},   {36, 36, 77}, {37, 38, 36},   {39, 40, 39},   {41, 42, 81},
        {43, 44, 42}, {45, 46, 84}, {47, 48, 44},   {49, 49, 93},   {50, 53, 47},
        {54, 54, 99}, {55, 56, 51}, {57, 58, 54},   {59, 64, 104},  {65, 66, 111},
        {67, 67, 115}, {68, 68, 118}};
    for (const Range& r : ranges)
        if (line >= r.first && line <= r.last) return r.target + (line - r.first);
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
};

class MainResidentForms : public compiled_forms::CompiledFormsTest {
protected:
    static LineInfo info(int line) {
        const LineDef& d = forms.line_defs[line];
        return {type_letter(d.type_byte), d.width, d.row, d.column, d.support_form,
                d.code ? d.code : "", line_protected(d)};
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
            EXPECT_GE(d.column, 2);  // the highlight puts a blank before the field
            EXPECT_LE(d.column + d.width, 81);
        }
        for (int t = 0; t <= entry.last_text; ++t) {
            SCOPED_TRACE("form " + std::to_string(n) + " text " + std::to_string(t));
            EXPECT_GE(text_row(forms.text_items[t]), 2);
            EXPECT_LE(text_row(forms.text_items[t]), 23);
        }
        // each page holds a contiguous, ascending range of lines
        for (int p = 1; p <= entry.page_count; ++p)
            EXPECT_LE(entry.page_first_line[p], entry.page_first_line[p + 1]) << "page " << p;
        EXPECT_EQ(entry.page_first_line[entry.page_count + 1], line_count(n));
    }

    void check_markers(int n, const int* calculated, std::size_t count,
                       const int* overridable, std::size_t override_count) {
        std::string expected(static_cast<std::size_t>(line_count(n)), ' ');
        for (std::size_t i = 0; i < count; ++i) expected[static_cast<std::size_t>(calculated[i])] = 'C';
        std::string marks = marker_column(n);
        for (int k = 0; k < line_count(n); ++k) {
            SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(k));
            char mark = marks[static_cast<std::size_t>(k)];
            if (expected[static_cast<std::size_t>(k)] == 'C') {
                EXPECT_EQ(mark, 'C');
            } else {
                // an entered line must not look overridable to F9
                EXPECT_NE(mark, 'C');
                EXPECT_NE(mark, 'O');
            }
            bool may_override = false;
            for (std::size_t i = 0; i < override_count; ++i) may_override |= overridable[i] == k;
            // attached forms are opened with F6 on the line, and F9 needs the
            // cursor on the line: those lines must be enterable
            if (expected[static_cast<std::size_t>(k)] == 'C' && !may_override &&
                info(k).support == 0) {
                EXPECT_TRUE(info(k).is_protected);
            } else {
                EXPECT_FALSE(info(k).is_protected);
            }
        }
    }
};

TEST_F(MainResidentForms, ResidentReturnHasItsLinesAndFitsTheScreen) {
    activate(1);
    EXPECT_EQ(line_count(1), 119);
    check_layout(1);
    check_table(1, form1_lines, std::size(form1_lines));
}

TEST_F(MainResidentForms, ShortReturnHasItsLinesAndFitsTheScreen) {
    activate(15);
    EXPECT_EQ(line_count(15), 69);
    check_layout(15);
    check_table(15, form15_lines, std::size(form15_lines));
}

TEST_F(MainResidentForms, CalculatedLinesCarryTheOverrideMark) {
    activate(1);
    check_markers(1, form1_calculated, std::size(form1_calculated), form1_overridable,
                  std::size(form1_overridable));
    activate(15);
    check_markers(15, form15_calculated, std::size(form15_calculated), form15_overridable,
                  std::size(form15_overridable));
}

// A value shared by both main forms must be stored the same way in both.
TEST_F(MainResidentForms, ShortReturnLinesMatchTheResidentLinesTheyShare) {
    activate(1);
    LineInfo form1[119];
    for (int k = 0; k < 119; ++k) form1[k] = info(k);
    activate(15);
    for (int k = 0; k < line_count(15); ++k) {
        SCOPED_TRACE("form 15 line " + std::to_string(k));
        int target = form15_field(k);
        ASSERT_GE(target, 0);
        LineInfo mine = info(k);
        EXPECT_EQ(mine.letter, form1[target].letter) << "form 1 line " << target;
        EXPECT_EQ(mine.width, form1[target].width) << "form 1 line " << target;
    }
    // the header is the same page for page, place for place
    for (int k = 0; k <= 22; ++k) {
        SCOPED_TRACE("header line " + std::to_string(k));
        EXPECT_EQ(info(k).row, form1[k].row);
        EXPECT_EQ(info(k).column, form1[k].column);
        EXPECT_EQ(info(k).code, form1[k].code);
    }
}

// Both returns attach the same supporting forms; every supported line is
// reachable (not protected) so that F6 can open its form.
TEST_F(MainResidentForms, AttachLinesAreEnterable) {
    for (int n : {1, 15}) {
        activate(n);
        for (int k = 0; k < line_count(n); ++k) {
            LineInfo l = info(k);
            if (l.support == 0) continue;
            SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(k));
            EXPECT_FALSE(l.is_protected);
            // a statement label becomes the three-character heading label
            EXPECT_LE(l.code.size(), 3u);
            if (l.support == 7) {
                EXPECT_EQ(l.letter, '$') << "statements total into amounts";
            }
        }
    }
}

}  // namespace
