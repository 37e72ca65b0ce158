// The compiled definitions of the real property tax credit (form 4), the NYC
// and Yonkers nonresident earnings taxes (forms 5 and 6), the estimated tax
// payments (form 8) and the underpayment penalty (form 10): the lines that
// calculations, copy descriptions, printing and the return file address by
// index must have the type, width, code and supporting form those readers
// expect; calculated lines carry the "C" that F9 looks for; every page fits
// the screen; and the lines fill their value records exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "tests/e2e/harness.h"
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

// Builders for the common kinds of line.
Expected amount(int k) { return {k, '$', 11, 0, nullptr, false, true}; }
Expected computed(int k, char letter = '$', int width = 11) {
    return {k, letter, width, 0, nullptr, true, false};
}
// Calculated unless the user overrides it (or the calculation leaves it as entered).
Expected overridable(int k, char letter = '$', int width = 11, const char* code = nullptr) {
    return {k, letter, width, 0, code, true, true};
}
Expected statement(int k, const char* label) { return {k, '$', 11, 7, label, false, true}; }
Expected box(int k) { return {k, 'B', 1, 0, "X", false, true}; }
Expected text(int k, int width, const char* code = nullptr) { return {k, 'A', width, 0, code, false, true}; }
Expected count(int k, int width, const char* code = nullptr) { return {k, 'I', width, 0, code, false, true}; }

std::vector<Expected> property_credit_lines() {
    std::vector<Expected> rows = {
        text(0, 30, "UP"), text(1, 19, "UP"), box(2), box(3) /* 65 or older */, box(4),
        count(5, 2, "mm"),
    };
    for (int k = 6; k <= 17; ++k) {
        Expected e = box(k);
        if (k == 12 || k == 13 || k == 16 || k == 17) e.calculated = true, e.entered = false;
        rows.push_back(e);
    }
    rows.push_back(statement(18, "1"));
    rows.push_back(statement(19, "2"));
    rows.push_back(amount(20));
    rows.push_back(computed(21));
    rows.push_back(statement(22, "5"));
    rows.push_back({23, '%', 6, 0, nullptr, false, true});  // excluded share of the rent
    for (int k = 24; k <= 26; ++k) rows.push_back(computed(k));
    rows.push_back(text(27, 30, "UP"));
    rows.push_back(text(28, 30, "UP"));
    rows.push_back(count(29, 2, "mm"));
    rows.push_back(amount(30));
    rows.push_back(count(31, 2, "mm"));
    for (int m = 0; m < 5; ++m) {
        const int k = 32 + 4 * m;
        rows.push_back(text(k, 24, "UP"));
        rows.push_back(text(k + 1, 12, "UP"));
        rows.push_back(text(k + 2, 11, "P4"));
        rows.push_back(amount(k + 3));
    }
    rows.push_back(computed(52));
    rows.push_back(computed(53));
    for (int k = 54; k <= 56; ++k) rows.push_back(amount(k));
    rows.push_back(statement(57, "15"));
    rows.push_back(statement(58, "16"));
    rows.push_back(computed(59));
    rows.push_back(overridable(60));
    rows.push_back(computed(61));
    rows.push_back(computed(62, '%', 6));  // also printed as a fraction
    for (int k = 63; k <= 67; ++k) rows.push_back(computed(k));
    rows.push_back(overridable(68));  // an override is kept when not above line 67
    return rows;
}

// Lines 0 to 18 of both earnings tax forms.
void earnings_header(std::vector<Expected>& rows) {
    rows.push_back({0, 'B', 1, 0, "EE", false, true});  // "1" yours, "2" the spouse's
    rows.push_back(box(1));                             // part-year
    rows.push_back(text(2, 8, "MDY"));
    rows.push_back(text(3, 8, "MDY"));
    rows.push_back(box(4));
    rows.push_back(count(5, 2, "mm"));
    rows.push_back(text(6, 25, "UP"));
    rows.push_back(text(7, 25, "UP"));
    rows.push_back(text(8, 20, "UP"));
    rows.push_back(text(9, 10));
    rows.push_back(statement(10, "1"));
    rows.push_back(amount(11));
    rows.push_back(statement(12, "3"));
    rows.push_back(amount(13));
    rows.push_back(statement(14, "5"));
    rows.push_back(statement(15, "6"));
    rows.push_back(amount(16));
    rows.push_back(amount(17));
    rows.push_back(box(18));
}

