// Priming a return from federal return files built here: every entry of
// the three tables reaches its state line, the withholding sums follow the
// state code and locality of each wage statement, supporting forms are
// added with their parents, and damaged files stop with their message,
// keep what was copied and never write past a line or onto the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "forms/forms.h"
#include "import/import.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/import/federal_file.h"
#include "tests/returns/return_file_fixture.h"
#include "tests/screen/key_queue_backend.h"

namespace {

using federal_test::FederalFile;
using federal_test::u16;
using federal_test::u32;
using returns_test::ReturnFileTest;

class Import : public ReturnFileTest {
protected:
    void SetUp() override
    {
        ReturnFileTest::SetUp();
        std::strcpy(settings.federal_directory, "C:\\");
    }

    // Writes C:\NAME.R91 and primes the return in memory from it.
    int prime(const FederalFile& file, const std::string& name = "FED")
    {
        put_file(name + ".R91", file.bytes());
        std::string padded = name;
        padded.resize(8, ' ');
        std::memcpy(return_file.return_file_name, padded.c_str(), 9);
        clear_message_line();
        return import_federal_return();
    }

    // The first copy of a form made current (the main form for 1, 11, 15).
    void current(int form)
    {
        if (form == 1 || form == 11 || form == 15) {
            activate_form(form);
            return;
        }
        make_current(find_copy(form, 1));
    }
    Money amount_of(int form, int line)
    {
        current(form);
        return amount(form, line);
    }
    std::string text_of(int form, int line)
    {
        current(form);
        return text(form, line);
    }
    char char_of(int form, int line)
    {
        current(form);
        return character(form, line);
    }
    int count_of(int form, int line)
    {
        current(form);
        return count(form, line);
    }
    std::set<std::string> files_on_c() const
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(drive_c)) names.insert(e.path().filename());
        return names;
    }
};

// The state code or locality line of a federal form that comes before
// a withholding entry, so that the entry's amount has a place to go to.
const FederalMapping* place_entry(const FederalMapping* table, const FederalMapping& e, char place_class)
{
    const FederalMapping* found = nullptr;
    for (const FederalMapping* p = table; p < &e; ++p)
        if (p->federal_form == e.federal_form && p->value_class == place_class) found = p;
    return found;
}

// Every entry of every table, primed alone into a fresh return of its main
// form, arrives at its state line (or its sum) with its class's value.
TEST_F(Import, EveryEntryReachesItsLine)
{
    for (int main_form : {1, 11, 15}) {
        const FederalMapping* table = mapping_table(main_form);
        for (int i = 0; i < mapping_size(main_form); ++i) {
            const FederalMapping& e = table[i];
            SCOPED_TRACE("main form " + std::to_string(main_form) + " federal " +
                         std::to_string(e.federal_form) + ":" + std::to_string(e.federal_line));
            new_return(main_form);
            FederalFile file;
            file.form(e.federal_form);
            const int32_t cents = 100000 + 37 * i;
            switch (e.value_class) {
            case 'A': file.text(e.federal_line, "ROW" + std::to_string(i), 30); break;
            case 'B': file.character(e.federal_line, 'X'); break;
            case 'Y': file.character(e.federal_line, 'Y'); break;
            case 'I': file.count(e.federal_line, 7); break;
            case 'S': file.text(e.federal_line, "NY", 2); break;
            case 'L': file.text(e.federal_line, "NEW YORK", 9); break;
            case 'W':
            case 'T': {
                const FederalMapping* s = place_entry(table, e, 'S');
                ASSERT_NE(s, nullptr);
                file.text(s->federal_line, "NY", 2).amount(e.federal_line, cents);
                break;
            }
            case 'U': {
                const FederalMapping* l = place_entry(table, e, 'L');
                ASSERT_NE(l, nullptr);
                file.text(l->federal_line, "NEW YORK", 9).amount(e.federal_line, cents);
                break;
            }
            default: file.amount(e.federal_line, cents); break;
            }
            ASSERT_EQ(prime(file), 1);
            const int s = e.state_form;
            const int k = e.state_line;
            ASSERT_GT(s == main_form ? 1 : forms.form_table[s].copy_count, 0);
            switch (e.value_class) {
            case 'A': {
                // Cut to the line's width (two places for the state).
                std::string expected = "ROW" + std::to_string(i);
                const std::size_t width = static_cast<std::size_t>(bound_width(s, k));
                expected.resize(width, ' ');
                EXPECT_EQ(text_of(s, k), expected);
                break;
            }
            case 'B':
                // The itemized answer turns the federal mark into a yes.
                EXPECT_EQ(char_of(s, k), k == 19 ? 'Y' : 'X');
                break;
            case 'Y': EXPECT_EQ(char_of(s, k), 'Y'); break;
            case 'I': EXPECT_EQ(count_of(s, k), 7); break;
            case 'S': EXPECT_STREQ(import_state.place, "NY"); break;
            case 'L': EXPECT_STREQ(import_state.place, "NEW YORK "); break;
            case 'W': EXPECT_EQ(amount_of(11, 30), cents); break;
            case 'T': EXPECT_EQ(main_money(mv::state_withheld), cents); break;
            case 'U': EXPECT_EQ(main_money(mv::city_withheld), cents); break;
            default: EXPECT_EQ(amount_of(s, k), cents); break;
            }
        }
    }
}

