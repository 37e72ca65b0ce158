// Amount and count formatting, fixed-width text editing, the date day
// number and the line reader of the text files. These decide how amounts
// look everywhere: on forms, in the calculator and on printed forms.
#include <cstdint>

#include "screen/screen.h"

namespace {

// The digits are produced backwards; padding and reversing finish them.
char* pad_and_reverse(char* buffer, int length, int width) {
    while (length < width) buffer[length++] = ' ';
    buffer[length] = '\0';
    for (int i = 0, j = length - 1; i < j; ++i, --j) {
        const char t = buffer[i];
        buffer[i] = buffer[j];
        buffer[j] = t;
    }
    return buffer;
}

char* blanks(char* buffer, int width) { return pad_and_reverse(buffer, 0, width); }

uint32_t magnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// A two-character number field of a date, read as the C library's atoi
// would read it: leading blanks skipped, digits up to the first other
// character.
int date_field(const char* text, int at) {
    int value = 0;
    bool digits = false;
    for (int i = at; i < at + 2; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            digits = true;
        } else if (c == ' ' && !digits) {
            continue;
        } else {
            break;
        }
    }
    return value;
}

int text_length(const char* text, int limit) {
    int n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

}  // namespace

char* format_fixed(int32_t value, char* buffer, int width, int decimals) {
    if (value == 0) return blanks(buffer, width);
    uint32_t v = magnitude(value);
    int length = 0;
    do {
        buffer[length++] = static_cast<char>('0' + v % 10);
        if (length == decimals) buffer[length++] = '.';
        v /= 10;
    } while (v > 0);
    if (length < decimals) {
        buffer[length++] = '0';
        buffer[length++] = '.';
    }
    if (value < 0) buffer[length++] = '-';
    return pad_and_reverse(buffer, length, width);
}

char* format_dollars(int32_t value, char* buffer, int width) {
    if (value == 0) return blanks(buffer, width);
    uint32_t v = magnitude(value) / 100;
    int length = 0;
    buffer[length++] = '.';
    do {
        buffer[length++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (value < 0) buffer[length++] = '-';
    return pad_and_reverse(buffer, length, width);
}

char* format_int(int16_t value, char* buffer, int width) {
    if (value == 0) return blanks(buffer, width);
    uint32_t v = magnitude(value);
    int length = 0;
    do {
        buffer[length++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (value < 0) buffer[length++] = '-';
    return pad_and_reverse(buffer, length, width);
}

char* fill_text(char* buffer, char ch, int count) {
    int i = 0;
    for (; i < count; ++i) buffer[i] = ch;
    buffer[i] = '\0';
    return buffer;
}

int count_blanks(const char* text) {
    int n = 0;
    for (; *text != '\0'; ++text)
        if (*text == ' ') ++n;
    return n;
}

void remove_blanks(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in)
        if (*in != ' ') *out++ = *in;
    *out = '\0';
}

int find_char_from(const char* text, int start, char ch) {
    if (start < 0) start = 0;
    // Never look past the terminator, even for a start beyond it.
    if (text_length(text, start) < start) return -1;
    for (int i = start; text[i] != '\0'; ++i)
        if (text[i] == ch) return i;
    return -1;
}

void copy_bounded(char* destination, const char* source, int n) {
    int i = 0;
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

void trim_trailing_blanks(char* text) {
    int length = text_length(text, INT32_MAX);
    while (length > 0 && text[length - 1] == ' ') --length;
    text[length] = '\0';
}

uint16_t date_to_days(const char* text) {
    static constexpr int days_before_month[12] = {0,   31,  59,  90,  120, 151,
                                                  181, 212, 243, 273, 304, 334};
    if (text == nullptr || text_length(text, 8) < 8) return 0;
    const int month = date_field(text, 0);
    const int day = date_field(text, 3);
    const int year = date_field(text, 6);
    if (month < 1 || month > 12 || year < 60) return 0;
    int days = (year - 60) * 365 + days_before_month[month - 1] + day;
    if (year == 92 && month > 2) ++days;  // 1992 is the only leap year that matters
    return static_cast<uint16_t>(days);
}

int read_text_line(char* buffer, std::size_t size, platform::dos::Stream* stream) {
    if (stream == nullptr) return 0;
    std::size_t length = 0;
    for (;;) {
        const int c = stream->get();
        if (c < 0) {
            // End of file or an error: a last line without a line feed is lost.
            if (size > 0) buffer[length] = '\0';
            return 0;
        }
        if (c == '\n') {
            if (size > 0) buffer[length] = '\0';
            return 1;
        }
        if (c == '\r') continue;
        if (length + 1 < size) buffer[length++] = static_cast<char>(c);
    }
}

int word_cut_length(const char* text, int width) {
    int length = 0;
    while (length <= width && text[length] != '\0') ++length;
    if (length <= width) return length;  // it fits
    // text[width] exists: a blank there ends a whole word at the field's end.
    int cut = width;
    while (cut > 0 && text[cut] != ' ') --cut;
    while (cut > 0 && text[cut - 1] == ' ') --cut;
    return cut * 2 >= width ? cut : width;
}
