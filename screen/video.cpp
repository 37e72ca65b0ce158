// The BIOS-style video calls: cursor control, character and text output,
// window clearing and reading, and the direct window copies used for pop-up
// windows. Everything lands in the platform's text page; rows and columns
// count from 1 here, as the BIOS calls of the program always did.

#include "screen/cursor_keeper.h"
#include "screen/screen.h"

ColourScheme colours;
VideoState video;

namespace {

constexpr uint8_t hidden_start_line = 0x20;
constexpr int bytes_per_row = platform::screen_columns * 2;

bool on_page(int row, int column) {
    return row >= 1 && row <= platform::screen_rows && column >= 1 &&
           column <= platform::screen_columns;
}

platform::Cell& cell(int row, int column) {
    return platform::page().cells[row - 1][column - 1];
}

}  // namespace

void reset_video_state() {
    video = VideoState{};
    colours = ColourScheme{};
}

void video_init() {
    // Our page is always 80 x 25 text (mode 3, or mode 7 on a monochrome
    // display) and needs no retrace synchronisation.
    video.snow_free = 1;
    video.video_segment = video.display_kind == 'M' ? 0xB000 : 0xB800;
}

void set_cursor(int row, int column) {
    if (!on_page(row, column)) return;
    platform::VideoPage& p = platform::page();
    p.cursor_row = row - 1;
    p.cursor_column = column - 1;
}

void get_cursor(int& row, int& column, int& start_line) {
    const platform::VideoPage& p = platform::page();
    row = p.cursor_row + 1;
    column = p.cursor_column + 1;
    start_line = p.cursor_start;
}

void remember_cursor_shape() {
    const platform::VideoPage& p = platform::page();
    video.cursor_start = p.cursor_start;
    video.cursor_end = p.cursor_end;
}

void cursor_off(int flag) {
    platform::VideoPage& p = platform::page();
    if (flag != 0) {
        p.cursor_start = hidden_start_line;
        p.cursor_end = 0;
    } else {
        p.cursor_start = video.cursor_start;
        p.cursor_end = video.cursor_end;
    }
}

void put_char(int row, int column, uint8_t ch) {
    put_char_repeat(row, column, ch, 1);
}

void put_char_repeat(int row, int column, uint8_t ch, int count) {
    if (!on_page(row, column)) return;
    set_cursor(row, column);
    // The copies run rightwards and stop at the edge of the row.
    for (int c = column; c < column + count && c <= platform::screen_columns; ++c)
        cell(row, c) = platform::Cell{ch, video.current_attribute};
}

void put_text(int row, int column, const char* text) {
    if (text == nullptr) return;
    for (const char* t = text; *t != '\0'; ++t, ++column)
        put_char(row, column, static_cast<uint8_t>(*t));
}

// The clock's first column on row 1 (the date).
constexpr int clock_first_column = 66;

void clear_window(int lines, int top, int left, int bottom, int right) {
    if (top < 1) top = 1;
    if (left < 1) left = 1;
    if (bottom > platform::screen_rows) bottom = platform::screen_rows;
    if (right > platform::screen_columns) right = platform::screen_columns;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines < 0 || lines >= height) lines = 0;  // the BIOS clears on 0 or too many
    const platform::Cell blank{' ', video.current_attribute};
    if (top == 1 && right >= clock_first_column) video.clock_covered = true;
    for (int r = top; r <= bottom; ++r) {
        const int source = r + lines;
        for (int c = left; c <= right; ++c)
            cell(r, c) = (lines != 0 && source <= bottom) ? cell(source, c) : blank;
    }
}

uint8_t read_screen_char(int row, int column) {
    if (!on_page(row, column)) return ' ';
    set_cursor(row, column);
    return cell(row, column).ch;
}

int cell_offset(int row, int column) {
    return row * bytes_per_row + column * 2 - 162;
}

void save_window(int top, int left, int bottom, int right, uint8_t* buffer) {
    if (buffer == nullptr) return;
    std::size_t at = 0;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            platform::Cell value{' ', video.current_attribute};
            if (on_page(r, c)) value = cell(r, c);
            buffer[at++] = value.ch;
            buffer[at++] = value.attr;
        }
    }
}

void restore_window(int top, int left, int bottom, int right, const uint8_t* buffer) {
    if (buffer == nullptr) return;
    std::size_t at = 0;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (on_page(r, c)) cell(r, c) = platform::Cell{buffer[at], buffer[at + 1]};
            at += 2;
        }
    }
}

CursorKeeper keep_cursor() {
    CursorKeeper kept;
    get_cursor(kept.row, kept.column, kept.start_line);
    kept.attribute = video.current_attribute;
    cursor_off(1);
    return kept;
}

void give_back_cursor(const CursorKeeper& kept) {
    set_cursor(kept.row, kept.column);
    if ((kept.start_line & hidden_start_line) == 0) cursor_off(0);
    video.current_attribute = kept.attribute;
}
