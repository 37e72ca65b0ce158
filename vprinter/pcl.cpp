// The HP printers: PCL 5 as the LaserJet and DeskJet read it. The cursor
// moves on the PCL page: x from the left edge of the logical page (a quarter
// inch in from the paper's edge), y from the top margin (half an inch down);
// text sits on its baseline, the first line three quarters of a line below
// the top margin. Rules and shaded rectangles are drawn at the cursor; macros
// are kept and run (also as an overlay on every page); raster data and
// HP-GL/2 are skipped by their lengths and markers.
//
// Every escape sequence follows one shape (ESC, a parameter character, a
// group character, then values each ended by a letter, lower case when
// another follows), so a sequence the printer does not know is passed over
// whole, and data-bearing ones (...W, &p#X, *b#V) take their byte count.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "vprinter/vprinter.h"
#include "vprinter/internal.h"

namespace vprinter {

namespace {

constexpr uint8_t esc = 27;
constexpr int32_t inch = units_per_inch;
constexpr int32_t decipoint = inch / 720;
// Depth is 0 in the stream itself and 1 in a macro it starts or in an overlay, so a macro may run
// one that runs another; a fourth level is passed over without error.
constexpr int max_macro_depth = 3;
constexpr std::size_t max_macro_bytes = 4 << 20;       // all macros together
// Spent over the whole stream and never refilled. Without it a small macro that calls itself
// several times, nested and repeated, could turn a short stream into a very long run.
constexpr std::size_t macro_run_budget = 64u << 20;    // bytes run from macros
constexpr std::size_t max_cursor_stack = 20;

// A reading position over bytes it does not own. The stream has one and each running macro has its
// own, so a macro is read to its end without moving its caller. at never passes size, and the
// subtractions of the two depend on that.
struct Cursor {
    const uint8_t* bytes;
    std::size_t size;
    std::size_t at;
    // At the end this gives -1 and leaves at alone, so a caller may step back one byte only after
    // a result that was not -1.
    int next() { return at < size ? bytes[at++] : -1; }
    int peek() const { return at < size ? bytes[at] : -1; }
};

// One number of an escape sequence. The sign is kept apart from the number because &a5C and &a+5C
// both carry 5, yet the first means column 5 and the second five cells to the right of the cursor.
struct Value {
    bool given = false;
    int sign = 0;  // +1 or -1 when the value was signed: a relative move
    double number = 0;
};

// The state PCL calls the modified print environment.
struct Environment {
    // The whole struct is saved and put back around an overlay or a called macro, and replaced by
    // a fresh one on reset. State that must outlive those, such as the macros and the cursor
    // stack, is therefore a member of Pcl instead.
    int32_t page_width = letter_width;
    int32_t page_height = letter_height;
    int32_t logical_left = inch / 4;
    int32_t logical_width = inch * 8;
    int32_t x = 0;  // from the paper's left edge
    int32_t y = 0;  // the baseline, from the paper's top edge
    int32_t hmi = inch / 10;
    int32_t vmi = inch / 6;
    int32_t top_margin = inch / 2;
    int32_t text_length = inch * 10;
    int32_t left_margin = 0;   // from the paper's left edge
    int32_t right_margin = 0;
    bool perforation_skip = true;
    bool wrap = false;
    // Two bits: 1 makes a carriage return feed a line as well, 2 makes a line feed, form feed or
    // page eject return the carriage as well. Mode 3 does both.
    int line_termination = 0;
    uint8_t attrs = 0;
    bool proportional = false;
    double point_size = 12;
    int32_t unit = inch / 300;  // one PCL unit
    int32_t rule_width = 0;
    int32_t rule_height = 0;
    int pattern = 0;
    int32_t raster_dot = inch / 75;
    int32_t raster_left = 0;
    bool raster = false;
};

// Reads the stream byte by byte in interpret, which sends control codes to control, text to print
// and ESC to escape; these move the cursor in env_ and place marks on sheets_. Macros are run by
// calling interpret again on their stored bytes, so they share all state with the stream. The
// input is not copied and must outlive the object.
class Pcl {
public:
    // The first blank sheet is built from a fresh Environment and not from env_, because sheets_
    // is declared before env_ and so is constructed while env_ does not yet exist.
    Pcl(const uint8_t* bytes, std::size_t size)
        : input_{bytes, size, 0}, sheets_(blank_page(Environment{})) {
        reset_environment();
    }

