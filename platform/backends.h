// What the backends share inside platform/: UTF-8 helpers, the page as text,
// the queue of key bytes, the key script of the headless backend, the frame
// diff of the terminal backend, and the two backend classes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"

namespace platform {

// ------------------------------------------------------------------ UTF-8

constexpr uint32_t utf8_invalid = 0xFFFFFFFF;
// Writes the UTF-8 form of a code point, returns its length (1 to 4).
int utf8_encode(uint32_t code_point, char out[4]);
// The length of the sequence a lead byte starts; 0 when it cannot start one.
int utf8_sequence_length(uint8_t lead);
// The code point of a whole sequence, or utf8_invalid.
uint32_t utf8_decode(const uint8_t* bytes, int length);

// ------------------------------------------------------------ page as text

// One row as 80 glyphs in UTF-8 (0-based row).
std::string page_row_text(const VideoPage& page, int row);
// A screen dump: "=== screen N ===", 25 rows of 80 glyphs, and with attrs
// 25 rows of 160 upper-case hexadecimal digits; every line ends in "\n".
std::string page_dump(const VideoPage& page, int number, bool attrs);
// The rows that hold text, without their trailing blanks, each ended in
// "\n": what stays readable on the normal screen after the program ends.
std::string farewell_text(const VideoPage& page);

// ---------------------------------------------------------------- key queue

// Key bytes as the DOS console hands them out: an extended key is 0 and
// then its scan code.
struct KeyQueue {
    std::deque<uint8_t> bytes;
    void push(keys::KeyEvent key);
    bool empty() const { return bytes.empty(); }
    int pop();  // -1 when empty
};

// --------------------------------------------------------------- key script

// One step of a key script: a key, or a screen dump before the next key.
struct ScriptStep {
    keys::KeyEvent key;
    bool dump = false;
    // >= 0: an "<Esc-job>" token, an Esc that only a busy check
    // (key_waiting_while_busy) sees, after this many busy checks that find
    // nothing. A wait for a key passes over it.
    long busy = -1;
};

struct ScriptError {
    std::string name;  // the text in angle brackets, or what is wrong
    int line = 0;      // 1-based position of the "<"
    int column = 0;
};

// Every character is its own key (a UTF-8 character its code page 437
// byte); line feeds and carriage returns are ignored; "<<" is "<";
// "<Name>" is a named key; "<dump>" asks for a dump; "<Esc-job>" and
// "<Esc-job:N>" are Esc for the Nth busy check (the first when N is left out).
bool parse_key_script(const std::string& text, std::vector<ScriptStep>& steps, ScriptError& error);

// --------------------------------------------------------------- headless

// Keys come from a script, screens go to a sink as dumps. A key is seen only
// after one idle pass of the program's key wait, so the clock and the
// indicators are drawn before each key as they would be at a keyboard.
class HeadlessBackend final : public Backend {
public:
    using Sink = std::function<void(const std::string&)>;
    // Called when the script has run out while the program waits for a
    // key, after the final dump; it must not return (the process exits
    // with status 3; tests throw).
    using OutOfKeys = std::function<void()>;

    HeadlessBackend(std::vector<ScriptStep> script, bool attrs, Sink sink, OutOfKeys out_of_keys);

    bool key_waiting(const VideoPage& page) override;
    bool key_waiting_while_busy(const VideoPage& page) override;
    int read_key_byte(const VideoPage& page) override;
    void idle(const VideoPage& page) override;
    uint16_t shift_flags() override { return 0; }
    void bell() override { ++bells_; }
    void finish(const VideoPage& page, int status) override;
    void suspend_for_exec() override {}
    void resume_after_exec() override {}

    int screens_written() const { return screens_; }
    int bells() const { return bells_; }

private:
    bool keys_left() const;
    void write_pending_dumps(const VideoPage& page);
    void write_dump(const VideoPage& page);
    [[noreturn]] void run_out(const VideoPage& page);

    std::vector<ScriptStep> script_;
    std::size_t next_ = 0;
    bool seen_ = false;  // the program has looked for the next key once
    KeyQueue queue_;     // the second byte of an extended key
    bool attrs_;
    Sink sink_;
    OutOfKeys out_of_keys_;
    int screens_ = 0;
    int bells_ = 0;
};

// The headless backend of the command line: the script read from keys_file
// (an unknown name ends the process with status 2), dumps written to
// screen_file or standard output. nullptr with a message on failure.
std::unique_ptr<Backend> make_headless_backend(const Options& options);

// -------------------------------------------------------------- terminal

// What the terminal shows, to diff the next frame against.
struct Frame {
    Cell cells[screen_rows][screen_columns];
    bool valid = false;  // false: the terminal shows nothing we know of
    int cursor_row = -1;
    int cursor_column = -1;
    bool cursor_visible = false;
};

// The SGR sequence of an attribute byte: BIOS colours in ANSI order,
// bright foregrounds as 90-97, the blink bit as blinking.
std::string sgr_of_attribute(uint8_t attr);
// Where and how the page goes on the terminal: its top left cell (a larger
// window shows it centred), and plain ASCII for a terminal whose character
// set is not UTF-8.
struct RenderPlace {
    int row_offset = 0;
    int column_offset = 0;
    bool ascii = false;
};

// Appends the bytes that bring a terminal showing `shown` to the page and
// its cursor, and records the page in `shown`. Nothing when nothing changed.
void render_frame(const VideoPage& page, Frame& shown, std::string& out, const RenderPlace& place = {});

// Whether the locale that LC_ALL, LC_CTYPE and LANG name (the first one
// set, as the C library chooses) is a UTF-8 one, by its name alone: the
// terminal's character set when the C library cannot load that locale.
bool locale_named_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The terminal backend; nullptr with a message when standard input or
// output is not a terminal.
std::unique_ptr<Backend> make_terminal_backend();

}  // namespace platform
