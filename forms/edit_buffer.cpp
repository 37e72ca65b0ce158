// The edit buffer of line input and the text helpers that work on it. The
// text always keeps its width: characters shifted out at one end are lost
// and blanks come in at the other.
#include <cstring>

#include "forms/forms.h"

// The helpers below share this one state: fill_edit_buffer sets text and width together, and the
// others work only within that width. While the width is 0, as after a reset, they leave the
// buffer unchanged.
LineInputState input_state;

void reset_input_state()
{
    std::memset(input_state.edit_buffer, 0, sizeof input_state.edit_buffer);
    input_state.edit_width = 0;
    input_state.insert_mode = 0;
    input_state.editing = nullptr;
    input_state.editing_changed = 0;
}

static char* buffer() { return input_state.edit_buffer; }
static int width() { return input_state.edit_width; }

void fill_edit_buffer(const char* text, int w)
{
    if (w < 0) w = 0;
    // One byte is held back for the terminator written at index w.
    if (w > edit_buffer_size - 1) w = edit_buffer_size - 1;
    input_state.edit_width = w;
    int k = 0;
    // A null text gives an all-blank field; a longer text is cut at w.
    for (; text && k < w && text[k]; ++k) buffer()[k] = text[k];
    for (; k < w; ++k) buffer()[k] = ' ';
    buffer()[w] = 0;
}

static bool in_text(int pos) { return pos >= 0 && pos < width(); }

void insert_char(char c, int pos)
{
    if (!in_text(pos)) return;
    char* b = buffer();
    // With "ABCD", inserting X at 1 moves two bytes and gives "AXBC"; the count stops short of the
    // terminator.
    std::memmove(b + pos + 1, b + pos, static_cast<std::size_t>(width() - pos - 1));
    b[pos] = c;
}

void delete_char(int pos)
{
    if (!in_text(pos)) return;
    char* b = buffer();
    std::memmove(b + pos, b + pos + 1, static_cast<std::size_t>(width() - pos - 1));
    b[width() - 1] = ' ';
}

int rub_out(int pos)
{
    if (width() == 0) return 0;
    // Steps back before blanking and leaves the gap open: "ABC" at 2 becomes "A C" and returns 1.
    // At 0 the first character itself is blanked.
    if (pos > 0) --pos;
    if (pos >= width()) pos = width() - 1;
    buffer()[pos] = ' ';
    return pos;
}

void clear_to_end(int pos)
{
    if (pos < 0) pos = 0;
    for (int k = pos; k < width(); ++k) buffer()[k] = ' ';
}

int cursor_right(int pos) { return pos < width() - 1 ? pos + 1 : pos; }

int cursor_left(int pos) { return pos > 0 ? pos - 1 : pos; }

void right_justify()
{
    char* b = buffer();
    int last = width() - 1;
    while (last >= 0 && b[last] == ' ') --last;
    if (last < 0 || last == width() - 1) return;
    int n = width() - 1 - last;
    // "12" in a width of 5 has last = 1 and n = 3, giving three blanks, then "12".
    std::memmove(b + n, b, static_cast<std::size_t>(last + 1));
    std::memset(b, ' ', static_cast<std::size_t>(n));
}

int shift_left(int n)
{
    if (n < 0 || n > width()) return -1;
    char* b = buffer();
    // Refuses, with the text untouched, if a non-blank would be lost.
    for (int k = 0; k < n; ++k)
        if (b[k] != ' ') return -1;
    std::memmove(b, b + n, static_cast<std::size_t>(width() - n));
    std::memset(b + width() - n, ' ', static_cast<std::size_t>(n));
    return 0;
}

int shift_right(int n)
{
    // Unlike shift_left, a full-width shift is refused, and characters pushed off the right end
    // are not checked.
    if (n < 0 || n >= width()) return -1;
    char* b = buffer();
    std::memmove(b + n, b, static_cast<std::size_t>(width() - n));
    std::memset(b, ' ', static_cast<std::size_t>(n));
    return 0;
}