    Document run() {
        interpret(input_, 0);
        return sheets_.finish();
    }

private:
    // The first baseline has to be the same formula as home_y, since page_lines counts a sheet's
    // text lines from it. The column width stays at ten per inch whatever the pitch, which sets
    // the grid for the text form of the page.
    static Page blank_page(const Environment& env) {
        Page page;
        page.width = env.page_width;
        page.height = env.page_height;
        page.origin_x = env.logical_left;
        page.first_baseline = env.top_margin + env.vmi * 3 / 4;
        page.column_width = inch / 10;
        return page;
    }

    // The defaults of Environment leave the margins and the cursor at zero; set_paper works them
    // out, so the two steps belong together and in this order.
    void reset_environment() {
        env_ = Environment{};
        set_paper(letter_width, letter_height, inch / 4);
    }

    // Changing the paper discards the margins and text length set before and homes the cursor. The
    // order matters: the right margin needs the logical width, home_y needs the top margin, and
    // the blank sheet is made last from the finished values.
    void set_paper(int32_t width, int32_t height, int32_t left_offset) {
        env_.page_width = width;
        env_.page_height = height;
        env_.logical_left = left_offset;
        env_.logical_width = width - 2 * left_offset;
        env_.top_margin = inch / 2;
        env_.text_length = height - env_.top_margin - inch / 2;
        env_.left_margin = env_.logical_left;
        env_.right_margin = env_.logical_left + env_.logical_width;
        env_.x = env_.left_margin;
        env_.y = home_y();
        sheets_.set_blank(blank_page(env_));
    }

    int32_t home_y() const { return env_.top_margin + env_.vmi * 3 / 4; }
    int32_t logical_right() const { return env_.logical_left + env_.logical_width; }

    // A character cell at most as wide as the paper keeps every sum of
    // cells within range.
    void set_hmi(int32_t hmi) { env_.hmi = std::clamp<int32_t>(hmi, 0, inch * 14); }

    // The cursor may rest exactly on the right edge, where a character of any width no longer
    // fits, but never beyond it.
    void set_x(int32_t x) { env_.x = std::clamp(x, env_.logical_left, logical_right()); }
    void set_y(int32_t y) { env_.y = std::clamp(y, 0, env_.page_height); }

    // A value as a whole number, for the commands that take one; values
    // past any meaning are held at a bound rather than overflowing.
    static int whole(double number) { return static_cast<int>(std::clamp(number, -1.0e9, 1.0e9)); }

    // Turns a count of units into a distance, rounded to the nearest. The bound of 4.0e8 leaves
    // room in 32 bits for the callers to add a cursor position or a margin to the result without
    // overflow. An example: scaled(1.0 / 12, inch) is a twelfth of an inch, the cell of a 12-pitch
    // font.
    static int32_t scaled(double number, int32_t unit) {
        double value = std::clamp(number * unit, -4.0e8, 4.0e8);
        return static_cast<int32_t>(std::lround(value));
    }

    // ------------------------------------------------------------ pages

    // An overlay draws on the sheet it was run for; it cannot eject one.
    void eject() {
        if (in_overlay_) return;
        // The overlay has to run before the sheet is handed over, or its marks would land on the
        // following sheet.
        run_overlay();
        sheets_.eject();
        // Only the vertical position goes home by itself; the column is kept unless the line
        // termination mode asks for a carriage return.
        env_.y = home_y();
        if (env_.line_termination & 2) env_.x = env_.left_margin;
    }

    void run_overlay() {
        // The overlay is remembered by its id and looked up for each sheet, so deleting that macro
        // simply leaves nothing to run, and defining the id again changes what later sheets get.
        if (overlay_ < 0 || in_overlay_) return;
        auto found = macros_.find(overlay_);
        if (found == macros_.end()) return;
        // A copy, because the macro may delete or replace itself while it runs, and the cursor
        // reading it points straight into these bytes.
        std::vector<uint8_t> body = found->second.bytes;
        in_overlay_ = true;
        // The overlay starts at the home position with the settings in force, and whatever it
        // changes, the cursor included, is undone so that the stream goes on as if it had not run.
        Environment saved = env_;
        env_.x = env_.left_margin;
        env_.y = home_y();
        run_macro(body, 1);
        env_ = saved;
        in_overlay_ = false;
    }

