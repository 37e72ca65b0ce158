// The DOS date and time: the host's local clock, or a fixed moment (the
// --clock option) so that screens showing the clock can be compared.
#include <cctype>
#include <ctime>

#include "platform/platform.h"

namespace platform {

namespace {

struct ClockState {
    bool fixed = false;
    DosDate date{1991, 1, 1};
    DosTime time{0, 0, 0};
};

ClockState& clock_state() {
    static ClockState state;
    return state;
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// Two decimal digits at text[at]; -1 when they are not digits.
int two_digits(const std::string& text, std::size_t at) {
    if (at + 2 > text.size()) return -1;
    unsigned char high = static_cast<unsigned char>(text[at]);
    unsigned char low = static_cast<unsigned char>(text[at + 1]);
    if (!std::isdigit(high) || !std::isdigit(low)) return -1;
    return (high - '0') * 10 + (low - '0');
}

bool local_now(struct tm& out) {
    std::time_t now = std::time(nullptr);
    if (::localtime_r(&now, &out) == nullptr) return false;
    // DOS dates run from 1980 to 2107.
    if (out.tm_year + 1900 < 1980) {
        out.tm_year = 80; out.tm_mon = 0; out.tm_mday = 1;
    } else if (out.tm_year + 1900 > 2107) {
        out.tm_year = 207; out.tm_mon = 11; out.tm_mday = 31;
    }
    return true;
}

}  // namespace

void set_fixed_clock(bool fixed, DosDate date, DosTime time) {
    clock_state().fixed = fixed;
    clock_state().date = date;
    clock_state().time = time;
}

// "MM/DD/YY HH:MM", two digits each; years 80 to 99 are 1980 to 1999 and
// 00 to 79 are 2000 to 2079.
bool parse_clock(const std::string& text, DosDate& date, DosTime& time) {
    if (text.size() != 14 || text[2] != '/' || text[5] != '/' || text[8] != ' ' || text[11] != ':')
        return false;
    int month = two_digits(text, 0);
    int day = two_digits(text, 3);
    int year = two_digits(text, 6);
    int hour = two_digits(text, 9);
    int minute = two_digits(text, 12);
    if (month < 0 || day < 0 || year < 0 || hour < 0 || minute < 0) return false;
    year += year >= 80 ? 1900 : 2000;
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
    if (hour > 23 || minute > 59) return false;
    date = DosDate{year, month, day};
    time = DosTime{hour, minute, 0};
    return true;
}

DosDate get_date() {
    if (clock_state().fixed) return clock_state().date;
    struct tm now;
    if (!local_now(now)) return clock_state().date;
    return DosDate{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
}

DosTime get_time() {
    if (clock_state().fixed) return clock_state().time;
    struct tm now;
    if (!local_now(now)) return clock_state().time;
    return DosTime{now.tm_hour, now.tm_min, now.tm_sec > 59 ? 59 : now.tm_sec};
}

}  // namespace platform
