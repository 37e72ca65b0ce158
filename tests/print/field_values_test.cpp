// The texts of printed values: each value class of a line, the thousands
// separators, the named fields and the joint name of the taxpayers.
#include <gtest/gtest.h>

#include <cstring>

#include "form_lines.h"
#include "forms/forms.h"
#include "print_fixture.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace print_test {
namespace {

class FieldValues : public PrintFixture {
protected:
    // A line of the active form made into a line of this class and width,
    // holding this value.
    alignas(4) char storage[140];
    // A text, when given, wins over the number whatever the letter. It is copied without a length
    // check, so it must fit in 139 characters and a terminator.
    const char* format(char letter, int width, int32_t number, const char* text = nullptr) {
        LineDef& line = forms.line_defs[1];
        line.type_byte = encode_type_byte(0, 0, letter);
        line.width = static_cast<uint8_t>(width);
        line.value = storage;
        // Clearing first removes what the previous row left, so a short value is not followed by
        // old bytes.
        std::memset(storage, 0, sizeof storage);
        if (text != nullptr) std::strcpy(storage, text);
        else if (letter == 'I') {
            const int16_t v = static_cast<int16_t>(number);
            std::memcpy(storage, &v, sizeof v);
        } else
            std::memcpy(storage, &number, sizeof number);
        return format_print_value(1);
    }
    // set_text writes to a line of the current form, so form 1 is selected first. It stays
    // selected afterwards, which callers rely on when they read widths or set single characters.
    void main_text(int line, const char* text) {
        select_form(1);
        set_text(line, text);
    }
    // Returning a std::string makes the comparisons go by text and lets a caller trim the result.
    std::string field(const char* name) { return named_print_field(name, 0); }
};

TEST_F(FieldValues, EachValueClassHasItsText) {
    struct Case {
        char letter;
        int width;
        int32_t number;
        const char* text;
        char whole_dollars;
        std::string expected;
    };
    const std::vector<Case> table = {
        {'$', 10, 123456789, nullptr, 'N', "1,234,567.89"},
        {'$', 10, 0, nullptr, 'N', blanks(11)},
        {'$', 10, -123456, nullptr, 'N', "  -1,234.56"},
        {'$', 10, 123456, nullptr, 'Y', "   1,234."},
        {'Z', 8, 0, nullptr, 'N', "     0.  "},
        {'Z', 8, 150, nullptr, 'N', "     1.50"},
        {'X', 8, 99999, nullptr, 'N', "     999."},
        {'X', 8, 100000, nullptr, 'N', "   1,000."},
        {'X', 8, 123456, nullptr, 'N', "   1,234."},
        {'X', 8, -100000, nullptr, 'N', "  -1,000."},
        {'X', 8, 0, nullptr, 'N', blanks(9)},
        {'Y', 1, 0, "Y", 'N', "YES"},
        {'Y', 1, 0, "N", 'N', "NO"},
        {'Y', 1, 0, "_", 'N', "  "},
        {'B', 1, 0, "x", 'N', "x"},
        {'A', 6, 0, "AB", 'N', "AB    "},
        {'A', 6, 0, "ABCDEFGH", 'N', "ABCDEF"},
        {'I', 3, 42, nullptr, 'N', " 42"},
        {'I', 3, 0, nullptr, 'N', "   "},
        {'%', 6, 2000, nullptr, 'N', " 20.00"},
        {'@', 6, 0, nullptr, 'N', blanks(6)},
        {'N', 8, 12345, nullptr, 'N', "   12345"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(1, c.letter) + " " + std::to_string(c.number) + " " + c.expected);
        // The setting is global, so it is set for every row; otherwise a 'Y' row would change the
        // ones after it.
        settings.whole_dollars = c.whole_dollars;
        EXPECT_EQ(format(c.letter, c.width, c.number, c.text), c.expected);
    }
}

TEST_F(FieldValues, WideFieldsStayInsideTheFieldText) {
    char wide[130];
    // 127 characters and the terminator still fit in storage, so the limit being tested is that of
    // the formatted text.
    std::memset(wide, 'W', 127);
    wide[127] = 0;
    EXPECT_LE(std::strlen(format('A', 127, 0, wide)), static_cast<std::size_t>(field_text_size));
    // The largest magnitude that can still be negated in 32 bits, with a sign and separators added
    // on top of the full width.
    EXPECT_LE(std::strlen(format('$', 127, -2147483647, nullptr)), static_cast<std::size_t>(field_text_size));
    EXPECT_LE(std::strlen(format('X', 127, 0, nullptr)), static_cast<std::size_t>(field_text_size));
}

TEST_F(FieldValues, ThousandsSeparators) {
    struct Case {
        const char* text;
        char whole_dollars;
        const char* expected;
    };
    // Without a comma to insert, the text still gains one leading blank, so amounts above and
    // below a thousand keep the same right edge: "    123.45" and "   1234.56" both grow from 10
    // to 11 characters.
    const Case table[] = {
        {"   1234.56", 'N', "   1,234.56"}, {"1234567.00", 'N', "1,234,567.00"},
        {"   1234.56", 'Y', "   1,234."},   {"    123.45", 'N', "     123.45"},
        {"  -1234.56", 'N', "  -1,234.56"}, {"12", 'N', " 12"},
        {"", 'N', " "},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        settings.whole_dollars = c.whole_dollars;
        char text[40];
        std::strcpy(text, c.text);
        insert_thousands(text, sizeof text);
        EXPECT_STREQ(text, c.expected);
    }
    // A small buffer is never overrun.
    settings.whole_dollars = 'N';
    // The buffer is already full. The whole result "12,345" needs seven bytes with its terminator,
    // so the last digit is dropped.
    char small[6] = "12345";
    insert_thousands(small, sizeof small);
    EXPECT_STREQ(small, "12,34");
}

TEST_F(FieldValues, NamesOfTheTaxpayers) {
    struct Case {
        const char* spouse_first;
        const char* spouse_last;
        const char* name;
        const char* joint;
        const char* sname;
    };
    // A spouse's last name that is empty or equal to the taxpayer's is not repeated in NAME or the
    // joint name, and SNAME then falls back on the taxpayer's. Only a different one, M, appears by
    // itself.
    const Case table[] = {
        {"S", "", "L, F & S", "F & S L", "L, S"},
        {"S", "M", "L, F & M , S", "F L & S M", "M, S"},
        {"S", "L", "L, F & S", "F & S L", "L, S"},
        {"", "", "L, F", "F L", "L"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        main_text(lines::f01::first_name, "F");
        main_text(lines::f01::last_name, "L");
        main_text(lines::f01::spouse_first_name, c.spouse_first);
        main_text(lines::f01::spouse_last_name, c.spouse_last);
        EXPECT_EQ(field("NAME"), c.name);
        EXPECT_EQ(field("YNAME"), "L, F");
        EXPECT_EQ(field("SNAME"), c.sname);
        // The joint name is built from the lines as they stand, so this has to follow the four
        // texts above.
        build_joint_name();
        EXPECT_STREQ(print_state.joint_name, c.joint);
    }
    // Every name as long as its line: the joint name is cut to 52.
    select_form(1);
    // The widths come from the current form's definitions, so form 1 must be selected before this
    // is called.
    auto full = [](int line, char c) {
        return std::string(forms.line_defs[line].width, c);
    };
    const std::string f = full(lines::f01::first_name, 'F'), l = full(lines::f01::last_name, 'L'),
                      s = full(lines::f01::spouse_first_name, 'S'),
                      m = full(lines::f01::spouse_last_name, 'M');
    main_text(lines::f01::first_name, f.c_str());
    main_text(lines::f01::last_name, l.c_str());
    main_text(lines::f01::spouse_first_name, s.c_str());
    main_text(lines::f01::spouse_last_name, m.c_str());
    build_joint_name();
    EXPECT_EQ(print_state.joint_name, (f + " " + l + " & " + s + " " + m).substr(0, joint_name_size));
}

TEST_F(FieldValues, AddressAndAnswerFields) {
    main_text(lines::f01::city, "ALBANY");
    main_text(lines::f01::state, "NY");
    main_text(lines::f01::zip, "12224");
    main_text(lines::f01::ssn, "123-45-6789");
    main_text(lines::f01::address, "1 MAIN ST");
    const int zip_width = forms.line_defs[lines::f01::zip].width;
    const int address_width = forms.line_defs[lines::f01::address].width;
    // The zip keeps the padding of its line, so the blanks expected at the end depend on that
    // line's width.
    EXPECT_EQ(field("CITY"), "ALBANY, NY   12224" + blanks(zip_width - 5));
    // Only what was typed shows: no lone comma, no comma without a state.
    struct Place {
        const char* city;
        const char* state;
        const char* zip;
        std::string shown;
    };
    const std::vector<Place> places = {
        {"", "", "", ""},
        {"ALBANY", "", "", "ALBANY"},
        {"ALBANY", "", "12224", "ALBANY   12224"},
        {"", "NY", "", "NY"},
        {"", "", "12224", "12224"},
        {"", "NY", "12224", "NY   12224"},
        {"ALBANY", "NY", "", "ALBANY, NY"},
    };
    for (const Place& p : places) {
        main_text(lines::f01::city, p.city);
        main_text(lines::f01::state, p.state);
        main_text(lines::f01::zip, p.zip);
        std::string shown = field("CITY");
        // For a text of blanks only, find_last_not_of gives npos; adding 1 wraps to 0 and the
        // whole text is erased.
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown, p.shown) << p.city << "|" << p.state << "|" << p.zip;
    }
    EXPECT_EQ(field("SSN"), "123-45-6789");
    EXPECT_EQ(field("ADDR"), "1 MAIN ST" + blanks(address_width - 9));
    // An unknown name gives eight blanks, not an empty text.
    EXPECT_EQ(field("nosuch"), blanks(8));
    EXPECT_EQ(field("name"), blanks(8));  // letter case counts

    select_form(1);
    // A 'Y' here gives 0 exemptions. The answer must go back to 'N' before the filing status
    // counts: '2' gives 2 and '1' gives 1.
    set_char(lines::f01::dependent_answer, 'Y');
    EXPECT_EQ(field("EXEMPTS"), " 0");
    set_char(lines::f01::dependent_answer, 'N');
    set_char(lines::f01::filing_status, '2');
    EXPECT_EQ(field("EXEMPTS"), " 2");
    set_char(lines::f01::filing_status, '1');
    EXPECT_EQ(field("EXEMPTS"), " 1");
}

TEST_F(FieldValues, PreparerFields) {
    std::strcpy(settings.p_text_30a, "PAID PREPARER A");
    std::strcpy(settings.p_text_30b, "PAID PREPARER B");
    std::strcpy(settings.p_text_20, "TROY                ");
    std::strcpy(settings.p_text_2, "NY");
    std::strcpy(settings.p_text_10, "12180     ");
    // The mark chooses between the two names: 'X' prints itself and p_text_30a, while 'Y' leaves
    // P1 empty and takes p_text_30b.
    settings.p_mark = 'X';
    EXPECT_EQ(field("P1"), "X");
    EXPECT_EQ(field("P3"), "PAID PREPARER A");
    settings.p_mark = 'Y';
    EXPECT_EQ(field("P1"), "");
    EXPECT_EQ(field("P3"), "PAID PREPARER B");
    // The city loses its padding before the comma, but the last part keeps its own.
    EXPECT_EQ(field("P5"), "TROY, NY  12180     ");
    // Empty fields print blank, their joining commas included.
    main_text(lines::f01::first_name, "");
    main_text(lines::f01::last_name, "");
    main_text(lines::f01::spouse_first_name, "");
    for (const char* name : {"NAME", "YNAME", "SNAME", "CITY"}) EXPECT_EQ(field(name), "") << name;
    // Options padded with blanks must count as empty, just like texts of length zero.
    std::strcpy(settings.p_text_20, "                    ");
    std::strcpy(settings.p_text_2, "  ");
    std::strcpy(settings.p_text_10, "          ");
    EXPECT_EQ(field("P5"), "");
}

TEST_F(FieldValues, RatiosAndSums) {
    // The nonresident income percentage as a fraction of four places.
    const int offset = bound_offset(11, 115);
    // The offset is added to a pointer below, so a negative one has to end the test here.
    ASSERT_GE(offset, 0);
    struct Ratio {
        int32_t value;
        const char* expected;
    };
    // Leading zeros after the point are kept: 525 is .0525, not .525. Zero prints nothing.
    for (const Ratio& r : {Ratio{4567, " .4567"}, Ratio{525, " .0525"}, Ratio{10000, "1.0000"},
                           Ratio{0, ""}}) {
        std::memcpy(forms.main_values + offset, &r.value, sizeof r.value);
        EXPECT_EQ(field("NRPCT"), r.expected) << r.value;
    }
    // The real property tax credit's rate as a fraction of three places;
    // outside 1.00 to 9.99 the same rule.
    attach(4, 0, 106);
    // The value is divided by 10000 and cut, not rounded, to three places: 475 is .0475 and prints
    // as .047.
    for (const Ratio& r : {Ratio{450, ".045"}, Ratio{475, ".047"}, Ratio{999, ".099"},
                           Ratio{50, ".005"}, Ratio{1234, ".123"}, Ratio{10000, "1.000"},
                           Ratio{-450, "-.045"}, Ratio{0, ""}}) {
        set_amount(62, r.value);
        EXPECT_EQ(field("D214"), r.expected) << r.value;
    }
    // Sums of the estimate worksheet's quarters.
    attach(14, 0, 118);
    set_amount(62, 100000);
    set_amount(63, 23456);
    // 1000.00 and 234.56 add up to 1,234.56. A sum with no amounts is ten blanks, unlike the
    // ratios, which are empty at zero.
    EXPECT_EQ(field("ES1"), "  1,234.56");
    EXPECT_EQ(field("ES2"), blanks(10));
}

TEST_F(FieldValues, TaxpayerOrSpouseFields) {
    main_text(lines::f01::first_name, "F");
    main_text(lines::f01::last_name, "L");
    main_text(lines::f01::spouse_first_name, "S");
    main_text(lines::f01::ssn, "111-11-1111");
    main_text(lines::f01::spouse_ssn, "222-22-2222");
    // Attached after the main form's texts, because main_text selects form 1 and the set_char
    // calls below need form 5 current.
    attach(5, 0, 97);
    set_char(lines::f05::taxpayer_or_spouse, '1');
    EXPECT_EQ(field("C1"), "L, F");
    EXPECT_EQ(field("C2"), "111-11-1111");
    set_char(lines::f05::taxpayer_or_spouse, '2');
    // No spouse's last name was entered, so the taxpayer's L is used with the spouse's first name.
    EXPECT_EQ(field("C1"), "L, S");
    EXPECT_EQ(field("C2"), "222-22-2222");
    set_char(lines::f05::taxpayer_or_spouse, ' ');
    EXPECT_EQ(field("C1"), "");
}

TEST_F(FieldValues, WageAllocationFieldMakesItsFormCurrent) {
    // Without a copy of the wage allocation its values are blank.
    EXPECT_EQ(field("SCHA"), "");
    // The current form changes even when there is no copy to read, so code that goes on with
    // another form must select it again.
    EXPECT_EQ(forms.current_form, 13);
    // With one, its first copy is current and counts as printed.
    new_return(11);
    const int k = attach(13, 0, 29);
    // Cleared so that the 1 checked at the end can only come from printing the field; selecting
    // form 11 next does the same for the current form.
    print_state.entry_printed[k] = 0;
    select_form(11);
    EXPECT_EQ(field("SCHA"), "");
    EXPECT_EQ(forms.current_form, 13);
    EXPECT_EQ(print_state.entry_printed[k], 1);
}

}  // namespace
}  // namespace print_test