    void printer_reset() {
        // Must come before the environment is reset and the overlay is dropped, as the eject still
        // needs both. A sheet with nothing on it is kept, so resets at the start and end of a job
        // add no blank pages.
        if (sheets_.marked()) eject();
        reset_environment();
        for (auto it = macros_.begin(); it != macros_.end();) {
            if (!it->second.permanent) {
                // macro_bytes_ must stay equal to the sum of the stored bodies, so each removal
                // takes off its size before the erase makes the iterator useless.
                macro_bytes_ -= it->second.bytes.size();
                it = macros_.erase(it);
            } else {
                ++it;
            }
        }
        overlay_ = -1;
        cursor_stack_.clear();
        hpgl_ = false;
    }

    // ------------------------------------------------------------ text

    void print(uint8_t ch) {
        int32_t width = env_.hmi;
        // With wrapping on, a character that would cross the right margin goes to the next line,
        // which may eject the sheet. With it off, the margin is ignored and only the logical
        // page's edge counts; the cursor then stays at that edge and the rest of the line is lost
        // until something moves it back.
        if (env_.x + width > logical_right() || (env_.wrap && env_.x + width > env_.right_margin)) {
            if (env_.wrap) {
                carriage_return();
                line_feed();
            } else {
                // Past the edge of the logical page nothing is printed.
                set_x(env_.x + width);
                return;
            }
        }
        // A plain blank only moves the cursor. It leaves no glyph, so a sheet that received
        // nothing but blanks does not count as marked. An underlined blank shows its line and has
        // to be kept.
        if (ch != ' ' || (env_.attrs & attr_underline)) {
            Glyph glyph;
            glyph.x = env_.x;
            glyph.y = env_.y;
            glyph.advance = width;
            // A fixed-pitch font's size follows its pitch: 10 points at 10
            // per inch, so that capitals stand as high as Courier's.
            glyph.height = env_.proportional ? scaled(env_.point_size, inch / 72)
                                             : std::max<int32_t>(width * 25 / 18, 1);
            // The line spacing can be zero, set by &l0D or &l0C. The glyph then carries six lines
            // per inch, since page_lines divides by this value to count text lines.
            glyph.line_pitch = env_.vmi > 0 ? env_.vmi : inch / 6;
            glyph.ch = ch;
            glyph.attrs = env_.attrs;
            sheets_.glyph(glyph);
        }
        set_x(env_.x + width);
    }

    void carriage_return() { env_.x = env_.left_margin; }

    // On default letter paper the first baseline is 0.625 inch down and the text ends at 10.5
    // inches. At six lines per inch the 60th line sits at about 10.46, and the next feed would
    // reach 10.625, so it ejects. Without perforation skip the limit is the paper's edge.
    void line_feed() {
        env_.y += env_.vmi;
        if (env_.perforation_skip ? env_.y > env_.top_margin + env_.text_length
                                  : env_.y > env_.page_height) {
            eject();
        }
        // After an eject the position is already home. This matters inside an overlay, where eject
        // does nothing and the cursor is held at the bottom of the paper.
        set_y(env_.y);
    }

    void control(uint8_t ch) {
        switch (ch) {
        case 8: env_.x = std::max(env_.left_margin, env_.x - env_.hmi); break;
        // Tab stops lie every eight cells from the left margin, and a cursor already on a stop
        // goes to the next: from column 3 to 8, from column 8 to 16. The minimum step of 1 avoids
        // a division by zero when the cell width is zero.
        case 9: {
            int32_t step = std::max<int32_t>(env_.hmi * 8, 1);
            int32_t offset = std::max(0, env_.x - env_.left_margin);
            set_x(env_.left_margin + (offset / step + 1) * step);
            break;
        }
        case 10:
            if (env_.line_termination & 2) carriage_return();
            line_feed();
            break;
        case 12:
            if (env_.line_termination & 2) carriage_return();
            eject();
            break;
        case 13:
            carriage_return();
            if (env_.line_termination & 1) line_feed();
            break;
        default:
            break;  // the other control codes print nothing
        }
    }

    // ------------------------------------------------------------ macros

