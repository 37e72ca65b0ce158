// The compiled definitions of the statement (form 7), the 1992 estimated tax
// worksheet (form 14), the tax computation over $100,000 (form 16) and the
// limitation worksheet (form 17): the lines that calculations, printing and
// priming address by index must have the type, width, code and supporting
// form those readers expect, and every page must fit the screen and give the
// editor a line to stop on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "tests/forms_data/compiled_forms.h"
#include "tests/screen/key_queue_backend.h"

namespace {

struct Expected {
    int line;
    char letter;
    int width;
    int support;       // supporting form, 0 for none
    const char* code;  // nullptr: no code
    bool calculated;   // shows "C" three columns left of its field
    bool entered;      // the cursor stops on it
};

// Form 7: three pages of the same heading (title of the parent line, total,
// statement title) and fifteen description and amount pairs each.
std::vector<Expected> statement_lines() {
    std::vector<Expected> rows;
    for (int page = 0; page < 3; ++page) {
        const int base = page * 33;
        rows.push_back({base, 'A', 61, 0, nullptr, false, false});  // parent title " Line " label
        rows.push_back({base + 1, '$', 11, 0, nullptr, true, false});
        rows.push_back({base + 2, 'A', 20, 0, nullptr, false, page == 0});
        for (int pair = 0; pair < 15; ++pair) {
            rows.push_back({base + 3 + 2 * pair, 'A', 30, 0, nullptr, false, true});
            rows.push_back({base + 4 + 2 * pair, '$', 11, 0, nullptr, false, true});
        }
    }
    return rows;
}

// Form 14. Amounts unless listed; calculated lines the worksheet leaves
// alone once linked stay enterable so that F9 can reach them.
std::vector<Expected> estimate_lines() {
    const std::set<int> entered = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 29, 34, 35, 38, 39, 42, 58, 59, 60};
    const std::set<int> overridable = {22, 24, 26, 28, 45, 47, 55, 56, 57};
    struct Special {
        int line;
        char letter;
        int width;
        const char* code;
    };
    const Special specials[] = {
        {0, 'B', 1, "X"},     // transfer box
        {17, 'I', 2, nullptr},  // number of dependents
        {21, 'Y', 1, nullptr}, {23, 'Y', 1, nullptr}, {44, 'Y', 1, nullptr}, {46, 'Y', 1, nullptr},
        {32, '%', 6, nullptr},  // income percentage of a nonresident
    };
    struct Statement {
        int line;
        const char* label;
    };
    const Statement statements[] = {{1, "1"},   {4, "2"},   {7, "3"},   {8, "4"},   {9, "5"},
                                    {12, "8"},  {34, "29"}, {35, "29"}, {38, "31"}, {39, "31"}};
    std::vector<Expected> rows;
    for (int k = 0; k < 81; ++k) {
        Expected e{k, '$', 11, 0, nullptr, true, overridable.count(k) != 0};
        for (const Special& s : specials)
            if (s.line == k) e = {k, s.letter, s.width, 0, s.code, false, true};
        if (entered.count(k)) e.calculated = false, e.entered = true;
        for (const Statement& s : statements)
            if (s.line == k) e.support = 7, e.code = s.label;
        rows.push_back(e);
    }
    return rows;
}

// Form 16: the recapture worksheet (0-8) and the flat-rate case (9, 10).
const Expected taxcomp_lines[] = {
    {0, '$', 11, 0, nullptr, true, false},  {1, '$', 11, 0, nullptr, true, false},
    {2, '$', 11, 0, nullptr, true, false},  {3, '$', 11, 0, nullptr, true, false},
    {4, '$', 11, 0, nullptr, true, false},  {5, '$', 11, 0, nullptr, true, false},
    {6, 'A', 10, 0, nullptr, true, false},  // the fraction, "%10.4f"
    {7, '$', 11, 0, nullptr, true, false},  {8, '$', 11, 0, nullptr, true, false},
    {9, '$', 11, 0, nullptr, true, false},  {10, '$', 11, 0, nullptr, true, false},
    {11, 'B', 1, 0, "X", false, true},
};

// Form 17: two amounts and the federal reduction are entered (lines 0 and 3
// are primed from the federal return, line 1 from the main return).
const Expected limitation_lines[] = {
    {0, '$', 11, 0, nullptr, false, true}, {1, '$', 11, 0, nullptr, false, true},
    {2, '$', 11, 0, nullptr, true, false}, {3, '$', 11, 0, nullptr, false, true},
    {4, '$', 11, 0, nullptr, true, false}, {5, '$', 11, 0, nullptr, true, false},
    {6, '$', 11, 0, nullptr, true, false},
};