// Names and amounts of a resident return, the description, the tax on
// row 24 after the recalculation, and the itemized answer.
TEST_F(Import, PrimesAResidentReturnAndRecalculates)
{
    new_return(1);
    FederalFile file;
    file.header("ANNA BELL FEDERAL").form(1)
        .text(0, "ANNA B", 12).text(1, "BELL", 20).text(2, "123-45-6789", 11)
        .character(16, '1').character(138, 'X').amount(82, 4500000).amount(83, 12345);
    ASSERT_EQ(prime(file), 1);
    EXPECT_EQ(text_of(1, 0), "ANNA B      ");
    EXPECT_EQ(text_of(1, 1), "BELL                ");
    EXPECT_EQ(char_of(1, 18), '1');
    EXPECT_EQ(char_of(1, 19), 'Y');
    EXPECT_EQ(amount_of(1, 23), 4500000);
    EXPECT_EQ(amount_of(1, 24), 12345);
    EXPECT_STREQ(return_file.return_description, "ANNA BELL FEDERAL        ");
    // Recalculated: the income total and a tax follow from the amounts.
    EXPECT_EQ(main_money(mv::income_total), 4512345);
    EXPECT_GT(main_money(mv::total_tax), 0);
    // Without the federal itemized mark the answer is no.
    new_return(1);
    ASSERT_EQ(prime(FederalFile().form(1).amount(82, 100)), 1);
    EXPECT_EQ(char_of(1, 19), 'N');
}

// The dependent lines add up, and dependent_count starts from 0 at every
// import, so that a group whose first line is missing still sums rightly.
TEST_F(Import, DependentsAddUp)
{
    struct Case {
        std::vector<int> lines;
        int expected;
    };
    const Case cases[] = {{{62, 63, 64}, 2 + 3 + 4}, {{63, 64}, 3 + 4}, {{62}, 2}};
    for (int main_form : {1, 11, 15}) {
        for (const Case& c : cases) {
            new_return(main_form);
            set_main_count(mv::dependent_count, 9);
            FederalFile file;
            file.form(1);
            for (int line : c.lines) file.count(line, static_cast<int16_t>(line - 60));
            ASSERT_EQ(prime(file), 1);
            EXPECT_EQ(main_count(mv::dependent_count), c.expected) << "main form " << main_form;
            // The same again from a short federal return (form 37).
            new_return(main_form);
            FederalFile short_file;
            short_file.form(37);
            for (int line : c.lines) short_file.count(line - 2, static_cast<int16_t>(line - 60));
            ASSERT_EQ(prime(short_file), 1);
            EXPECT_EQ(main_count(mv::dependent_count), c.expected) << "main form " << main_form;
        }
    }
}