    struct Macro {
        std::vector<uint8_t> bytes;
        bool permanent = false;
    };

    // A body larger than what is left of the budget is not run at all, rather than in part; a
    // smaller one may still run afterwards.
    void run_macro(const std::vector<uint8_t>& body, int depth) {
        if (depth > max_macro_depth || body.size() > macro_budget_) return;
        macro_budget_ -= body.size();
        Cursor cursor{body.data(), body.size(), 0};
        interpret(cursor, depth);
    }

    // Carries out &f#X on the macro last named by &f#Y. The depth is that of the caller, so a
    // macro run from here goes one level deeper.
    void macro_control(int operation, int depth) {
        switch (operation) {
        case 0:
            defining_ = true;
            definition_.clear();
            break;
        case 1: break;  // the end of a definition, handled while defining
        case 2: case 3: {
            auto found = macros_.find(macro_id_);
            if (found == macros_.end()) break;
            // Copied for the same reason as in run_overlay: the body may hold a command that
            // erases or redefines the macro.
            std::vector<uint8_t> body = found->second.bytes;
            // Operation 3 restores the settings afterwards but keeps the cursor where the macro
            // left it; operation 2 lets every change stand. A macro that turns on bold and prints
            // a word leaves bold on after 2 and not after 3.
            if (operation == 3) {
                Environment saved = env_;
                run_macro(body, depth + 1);
                int32_t x = env_.x, y = env_.y;
                env_ = saved;
                env_.x = x;
                env_.y = y;
            } else {
                run_macro(body, depth + 1);
            }
            break;
        }
        // The id is accepted even when no such macro exists yet; it is looked up when a sheet is
        // ejected.
        case 4: overlay_ = macro_id_; break;
        case 5: overlay_ = -1; break;
        case 6:
            macros_.clear();
            macro_bytes_ = 0;
            overlay_ = -1;
            break;
        case 7:
            for (auto it = macros_.begin(); it != macros_.end();) {
                if (!it->second.permanent) {
                    macro_bytes_ -= it->second.bytes.size();
                    it = macros_.erase(it);
                } else {
                    ++it;
                }
            }
            break;
        case 8: {
            auto found = macros_.find(macro_id_);
            if (found != macros_.end()) {
                macro_bytes_ -= found->second.bytes.size();
                macros_.erase(found);
            }
            break;
        }
        case 9: case 10: {
            auto found = macros_.find(macro_id_);
            if (found != macros_.end()) found->second.permanent = operation == 10;
            break;
        }
        default: break;
        }
    }

    // Stores the recorded bytes under the current id. An earlier macro of that id is replaced, and
    // its size is taken off before the total is checked; when the total would be too large, the
    // earlier one stays. The new macro is temporary until &f10X, even if the one it replaces was
    // permanent.
    void end_definition() {
        defining_ = false;
        auto found = macros_.find(macro_id_);
        std::size_t old_size = found == macros_.end() ? 0 : found->second.bytes.size();
        if (macro_bytes_ - old_size + definition_.size() > max_macro_bytes) return;
        macro_bytes_ = macro_bytes_ - old_size + definition_.size();
        macros_[macro_id_] = Macro{std::move(definition_), false};
        // A vector that has been moved from has no promised contents, so it is emptied explicitly.
        definition_.clear();
    }

    // -------------------------------------------------------- sequences

    static Value read_value(Cursor& in) {
        Value value;
        int ch = in.peek();
        if (ch == '+' || ch == '-') {
            value.sign = ch == '+' ? 1 : -1;
            value.given = true;
            ++in.at;
        }
        double number = 0;
        int digits = 0;
        while ((ch = in.peek()) >= '0' && ch <= '9') {
            // Digits after the twelfth are read but ignored, so an endless run of them stays a
            // finite number while the cursor still reaches the letter behind it.
            if (digits < 12) number = number * 10 + (ch - '0');
            ++digits;
            ++in.at;
            value.given = true;
        }
        if (in.peek() == '.') {
            ++in.at;
            double scale = 0.1;
            while ((ch = in.peek()) >= '0' && ch <= '9') {
                if (scale > 1e-9) number += (ch - '0') * scale;
                scale /= 10;
                ++in.at;
                value.given = true;
            }
        }
        value.number = value.sign < 0 ? -number : number;
        return value;
    }

