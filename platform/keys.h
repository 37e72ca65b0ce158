// The key decoder: turns the bytes a terminal sends into DOS key events (a
// character code, or 0 and a PC scan code). It is a pure function of the
// bytes and the times they arrived, so Esc against an Alt prefix is decided
// the same way in a test as at the keyboard.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::keys {

// An Esc with nothing after it for this long is the Esc key.
constexpr int esc_delay_ms = 25;
// A sequence cut off in the middle is dropped after this long.
constexpr int sequence_timeout_ms = 250;
// Parameter bytes kept of one escape sequence; longer ones are still read
// to their end and then dropped.
constexpr int max_sequence_bytes = 16;

// One DOS key: ch 1-255 is an ordinary key; ch 0 is an extended key with
// its PC scan code.
struct KeyEvent {
    uint8_t ch = 0;
    uint8_t scan = 0;
    bool operator==(const KeyEvent&) const = default;
};

constexpr KeyEvent char_key(uint8_t ch) { return KeyEvent{ch, 0}; }
constexpr KeyEvent scan_key(uint8_t scan) { return KeyEvent{0, scan}; }

// PC scan codes of the extended keys.
namespace scan {
constexpr uint8_t shift_tab = 15;
constexpr uint8_t f1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t f10 = 68;
constexpr uint8_t home = 71;
constexpr uint8_t up = 72;
constexpr uint8_t page_up = 73;
constexpr uint8_t left = 75;
constexpr uint8_t right = 77;
constexpr uint8_t end = 79;
constexpr uint8_t down = 80;
constexpr uint8_t page_down = 81;
constexpr uint8_t insert = 82;
constexpr uint8_t del = 83;
constexpr uint8_t shift_f1 = 84;  // Shift-F1 to Shift-F10: 84 to 93
constexpr uint8_t ctrl_f1 = 94;   // Ctrl-F1 to Ctrl-F10: 94 to 103
constexpr uint8_t alt_f1 = 104;   // Alt-F1 to Alt-F10: 104 to 113
constexpr uint8_t ctrl_left = 115;
constexpr uint8_t ctrl_right = 116;
constexpr uint8_t ctrl_end = 117;
constexpr uint8_t ctrl_page_down = 118;
constexpr uint8_t ctrl_home = 119;
constexpr uint8_t alt_1 = 120;  // Alt-1 to Alt-9: 120 to 128
constexpr uint8_t alt_0 = 129;
constexpr uint8_t alt_minus = 130;
constexpr uint8_t alt_equals = 131;
constexpr uint8_t ctrl_page_up = 132;
constexpr uint8_t f11 = 133;
constexpr uint8_t f12 = 134;
}  // namespace scan

// The scan code of Alt with a letter (either case), a digit, "-" or "=";
// 0 for any other character.
uint8_t alt_scan(uint8_t ch);

enum class DecoderState : uint8_t { ground, escape, csi, ss3, linux_function, utf8 };

struct Decoder {
    DecoderState state = DecoderState::ground;
    uint8_t params[max_sequence_bytes] = {};
    int param_length = 0;
    bool params_overflow = false;
    uint8_t utf8[4] = {};
    int utf8_length = 0;
    int utf8_need = 0;
    int64_t since_ms = 0;  // arrival of the last byte of what is pending
};

void decoder_reset(Decoder& decoder);
// One input byte that arrived at now_ms; finished keys are appended to out.
void decoder_feed(Decoder& decoder, uint8_t byte, int64_t now_ms, std::vector<KeyEvent>& out);
// Settles what has waited long enough by now_ms (a lone Esc, a cut-off
// sequence).
void decoder_poll(Decoder& decoder, int64_t now_ms, std::vector<KeyEvent>& out);
// Settles everything pending at once, as if the delay had passed.
void decoder_flush(Decoder& decoder, std::vector<KeyEvent>& out);
// How long from now_ms until decoder_poll would settle something; -1 when
// nothing is pending.
int decoder_wait_ms(const Decoder& decoder, int64_t now_ms);

}  // namespace platform::keys
