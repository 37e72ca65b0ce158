// The compiled definitions of the credits and other taxes attachments
// (forms 2 and 12), the minimum income tax (form 3) and the resident credit
// (form 9): every line the calculations, the return file and the priming
// address by index must have the expected type and width, the lines that
// open other forms must name them, the calculated lines must show the "C"
// that F9 looks for, and every page must fit between the title row and the
// message line.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "tests/e2e/harness.h"
#include "tests/forms_data/compiled_forms.h"
#include "tests/screen/key_queue_backend.h"

namespace {

using compiled_forms::field_bytes;

// How the calculations treat a line.
enum Kind : char {
    entered = 'e',     // typed by the user, no "C"
    calculated = 'c',  // written by the calculation: "C" and protected
    overridable = 'o', // written unless the user takes it over: "C", enterable
};

struct Expected {
    int line;
    char letter;
    int width;
    int support;       // supporting form opened with F6, 0 for none
    const char* code;  // nullptr: no code
    Kind kind;
};

struct FormTable {
    int form;
    int lines;
    int value_size;
    std::vector<Expected> rows;  // every line of the form, in index order
};

// Builds a form's table: every line an 11-wide amount unless listed.
std::vector<Expected> amounts(int count, std::vector<Expected> special,
                              std::vector<int> calc, std::vector<int> over)
{
    std::vector<Expected> rows;
    for (int k = 0; k < count; ++k) {
        auto it = std::find_if(special.begin(), special.end(),
                               [k](const Expected& e) { return e.line == k; });
        Expected e = it != special.end() ? *it : Expected{k, '$', 11, 0, nullptr, entered};
        if (std::find(calc.begin(), calc.end(), k) != calc.end()) e.kind = calculated;
        if (std::find(over.begin(), over.end(), k) != over.end()) e.kind = overridable;
        rows.push_back(e);
    }
    return rows;
}

std::vector<int> range(int first, int last, int step = 1)
{
    std::vector<int> v;
    for (int k = first; k <= last; k += step) v.push_back(k);
    return v;
}

std::vector<int> join(std::vector<std::vector<int>> parts)
{
    std::vector<int> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

std::vector<FormTable> form_tables()
{
    std::vector<FormTable> all;
    // Resident attachment: line 0 opens the resident credit, line 10 the
    // minimum income tax; line 13 takes the credit's add-back unless
    // overridden, line 21 the city minimum tax.
    all.push_back({2, 32, 128,
                   amounts(32,
                           {{0, '$', 11, 9, "1", entered},
                            {10, '$', 11, 3, "11", entered},
                            {12, '$', 11, 7, "13", entered},
                            {22, '$', 11, 7, "23", entered}},
                           {6, 9, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28}, {13, 21})});
    // Nonresident attachment: as form 2 up to line 13, then the allocation
    // by the income percentage (line 19) and the city lines.
    all.push_back({12, 38, 152,
                   amounts(38,
                           {{0, '$', 11, 9, "1", entered},
                            {10, '$', 11, 3, "11", entered},
                            {12, '$', 11, 7, "13", entered},
                            {19, '%', 6, 0, nullptr, entered},
                            {28, '$', 11, 7, "29", entered}},
                           join({{6, 9}, range(15, 25), {32, 33, 34}}), {13, 27})});
    // Minimum income tax: the two boxes the calculation marks, then the
    // preference items in two columns (the even lines are primed from the
    // federal return).
    all.push_back({3, 44, 170,
                   amounts(44,
                           {{0, 'B', 1, 0, "X", entered}, {1, 'B', 1, 0, "X", entered}},
                           join({{0, 1, 16, 17, 20, 21}, range(28, 39), {41, 42, 43}}),
                           {})});
    // Resident credit: column A copies the resident return's income items,
    // the two names are texts, the ratios percentages.
    all.push_back({9, 73, 336,
                   amounts(73,
                           {{31, '$', 11, 7, "16B", entered},
                            {45, 'A', 25, 0, "UP", entered},
                            {46, '$', 11, 7, "24", entered},
                            {48, '%', 6, 0, nullptr, entered},
                            {51, 'A', 25, 0, "UP", entered},
                            {52, '$', 11, 7, "29", entered},
                            {62, '%', 6, 0, nullptr, entered}},
                           join({range(0, 36, 2), {33, 37, 38, 39, 40, 43, 44, 48, 49, 50},
                                 {55, 56, 58, 60}, range(62, 68), {70, 71, 72}}),
                           {47, 61})});
    return all;
}

class AttachmentForms : public compiled_forms::CompiledFormsTest {
protected:
};

TEST_F(AttachmentForms, LinesHaveTheTypesTheCalculationsExpect) {
    for (const FormTable& table : form_tables()) {
        ASSERT_EQ(activate_form(table.form), 1) << "form " << table.form;
        ASSERT_EQ(line_count(table.form), table.lines) << "form " << table.form;
        int bytes = 0;
        for (const Expected& e : table.rows) {
            SCOPED_TRACE("form " + std::to_string(table.form) + " line " + std::to_string(e.line));
            const LineDef& d = forms.line_defs[e.line];
            EXPECT_EQ(type_letter(d.type_byte), e.letter);
            EXPECT_EQ(d.width, e.width);
            EXPECT_EQ(d.support_form, e.support);
            EXPECT_EQ(std::string(d.code ? d.code : ""), std::string(e.code ? e.code : ""));
            bytes += field_bytes(type_letter(d.type_byte), d.width);
        }
        // the work file and the save blocks move whole records
        EXPECT_EQ(bytes, table.value_size) << "form " << table.form;
        EXPECT_EQ(forms.form_table[table.form].value_size, table.value_size);
    }
}

// "C" three columns left of a field is what F9 toggles; a calculated line
// the user cannot take over is protected, while a line that opens a form
// or may be overridden must let the cursor stop on it.
TEST_F(AttachmentForms, CalculatedLinesCarryTheMarkAndEnteredLinesDoNot) {
    for (const FormTable& table : form_tables()) {
        ASSERT_EQ(activate_form(table.form), 1) << "form " << table.form;
        std::string got = marker_column(table.form);
        for (const Expected& e : table.rows) {
            SCOPED_TRACE("form " + std::to_string(table.form) + " line " + std::to_string(e.line));
            const LineDef& d = forms.line_defs[e.line];
            char mark = got[static_cast<std::size_t>(e.line)];
            if (e.kind == entered) {
                EXPECT_NE(mark, 'C');
                EXPECT_NE(mark, 'O');
            } else {
                EXPECT_EQ(mark, 'C');
            }
            EXPECT_EQ(line_protected(d), e.kind == calculated);
            if (d.support_form != 0) {
                EXPECT_FALSE(line_protected(d));
                EXPECT_LE(std::string(d.code ? d.code : "").size(), 3u);
            }
        }
    }
}

TEST_F(AttachmentForms, PagesFitBetweenTheTitleAndTheMessageLine) {
    for (const FormTable& table : form_tables()) {
        ASSERT_EQ(activate_form(table.form), 1) << "form " << table.form;
        const FormEntry& entry = forms.form_table[table.form];
        SCOPED_TRACE("form " + std::to_string(table.form));
        EXPECT_GE(entry.page_count, 1);
        EXPECT_LE(entry.page_count, 12);  // Alt-1 to Alt-equals
        EXPECT_EQ(entry.page_first_line[1], 0);
        for (int p = 1; p <= entry.page_count; ++p)
            EXPECT_LE(entry.page_first_line[p], entry.page_first_line[p + 1]) << "page " << p;
        EXPECT_EQ(entry.page_first_line[entry.page_count + 1], table.lines);
        for (int k = 0; k < table.lines; ++k) {
            const LineDef& d = forms.line_defs[k];
            EXPECT_GE(d.row, 2) << "line " << k;
            EXPECT_LE(d.row, 23) << "line " << k;
            EXPECT_GE(d.column, 4) << "line " << k;  // room for the "*" and "O" marks
            EXPECT_LE(d.column + d.width, 81) << "line " << k;
        }
        for (int t = 0; t <= entry.last_text; ++t) {
            EXPECT_GE(text_row(forms.text_items[t]), 2) << "text " << t;
            EXPECT_LE(text_row(forms.text_items[t]), 23) << "text " << t;
        }
    }
}

// The attachments hang on the main returns' lines named by the attachment
// table, so F6 there opens them.
TEST_F(AttachmentForms, MainReturnsOpenTheirAttachment) {
    struct Parent { int form, line, child; };
    const Parent parents[] = {{1, 87, 2}, {11, 106, 12}};
    for (const Parent& p : parents) {
        ASSERT_EQ(activate_form(p.form), 1) << "form " << p.form;
        EXPECT_EQ(forms.line_defs[p.line].support_form, p.child)
            << "form " << p.form << " line " << p.line;
    }
}

// The real program: F6 on the attach lines walks from the main return to
// the attachment and from there to the forms it pulls in; the title row
// names the form and the status line counts its pages.
TEST(AttachmentFormsOnScreen, AttachLinesOpenTheirForms) {
    // From the credits page of the resident return, line 57 is the fifth
    // line the cursor reaches.
    const std::string to_attachment = "<Alt-7><Down><Down><Down><Down><Down><F6>";
    struct Case {
        const char* keys;
        const char* title;
        const char* pages;
    };
    const Case cases[] = {
        {"", "Credits and Other Taxes IT-201-ATT", "PG  1 of  3"},
        {"<F6>", "Resident Credit for Tax Paid Elsewhere IT-112-R", "PG  1 of  4"},
        {"<Alt-2><Down><Down><F6>", "Minimum Income Tax IT-220", "PG  1 of  3"},
    };
    e2e::Session session;
    for (const Case& c : cases) {
        e2e::RunResult run = session.run("11" + to_attachment + c.keys + "<dump>");
        ASSERT_FALSE(run.screens.empty()) << c.keys << run.stderr_text;
        const e2e::Screen& screen = run.last();
        EXPECT_NE(screen.text(1).find(c.title), std::string::npos) << c.keys << screen.all();
        EXPECT_NE(screen.text(24).find(c.pages), std::string::npos) << c.keys << screen.all();
    }
    // the nonresident return's attachment, from its credits page
    e2e::RunResult run = session.run("1N<Alt-6><Down><Down><Down><Down><F6><dump>");
    ASSERT_FALSE(run.screens.empty()) << run.stderr_text;
    EXPECT_NE(run.last().text(1).find("Credits and Other Taxes IT-203-ATT"), std::string::npos)
        << run.last().all();
    EXPECT_NE(run.last().text(24).find("PG  1 of  4"), std::string::npos) << run.last().all();
}

// The resident credit's add-back on the attachment is figured unless the
// user takes it over: the cursor reaches it and F9 turns its "C" into "O".
TEST(AttachmentFormsOnScreen, ResidentCreditAddBackCanBeOverridden) {
    e2e::Session session;
    // page 2 starts on line 8; lines 9, 10, 11, 12 and 13 (the add-back)
    // follow, the subtraction on line 10 being skipped
    e2e::RunResult run = session.run(
        "11<Alt-7><Down><Down><Down><Down><Down><F6><Alt-2><dump>"
        "<Down><Down><Down><Down><Down><F9><dump>");
    ASSERT_GE(run.screens.size(), 2u) << run.stderr_text;
    EXPECT_EQ(run.screens[0].text(10, 63, 63), "C") << run.screens[0].all();
    EXPECT_EQ(run.screens[1].text(10, 63, 63), "O") << run.screens[1].all();
    EXPECT_EQ(run.screens[1].text(6, 63, 63), "C") << "the protected subtraction keeps its C";
}

}  // namespace