// The wage worksheet from `first` (wages to allocate) and the business
// worksheet after it; `order` lists the business lines' kinds in index order.
void allocation_lines(std::vector<Expected>& rows, int first, const std::string& order) {
    rows.push_back(amount(first));
    for (int k = first + 1; k <= first + 6; ++k) rows.push_back(count(k, 3));
    rows.push_back(computed(first + 7, 'I', 3));
    rows.push_back(computed(first + 8, 'I', 3));
    rows.push_back(count(first + 9, 3));
    rows.push_back(computed(first + 10, 'I', 3));
    rows.push_back(computed(first + 11, '%', 6));
    rows.push_back(computed(first + 12));
    int k = first + 13;
    for (char kind : order) {
        switch (kind) {
        case 'e': rows.push_back(amount(k)); break;
        case 't': rows.push_back(computed(k)); break;
        case 'p': rows.push_back(computed(k, '%', 6)); break;
        }
        ++k;
    }
}

std::vector<Expected> nyc_lines() {
    std::vector<Expected> rows;
    earnings_header(rows);
    rows.push_back(overridable(19));  // wages: allocated or as entered
    for (int k = 20; k <= 22; ++k) rows.push_back(computed(k));
    rows.push_back(overridable(23));  // self-employment: allocated or as entered
    for (int k = 24; k <= 27; ++k) rows.push_back(computed(k));
    // 41-43 first factor everywhere, 44 total, 45, 46; 47-49 in the city,
    // 50 total, 51 %, 52, 53 %, 54, 55 %; 56 sum, 57 average; 58, 59
    allocation_lines(rows, 28, "eeeteeeeetpepepppet");
    return rows;
}

std::vector<Expected> yonkers_lines() {
    std::vector<Expected> rows;
    earnings_header(rows);
    rows.push_back(overridable(19));
    rows.push_back(overridable(20));
    for (int k = 21; k <= 24; ++k) rows.push_back(computed(k));
    allocation_lines(rows, 25, "eeeteeeeetpepepppet");
    return rows;
}

std::vector<Expected> payment_lines() {
    std::vector<Expected> rows;
    for (int k = 0; k <= 5; ++k) rows.push_back(amount(k));
    rows.push_back(computed(6));
    return rows;
}

std::vector<Expected> penalty_lines() {
    std::vector<Expected> rows = {
        {0, 'Y', 1, 0, nullptr, false, true}, {1, 'Y', 1, 0, nullptr, false, true},
        {2, 'Y', 1, 0, nullptr, false, true},
        overridable(3), overridable(4), overridable(5), computed(6), overridable(7),
    };
    for (int p = 0; p < 5; ++p) {
        rows.push_back(overridable(8 + 2 * p));
        rows.push_back(text(9 + 2 * p, 8, p == 4 ? "DT2" : "DT1"));
    }
    for (int k = 18; k <= 21; ++k) rows.push_back(computed(k));
    rows.push_back(amount(22));  // the prior year's tax
    for (int k = 23; k <= 28; ++k) rows.push_back(computed(k));
    rows.push_back(overridable(29, 'A', 8, "DT2"));
    rows.push_back(computed(30));
    rows.push_back(computed(31));
    for (int k = 32; k <= 54; ++k)
        rows.push_back(k == 32 || k == 37 || k == 43 ? overridable(k) : computed(k));
    rows.push_back(text(55, 7, "UP"));
    // date, days and factor text of each part of a period; the penalty
    const int dates[] = {56, 60, 64, 67, 72};
    for (int d : dates) {
        rows.push_back(overridable(d, 'A', 8, "DT1"));
        rows.push_back(computed(d + 1, 'I', 3));
        rows.push_back(computed(d + 2, 'A', 7));
        if (d != 64 && d != 67) rows.push_back(computed(d + 3));
    }
    rows.push_back(computed(70, 'A', 7));
    rows.push_back(computed(71));
    rows.push_back(computed(76));
    std::sort(rows.begin(), rows.end(), [](const Expected& a, const Expected& b) { return a.line < b.line; });
    return rows;
}

