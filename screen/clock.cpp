// The clock on the top line: date at column 66, time at column 75, redrawn
// only when the minute changes. Saved returns are stamped with the same
// two texts.
#include <cstring>

#include "screen/cursor_keeper.h"
#include "screen/screen.h"

namespace {
constexpr int clock_row = 1;
constexpr int date_column = 66;
constexpr int time_column = 75;

// Writes value mod 100 as two digits, then sep (or nothing when sep is 0).
char* put_two_digits(char* at, int value, char sep) {
    const int v = (value % 100 + 100) % 100;
    *at++ = static_cast<char>('0' + v / 10);
    *at++ = static_cast<char>('0' + v % 10);
    if (sep != 0) *at++ = sep;
    return at;
}
}  // namespace

void show_clock() {
    const platform::DosTime now = platform::get_time();
    char time_text[sizeof video.clock_time];
    *put_two_digits(put_two_digits(time_text, now.hour, ':'), now.minute, 0) = '\0';
    if (std::strcmp(time_text, video.clock_time) == 0 && !video.clock_covered) return;
    video.clock_covered = false;

    const CursorKeeper kept = keep_cursor();
    const platform::DosDate today = platform::get_date();
    std::memcpy(video.clock_time, time_text, sizeof video.clock_time);
    char* at = put_two_digits(video.clock_date, today.month, '/');
    at = put_two_digits(at, today.day, '/');
    *put_two_digits(at, today.year, 0) = '\0';
    video.current_attribute = colours.attr_screen_bright;
    put_text(clock_row, date_column, video.clock_date);
    put_text(clock_row, time_column, video.clock_time);
    give_back_cursor(kept);
}
