// The checks a tax-form line's validation code asks for once the user
// leaves it: one-character answers, months and days, dates, Social
// Security numbers, and the filing status the main form must have.
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"

namespace {

constexpr int msg_invalid_value = 2;
constexpr int msg_not_joint = 21;
constexpr int msg_bad_date = 31;
constexpr int msg_date_1991 = 35;
constexpr int msg_date_1992 = 36;
constexpr int date_width = 8;
constexpr int ssn_width = 11;

// What may stand in a Social Security number line in place of a number,
// each as the whole blank-padded value.
const char* const ssn_words[] = {
    "APPLIED    ", "NRA        ", "DECEDENT   ", "REFUSED    ", "TAXEXEMPT  ", "EXEMPT     ",
    "UNABLE     ", "AMISH      ", "MENONITE   ", "SSA205(c)  ", "See Stmt   ",
};

bool is_main(int form) { return form == 1 || form == 11 || form == 15; }

int refuse(int message)
{
    show_message(message);
    return 0;
}

char* text_value(const LineDef& line) { return static_cast<char*>(line.value); }

int16_t int16_value(const LineDef& line)
{
    int16_t v;
    std::memcpy(&v, line.value, sizeof v);
    return v;
}

// The leading digits of a two-character number, as the C library's decimal
// conversion reads them.
int two_digit_number(const char* p)
{
    int v = 0;
    for (int k = 0; k < 2 && p[k] >= '0' && p[k] <= '9'; ++k) v = v * 10 + (p[k] - '0');
    return v;
}

// The value of a date line: its width characters, shorter values padded
// with blanks so that the checks never read past the field.
void date_text(const LineDef& line, char* out)
{
    const char* value = text_value(line);
    int k = 0;
    for (; value && k < date_width && k < line.width && value[k]; ++k) out[k] = value[k];
    for (; k < date_width; ++k) out[k] = ' ';
    out[date_width] = 0;
}

int date_year(const LineDef& line)
{
    char text[date_width + 1];
    date_text(line, text);
    return two_digit_number(text + 6);
}

int check_ssn(const LineDef& line)
{
    const char* value = text_value(line);
    const int w = line.width;
    char padded[ssn_width + 1];
    int k = 0;
    for (; k < ssn_width && k < w && value[k]; ++k) padded[k] = value[k];
    for (; k < ssn_width; ++k) padded[k] = ' ';
    padded[ssn_width] = 0;
    for (const char* word : ssn_words)
        if (std::strcmp(padded, word) == 0) return 1;
    if (std::strncmp(padded, "          ", 10) == 0) return 1;
    for (int i = 0; i < w && value[i]; ++i) {
        char c = value[i];
        if (c != ' ' && c != '-' && !(c >= '0' && c <= '9')) return refuse(msg_invalid_value);
    }
    return 1;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int check_date(int line)
{
    const LineDef& def = forms.line_defs[line];
    if (!def.value || type_letter(def.type_byte) != 'A') return 1;
    char text[date_width + 1];
    date_text(def, text);
    if (std::strcmp(text, "See Stmt") == 0) return 1;
    int blanks = 0;
    for (int k = 0; k < date_width; ++k)
        if (text[k] == ' ') ++blanks;
    if (blanks == date_width) return 1;
    if (blanks == 0) {
        int month = two_digit_number(text);
        int day = two_digit_number(text + 3);
        int year = two_digit_number(text + 6);
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1 && year <= 99) return 1;
    }
    return refuse(msg_bad_date);
}

int check_line(int form, int line)
{
    const LineDef& def = forms.line_defs[line];
    const char* code = def.code;
    if (!code || !def.value) return 1;
    char* value = text_value(def);
    // A code is only read the way its kind of line stores values; on a line
    // of another type it is a label.
    const char letter = type_letter(def.type_byte);
    const bool text_line = letter == 'A';
    const bool char_line = letter == 'A' || letter == 'B' || letter == 'Y';
    const bool count_line = letter == 'I';

    if (char_line && std::strcmp(code, "EE") == 0) {
        if (value[0] == ' ') value[0] = '1';
        if (value[0] == '1') return 1;
        if (value[0] == '2')
            return main_char(mv::filing_status) == '2' ? 1 : refuse(msg_not_joint);
        return refuse(msg_invalid_value);
    }
    if (count_line && std::strcmp(code, "mm") == 0)
        return int16_value(def) < 13 ? 1 : refuse(msg_invalid_value);
    if (count_line && std::strcmp(code, "dd") == 0)
        return int16_value(def) < 32 ? 1 : refuse(msg_invalid_value);
    if (text_line && std::strcmp(code, "MDY") == 0) return check_date(line);
    if (char_line && std::strcmp(code, "X") == 0) {
        value[0] = upper(value[0]);
        char c = value[0];
        return (c == 'X' || c == ' ' || c == '_') ? 1 : refuse(msg_invalid_value);
    }
    if (char_line && std::strcmp(code, "T") == 0) {
        char c = value[0];
        return (c == ' ' || c == '_' || (c >= '1' && c <= '3')) ? 1 : refuse(msg_invalid_value);
    }
    if (text_line && std::strcmp(code, "P4") == 0) return check_ssn(def);
    if (text_line && (std::strcmp(code, "DT1") == 0 || std::strcmp(code, "DT2") == 0)) {
        if (!check_date(line)) return 0;
        const bool next_year = code[2] == '2';
        int year = date_year(def);
        if (year >= 1 && year <= (next_year ? 91 : 90))
            return refuse(next_year ? msg_date_1992 : msg_date_1991);
        return 1;
    }
    if (char_line && (std::strcmp(code, "1-2") == 0 || std::strcmp(code, "1-3") == 0 ||
                      std::strcmp(code, "1-4") == 0)) {
        char c = value[0];
        return (c >= '1' && c <= code[2]) ? 1 : refuse(msg_invalid_value);
    }
    if (text_line && std::strcmp(code, "UP") == 0) {
        for (int k = 0; k < def.width && value[k]; ++k) value[k] = upper(value[k]);
        return 1;
    }
    if (std::strcmp(code, "F1") == 0 && is_main(form)) {
        char status = main_char(mv::filing_status);
        return (status >= '1' && status <= '5') ? 1 : refuse(msg_invalid_value);
    }
    return 1;
}
