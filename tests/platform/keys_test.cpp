// The key decoder: every form of each key the program uses, unknown
// sequences swallowed, and the Esc delay decided by the times passed in.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

using platform::keys::char_key;
using platform::keys::Decoder;
using platform::keys::KeyEvent;
using platform::keys::scan_key;
namespace scan = platform::keys::scan;

// Feeds byte sequences to the key decoder and compares the resulting keys as text. The table cases
// give all bytes one time and then flush, so they test what a sequence means apart from any delay.
// The timing cases pass their own clock values to feed and poll, which lets them stand just before
// or after a limit without sleeping. A last case sends random bytes and checks that the decoder
// still reads a known key afterwards. Decoder state carries over from byte to byte, so each case
// starts with a fresh one.
std::vector<KeyEvent> decode_all(const std::string& bytes, int64_t at_ms = 0) {
    Decoder d;
    std::vector<KeyEvent> out;
    for (char b : bytes) decoder_feed(d, static_cast<uint8_t>(b), at_ms, out);
    decoder_flush(d, out);
    return out;
}

std::string describe(const std::vector<KeyEvent>& keys) {
    std::string s;
    // A character of 0 marks an extended key, which is shown by its scan code, so a character and
    // a scan code of the same number stay apart.
    for (const KeyEvent& k : keys)
        s += k.ch != 0 ? "c" + std::to_string(k.ch) + " " : "s" + std::to_string(k.scan) + " ";
    return s;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<KeyEvent> expected;
};

const KeyEvent esc = char_key(27);
// The function keys lie in two separate runs of scan codes: f(10) is f1 + 9, while f(12) is f11 +
// 1.
KeyEvent f(int n) { return scan_key(static_cast<uint8_t>(n <= 10 ? scan::f1 + n - 1 : scan::f11 + n - 11)); }

