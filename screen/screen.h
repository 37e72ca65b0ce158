// The text screen and keyboard: video calls, the colour scheme and clock,
// key codes and the per-screen key set, the message table and line, and
// the text, number and disk helpers that turn amounts into text and compose
// paths. It reads no form definition and no setting: the colour scheme and
// the display kind are handed to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

using Money = int32_t;

// ------------------------------------------------------------------- video

struct ColourScheme {
    uint8_t screen_background = 0x10;
    uint8_t attr_screen_text = 0x17;
    uint8_t attr_screen_bright = 0x1F;
    uint8_t attr_entry = 0x17;
    uint8_t attr_message = 0x1B;
    uint8_t attr_status = 0x1B;
    uint8_t attr_blank = 0x17;
    uint8_t window_background = 0x30;
    uint8_t attr_window_text = 0x30;
    uint8_t attr_window_bright = 0x3F;
    uint8_t attr_window_frame = 0x3F;
    uint8_t attr_key_label = 0x71;
    uint8_t attr_selection = 0x0F;
};

struct VideoState {
    // 'C' colour, 'M' monochrome: the adapter start-up found.
    char display_kind = 'C';
    uint16_t video_segment = 0xB800;
    uint16_t snow_free = 1;
    uint8_t current_attribute = 0x07;
    uint8_t cursor_start = 6;  // the shape remembered at start-up
    uint8_t cursor_end = 7;
    char clock_date[9] = "";
    char clock_time[6] = "";
    // Something cleared the clock's cells: the next show_clock draws it
    // again whatever the minute.
    bool clock_covered = false;
};

extern ColourScheme colours;
extern VideoState video;
void reset_video_state();

void video_init();
void set_cursor(int row, int column);
void get_cursor(int& row, int& column, int& start_line);
void remember_cursor_shape();
void cursor_off(int flag);
void put_char(int row, int column, uint8_t ch);
void put_char_repeat(int row, int column, uint8_t ch, int count);
void put_text(int row, int column, const char* text);
void clear_window(int lines, int top, int left, int bottom, int right);
uint8_t read_screen_char(int row, int column);
int cell_offset(int row, int column);
// The buffer holds (bottom - top + 1) * (right - left + 1) * 2 bytes.
void save_window(int top, int left, int bottom, int right, uint8_t* buffer);
void restore_window(int top, int left, int bottom, int right, const uint8_t* buffer);
void show_clock();

// -------------------------------------------------------------------- keys

namespace key {
constexpr int backspace = 8, tab = 9, enter = 13, esc = 27;
constexpr int shift_tab = 137, alt_r = 141, alt_t = 142, alt_s = 153, alt_d = 154, alt_f = 155;
constexpr int f1 = 181, f2 = 182, f3 = 183, f4 = 184, f5 = 185, f6 = 186, f7 = 187, f8 = 188,
              f9 = 189, f10 = 190;
constexpr int f11_choice = 133, f12_choice = 134;
constexpr int home = 193, up = 194, pgup = 195, left = 197, right = 199, end = 201, down = 202,
              pgdn = 203, ins = 204, del = 205;
constexpr int ctrl_end = 239;
constexpr int alt_1 = 242, alt_0 = 251, alt_minus = 252, alt_equals = 253;
constexpr int ctrl_pgup = 254, shift_f1 = 206;
}  // namespace key

struct KeyState {
    int16_t screen_keys[20] = {};
    int16_t fkey_labels[11] = {};  // index 1 to 10 for F1 to F10
    uint8_t page_keys_accepted = 0;
    int16_t remembered_choice = 0;
    uint16_t last_shift_state = 0;
};
extern KeyState keys;
void reset_key_state();

extern const char* const key_labels[24];

// Reads one key: a character code, or 122 + scan code for an extended key.
// With limit_extended, scan codes above 132 come back as the scan code.
int read_key(bool limit_extended);
void wait_key();
void clear_screen_keys();
void add_screen_key(int code);  // into the first free entry of screen_keys
void draw_key_bar();
int classify_key(int key);
void show_lock_keys(int force);
int toggle_insert(int state);

// ---------------------------------------------------------------- messages

extern uint8_t message_showing;
extern const char* const message_table[44];

void show_message(int index);
// The message showing now is shown again (without its bell) by the next
// show_kept_message: for a failure whose screen is replaced by another.
void keep_message_over_redraw();
// What the message line shows when no message stands there (the editor's
// tax summary): drawn again when wait_key clears a message. nullptr: blank.
void set_message_line_filler(void (*filler)());
void show_kept_message();
void show_status(const char* text);
void clear_message_line();
// The message, then the program ends with status 8.
[[noreturn]] void fatal_error(int message_index);
// A text of the program's own on the message line (what was just done),
// without the bell; it stays until the next key as a message does.
void show_text_message(const char* text);

// ----------------------------------------------------------------- helpers

char* format_fixed(int32_t value, char* buffer, int width, int decimals);
char* format_dollars(int32_t value, char* buffer, int width);
char* format_int(int16_t value, char* buffer, int width);
char* fill_text(char* buffer, char ch, int count);
int count_blanks(const char* text);
void remove_blanks(char* text);
int find_char_from(const char* text, int start, char ch);
void copy_bounded(char* destination, const char* source, int n);
void trim_trailing_blanks(char* text);
// How much of text to show in width columns: all of it when it fits, else
// up to the last word that fits whole (at least half the width), else width.
int word_cut_length(const char* text, int width);
uint16_t date_to_days(const char* text);
// Reads one line into buffer (size bytes including the terminator); the rest
// of an over-long line is read and dropped.
int read_text_line(char* buffer, std::size_t size, platform::dos::Stream* stream);
int32_t disk_capacity(char letter);
int32_t disk_free(char letter);
char* current_directory(int drive, char* buffer, std::size_t size);
// buffer holds size bytes; the composed path is cut at the bound.
char* make_path(char* buffer, std::size_t size, const char* directory, const char* name,
                const char* extension);
