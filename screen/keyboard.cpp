// Reading keys and numbering them, the per-screen key set, the
// function-key bar on row 25 and the NUM, CAPS and INS indicators on row 24.
#include "screen/cursor_keeper.h"
#include "screen/messages_state.h"
#include "screen/screen.h"

// Turns console bytes into key numbers and sorts them by the key set of the current screen. A
// screen empties that set, fills it, draws the key bar, then waits for a key and reads it;
// classification later consults the same set. While waiting, the lock indicators and the clock are
// refreshed, and a message still showing is erased once a key arrives.
KeyState keys;

const char* const key_labels[24] = {
    "      ", " Help ", "  Go  ", "NewDir", "Return", " Save ", "Forms ", " Supp ",
    "Recalc", " Menu ", "Ovride", "  Yes ", "  No  ", "C Ent.", "C Mem ", "C All ",
    "Mem + ", "Mem - ", "R Mem ", "Save R", "NoSave", "Print ", "Prime ", " View ",
};

namespace {

constexpr int screen_key_count = sizeof keys.screen_keys / sizeof keys.screen_keys[0];
constexpr int function_key_count = 10;
constexpr int label_count = sizeof key_labels / sizeof key_labels[0];
constexpr int extended_offset = 122;
constexpr int last_limited_scan = 132;  // F11 and F12 stay scan codes in the choice readers

constexpr int message_row = 24;
constexpr int message_last_column = 53;
constexpr int indicator_row = 24;
constexpr int num_column = 56;
constexpr int caps_column = 60;
constexpr int ins_column = 65;
constexpr int key_bar_row = 25;
constexpr int key_cell_width = 8;

constexpr uint16_t num_lock_bit = 0x20;
constexpr uint16_t caps_lock_bit = 0x40;

}  // namespace

void reset_key_state() { keys = KeyState{}; }

// A first byte of 0 announces an extended key, whose scan code follows as a second byte. Scan 59
// becomes 122 + 59 = 181, clear of the ASCII codes. With limit_extended, scan 133 stays 133;
// without it, it becomes 255.
int read_key(bool limit_extended) {
    const int first = platform::read_key_byte();
    if (first != 0) return first;
    const int scan = platform::read_key_byte();
    if (limit_extended && scan > last_limited_scan) return scan;
    return extended_offset + scan;
}

// Only waits: the key stays queued, so the caller must still read it.
void wait_key() {
    while (!platform::key_waiting()) {
        show_lock_keys(0);
        show_clock();
        platform::idle();
    }
    if (message_showing != 0) {
        const CursorKeeper kept = keep_cursor();
        video.current_attribute = colours.attr_blank;
        clear_window(0, message_row, 1, message_row, message_last_column);
        message_showing = 0;
        // Runs after the erase and before the cursor goes back, so what the filler draws in the
        // freed area survives and its colour changes do not.
        if (messages.line_filler != nullptr) messages.line_filler();
        give_back_cursor(kept);
    }
}

void clear_screen_keys() {
    for (int16_t& k : keys.screen_keys) k = 0;
    for (int16_t& l : keys.fkey_labels) l = 0;
}

// Takes the first slot holding 0, the mark of a free one. When no slot is free the set stays as it
// is.
void add_screen_key(int code) {
    for (int16_t& k : keys.screen_keys) {
        if (k == 0) {
            k = static_cast<int16_t>(code);
            return;
        }
    }
}

void draw_key_bar() {
    for (int i = 1; i <= function_key_count; ++i) {
        const int column = key_cell_width * (i - 1) + 1;
        video.current_attribute = colours.attr_status;
        put_char(key_bar_row, column, 'F');
        // i % 10 keeps the number to one digit, so F10 shows as F0 and the label still fits the
        // cell of 8.
        put_char(key_bar_row, column + 1, static_cast<uint8_t>('0' + i % 10));
        int label = keys.fkey_labels[i];
        if (label < 0 || label >= label_count) label = 0;
        video.current_attribute = colours.attr_key_label;
        put_text(key_bar_row, column + 2, key_labels[label]);
    }
}

// Order matters: digits, letters and the blank are answered before the screen's set is searched,
// so adding them there has no effect. Other printable characters come after it and can be screen
// keys (-1) instead of plain 4.
int classify_key(int key) {
    if (key >= 0 && key < 128) {
        if (key >= '0' && key <= '9') return 1;
        if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) return 2;
        if (key == ' ') return 3;
    }
    for (int i = 0; i < screen_key_count; ++i)
        if (keys.screen_keys[i] != 0 && keys.screen_keys[i] == key) return -1;
    for (int i = 1; i <= function_key_count; ++i)
        if (key == key::f1 - 1 + i && keys.fkey_labels[i] > 0) return -1;
    if (key > ' ' && key < 127) return 4;
    switch (key) {
    case key::tab:
    case key::enter:
    case key::shift_tab:
    case key::home:
    case key::up:
    case key::end:
    case key::down:
        return 5;
    case key::pgup:
    case key::pgdn:
        if (keys.page_keys_accepted == 1) return 5;
        break;
    default:
        break;
    }
    return 0;
}

void show_lock_keys(int force) {
    const uint16_t flags = platform::shift_flags();
    // Any changed flag bit redraws both indicators; force is for a row 24 that was wiped while the
    // flags stayed the same.
    if (flags == keys.last_shift_state && force == 0) return;
    const CursorKeeper kept = keep_cursor();
    keys.last_shift_state = flags;
    video.current_attribute = colours.attr_status;
    put_text(indicator_row, caps_column, (flags & caps_lock_bit) != 0 ? "CAPS" : "    ");
    put_text(indicator_row, num_column, (flags & num_lock_bit) != 0 ? "NUM" : "   ");
    give_back_cursor(kept);
}

int toggle_insert(int state) {
    if (state == 0) {
        video.current_attribute = colours.attr_status;
        put_text(indicator_row, ins_column, "INS");
        return 1;
    }
    video.current_attribute = colours.attr_blank;
    put_text(indicator_row, ins_column, "   ");
    return 0;
}