    // Commands followed by raw bytes. A W ends in data whatever its group, so even an unknown one
    // has its data passed over instead of printed as text.
    static bool takes_data(int parameter, int group, int command) {
        if (command == 'W') return true;
        if (parameter == '&' && group == 'p' && command == 'X') return true;
        if (parameter == '*' && group == 'b' && command == 'V') return true;
        return false;
    }

    // One escape sequence; `start` is where its ESC was, for recording it
    // into a macro being defined.
    void escape(Cursor& in, std::size_t start, int depth) {
        int first = in.next();
        if (first < 0) return;
        if (first >= 48 && first <= 126) {
            // Two-character sequences are recorded unread, so a reset within a macro takes effect
            // when the macro runs, not while it is defined. Within HP-GL/2 only the reset is
            // obeyed.
            if (defining_) record(in, start);
            else if (!hpgl_ || first == 'E') two_character(first);
            return;
        }
        if (first < 33 || first > 47) {
            // ESC before a byte no sequence starts with: the ESC is dropped.
            --in.at;
            return;
        }
        int group = 0;
        int peeked = in.peek();
        // The group character is optional: ESC%0A has none, and group stays 0.
        if (peeked >= 96 && peeked <= 126) {
            group = peeked;
            ++in.at;
        }
        // Kept from before the loop because one sequence may both end a definition and go on. In
        // ESC&f1x10X the first value stores the macro, and the second is then carried out and
        // makes it permanent.
        bool was_defining = defining_;
        bool ended_definition = false;
        for (;;) {
            Value value = read_value(in);
            int command = in.next();
            if (command < 0) break;
            // 64 to 94 ends the sequence; 96 to 126 is the same command with 32 added and means
            // another value follows. ESC&a10c5R is thus column 10, then row 5, both in group a.
            bool last = command >= 64 && command <= 94;
            if (!last && !(command >= 96 && command <= 126)) {
                --in.at;  // not a sequence after all; the byte is read again
                break;
            }
            int upper = last ? command : command - 32;
            if (takes_data(first, group, upper)) {
                // The count is bounded before the cast, which would be undefined for a value out
                // of range, and then by the bytes left, so a count that is too long takes the rest
                // of the input.
                std::size_t count = value.number > 0 ? static_cast<std::size_t>(std::min(value.number, 1.0e9)) : 0;
                count = std::min(count, in.size - in.at);
                // The data is stepped over even when it is not acted on. While a macro is being
                // defined this keeps an ESC inside the data from being taken for a sequence, and
                // record then copies the data along with its command.
                if (!defining_ && !hpgl_) data_command(first, group, upper, in.bytes + in.at, count);
                in.at += count;
            } else if (was_defining && defining_) {
                // While recording, this is the one command looked for; the others are only parsed
                // to find where they end.
                if (first == '&' && group == 'f' && upper == 'X' && value.number == 1) {
                    end_definition();
                    ended_definition = true;
                }
            } else {
                command_with_value(first, group, upper, value, depth);
            }
            if (last) break;
        }
        // The sequence that starts a definition is not part of it.
        if (was_defining && !ended_definition) record(in, start);
    }

    void record(const Cursor& in, std::size_t start) {
        // A sequence that does not fit is left out whole, so a recorded macro never holds half of
        // one.
        if (definition_.size() + (in.at - start) > max_macro_bytes) return;
        definition_.insert(definition_.end(), in.bytes + start, in.bytes + in.at);
    }

    void two_character(int command) {
        switch (command) {
        case 'E': printer_reset(); break;
        case '9':
            env_.left_margin = env_.logical_left;
            env_.right_margin = logical_right();
            break;
        case '=': {
            env_.y += env_.vmi / 2;
            if (env_.y > env_.page_height) eject();
            set_y(env_.y);
            break;
        }
        default: break;
        }
    }

    void data_command(int parameter, int group, int command, const uint8_t* data, std::size_t count) {
        if (parameter == '&' && group == 'p' && command == 'X') {
            // Transparent print data: every byte is a character.
            for (std::size_t i = 0; i < count; ++i) print(data[i]);
        } else if (parameter == '*' && group == 'b' && (command == 'W' || command == 'V')) {
            // The raster bytes are not drawn, but each row still moves the cursor down one dot so
            // that text after the picture lands below it. V carries one colour plane of a row that
            // a W completes, hence no movement for it.
            if (env_.raster && command == 'W') set_y(env_.y + env_.raster_dot);
        }
    }

