// Paths between the forms of a return: what one form's calculation hands to
// another through the driver's passes and chains.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "tests/support/return_fixture.h"

namespace {

// Unlike the fixture for form 1 this one starts no return. Each test calls new_return itself, as
// some build several returns or use another main form.
class ReturnPaths : public fixture::ReturnFixture {};

TEST_F(ReturnPaths, ChainFromAStatementOnTheAttachmentReachesTheMainForm)
{
    new_return(1);
    set_main_char(mv::filing_status, '1');
    set_amount(1, 23, 3000000);  // state tax 1,533.00
    int attachment = attach(2, 0, 87);
    int statement = attach(7, attachment, 3);  // the investment credit
    set_amount(7, 4, 10000);
    set_amount(7, 6, 2345);
    recalculate_chain(statement);
    EXPECT_EQ(return_list.list[statement].form, 7);
    swap_work_area(2);
    EXPECT_EQ(amount(2, 3), 12345);
    EXPECT_EQ(main_money(mv::attachment_credits), 12345);
    EXPECT_EQ(main_money(mv::total_credits), 12345);
    EXPECT_EQ(main_money(mv::total_tax), 153300 - 12345);
}

TEST_F(ReturnPaths, EachNycCopyReachesTheMainFormInItsOwnSlot)
{
    new_return(1);
    set_main_char(mv::filing_status, '1');
    int first = attach(5, 0, mv::nyc_nonresident_tax);
    // The amount goes to the copy attached just before, so each copy must be filled before the
    // next one is attached.
    set_amount(5, 19, 2000000);
    int second = attach(5, 0, mv::nyc_nonresident_tax);
    set_amount(5, 19, 4000000);
    recalculate_return();
    make_current(first);
    Money tax1 = amount(5, 27);
    make_current(second);
    Money tax2 = amount(5, 27);
    EXPECT_GT(tax1, 0);
    // The taxes must differ, or the slot checks below would also pass with the two copies
    // exchanged.
    EXPECT_GT(tax2, tax1);
    EXPECT_EQ(carried_values.nyc203_tax[1], tax1);
    EXPECT_EQ(carried_values.nyc203_tax[2], tax2);
    EXPECT_EQ(main_money(mv::nyc_nonresident_tax), tax1 + tax2);
}

TEST_F(ReturnPaths, ChainFromASupportingFormSurvivesTheWorksheetLeaving)
{
    new_return(1);
    set_main_char(mv::filing_status, '1');
    set_amount(1, 23, 12500000);
    recalculate_return();
    ASSERT_EQ(forms.form_table[16].copy_count, 1);
    int property = attach(4, 0, mv::property_tax_credit);
    // The property form must lie behind the worksheet, so that removing the worksheet moves it
    // down to entry 1 while the chain is still working from its old number.
    ASSERT_GT(property, forms.form_table[16].first_copy);
    set_amount(1, 23, 3000000);
    make_current(property);
    recalculate_chain(property);
    EXPECT_EQ(forms.form_table[16].copy_count, 0);
    EXPECT_EQ(return_list.last_form_index, 1);
    EXPECT_EQ(return_list.list[1].form, 4);
    // The chain ends on the form it started from, although that form's entry number has changed on
    // the way.
    EXPECT_EQ(forms.current_form, 4);
    EXPECT_EQ(main_money(mv::state_tax), 153300);
}

TEST_F(ReturnPaths, DeletingTheFirstNycCopyLeavesTheSecondCopysTax)
{
    new_return(1);
    set_main_char(mv::filing_status, '1');
    int first = attach(5, 0, mv::nyc_nonresident_tax);
    set_amount(5, 19, 2000000);
    int second = attach(5, 0, mv::nyc_nonresident_tax);
    set_amount(5, 19, 4000000);
    recalculate_return();
    make_current(second);
    // Read before the deletion, because the entry number in second no longer holds once the list
    // is compacted.
    Money second_tax = amount(5, 27);
    // Deleting empties the entry, compacting closes the gap, and the recalculation then hands the
    // remaining copy's tax over in slot 1. The main line equals that tax alone, so nothing left
    // from the old second slot is added.
    delete_entry(first);
    compact_list();
    recalculate_return();
    ASSERT_EQ(forms.form_table[5].copy_count, 1);
    EXPECT_EQ(carried_values.nyc203_tax[1], second_tax);
    EXPECT_EQ(main_money(mv::nyc_nonresident_tax), second_tax);
}

// The worksheet leaves while the second copy of form 5 is being edited: the
// first copy is made current on the way, and the chain ends on the second
// again with its own values.
TEST_F(ReturnPaths, ChainFromASecondCopyEndsOnThatCopy)
{
    new_return(1);
    set_main_char(mv::filing_status, '1');
    set_amount(1, 23, 12500000);
    int first = attach(5, 0, mv::nyc_nonresident_tax);
    set_amount(5, 19, 2000000);
    int second = attach(5, 0, mv::nyc_nonresident_tax);
    set_amount(5, 19, 4000000);
    recalculate_return();
    ASSERT_EQ(forms.form_table[16].copy_count, 1);
    // Both taxes are noted while the worksheet is still attached, to compare with them after it
    // has gone.
    make_current(first);
    Money tax1 = amount(5, 27);
    make_current(second);
    Money tax2 = amount(5, 27);

    set_amount(1, 23, 3000000);
    recalculate_chain(second);
    EXPECT_EQ(forms.form_table[16].copy_count, 0);
    // Looked up by copy number, since entries can move when the worksheet leaves. current_copy is
    // compared with this entry number, not with the 2.
    int again = find_copy(5, 2);
    ASSERT_EQ(return_list.list[again].form, 5);
    EXPECT_EQ(forms.form_table[5].current_copy, again);
    EXPECT_EQ(amount(5, 19), 4000000);
    EXPECT_EQ(amount(5, 27), tax2);
    EXPECT_EQ(main_money(mv::nyc_nonresident_tax), tax1 + tax2);
    EXPECT_EQ(main_money(mv::state_tax), 153300);
    // The first copy must still have its own 20,000.00; values saved to the wrong copy during the
    // switch would show here.
    make_current(find_copy(5, 1));
    EXPECT_EQ(amount(5, 19), 2000000);
}

// The same return typed after another one gives the values it gives in a
// fresh session.
TEST_F(ReturnPaths, AReturnOwesNothingToTheReturnBeforeIt)
{
    // Builds the plain return from new_return onwards and hands back a copy of the main form's
    // bytes, so that two runs can be compared whole.
    auto build_plain = [this] {
        new_return(1);
        set_main_char(mv::filing_status, '2');
        set_amount(1, 23, 6543210);
        set_main_char(mv::nyc_resident, 'Y');
        set_main_money(mv::state_withheld, 250000);
        recalculate_return();
        return std::vector<uint8_t>(forms.main_values, forms.main_values + main_values_size);
    };
    std::vector<uint8_t> fresh = build_plain();

    // A return with many leftovers to offer: a worksheet, four attached forms, carried taxes and
    // both local answers.
    new_return(1);
    set_main_char(mv::filing_status, '4');
    set_amount(1, 23, 17500000);
    set_main_char(mv::nyc_resident, 'Y');
    set_main_char(mv::yonkers_resident, 'Y');
    int attachment = attach(2, 0, 87);
    set_amount(2, 1, 70000);
    attach(4, 0, mv::property_tax_credit);
    attach(5, 0, mv::nyc_nonresident_tax);
    set_amount(5, 19, 3000000);
    attach(6, 0, mv::yonkers_nonresident_tax);
    set_amount(6, 19, 3000000);
    make_current(attachment);
    recalculate_return();
    ASSERT_EQ(forms.form_table[16].copy_count, 1);

    // A carried tax or link that outlived new_return would change at least one byte of the main
    // form.
    EXPECT_EQ(build_plain(), fresh);
    EXPECT_EQ(return_list.last_form_index, 0);
}

// Every amount of a main form at an end of its range, every count at the
// end of its range, every answer "Y": the return is calculated without
// fault, the same way twice, and ends with an overpayment or a balance due.
TEST_F(ReturnPaths, MainFormsFilledWithExtremesStayConsistent)
{
    struct Fill {
        Money amount;
        int16_t count;
    };
    // The top, the bottom and -1, which is negative without being near a limit.
    const Fill fills[] = {{INT32_MAX, INT16_MAX}, {INT32_MIN, INT16_MIN}, {-1, -1}};
    for (int main_form : {1, 11, 15}) {
        for (const Fill& fill : fills) {
            new_return(main_form);
            for (int l = 23; l < bound_line_count(main_form); ++l) {
                switch (bound_letter(main_form, l)) {
                case '$': set_amount(main_form, l, fill.amount); break;
                case 'I': set_count(main_form, l, fill.count); break;
                case 'Y': set_character(main_form, l, 'Y'); break;
                default: break;
                }
            }
            // Set after the loop so the filling cannot replace it. Without a status from 1 to 5
            // form 1 would charge no tax and the test would show little.
            set_main_char(mv::filing_status, '3');
            recalculate_return();
            std::vector<uint8_t> first(forms.main_values, forms.main_values + main_values_size);
            recalculate_return();
            std::vector<uint8_t> second(forms.main_values, forms.main_values + main_values_size);
            EXPECT_EQ(first, second) << "form " << main_form << " filled with " << fill.amount;
            Money overpaid = main_money(mv::overpaid);
            Money due = main_money(mv::balance_due);
            EXPECT_GE(overpaid, 0) << "form " << main_form << " filled with " << fill.amount;
            EXPECT_GE(due, 0) << "form " << main_form << " filled with " << fill.amount;
            // Both may be zero, but a return cannot be overpaid and still owe.
            EXPECT_FALSE(overpaid > 0 && due > 0) << "form " << main_form << " filled with " << fill.amount;
        }
    }
}

}  // namespace