class Worksheets : public compiled_forms::CompiledFormsTest {
protected:
    void check_lines(int n, int count, const Expected* rows, std::size_t size) {
        activate(n);
        ASSERT_EQ(line_count(n), count) << "form " << n;
        const std::string marks = marker_column(n);
        for (std::size_t i = 0; i < size; ++i) {
            const Expected& e = rows[i];
            SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(e.line));
            const LineDef& d = forms.line_defs[e.line];
            EXPECT_EQ(type_letter(d.type_byte), e.letter);
            EXPECT_EQ(d.width, e.width);
            EXPECT_EQ(d.support_form, e.support);
            EXPECT_EQ(std::string(d.code ? d.code : "(none)"), std::string(e.code ? e.code : "(none)"));
            EXPECT_EQ(marks[static_cast<std::size_t>(e.line)] == 'C', e.calculated);
            EXPECT_NE(marks[static_cast<std::size_t>(e.line)], 'O');
            EXPECT_EQ(!line_protected(d), e.entered);
            EXPECT_NE(d.value, nullptr) << "the line has no place in the value record";
        }
    }

    // Every field and text on rows 2 to 23 inside the 80 columns, pages of
    // contiguous lines, each with a line the editor's cursor can stop on.
    void check_pages(int n) {
        activate(n);
        const FormEntry& entry = forms.form_table[n];
        EXPECT_GE(entry.page_count, 1);
        EXPECT_LE(entry.page_count, 12);  // Alt-1 to Alt-equals
        for (int k = 0; k < line_count(n); ++k) {
            const LineDef& d = forms.line_defs[k];
            SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(k));
            EXPECT_GE(d.row, 2);
            EXPECT_LE(d.row, 23);
            EXPECT_GE(d.column, 4);
            EXPECT_LE(d.column + d.width, 81);
        }
        for (int t = 0; t <= entry.last_text; ++t) {
            EXPECT_GE(text_row(forms.text_items[t]), 2) << "form " << n << " text " << t;
            EXPECT_LE(text_row(forms.text_items[t]), 23) << "form " << n << " text " << t;
        }
        EXPECT_EQ(entry.page_first_line[1], 0);
        EXPECT_EQ(entry.page_first_line[entry.page_count + 1], line_count(n));
        for (int p = 1; p <= entry.page_count; ++p) {
            bool stop = false;
            for (int k = entry.page_first_line[p]; k < entry.page_first_line[p + 1]; ++k)
                stop |= !line_protected(forms.line_defs[k]);
            EXPECT_TRUE(stop) << "form " << n << " page " << p << " has no enterable line";
        }
    }
};

TEST_F(Worksheets, StatementLinesAreThreePagesOfFifteenPairs) {
    const std::vector<Expected> rows = statement_lines();
    check_lines(7, 99, rows.data(), rows.size());
    EXPECT_EQ(forms.form_table[7].page_count, 3);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(forms.form_table[7].page_first_line[p], (p - 1) * 33);
}

TEST_F(Worksheets, EstimateWorksheetLines) {
    const std::vector<Expected> rows = estimate_lines();
    check_lines(14, 81, rows.data(), rows.size());
}

TEST_F(Worksheets, TaxComputationAndLimitationLines) {
    check_lines(16, 12, taxcomp_lines, std::size(taxcomp_lines));
    check_lines(17, 7, limitation_lines, std::size(limitation_lines));
}

TEST_F(Worksheets, PagesFitTheScreen) {
    for (int n : {7, 14, 16, 17}) check_pages(n);
}

// The heading repeated on pages 2 and 3 is the same value as page 1's and
// stands in the same place, so the total the editor writes at line 1's place
// lands on the total of whichever page is shown.
TEST_F(Worksheets, StatementPagesShareTheirHeading) {
    activate(7);
    for (int copy : {33, 66}) {
        for (int k = 0; k <= 2; ++k) {
            SCOPED_TRACE("line " + std::to_string(copy + k));
            const LineDef& first = forms.line_defs[k];
            const LineDef& again = forms.line_defs[copy + k];
            EXPECT_EQ(again.value, first.value);
            EXPECT_EQ(again.row, first.row);
            EXPECT_EQ(again.column, first.column);
            EXPECT_EQ(again.width, first.width);
        }
    }
    // the 45 amounts each have their own value
    std::set<const void*> amounts;
    for (int k = 4; k <= 98; ++k) {
        const bool amount = (k <= 32 && k % 2 == 0) || (k >= 37 && k <= 65 && k % 2 == 1) ||
                            (k >= 70 && k % 2 == 0);
        if (amount) amounts.insert(forms.line_defs[k].value);
    }
    EXPECT_EQ(amounts.size(), 45u);
}

// Line 0 receives the parent form's title, " Line " and the parent line's
// label of up to three characters: the longest title must fit.
TEST_F(Worksheets, StatementHeadingHoldsEveryParentTitle) {
    activate(7);
    const int width = forms.line_defs[0].width;
    for (int n = 1; n <= 17; ++n) {
        const char* title = forms.form_table[n].title;
        ASSERT_NE(title, nullptr) << "form " << n;
        EXPECT_LE(static_cast<int>(std::strlen(title)) + 6 + 3, width) << "form " << n << ": " << title;
    }
}

// Form 14 keeps twelve installment amounts after its lines: the lines must
// leave them room in the value record.
TEST_F(Worksheets, EstimateLinesLeaveRoomForTheInstallments) {
    activate(14);
    int end = 0;
    for (int k = 0; k < line_count(14); ++k) {
        const int offset = bound_offset(14, k);
        ASSERT_GE(offset, 0) << "line " << k;
        const char letter = bound_letter(14, k);
        const int size = letter == 'A' ? bound_width(14, k) + 1
                         : letter == 'B' || letter == 'Y' ? 1
                         : letter == 'I' ? 2 : 4;
        end = std::max(end, offset + size);
    }
    EXPECT_LE(end + 12 * 4, forms.form_table[14].value_size);
}

}  // namespace