// Federal form 29 line 23 creates form 3 in a resident return that has
// none, with its parent the credits attachment, and fills its line 2; in a
// nonresident return form 3 comes under form 12.
TEST_F(Import, SupportingFormsAreAddedWithTheirParents)
{
    struct Case {
        int main_form;
        int parent;
    };
    for (const Case& c : {Case{1, 2}, Case{11, 12}}) {
        new_return(c.main_form);
        ASSERT_EQ(forms.form_table[3].copy_count, 0);
        ASSERT_EQ(prime(FederalFile().form(29).amount(23, 77700).amount(29, 800)), 1);
        ASSERT_EQ(forms.form_table[3].copy_count, 1);
        ASSERT_EQ(forms.form_table[c.parent].copy_count, 1);
        const ReturnForm& entry = return_list.list[find_copy(3, 1)];
        EXPECT_EQ(entry.parent_form, c.parent);
        EXPECT_EQ(return_list.list[find_copy(c.parent, 1)].parent_form, c.main_form);
        EXPECT_EQ(amount_of(3, 2), 77700);
        EXPECT_EQ(amount_of(3, 14), 800);
        // A second import fills the same copy.
        ASSERT_EQ(prime(FederalFile().form(29).amount(23, 100)), 1);
        EXPECT_EQ(forms.form_table[3].copy_count, 1);
        EXPECT_EQ(amount_of(3, 2), 100);
    }
    // Form 57 brings the limitation worksheet, whose line 1 then follows
    // the main form's itemized subtraction.
    new_return(1);
    ASSERT_EQ(prime(FederalFile().form(57).amount(2, 5000).amount(8, 6000)), 1);
    ASSERT_EQ(forms.form_table[17].copy_count, 1);
    EXPECT_EQ(amount_of(17, 0), 5000);
    EXPECT_EQ(amount_of(17, 3), 6000);
    EXPECT_EQ(amount_of(17, 1), main_money(mv::itemized_subtraction));
}

// A return whose list of forms is full takes no further form: the lines
// that need one are passed over with the list's message, the rest primes.
TEST_F(Import, FullListTakesNoFurtherForm)
{
    new_return(1);
    while (return_list.last_form_index < max_return_forms - 1) attach(statement_form, 0, 23);
    ASSERT_EQ(prime(FederalFile().form(29).amount(23, 700).form(1).amount(83, 4400)), 1);
    EXPECT_EQ(forms.form_table[3].copy_count, 0);
    EXPECT_EQ(forms.form_table[2].copy_count, 0);
    EXPECT_EQ(return_list.last_form_index, max_return_forms - 1);
    EXPECT_EQ(message_line().substr(0, 29), "Can't support any more forms ");
    EXPECT_EQ(amount_of(1, 24), 4400);
}

// A short resident return has no entry for the federal itemized
// deductions (form 2) nor for form 29: nothing is created or written.
TEST_F(Import, ShortReturnIgnoresFederalForm2)
{
    new_return(15);
    const returns_test::Snapshot before = snapshot();
    FederalFile file;
    file.form(2);
    for (int line : {3, 7, 11, 18, 24, 25, 26, 41, 43, 45}) file.amount(line, 1000 + line);
    file.form(29).amount(23, 5555);
    ASSERT_EQ(prime(file), 1);
    EXPECT_EQ(return_list.last_form_index, 0);
    EXPECT_EQ(forms.form_table[2].copy_count, 0);
    EXPECT_EQ(forms.form_table[3].copy_count, 0);
    // The recalculation changes nothing either on an empty return, but
    // for the itemized answer that every import sets.
    returns_test::Snapshot after = snapshot();
    activate_form(15);
    EXPECT_EQ(character(15, 19), 'N');
    EXPECT_EQ(after.entries.size(), before.entries.size());
}

// Wage statements: the state code and the locality share one text, letter
// case does not count, and each amount goes to the sum of its place.
TEST_F(Import, WithholdingFollowsStateAndLocality)
{
    struct Case {
        const char* state;
        const char* locality;
        Money wages, state_tax, city, yonkers;
    };
    const Case cases[] = {
        {"ny", "NYC", 4000000, 200000, 50000, 0},
        {"NY", "new york", 4000000, 200000, 50000, 0},
        {"Xx", "yonkers", 4000000, 200000, 0, 50000},
        {"NY", "YK", 4000000, 200000, 0, 50000},
        {"NY", "YoNkErS", 4000000, 200000, 0, 50000},
        {"NJ", "ALBANY", 0, 0, 0, 0},
        {"CT", "NY", 0, 0, 50000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " / " + c.locality);
        new_return(1);
        // The sums replace what the lines held.
        set_main_money(mv::state_withheld, 999);
        FederalFile file;
        file.form(43).text(12, c.state, 2).amount(13, 4000000).amount(14, 200000)
            .text(18, c.locality, 9).amount(20, 50000);
        ASSERT_EQ(prime(file), 1);
        EXPECT_EQ(amount_of(11, 30), c.wages);
        EXPECT_EQ(main_money(mv::state_withheld), c.state_tax);
        EXPECT_EQ(main_money(mv::city_withheld), c.city);
        EXPECT_EQ(main_money(mv::yonkers_withheld), c.yonkers);
    }
}