class LocalAndPayments : public compiled_forms::CompiledFormsTest {
protected:
    void check_lines(int n, int count, const std::vector<Expected>& rows) {
        activate(n);
        ASSERT_EQ(line_count(n), count) << "form " << n;
        ASSERT_EQ(static_cast<int>(rows.size()), count) << "the table of form " << n << " is incomplete";
        const std::string marks = marker_column(n);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Expected& e = rows[i];
            ASSERT_EQ(e.line, static_cast<int>(i)) << "table of form " << n << " out of order";
            SCOPED_TRACE("form " + std::to_string(n) + " line " + std::to_string(e.line));
            const LineDef& d = forms.line_defs[e.line];
            EXPECT_EQ(type_letter(d.type_byte), e.letter);
            EXPECT_EQ(d.width, e.width);
            EXPECT_EQ(d.support_form, e.support);
            EXPECT_EQ(std::string(d.code ? d.code : "(none)"), std::string(e.code ? e.code : "(none)"));
            EXPECT_EQ(marks[static_cast<std::size_t>(e.line)] == 'C', e.calculated);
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

TEST_F(LocalAndPayments, PropertyCreditLines) { check_lines(4, 69, property_credit_lines()); }

TEST_F(LocalAndPayments, NycEarningsTaxLines) { check_lines(5, 60, nyc_lines()); }

TEST_F(LocalAndPayments, YonkersEarningsTaxLines) { check_lines(6, 57, yonkers_lines()); }

TEST_F(LocalAndPayments, EstimatedPaymentLines) { check_lines(8, 7, payment_lines()); }

TEST_F(LocalAndPayments, UnderpaymentPenaltyLines) { check_lines(10, 77, penalty_lines()); }

TEST_F(LocalAndPayments, PagesFitTheScreen) {
    for (int n : {4, 5, 6, 8, 10}) check_pages(n);
}

// The lines are laid out one after the other in the value record and fill it
// exactly: no two lines share bytes and none reaches past the record, which
// the work file and the save blocks copy whole.
TEST_F(LocalAndPayments, LinesFillTheirValueRecords) {
    const struct {
        int form;
        int size;
    } records[] = {{4, 512}, {5, 284}, {6, 272}, {8, 28}, {10, 372}};
    for (const auto& r : records) {
        activate(r.form);
        SCOPED_TRACE("form " + std::to_string(r.form));
        EXPECT_EQ(forms.form_table[r.form].value_size, r.size);
        std::vector<int> owner(static_cast<std::size_t>(r.size), -1);
        int used = 0;
        for (int k = 0; k < line_count(r.form); ++k) {
            const int offset = bound_offset(r.form, k);
            ASSERT_GE(offset, 0) << "line " << k;
            const char letter = bound_letter(r.form, k);
            const int size = letter == 'A'                   ? bound_width(r.form, k) + 1
                             : letter == 'B' || letter == 'Y' ? 1
                             : letter == 'I'                 ? 2
                                                             : 4;
            ASSERT_LE(offset + size, r.size) << "line " << k;
            for (int b = offset; b < offset + size; ++b) {
                EXPECT_EQ(owner[static_cast<std::size_t>(b)], -1) << "line " << k << " overlaps another";
                owner[static_cast<std::size_t>(b)] = k;
            }
            used += size;
        }
        EXPECT_EQ(used, r.size);
    }
}

// Every attach line the fixed table names for these forms opens them with F6,
// so that the calculations' results and the "*" marker land on that line.
TEST_F(LocalAndPayments, ParentLinesOpenTheseForms) {
    const int children[] = {4, 5, 6, 8, 10};
    int found = 0;
    for (const Attachment& a : attachment_table) {
        if (std::find(std::begin(children), std::end(children), a.child) == std::end(children)) continue;
        ++found;
        activate(a.parent);
        SCOPED_TRACE("form " + std::to_string(a.parent) + " line " + std::to_string(a.line));
        ASSERT_LT(a.line, line_count(a.parent));
        const LineDef& d = forms.line_defs[a.line];
        EXPECT_EQ(d.support_form, a.child);
        EXPECT_EQ(type_letter(d.type_byte), '$');
        EXPECT_FALSE(line_protected(d));  // F6 needs the cursor on it
    }
    EXPECT_GT(found, 0);
}

// One copy for each spouse: the copies list and the per-copy carried results
// need room for two, and no more.
TEST_F(LocalAndPayments, EarningsTaxFormsTakeTwoCopies) {
    EXPECT_EQ(forms.form_table[5].max_copies, 2);
    EXPECT_EQ(forms.form_table[6].max_copies, 2);
    for (int n : {4, 8, 10}) EXPECT_EQ(forms.form_table[n].max_copies, 1) << "form " << n;
}

// The real program: F6 on the attach lines of the resident return opens each
// form; the title row names it and the status line counts its pages.
TEST(LocalAndPaymentsOnScreen, AttachLinesOpenTheirForms) {
    struct Case {
        const char* keys;  // from the first line of the return
        const char* title;
        const char* pages;
    };
    // Page 8: line 66 is the fourth line the cursor reaches, line 69 the
    // seventh; page 9: line 74 the first, 78 the fifth, 84 the seventh.
    const Case cases[] = {
        {"<Alt-8><Down><Down><Down><F6>", "NYC Nonresident Earnings Tax NYC-203", "PG  1 of  5"},
        {"<Alt-8><Down><Down><Down><Down><Down><Down><F6>", "Yonkers Nonresident Earnings Tax Y-203",
         "PG  1 of  5"},
        {"<Alt-9><F6>", "Real Property Tax Credit IT-214", "PG  1 of  5"},
        {"<Alt-9><Down><Down><Down><Down><F6>", "Estimated Tax Payments", "PG  1 of  1"},
        {"<Alt-9><Down><Down><Down><Down><Down><Down><F6>", "Underpayment of Estimated Tax IT-2105.9",
         "PG  1 of  6"},
    };
    e2e::Session session;
    for (const Case& c : cases) {
        e2e::RunResult run = session.run(std::string("11") + c.keys + "<dump>");
        ASSERT_FALSE(run.screens.empty()) << c.keys << run.stderr_text;
        const e2e::Screen& screen = run.last();
        EXPECT_NE(screen.text(1).find(c.title), std::string::npos) << c.keys << screen.all();
        EXPECT_NE(screen.text(24).find(c.pages), std::string::npos) << c.keys << screen.all();
    }
}

// Whose copy it is: leaving line 0 of the NYC form blank makes it the
// taxpayer's ("1"); a "2" on a return that is not joint is refused.
TEST(LocalAndPaymentsOnScreen, EarningsTaxCopyBelongsToTheTaxpayerByDefault) {
    e2e::Session session;
    const std::string nyc_form = "11<Alt-8><Down><Down><Down><F6>";
    // the value shows when the page is drawn again
    e2e::RunResult run = session.run(nyc_form + "<Tab><Alt-2><Alt-1><dump>");
    ASSERT_FALSE(run.screens.empty()) << run.stderr_text;
    EXPECT_EQ(run.last().text(4, 76, 76), "1") << run.last().all();

    run = session.run(nyc_form + "2<Tab><dump>");
    ASSERT_FALSE(run.screens.empty()) << run.stderr_text;
    EXPECT_NE(run.last().text(24).find("Not filing joint return"), std::string::npos) << run.last().all();
}

// The withholding of the first three periods is figured unless the user
// takes it over: the cursor reaches it and F9 turns its "C" into "O"; the
// fourth period's rest stays calculated.
TEST(LocalAndPaymentsOnScreen, PenaltyWithholdingCanBeOverridden) {
    e2e::Session session;
    e2e::RunResult run = session.run(
        "11<Alt-9><Down><Down><Down><Down><Down><Down><F6><dump><Down><Down><Down><F9><dump>");
    ASSERT_GE(run.screens.size(), 2u) << run.stderr_text;
    EXPECT_EQ(run.screens[0].text(11, 63, 63), "C") << run.screens[0].all();
    EXPECT_EQ(run.screens[1].text(11, 63, 63), "O") << run.screens[1].all();
    EXPECT_EQ(run.screens[1].text(14, 63, 63), "C") << "the rest of the withholding keeps its C";
}

}  // namespace