    // Carries out one value and letter of a sequence that has no data. Signed numbers move from
    // the cursor, unsigned ones count from the left of the logical page or from the top margin,
    // and not from the left margin.
    void command_with_value(int parameter, int group, int command, const Value& value, int depth) {
        double n = value.number;
        bool relative = value.sign != 0;
        if (hpgl_) {
            if (parameter == '%' && (command == 'A' || command == 'X')) hpgl_ = false;
            return;
        }
        switch (parameter) {
        case '&':
            switch (group) {
            case 'l': page_command(command, value); break;
            case 'a':
                switch (command) {
                // The added 0.75 puts the baseline three quarters down the row, so &a0R returns to
                // the same height as home_y.
                case 'R': set_y(relative ? env_.y + scaled(n, env_.vmi)
                                         : env_.top_margin + scaled(n + 0.75, env_.vmi)); break;
                case 'C': set_x(relative ? env_.x + scaled(n, env_.hmi)
                                         : env_.logical_left + scaled(n, env_.hmi)); break;
                case 'H': set_x(relative ? env_.x + scaled(n, decipoint)
                                         : env_.logical_left + scaled(n, decipoint)); break;
                case 'V': set_y(relative ? env_.y + scaled(n, decipoint)
                                         : env_.top_margin + scaled(n, decipoint)); break;
                case 'L': {
                    int32_t margin = env_.logical_left + scaled(std::max(n, 0.0), env_.hmi);
                    // A left margin at or past the right one is ignored, as is a right margin at
                    // or before the left, so the two always leave some width for text.
                    if (margin < env_.right_margin) {
                        env_.left_margin = margin;
                        if (env_.x < margin) env_.x = margin;
                    }
                    break;
                }
                case 'M': {
                    // The margin falls after column n, hence the + 1: &a79M at ten per inch gives
                    // 80 cells, the full eight inches of letter paper's logical page.
                    int32_t margin = std::min(env_.logical_left + scaled(std::max(n, 0.0) + 1, env_.hmi),
                                              logical_right());
                    if (margin > env_.left_margin) env_.right_margin = margin;
                    break;
                }
                default: break;
                }
                break;
            case 'k':
                if (command == 'H' && n >= 0) set_hmi(scaled(n, inch / 120));
                else if (command == 'S') {
                    int mode = whole(n);
                    if (mode == 0) env_.hmi = inch / 10;
                    else if (mode == 2) env_.hmi = 648;  // 16.67 per inch
                    else if (mode == 4) env_.hmi = inch / 12;
                } else if (command == 'G') {
                    int mode = whole(n);
                    if (mode >= 0 && mode <= 3) env_.line_termination = mode;
                }
                break;
            case 'd':
                if (command == 'D') env_.attrs |= attr_underline;
                else if (command == '@') env_.attrs &= ~attr_underline;
                break;
            case 'f':
                if (command == 'Y') macro_id_ = static_cast<int>(std::clamp(n, 0.0, 32767.0));
                else if (command == 'X') macro_control(whole(n), depth);
                else if (command == 'S') {
                    // Pushes beyond the limit and pops from an empty stack are ignored. The popped
                    // position goes through set_x and set_y because the paper may have become
                    // smaller since it was pushed.
                    if (n == 0 && cursor_stack_.size() < max_cursor_stack) {
                        cursor_stack_.push_back({env_.x, env_.y});
                    } else if (n == 1 && !cursor_stack_.empty()) {
                        set_x(cursor_stack_.back().first);
                        set_y(cursor_stack_.back().second);
                        cursor_stack_.pop_back();
                    }
                }
                break;
            case 's':
                // The sense is reversed: &s0C turns wrapping on and any other value turns it off.
                if (command == 'C') env_.wrap = n == 0;
                break;
            case 'u':
                // The range is checked before the division, so n cannot be zero. &u600D makes the
                // unit 1/600 inch, and *p600X is then one inch from the logical page's left edge;
                // at the default of 1/300 it is two.
                if (command == 'D' && n >= 96 && n <= 7200) env_.unit = std::max<int32_t>(scaled(1.0 / n, inch), 1);
                break;
            default: break;
            }
            break;
        case '*':
            switch (group) {
            case 'p':
                if (command == 'X') set_x(relative ? env_.x + scaled(n, env_.unit)
                                                   : env_.logical_left + scaled(n, env_.unit));
                else if (command == 'Y') set_y(relative ? env_.y + scaled(n, env_.unit)
                                                        : env_.top_margin + scaled(n, env_.unit));
                break;
            case 'c': rectangle_command(command, n); break;
            case 't':
                if (command == 'R' && n >= 75 && n <= 1200) env_.raster_dot = scaled(1.0 / n, inch);
                break;
            case 'r':
                if (command == 'A') {
                    env_.raster = true;
                    env_.raster_left = n == 1 ? env_.x : env_.logical_left;
                } else if (command == 'B' || command == 'C') {
                    env_.raster = false;
                }
                break;
            case 'b':
                if (command == 'Y') set_y(env_.y + scaled(std::max(n, 0.0), env_.raster_dot));
                break;
            default: break;
            }
            break;
        case '(':
            if (group == 's') font_command(command, n);
            break;
        case '%':
            if (command == 'B') hpgl_ = true;
            else if (command == 'X') skip_job_language_ = true;
            break;
        default: break;
        }
    }