// Two wage statements and the other withholding forms add up; a locality
// ends the state code, so amounts after it need a state line again.
TEST_F(Import, WithholdingSumsOverStatements)
{
    new_return(11);
    FederalFile file;
    file.form(43).text(12, "NY", 2).amount(13, 1000000).amount(14, 10000)
        .text(15, "NJ", 2).amount(16, 2000000).amount(17, 20000)
        .text(18, "NEW YORK", 9).amount(20, 3000).text(21, "YONKERS", 9).amount(23, 400);
    file.form(43).text(12, "NY", 2).amount(13, 500000).amount(14, 5000)
        .text(18, "YONKERS", 9).amount(20, 40).amount(14, 77777);
    file.form(44).text(6, "NY", 2).amount(7, 300);
    file.form(45).text(16, "XX", 2).amount(18, 20);
    ASSERT_EQ(prime(file), 1);
    EXPECT_EQ(amount_of(11, 30), 1500000);
    EXPECT_EQ(main_money(mv::state_withheld), 10000 + 5000 + 300 + 20);
    EXPECT_EQ(main_money(mv::city_withheld), 3000);
    EXPECT_EQ(main_money(mv::yonkers_withheld), 400 + 40);
}

// Priming twice gives what priming once gives; only the line fed by an
// adding entry without its group's first entry (form 15's line 29) grows.
TEST_F(Import, PrimingTwice)
{
    FederalFile file;
    file.header("TWICE").form(1).text(0, "JO", 12).character(16, '2').count(62, 1).count(63, 1)
        .amount(82, 3000000).amount(87, 4400).form(29).amount(23, 1200).form(43).text(12, "NY", 2)
        .amount(14, 90000).form(57).amount(2, 300);
    new_return(1);
    ASSERT_EQ(prime(file), 1);
    const returns_test::Snapshot once = snapshot();
    ASSERT_EQ(prime(file), 1);
    EXPECT_TRUE(snapshot() == once);

    new_return(15);
    const FederalFile ira = FederalFile().form(1).amount(115, 2000);
    ASSERT_EQ(prime(ira), 1);
    EXPECT_EQ(amount_of(15, 29), 2000);
    ASSERT_EQ(prime(ira), 1);
    EXPECT_EQ(amount_of(15, 29), 4000);
    ASSERT_EQ(prime(FederalFile().form(1).amount(114, 10).amount(115, 2000)), 1);
    EXPECT_EQ(amount_of(15, 29), 2010);
}

// What a federal file leaves open: a text longer than its line is cut at
// the line's width, a text without a terminator ends at its record's end,
// a short text is blank-padded; the neighbouring lines keep their values.
// A record of length 2 holds nothing and is passed over.
TEST_F(Import, TextsStayInsideTheirLines)
{
    new_return(1);
    current(1);
    ::set_text(1, 1, "NEIGHBOUR");
    ::set_text(1, 2, "KEEP");
    FederalFile file;
    file.form(1).line(0, std::string(200, 'W') + '\0').raw(u16(2)).line(2, "555-12");
    ASSERT_EQ(prime(file), 1);
    EXPECT_EQ(text_of(1, 0), std::string(12, 'W'));
    EXPECT_EQ(text_of(1, 1), "NEIGHBOUR           ");
    EXPECT_EQ(text_of(1, 2), "555-12     ");
    // A terminator inside ends the text: what follows it is not taken.
    ASSERT_EQ(prime(FederalFile().form(1).line(0, std::string("AB\0CD", 5))), 1);
    EXPECT_EQ(text_of(1, 0), "AB          ");
}