std::vector<Case> cases() {
    // Literals such as "\x1b" "a" are split because a hex escape takes in as many hex digits as
    // follow it, and 'a' or '1' would become part of the number. The NUL case passes a length,
    // since a plain literal would end at the zero. In the modified forms the number after the
    // semicolon is 2 for Shift, 3 for Alt and 5 for Ctrl, so ESC [ 21;3~ is F10 with Alt.
    return {
        {"plain text", "aZ9 ", {char_key('a'), char_key('Z'), char_key('9'), char_key(' ')}},
        {"Enter as CR and as LF", "\r\n", {char_key(13), char_key(13)}},
        {"Tab", "\t", {char_key(9)}},
        {"Backspace as 8 and as 127", "\x08\x7f", {char_key(8), char_key(8)}},
        {"Ctrl-C is a key", "\x03", {char_key(3)}},
        {"NUL is dropped", std::string("a\0b", 3), {char_key('a'), char_key('b')}},
        {"lone Esc at the end", "\x1b", {esc}},
        {"Esc Esc", "\x1b\x1b", {esc, esc}},
        {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {f(1), f(2), f(3), f(4)}},
        {"F1-F5 VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {f(1), f(2), f(3), f(4), f(5)}},
        {"F6-F12 VT220", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {f(6), f(7), f(8), f(9), f(10), f(11), f(12)}},
        {"F1-F4 CSI 1 P", "\x1b[1P\x1b[1Q\x1b[1R\x1b[1S", {f(1), f(2), f(3), f(4)}},
        {"F1-F4 CSI P", "\x1b[P\x1b[S", {f(1), f(4)}},
        {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {f(1), f(2), f(3), f(4), f(5)}},
        {"Shift-Tab", "\x1b[Z", {scan_key(scan::shift_tab)}},
        {"Home forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~",
         {scan_key(scan::home), scan_key(scan::home), scan_key(scan::home), scan_key(scan::home)}},
        {"End forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~",
         {scan_key(scan::end), scan_key(scan::end), scan_key(scan::end), scan_key(scan::end)}},
        {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
         {scan_key(scan::page_up), scan_key(scan::page_down), scan_key(scan::insert), scan_key(scan::del)}},
        {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D",
         {scan_key(scan::up), scan_key(scan::down), scan_key(scan::right), scan_key(scan::left)}},
        {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD",
         {scan_key(scan::up), scan_key(scan::down), scan_key(scan::right), scan_key(scan::left)}},
        {"Ctrl-End forms", "\x1b[1;5F\x1b[8^\x1b[4;5~\x1b[8;5~",
         {scan_key(scan::ctrl_end), scan_key(scan::ctrl_end), scan_key(scan::ctrl_end),
          scan_key(scan::ctrl_end)}},
        {"Shift-F1 Ctrl-F2 Alt-F10", "\x1b[1;2P\x1b[1;5Q\x1b[21;3~",
         {scan_key(scan::shift_f1), scan_key(scan::ctrl_f1 + 1), scan_key(scan::alt_f1 + 9)}},
        {"modified keys without a low scan code stay plain", "\x1b[1;5A\x1b[23;2~\x1b[3;5~",
         {scan_key(scan::up), f(11), scan_key(scan::del)}},
        {"Shift-arrows keep the arrow", "\x1b[1;2B\x1b[a", {scan_key(scan::down), scan_key(scan::up)}},
        {"Alt letters either case", "\x1br\x1bR\x1bt\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm",
         {scan_key(19), scan_key(19), scan_key(20), scan_key(16), scan_key(25), scan_key(30),
          scan_key(38), scan_key(44), scan_key(50)}},
        {"Alt digits minus equals", "\x1b" "1\x1b" "9\x1b" "0\x1b-\x1b=",
         {scan_key(120), scan_key(128), scan_key(129), scan_key(130), scan_key(131)}},
        {"Esc then punctuation is two keys", "\x1b,", {esc, char_key(',')}},
        {"Esc then Enter is two keys", "\x1b\r", {esc, char_key(13)}},
        {"unknown CSI swallowed whole", "\x1b[200~x\x1b[?1;2cy\x1b[99~z\x1b[I",
         {char_key('x'), char_key('y'), char_key('z')}},
        {"unknown SS3 swallowed", "\x1bOzq", {char_key('q')}},
        {"overlong CSI swallowed", "\x1b[" + std::string(40, '1') + "~k", {char_key('k')}},
        {"control byte cuts a sequence", "\x1b[1\x03", {char_key(3)}},
        {"Esc cuts a sequence", "\x1b[1\x1b[A", {scan_key(scan::up)}},
        {"keypad application keys", "\x1bOM\x1bOp\x1bOy\x1bOk\x1bOm",
         {char_key(13), char_key('0'), char_key('9'), char_key('+'), char_key('-')}},
        {"keys mixed with text", "ab\x1b[Acd", {char_key('a'), char_key('b'), scan_key(scan::up), char_key('c'), char_key('d')}},
        {"UTF-8 with a glyph", "\xc3\xa9\xe2\x94\x82\xc2\xa7", {char_key(0x82), char_key(0xB3), char_key(21)}},
        {"UTF-8 without a glyph dropped", "\xe4\xb8\x80x", {char_key('x')}},
        {"stray byte read as Latin-1", "\xe9z", {char_key(0x82), char_key('z')}},
        {"cut UTF-8 then ASCII", "\xe2\x94y", {char_key('y')}},
    };
}

TEST(KeyDecoder, DecodesEveryKnownForm) {
    for (const Case& c : cases()) {
        // Both sides become text, so a failure prints two readable key lists beside the name of
        // the case.
        EXPECT_EQ(describe(decode_all(c.bytes)), describe(c.expected)) << c.what;
    }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsStillOneKey) {
    // Bytes of one sequence arriving a few milliseconds apart.
    Decoder d;
    std::vector<KeyEvent> out;
    decoder_feed(d, 0x1b, 100, out);
    decoder_feed(d, '[', 110, out);
    decoder_feed(d, '2', 120, out);
    // A poll in mid-sequence, 10 ms after the last byte, must leave the started key alone.
    decoder_poll(d, 130, out);
    decoder_feed(d, '1', 140, out);
    decoder_feed(d, '~', 150, out);
    // ESC [ 2 1 ~ is F10. From first byte to last it took 50 ms, twice the Esc delay, so the limit
    // cannot run from the first byte of the whole sequence.
    EXPECT_EQ(describe(out), describe({f(10)}));
}

// One input byte and the time in milliseconds at which it arrives.
struct Timed {
    uint8_t byte;
    int64_t at;
};

// The bytes are fed in order, then the decoder is polled once at poll_at. Without a flush, a key
// still pending shows up as an empty list.
struct TimingCase {
    const char* what;
    std::vector<Timed> input;
    int64_t poll_at;
    std::vector<KeyEvent> expected;
};

TEST(KeyDecoder, EscDelayDecidesBetweenEscAndAlt) {
    // The delay is 25 ms and ends exactly on it: an Esc from 1000 is pending at 1024 and a key at
    // 1025. In the row with 'r' at 1030 no poll comes between the bytes, so feeding the letter
    // must itself settle the overdue Esc. A bare ESC [ turns into two keys, but once a digit has
    // followed, the sequence gives no key at all, even by 300.
    const std::vector<TimingCase> table = {
        {"Esc still pending before the delay", {{0x1b, 1000}}, 1024, {}},
        {"Esc once the delay passed", {{0x1b, 1000}}, 1025, {esc}},
        {"letter inside the delay is Alt", {{0x1b, 1000}, {'r', 1010}}, 2000, {scan_key(19)}},
        {"letter after the delay is Esc and the letter", {{0x1b, 1000}, {'r', 1030}}, 2000,
         {esc, char_key('r')}},
        {"ESC O alone is Alt-O", {{0x1b, 0}, {'O', 1}}, 40, {scan_key(24)}},
        {"ESC O then P inside the delay is F1", {{0x1b, 0}, {'O', 1}, {'P', 2}}, 40, {f(1)}},
        {"ESC [ alone is Esc and [", {{0x1b, 0}, {'[', 1}}, 40, {esc, char_key('[')}},
        {"cut-off sequence waits longer", {{0x1b, 0}, {'[', 1}, {'1', 2}}, 100, {}},
        {"cut-off sequence then dropped", {{0x1b, 0}, {'[', 1}, {'1', 2}}, 300, {}},
    };
    for (const TimingCase& c : table) {
        Decoder d;
        std::vector<KeyEvent> out;
        for (const Timed& t : c.input) decoder_feed(d, t.byte, t.at, out);
        decoder_poll(d, c.poll_at, out);
        EXPECT_EQ(describe(out), describe(c.expected)) << c.what;
    }
}

TEST(KeyDecoder, AfterADroppedSequenceTheNextKeyIsClean) {
    Decoder d;
    std::vector<KeyEvent> out;
    for (char b : std::string("\x1b[12")) decoder_feed(d, static_cast<uint8_t>(b), 0, out);
    // This poll has to forget the sequence. Were it still held, the '~' fed next would complete
    // ESC [ 1 2 ~ and come out as F2.
    decoder_poll(d, 1000, out);
    decoder_feed(d, '~', 1001, out);  // the tail of the lost sequence is typed text now
    decoder_feed(d, 'a', 1002, out);
    EXPECT_EQ(describe(out), describe({char_key('~'), char_key('a')}));
}

TEST(KeyDecoder, WaitTellsWhenToPollAgain) {
    Decoder d;
    std::vector<KeyEvent> out;
    // -1 means that nothing is pending, so a caller may wait for input without a time limit.
    EXPECT_EQ(decoder_wait_ms(d, 0), -1);
    decoder_feed(d, 0x1b, 1000, out);
    EXPECT_EQ(decoder_wait_ms(d, 1000), platform::keys::esc_delay_ms);
    EXPECT_EQ(decoder_wait_ms(d, 1010), platform::keys::esc_delay_ms - 10);
    // The Esc is long overdue here, and the wait stops at 0 instead of going negative, where it
    // could be taken for the -1 above.
    EXPECT_EQ(decoder_wait_ms(d, 5000), 0);
    decoder_poll(d, 5000, out);
    // The poll turned the Esc into a key, so there is nothing left to wait for.
    EXPECT_EQ(decoder_wait_ms(d, 5000), -1);
}

// Random input never yields a half key and never leaves the decoder stuck.
TEST(KeyDecoder, RandomInputIsHandledSafely) {
    // A fixed seed gives the same inputs on each run, so a failing round can be repeated.
    std::mt19937 random(12345);
    static const char bytes[] = "\x1b[O;~^$@0123456789ABCDHFPQRSZabcdmM\r\n\x7f\x08\xc3\xa9\xe2\x94\x82\x80\xff";
    // The array size includes the closing zero, which is left out so that it is not drawn as an
    // input byte.
    const std::string alphabet(bytes, sizeof bytes - 1);
    for (int round = 0; round < 2000; ++round) {
        Decoder d;
        std::vector<KeyEvent> out;
        int64_t now = 0;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            // Steps of 0 to 39 ms fall on both sides of the 25 ms delay, so an Esc sometimes joins
            // the next byte and sometimes stands alone. Time does not run backwards.
            now += static_cast<int64_t>(random() % 40);
            decoder_feed(d, static_cast<uint8_t>(alphabet[random() % alphabet.size()]), now, out);
            if (random() % 8 == 0) decoder_poll(d, now, out);
        }
        decoder_flush(d, out);
        // A key with neither a character nor a scan code would be a half key.
        for (const KeyEvent& k : out) ASSERT_TRUE(k.ch != 0 || k.scan != 0);
        // After a flush nothing may be pending, whatever the random bytes had begun.
        ASSERT_EQ(decoder_wait_ms(d, now), -1);
        // Clears the random keys away, so that the comparison below sees just the arrow.
        out.clear();
        // A complete arrow sequence serves as a probe: any state left behind would change it or
        // add a key.
        for (char b : std::string("\x1b[A")) decoder_feed(d, static_cast<uint8_t>(b), now + 1000, out);
        ASSERT_EQ(describe(out), describe({scan_key(scan::up)}));
    }
}

}  // namespace