    void page_command(int command, const Value& value) {
        double n = value.number;
        switch (command) {
        case 'A': {
            int size = whole(n);
            int32_t width = 0, height = 0, offset = inch / 4;
            if (size == 1) { width = inch * 29 / 4; height = inch * 21 / 2; }   // executive
            else if (size == 2) { width = letter_width; height = letter_height; }
            else if (size == 3) { width = letter_width; height = inch * 14; }  // legal
            else if (size == 26) { width = 89307; height = 126255; offset = 2556; }  // A4
            // A size that is not listed leaves the paper, the margins and the cursor untouched.
            if (width == 0) break;
            // The sheet in use must go out in its old size first; set_blank changes the sheet in
            // hand only when nothing is on it.
            if (sheets_.marked()) eject();
            set_paper(width, height, offset);
            break;
        }
        case 'E': {
            int32_t margin = scaled(std::max(n, 0.0), env_.vmi);
            // The margin is counted in lines, which mean nothing at a spacing of zero, so the
            // command is ignored then.
            if (env_.vmi == 0 || margin > env_.page_height) break;
            env_.top_margin = margin;
            env_.text_length = std::max(0, env_.page_height - margin - inch / 2);
            sheets_.set_blank(blank_page(env_));
            break;
        }
        case 'F': {
            int32_t length = scaled(std::max(n, 0.0), env_.vmi);
            // Ignored unless the text fits on the paper below the top margin. At six lines per
            // inch &l60F is ten inches, which just fits under the default half inch on letter
            // paper with room to spare.
            if (env_.vmi > 0 && length > 0 && env_.top_margin + length <= env_.page_height) env_.text_length = length;
            break;
        }
        case 'L': env_.perforation_skip = n != 0; break;
        case 'D': {
            static const int valid[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 48};
            int lines = whole(n);
            if (n == 0) env_.vmi = 0;
            else if (std::find(std::begin(valid), std::end(valid), lines) != std::end(valid) && lines == n)
                env_.vmi = inch / lines;
            break;
        }
        case 'C':
            // In 48ths of an inch: 8 gives six lines per inch, 6 gives eight.
            if (n >= 0 && n <= 336) env_.vmi = scaled(n, inch / 48);
            break;
        case 'H':
            if (n == 0) eject();
            break;
        default: break;
        }
    }

