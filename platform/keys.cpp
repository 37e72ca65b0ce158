// The key decoder. Terminals disagree about what the function and cursor
// keys send, so every known form of each key is accepted whatever TERM says:
// xterm's CSI and SS3 forms, the VT220 "ESC [ n ~" forms, rxvt's "^" "$" "@"
// variants and the Linux console's "ESC [ [ A" function keys. A sequence
// that means nothing to us is read to its end and dropped, never passed on
// as typed characters.
#include "platform/keys.h"

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform::keys {

namespace {

constexpr uint8_t esc = 0x1B;

// The keys that come in sequences, and their scan codes plain and with
// Shift, Ctrl or Alt. A modified form the PC has no scan code for (or one
// above 132, which the program's menus would mistake for an Alt letter)
// gives the plain key.
enum class Named : uint8_t {
    none, up, down, left, right, home, end, page_up, page_down, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

struct NamedScans {
    uint8_t plain, shift, ctrl, alt;
};

NamedScans named_scans(Named key) {
    using namespace scan;
    switch (key) {
    case Named::up: return {up, up, up, up};
    case Named::down: return {down, down, down, down};
    case Named::left: return {left, left, ctrl_left, left};
    case Named::right: return {right, right, ctrl_right, right};
    case Named::home: return {home, home, ctrl_home, home};
    case Named::end: return {end, end, ctrl_end, end};
    case Named::page_up: return {page_up, page_up, ctrl_page_up, page_up};
    case Named::page_down: return {page_down, page_down, ctrl_page_down, page_down};
    case Named::insert: return {insert, insert, insert, insert};
    case Named::del: return {del, del, del, del};
    case Named::f11: return {f11, f11, f11, f11};
    case Named::f12: return {f12, f12, f12, f12};
    case Named::none: return {0, 0, 0, 0};
    default: {
        const int i = static_cast<int>(key) - static_cast<int>(Named::f1);
        return {static_cast<uint8_t>(f1 + i), static_cast<uint8_t>(shift_f1 + i),
                static_cast<uint8_t>(ctrl_f1 + i), static_cast<uint8_t>(alt_f1 + i)};
    }
    }
}

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
void emit_named(Named key, int modifier, std::vector<KeyEvent>& out) {
    if (key == Named::none) return;
    const NamedScans scans = named_scans(key);
    const int bits = modifier > 1 ? modifier - 1 : 0;
    uint8_t code = scans.plain;
    if (bits & 4)
        code = scans.ctrl;
    else if (bits & 2)
        code = scans.alt;
    else if (bits & 1)
        code = scans.shift;
    out.push_back(scan_key(code));
}

// "ESC [ n ~" and rxvt's "^" "$" "@" finals.
Named tilde_key(int number) {
    switch (number) {
    case 1: case 7: return Named::home;
    case 2: return Named::insert;
    case 3: return Named::del;
    case 4: case 8: return Named::end;
    case 5: return Named::page_up;
    case 6: return Named::page_down;
    case 11: return Named::f1;
    case 12: return Named::f2;
    case 13: return Named::f3;
    case 14: return Named::f4;
    case 15: return Named::f5;
    case 17: return Named::f6;
    case 18: return Named::f7;
    case 19: return Named::f8;
    case 20: return Named::f9;
    case 21: return Named::f10;
    case 23: return Named::f11;
    case 24: return Named::f12;
    default: return Named::none;
    }
}

// The final letters shared by the CSI and SS3 forms.
Named letter_key(uint8_t final_byte) {
    switch (final_byte) {
    case 'A': return Named::up;
    case 'B': return Named::down;
    case 'C': return Named::right;
    case 'D': return Named::left;
    case 'H': return Named::home;
    case 'F': return Named::end;
    case 'P': return Named::f1;
    case 'Q': return Named::f2;
    case 'R': return Named::f3;
    case 'S': return Named::f4;
    default: return Named::none;
    }
}

constexpr int max_numbers = 4;

// The numeric parameters of a sequence; false when it has a private marker
// or a byte that is not a digit or separator (a report or a mode we never
// asked for).
bool parse_numbers(const Decoder& d, int numbers[max_numbers], int& count) {
    count = 0;
    for (int i = 0; i < max_numbers; ++i) numbers[i] = 0;
    if (d.params_overflow) return false;
    bool any = false;
    for (int i = 0; i < d.param_length; ++i) {
        const uint8_t b = d.params[i];
        if (b >= '0' && b <= '9') {
            if (count < max_numbers && numbers[count] < 10000)
                numbers[count] = numbers[count] * 10 + (b - '0');
            any = true;
        } else if (b == ';') {
            if (count < max_numbers) ++count;
            any = true;
        } else {
            return false;
        }
    }
    if (any && count < max_numbers) ++count;
    return true;
}

void finish_csi(const Decoder& d, uint8_t final_byte, std::vector<KeyEvent>& out) {
    int numbers[max_numbers];
    int count = 0;
    if (!parse_numbers(d, numbers, count)) return;
    const int modifier = count >= 2 ? numbers[1] : 1;
    switch (final_byte) {
    case 'Z':
        out.push_back(scan_key(scan::shift_tab));
        return;
    case 'a': case 'b': case 'c': case 'd':  // rxvt's Shift-arrows
        emit_named(letter_key(static_cast<uint8_t>(final_byte - 'a' + 'A')), 1, out);
        return;
    case '~':
        emit_named(tilde_key(count >= 1 ? numbers[0] : 0), modifier, out);
        return;
    case '^':  // rxvt: Ctrl
        emit_named(tilde_key(count >= 1 ? numbers[0] : 0), 5, out);
        return;
    case '@':  // rxvt: Ctrl-Shift
        emit_named(tilde_key(count >= 1 ? numbers[0] : 0), 6, out);
        return;
    case '$':  // rxvt: Shift
        emit_named(tilde_key(count >= 1 ? numbers[0] : 0), 2, out);
        return;
    default:
        // "ESC [ A", "ESC [ 1;5F", "ESC [ 1 P" and the like; a first number
        // other than 1 is not a key.
        if (count >= 1 && numbers[0] > 1) return;
        emit_named(letter_key(final_byte), modifier, out);
        return;
    }
}

// The keypad's application-mode keys and the SS3 forms of the cursor and
// first four function keys.
void finish_ss3(const Decoder& d, uint8_t final_byte, std::vector<KeyEvent>& out) {
    int numbers[max_numbers];
    int count = 0;
    if (!parse_numbers(d, numbers, count)) return;
    const int modifier = count >= 1 ? numbers[count - 1] : 1;
    if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt's Ctrl-arrows
        emit_named(letter_key(static_cast<uint8_t>(final_byte - 'a' + 'A')), 5, out);
        return;
    }
    if (final_byte >= 'p' && final_byte <= 'y') {
        out.push_back(char_key(static_cast<uint8_t>('0' + final_byte - 'p')));
        return;
    }
    switch (final_byte) {
    case 'M': out.push_back(char_key('\r')); return;
    case 'j': out.push_back(char_key('*')); return;
    case 'k': out.push_back(char_key('+')); return;
    case 'l': out.push_back(char_key(',')); return;
    case 'm': out.push_back(char_key('-')); return;
    case 'n': out.push_back(char_key('.')); return;
    case 'o': out.push_back(char_key('/')); return;
    case 'X': out.push_back(char_key('=')); return;
    default: emit_named(letter_key(final_byte), modifier, out); return;
    }
}

// A byte that is not a proper UTF-8 character is read as Latin-1.
void emit_latin1(uint8_t byte, std::vector<KeyEvent>& out) {
    const int ch = cp437_from_unicode(byte);
    if (ch > 0) out.push_back(char_key(static_cast<uint8_t>(ch)));
}

void emit_code_point(uint32_t code_point, std::vector<KeyEvent>& out) {
    const int ch = cp437_from_unicode(code_point);
    if (ch > 0) out.push_back(char_key(static_cast<uint8_t>(ch)));
}

void append_param(Decoder& d, uint8_t byte) {
    if (d.param_length < max_sequence_bytes)
        d.params[d.param_length++] = byte;
    else
        d.params_overflow = true;
}

void start_sequence(Decoder& d, DecoderState state, int64_t now_ms) {
    d.state = state;
    d.param_length = 0;
    d.params_overflow = false;
    d.since_ms = now_ms;
}

void ground_byte(Decoder& d, uint8_t byte, int64_t now_ms, std::vector<KeyEvent>& out) {
    if (byte == esc) {
        start_sequence(d, DecoderState::escape, now_ms);
        return;
    }
    if (byte == 0) return;  // Ctrl-Space: the 0 would read as an extended-key prefix
    if (byte == 127 || byte == 8) {
        out.push_back(char_key(8));
        return;
    }
    if (byte == '\n') {
        out.push_back(char_key('\r'));
        return;
    }
    if (byte < 0x80) {
        out.push_back(char_key(byte));
        return;
    }
    const int length = utf8_sequence_length(byte);
    if (length >= 2) {
        d.state = DecoderState::utf8;
        d.utf8[0] = byte;
        d.utf8_length = 1;
        d.utf8_need = length;
        d.since_ms = now_ms;
        return;
    }
    emit_latin1(byte, out);
}

void to_ground(Decoder& d) {
    d.state = DecoderState::ground;
    d.param_length = 0;
    d.params_overflow = false;
    d.utf8_length = 0;
}

// What a pending state gives when nothing more is coming.
void settle(Decoder& d, std::vector<KeyEvent>& out) {
    switch (d.state) {
    case DecoderState::escape:
        out.push_back(char_key(esc));
        break;
    case DecoderState::ss3:
        // "ESC O" alone is Alt-O.
        if (d.param_length == 0 && !d.params_overflow) out.push_back(scan_key(alt_scan('O')));
        break;
    case DecoderState::csi:
        // "ESC [" alone is Esc and "[" typed quickly.
        if (d.param_length == 0 && !d.params_overflow) {
            out.push_back(char_key(esc));
            out.push_back(char_key('['));
        }
        break;
    case DecoderState::utf8:
        // A lone lead byte is a Latin-1 character from a terminal that does
        // not speak UTF-8; a sequence broken off later is garbage.
        if (d.utf8_length == 1) emit_latin1(d.utf8[0], out);
        break;
    case DecoderState::linux_function:
    case DecoderState::ground:
        break;
    }
    to_ground(d);
}

int delay_of(const Decoder& d) {
    switch (d.state) {
    case DecoderState::ground: return -1;
    case DecoderState::csi:
    case DecoderState::ss3:
        return d.param_length == 0 && !d.params_overflow ? esc_delay_ms : sequence_timeout_ms;
    case DecoderState::linux_function: return sequence_timeout_ms;
    default: return esc_delay_ms;
    }
}

}  // namespace

uint8_t alt_scan(uint8_t ch) {
    // The PC's scan codes follow the rows of the keyboard.
    static constexpr uint8_t letters[26] = {
        30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A to M
        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N to Z
    };
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    if (ch >= 'A' && ch <= 'Z') return letters[ch - 'A'];
    if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(scan::alt_1 + (ch - '1'));
    if (ch == '0') return scan::alt_0;
    if (ch == '-') return scan::alt_minus;
    if (ch == '=') return scan::alt_equals;
    return 0;
}

void decoder_reset(Decoder& decoder) { decoder = Decoder{}; }

void decoder_feed(Decoder& d, uint8_t byte, int64_t now_ms, std::vector<KeyEvent>& out) {
    decoder_poll(d, now_ms, out);
    switch (d.state) {
    case DecoderState::ground:
        ground_byte(d, byte, now_ms, out);
        return;
    case DecoderState::escape:
        if (byte == '[') {
            start_sequence(d, DecoderState::csi, now_ms);
        } else if (byte == 'O') {
            start_sequence(d, DecoderState::ss3, now_ms);
        } else if (byte == esc) {
            out.push_back(char_key(esc));
            d.since_ms = now_ms;
        } else if (const uint8_t alt = alt_scan(byte); alt != 0) {
            out.push_back(scan_key(alt));
            d.state = DecoderState::ground;
        } else {
            out.push_back(char_key(esc));
            d.state = DecoderState::ground;
            ground_byte(d, byte, now_ms, out);
        }
        return;
    case DecoderState::csi:
        d.since_ms = now_ms;
        if (byte == '[' && d.param_length == 0 && !d.params_overflow) {
            d.state = DecoderState::linux_function;
        } else if (byte == '$' && d.param_length > 0) {
            finish_csi(d, byte, out);  // rxvt ends Shift forms with "$"
            to_ground(d);
        } else if (byte >= 0x20 && byte <= 0x3F) {
            append_param(d, byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            finish_csi(d, byte, out);
            to_ground(d);
        } else {
            // A control byte cuts the sequence short; the byte is itself.
            d.state = DecoderState::ground;
            ground_byte(d, byte, now_ms, out);
        }
        return;
    case DecoderState::ss3:
        d.since_ms = now_ms;
        if (byte >= 0x20 && byte <= 0x3F) {
            append_param(d, byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            finish_ss3(d, byte, out);
            to_ground(d);
        } else {
            d.state = DecoderState::ground;
            ground_byte(d, byte, now_ms, out);
        }
        return;
    case DecoderState::linux_function:
        if (byte >= 'A' && byte <= 'E') {
            out.push_back(scan_key(static_cast<uint8_t>(scan::f1 + (byte - 'A'))));
            d.state = DecoderState::ground;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            d.state = DecoderState::ground;
        } else {
            d.state = DecoderState::ground;
            ground_byte(d, byte, now_ms, out);
        }
        return;
    case DecoderState::utf8:
        if ((byte & 0xC0) == 0x80) {
            d.utf8[d.utf8_length++] = byte;
            d.since_ms = now_ms;
            if (d.utf8_length == d.utf8_need) {
                const uint32_t code_point = utf8_decode(d.utf8, d.utf8_length);
                if (code_point == utf8_invalid) {
                    settle(d, out);
                } else {
                    emit_code_point(code_point, out);
                    d.state = DecoderState::ground;
                    d.utf8_length = 0;
                }
            }
        } else {
            settle(d, out);
            ground_byte(d, byte, now_ms, out);
        }
        return;
    }
}

void decoder_poll(Decoder& d, int64_t now_ms, std::vector<KeyEvent>& out) {
    const int delay = delay_of(d);
    if (delay >= 0 && now_ms - d.since_ms >= delay) settle(d, out);
}

void decoder_flush(Decoder& d, std::vector<KeyEvent>& out) { settle(d, out); }

int decoder_wait_ms(const Decoder& d, int64_t now_ms) {
    const int delay = delay_of(d);
    if (delay < 0) return -1;
    const int64_t left = d.since_ms + delay - now_ms;
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace platform::keys