// Damaged files: the import stops with "Error loading tax return" (or
// "Disk drive error" for a file that is not there), the lines copied
// before the damage stay, the sums are not stored, no file is written,
// and the forms current before are current again.
TEST_F(Import, DamagedFilesStopWithTheirMessage)
{
    const FederalFile good = FederalFile().header("DAMAGED").form(1).text(0, "FIRST", 12)
                                 .form(43).text(12, "NY", 2).amount(14, 12345);
    struct Case {
        const char* what;
        std::string tail;
    };
    const Case cases[] = {
        {"length cut short", std::string(1, '\x09')},
        {"record cut short", u16(20) + "D" + u16(1)},
        {"carried block cut short", u16(3) + "S" + std::string(100, '\0')},
        {"old layout cut short", u16(3) + "I" + std::string(3959, '\0')},
        {"length 0", u16(0) + "D"},
        {"length 1", u16(1) + "D"},
        {"length 259", u16(259) + "D" + std::string(300, '\0')},
        {"length 65535", u16(65535) + std::string(8, 'x')},
        {"junk", "\xde\xad\xbe\xef\xfe\xed\xfa\xce"},
        {"line record without its index", u16(5) + "D" + u16(1)},
        {"amount of two bytes", FederalFile().form(1).line(82, "\x01\x02").bytes()},
        {"count of one byte", FederalFile().form(1).line(62, "\x01").bytes()},
        {"empty filing status", FederalFile().form(1).line(16, "").bytes()},
        {"short header", u16(10) + "H" + std::string(7, ' ')},
        {"form record without a number", u16(3) + "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_return(1);
        current(1);
        set_main_money(mv::state_withheld, 4242);
        // Wages typed but not yet calculated: a recalculation would
        // bring a tax.
        ::set_amount(1, 23, 5000000);
        ::set_character(1, 18, '1');
        ASSERT_EQ(main_money(mv::total_tax), 0);
        const std::set<std::string> files_before = files_on_c();
        const std::string bytes = good.bytes() + c.tail + FederalFile().form(1).text(1, "LATER", 20).bytes();
        put_file("BAD.R91", bytes);
        std::memcpy(return_file.return_file_name, "BAD     ", 9);
        clear_message_line();
        EXPECT_EQ(import_federal_return(), 0);
        EXPECT_EQ(message_line().substr(0, 24), "Error loading tax return");
        EXPECT_EQ(text_of(1, 0), "FIRST       ");
        EXPECT_EQ(text_of(1, 1), std::string(20, ' '));
        EXPECT_EQ(main_money(mv::state_withheld), 4242);
        EXPECT_EQ(main_money(mv::total_tax), 0);
        EXPECT_EQ(amount_of(1, 23), 5000000);
        std::set<std::string> files_after = files_on_c();
        files_after.erase("BAD.R91");
        std::set<std::string> expected = files_before;
        expected.erase("BAD.R91");
        EXPECT_EQ(files_after, expected);
        EXPECT_EQ(file_bytes("BAD.R91"), bytes);
    }

    // A file that is not there: nothing changes at all.
    new_return(1);
    set_main_count(mv::dependent_count, 3);
    const returns_test::Snapshot before = snapshot();
    std::memcpy(return_file.return_file_name, "NOWHERE ", 9);
    EXPECT_EQ(import_federal_return(), 0);
    EXPECT_EQ(message_line().substr(0, 16), "Disk drive error");
    EXPECT_TRUE(snapshot() == before);
}

// Forms the tables do not know and lines without an entry are passed over,
// also in a file of many megabytes, and the old-layout and carried blocks
// are skipped whole.
TEST_F(Import, UnknownFormsAndBlocksArePassedOver)
{
    new_return(1);
    FederalFile file;
    file.carried().old_layout('I').old_layout('B').form(200).amount(82, 1);
    for (int k = 0; k < 60000; ++k) file.form(3 + k % 20).amount(k % 250, k);
    file.form(1).line(3, "junk").amount(82, 4321);
    ASSERT_GT(file.bytes().size(), 1000000u);
    ASSERT_EQ(prime(file), 1);
    EXPECT_EQ(amount_of(1, 23), 4321);
    EXPECT_EQ(return_list.last_form_index, 0);
}

// The form and copy current before the import are current again after it,
// also when that is a later copy of a form with several.
TEST_F(Import, TheCurrentCopyComesBack)
{
    new_return(1);
    const int first = attach(5, 0, 97);
    current(5);
    ::set_amount(5, 3, 111);
    const int second = attach(5, 0, 97);
    ::set_amount(5, 3, 222);
    ASSERT_EQ(forms.form_table[5].current_copy, second);
    ASSERT_EQ(prime(FederalFile().form(29).amount(23, 5).form(1).amount(82, 10)), 1);
    EXPECT_EQ(forms.resident_form, 5);
    EXPECT_EQ(forms.form_table[5].current_copy, second);
    EXPECT_EQ(amount(5, 3), 222);
    make_current(first);
    EXPECT_EQ(amount(5, 3), 111);
}

}  // namespace