    // Size and pattern are remembered between calls, and P draws with them from the cursor
    // rightwards and down without moving it. In *c50g2P the pattern becomes 50 and the fill 2, so
    // the rectangle has shade 50. A P without a number is a fill of 0, solid.
    void rectangle_command(int command, double n) {
        switch (command) {
        case 'A': env_.rule_width = scaled(std::max(n, 0.0), env_.unit); break;
        case 'B': env_.rule_height = scaled(std::max(n, 0.0), env_.unit); break;
        case 'H': env_.rule_width = scaled(std::max(n, 0.0), decipoint); break;
        case 'V': env_.rule_height = scaled(std::max(n, 0.0), decipoint); break;
        case 'G': env_.pattern = static_cast<int>(std::clamp(n, 0.0, 32767.0)); break;
        case 'P': {
            int fill = whole(n);
            Rule rule;
            rule.x = env_.x;
            rule.y = env_.y;
            rule.width = env_.rule_width;
            rule.height = env_.rule_height;
            if (fill == 0 || fill == 5) rule.shade = 100;
            else if (fill == 1) rule.shade = 0;
            else if (fill == 2) rule.shade = static_cast<uint8_t>(std::clamp(env_.pattern, 1, 100));
            else if (fill == 3) rule.shade = 30;  // cross-hatch, drawn as grey
            else break;
            // A rectangle whose width or height was never set, or was set to zero, draws nothing.
            if (rule.width > 0 && rule.height > 0) sheets_.rule(rule);
            break;
        }
        default: break;
        }
    }

    // Selects the font by its features. A proportional font has no widths of its own here: each
    // character takes half the point size, so 12 points give cells of 1/12 inch.
    void font_command(int command, double n) {
        switch (command) {
        case 'H':
            if (n > 0 && !env_.proportional) set_hmi(std::max<int32_t>(scaled(1.0 / n, inch), 1));
            break;
        case 'V':
            if (n > 0 && n <= 999) {
                // Stored for fixed-pitch fonts too, so that a later switch to proportional finds
                // the size, whichever of the two commands comes first.
                env_.point_size = n;
                if (env_.proportional) set_hmi(std::max<int32_t>(scaled(n / 2, inch / 72), 1));
            }
            break;
        case 'B':
            if (n > 0) env_.attrs |= attr_bold;
            else env_.attrs &= ~attr_bold;
            break;
        case 'S':
            if (whole(n) & 1) env_.attrs |= attr_italic;
            else env_.attrs &= ~attr_italic;
            break;
        case 'P':
            env_.proportional = n == 1;
            if (env_.proportional) set_hmi(std::max<int32_t>(scaled(env_.point_size / 2, inch / 72), 1));
            break;
        default: break;
        }
    }

    // After a universal exit the job language's own lines may follow.
    void skip_job_language_lines(Cursor& in) {
        skip_job_language_ = false;
        static const char marker[] = "@PJL";
        for (;;) {
            if (in.size - in.at < 4 || !std::equal(marker, marker + 4, in.bytes + in.at)) return;
            while (in.at < in.size && in.bytes[in.at] != '\n') ++in.at;
            if (in.at < in.size) ++in.at;
        }
    }

    // ------------------------------------------------------------ loop

    void interpret(Cursor& in, int depth) {
        while (in.at < in.size && !sheets_.full()) {
            std::size_t start = in.at;
            uint8_t ch = in.bytes[in.at++];
            if (ch == esc) {
                // Sequences are parsed even while defining or in HP-GL/2, as the command that ends
                // either state is itself one.
                escape(in, start, depth);
                if (skip_job_language_) skip_job_language_lines(in);
            } else if (defining_) {
                definition_.push_back(ch);
                // At the limit further plain bytes are dropped while reading goes on, so the end
                // of the definition is still found.
                if (definition_.size() > max_macro_bytes) definition_.pop_back();
            } else if (hpgl_) {
                // HP-GL/2 is not drawn; its bytes are passed over.
            } else if (ch < 32) {
                control(ch);
            } else {
                print(ch);
            }
        }
    }

    Cursor input_;
    Sheets sheets_;
    Environment env_;
    // Horizontal position first, then vertical, both measured from the paper's edges.
    std::vector<std::pair<int32_t, int32_t>> cursor_stack_;
    std::map<int, Macro> macros_;
    std::size_t macro_bytes_ = 0;
    std::size_t macro_budget_ = macro_run_budget;
    int macro_id_ = 0;
    int overlay_ = -1;
    bool in_overlay_ = false;
    bool defining_ = false;
    std::vector<uint8_t> definition_;
    bool hpgl_ = false;
    bool skip_job_language_ = false;
};

}  // namespace

// The model is not used: both HP printers are read by the same rules.
Document interpret_pcl(const uint8_t* bytes, std::size_t size, PrinterModel) {
    Pcl printer(bytes, size);
    return printer.run();
}

}  // namespace vprinter
