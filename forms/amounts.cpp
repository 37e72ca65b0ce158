// Amounts as the user types them: completing the text in the edit buffer to
// the format of its line (two decimals, or a whole-dollar point) and reading
// the text back as a number.
#include <cstring>

#include "forms/forms.h"
#include "settings/settings.h"

static void fill_stars()
{
    for (int k = 0; k < input_state.edit_width; ++k) input_state.edit_buffer[k] = '*';
}

static int first_point(const char* b, int w)
{
    for (int k = 0; k < w; ++k)
        if (b[k] == '.') return k;
    return -1;
}

// Adds one dollar to the whole-dollar part that ends just before the point
// at d. A sign or "$" in the way moves one place left to make room.
static bool carry_dollar(char* b, int d)
{
    for (int k = d - 1; k >= 0; --k) {
        char c = b[k];
        if (c >= '0' && c <= '8') {
            b[k] = static_cast<char>(c + 1);
            return true;
        }
        if (c == '9') {
            b[k] = '0';
            continue;
        }
        if (c == ' ') {
            b[k] = '1';
            return true;
        }
        if (k > 0 && b[k - 1] == ' ') {
            b[k - 1] = c;
            b[k] = '1';
            return true;
        }
        return false;
    }
    return false;
}

void normalise_amount(char letter)
{
    char* b = input_state.edit_buffer;
    const int w = input_state.edit_width;
    if (w <= 0) return;
    right_justify();
    if (b[w - 1] == ' ' && (letter == '$' || letter == '%' || letter == 'X')) return;

    const int d = first_point(b, w);
    if (letter == 'X') {
        // Whole dollars: the point stays last and the cents go.
        int failed = 0;
        if (d < 0) {
            failed = shift_left(1);
            if (!failed) b[w - 1] = '.';
        } else {
            failed = shift_right(w - 1 - d);
        }
        if (failed) fill_stars();
        return;
    }

    int failed = 0;
    if (d < 0) {
        failed = shift_left(3);
        if (!failed) std::memcpy(b + w - 3, ".00", 3);
    } else if (d == w - 2) {
        failed = shift_left(1);
        if (!failed) b[w - 1] = '0';
    } else if (d == w - 1) {
        failed = shift_left(2);
        if (!failed) std::memcpy(b + w - 2, "00", 2);
    } else if (d < w - 3) {
        // Decimals beyond the cents are cut off, not rounded.
        if (shift_right(w - 3 - d)) fill_stars();
        return;
    }
    if (failed) {
        fill_stars();
        return;
    }

    if (settings.whole_dollars == 'Y' && (letter == '$' || letter == 'Z')) {
        const int point = w - 3;
        if (b[point + 1] >= '5' && b[point + 1] <= '9' && !carry_dollar(b, point)) {
            fill_stars();
            return;
        }
        b[point + 1] = '0';
        b[point + 2] = '0';
    }
}

int32_t parse_amount(const char* text, char letter)
{
    // Worked in unsigned arithmetic: a field of digits wider than 32 bits
    // wraps as the 32-bit original did instead of overflowing.
    uint32_t value = 0;
    uint32_t scale = 0;
    bool negative = false;
    for (const char* p = text; p && *p; ++p) {
        char c = *p;
        if (c == '-' || c == '(') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10u + static_cast<uint32_t>(c - '0');
            scale *= 10u;
        } else if (c == '.') {
            scale = 1;
        } else if (c == '%') {
            scale *= 100u;
        }
    }
    if (letter == '$' || letter == '%' || letter == 'Z' || letter == '@' || letter == 'X') {
        if (scale <= 1) value *= 100u;
        else if (scale < 100) value *= scale;
        else value /= scale / 100u;
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}
