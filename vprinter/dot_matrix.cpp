// The dot-matrix printers: the Epson ESC/P set of the 9-pin and 24-pin
// printers and the IBM Proprinter set. Both lay characters on a grid of
// columns (the pitch) and lines (the line spacing) on continuous paper 11
// inches long; they differ in a handful of codes (ESC 2, ESC :, ESC P, ...)
// and in the units of their fine moves (1/216 inch on 9 pins, 1/180 on 24).
//
// A sequence the printer does not know is ESC and its command byte; known
// sequences take their argument bytes, and bit-image data is skipped by the
// length its header gives. The interpreter never reads past the stream.
#include <algorithm>
#include <vector>

#include "vprinter/vprinter.h"
#include "vprinter/internal.h"

namespace vprinter {

namespace {

constexpr uint8_t esc = 27;
constexpr int32_t inch = units_per_inch;
// Column 0 of the print head is a quarter inch in from the paper's edge and
// the head reaches 8 inches: 80 columns at 10 characters per inch.
constexpr int32_t head_left = inch / 4;
constexpr int32_t head_width = inch * 8;
// The baseline of a line lies an eighth of an inch below the head's top.
constexpr int32_t baseline_drop = inch / 8;
// The font's size: capitals about 7/72 inch high, the height of the head's
// character matrix.
constexpr int32_t text_height = inch * 10 / 72;

class DotMatrix {
public:
    DotMatrix(const uint8_t* bytes, std::size_t size, PrinterModel model)
        : bytes_(bytes), size_(size),
          ibm_(model == PrinterModel::ibm9 || model == PrinterModel::ibm24),
          pins24_(model == PrinterModel::epson24 || model == PrinterModel::ibm24),
          sheets_(blank_page(inch * 11)) {
        initialise();
        y_ = 0;
    }

    Document run() {
        while (at_ < size_ && !sheets_.full()) byte(bytes_[at_++]);
        return sheets_.finish();
    }

private:
    static Page blank_page(int32_t length) {
        Page page;
        page.width = letter_width;
        page.height = length;
        page.origin_x = head_left;
        page.first_baseline = baseline_drop;
        page.column_width = inch / 10;
        return page;
    }

    // ESC @ for Epson; CAN and ESC 6 bring an IBM printer to the same state.
    // The paper does not move.
    void initialise() {
        x_ = head_left;
        pitch_ = 10;
        condensed_ = wide_ = line_wide_ = false;
        attrs_ = 0;
        extra_space_ = 0;
        line_spacing_ = inch / 6;
        ibm_stored_spacing_ = inch / 6;
        left_ = head_left;
        right_ = head_left + head_width;
        default_tabs_ = true;
        tabs_.clear();
        vertical_tabs_.clear();
        high_controls_ = false;
        auto_line_feed_ = false;
        set_page_length(inch * 11);
    }

    void set_page_length(int32_t length) {
        page_length_ = std::clamp(length, inch / 2, inch * 22);
        sheets_.set_blank(blank_page(page_length_));
    }

    int next() { return at_ < size_ ? bytes_[at_++] : -1; }
    int next_word() {
        int low = next();
        int high = next();
        if (low < 0 || high < 0) return -1;
        return low + 256 * high;
    }
    void skip(std::size_t count) { at_ = count >= size_ - at_ ? size_ : at_ + count; }

    // The width of a character cell at the current pitch, without the extra
    // space of ESC SP.
    int32_t cell() const {
        int32_t width = pitch_ == 12 ? inch / 12 : pitch_ == 15 ? inch / 15 : inch / 10;
        if (condensed_ && pitch_ == 10) width = inch * 7 / 120;  // 17.1 per inch
        else if (condensed_ && pitch_ == 12) width = inch / 20;
        if (wide_ || line_wide_) width *= 2;
        return width;
    }
    int32_t fine_unit() const { return pins24_ ? inch / 180 : inch / 216; }

    // Line feeds past the end of a sheet go on on the next one. A line feed
    // that ends exactly at the bottom leaves the next sheet unstarted until
    // something is printed, so that a form feed there ejects nothing more.
    void settle_page(bool at_bottom_too) {
        while ((y_ > page_length_ || (at_bottom_too && y_ == page_length_)) && !sheets_.full()) {
            sheets_.eject();
            y_ -= page_length_;
            line_start_ = 0;
        }
    }

    void carriage_return() {
        x_ = left_;
        if (ibm_) line_wide_ = false;
        if (auto_line_feed_) line_feed();
    }

    void line_feed() {
        y_ += line_spacing_;
        x_ = left_;
        line_wide_ = false;
        settle_page(false);
        line_start_ = sheets_.glyphs_on_sheet();
    }

    void form_feed() {
        while (y_ > page_length_ && !sheets_.full()) {
            sheets_.eject();
            y_ -= page_length_;
        }
        sheets_.eject();
        y_ = 0;
        x_ = left_;
        line_wide_ = false;
        line_start_ = 0;
    }

    void feed(int32_t distance) {
        y_ = std::max(0, y_ + distance);
        settle_page(false);
        line_start_ = sheets_.glyphs_on_sheet();
    }

    void horizontal_tab() {
        int32_t width = cell() + extra_space_;
        if (default_tabs_) {
            int32_t step = width * 8;
            int32_t offset = x_ - left_;
            x_ = left_ + (offset / step + 1) * step;
        } else {
            auto found = std::upper_bound(tabs_.begin(), tabs_.end(), x_);
            if (found == tabs_.end()) return;
            x_ = *found;
        }
        x_ = std::min(x_, right_);
    }

    void vertical_tab() {
        auto found = std::upper_bound(vertical_tabs_.begin(), vertical_tabs_.end(), y_);
        if (found == vertical_tabs_.end()) {
            line_feed();
            return;
        }
        y_ = *found;
        x_ = left_;
        line_start_ = sheets_.glyphs_on_sheet();
    }

    void print(uint8_t ch) {
        int32_t width = cell();
        if (x_ + width > right_) {
            // Blanks past the right margin are dropped; anything else goes
            // on at the start of the next line, as the printer wraps.
            if (ch == ' ' && !(attrs_ & attr_underline)) return;
            line_feed();
        }
        settle_page(true);
        if (ch != ' ' || (attrs_ & attr_underline)) {
            Glyph glyph;
            glyph.x = x_;
            glyph.y = y_ + baseline_drop;
            glyph.advance = width;
            glyph.height = text_height;
            glyph.line_pitch = line_spacing_ > 0 ? line_spacing_ : inch / 6;
            glyph.ch = ch;
            glyph.attrs = attrs_ | ((wide_ || line_wide_) ? attr_double_width : 0);
            sheets_.glyph(glyph);
        }
        x_ += width + extra_space_;
    }

    void set_attr(uint8_t attr, bool on) { attrs_ = on ? (attrs_ | attr) : (attrs_ & ~attr); }
    static bool on_off(int n) { return n == 1 || n == '1'; }

    // ESC D and ESC B: stops in ascending order, ended by NUL; at most
    // `limit` of them are read.
    std::vector<int> read_stops(std::size_t limit) {
        std::vector<int> stops;
        while (stops.size() < limit) {
            int n = next();
            if (n <= 0) break;
            if (stops.empty() || n > stops.back()) stops.push_back(n);
        }
        return stops;
    }

    // Bit-image data: columns of one, three or six bytes at a density.
    void bit_image(int columns, int bytes_per_column, int dots_per_inch) {
        if (columns < 0) return;
        skip(static_cast<std::size_t>(columns) * bytes_per_column);
        x_ = std::min(x_ + static_cast<int32_t>(int64_t(columns) * inch / dots_per_inch),
                      head_left + head_width);
    }

    static int density_of_mode(int mode) {
        switch (mode) {
        case 0: case 32: return 60;
        case 1: case 2: case 33: return 120;
        case 3: return 240;
        case 4: return 80;
        case 5: return 72;
        case 6: case 38: return 90;
        case 7: return 144;
        case 39: case 71: return 180;
        default: return mode >= 40 ? 360 : 60;
        }
    }

    // ESC . of the 24-pin printers: raster rows, plain or run-length coded.
    void raster_graphics() {
        int coding = next();
        int vertical = next();
        int horizontal = next();
        int rows = next();
        int dots = next_word();
        if (coding < 0 || vertical < 0 || horizontal < 0 || rows < 0 || dots < 0) return;
        std::size_t wanted = static_cast<std::size_t>(rows) * ((dots + 7) / 8);
        if (coding == 0) {
            skip(wanted);
        } else if (coding == 1) {
            std::size_t produced = 0;
            while (produced < wanted && at_ < size_) {
                int count = next();
                if (count < 128) {
                    skip(count + 1);
                    produced += count + 1;
                } else {
                    skip(1);
                    produced += 257 - count;
                }
            }
        }
        if (horizontal > 0) x_ = std::min(x_ + static_cast<int32_t>(int64_t(dots) * horizontal * inch / 3600),
                                         head_left + head_width);
    }

    void control(uint8_t ch) {
        switch (ch) {
        case 8: x_ = std::max(left_, x_ - cell() - extra_space_); break;
        case 9: horizontal_tab(); break;
        case 10: line_feed(); break;
        case 11: vertical_tab(); break;
        case 12: form_feed(); break;
        case 13: carriage_return(); break;
        case 14: line_wide_ = true; break;
        case 15: condensed_ = true; break;
        case 18:
            condensed_ = false;
            if (ibm_) pitch_ = 10;
            break;
        case 20: line_wide_ = false; break;
        case 24:
            // The line not yet printed is cancelled.
            sheets_.drop_glyphs_from(line_start_);
            x_ = left_;
            break;
        case esc: escape(); break;
        default:
            // The IBM character set 2 prints these as the PC's card suits
            // and the section sign.
            if (ibm_ && (ch == 3 || ch == 4 || ch == 5 || ch == 6 || ch == 21)) print(ch);
            break;
        }
    }

    void byte(uint8_t ch) {
        if (ch < 32) {
            control(ch);
        } else if (ch == 127) {
            // DEL prints nothing.
        } else if (ch >= 128 && ch < 160 && high_controls_) {
            control(ch - 128);
        } else {
            print(ch);
        }
    }

    void escape() {
        int command = next();
        if (command < 0) return;
        int n = 0;
        switch (command) {
        case '@':
            if (!ibm_) initialise();
            break;
        case 'E': set_attr(attr_bold, true); break;
        case 'F': set_attr(attr_bold, false); break;
        case 'G': set_attr(attr_double_strike, true); break;
        case 'H': set_attr(attr_double_strike, false); break;
        case '-':
            n = next();
            if (n >= 0) set_attr(attr_underline, n == 1 || n == 2 || n == '1' || n == '2');
            break;
        case 'W':
            n = next();
            if (n >= 0) wide_ = on_off(n);
            break;
        case 14: line_wide_ = true; break;
        case 15: condensed_ = true; break;
        case '0': line_spacing_ = inch / 8; break;
        case '1': line_spacing_ = inch * 7 / 72; break;
        case '2': line_spacing_ = ibm_ ? ibm_stored_spacing_ : inch / 6; break;
        case '3':
            n = next();
            if (n >= 0) line_spacing_ = n * (ibm_ ? inch / 216 : fine_unit());
            break;
        case 'A':
            n = next();
            if (n < 0) break;
            if (ibm_) ibm_stored_spacing_ = n * (inch / 72);
            else line_spacing_ = n * (pins24_ ? inch / 60 : inch / 72);
            break;
        case '+':
            n = next();
            if (n >= 0 && !ibm_) line_spacing_ = n * (inch / 360);
            break;
        case 'J':
            n = next();
            if (n >= 0) feed(n * (ibm_ ? inch / 216 : fine_unit()));
            break;
        case 'j':
            if (ibm_) break;  // stop printing: nothing to do here
            n = next();
            if (n >= 0) feed(-n * (inch / 216));
            break;
        case ']':
            if (ibm_) feed(-line_spacing_);
            break;
        case 'C':
            n = next();
            if (n == 0) {
                int inches = next();
                if (inches > 0) set_page_length(inches * inch);
            } else if (n > 0) {
                set_page_length(n * line_spacing_);
            }
            break;
        case 'N': case 'S': case 'U': case 'x': case 'k': case 'r': case 'a': case 'q':
        case 's': case 'i': case 'I': case 'm': case 'w': case 't': case '/': case 25:
        case '_':
            next();
            break;
        case 'Q':
            n = next();
            if (n > 0 && !ibm_) right_ = std::min(head_left + n * cell(), head_left + head_width);
            break;
        case 'l':
            n = next();
            if (n >= 0 && !ibm_) {
                left_ = std::min(head_left + n * cell(), right_);
                x_ = std::max(x_, left_);
            }
            break;
        case 'X':
            if (ibm_) {
                int left = next();
                int right = next();
                if (left > 0) left_ = std::min(head_left + (left - 1) * cell(), head_left + head_width);
                if (right > 0) right_ = std::min(head_left + right * cell(), head_left + head_width);
                if (right_ <= left_) right_ = head_left + head_width;
            } else {
                skip(3);  // font by pitch and point
            }
            break;
        case 'D': {
            int32_t width = cell() + extra_space_;
            std::vector<int> stops = read_stops(32);
            default_tabs_ = false;
            tabs_.clear();
            for (int stop : stops) tabs_.push_back(left_ + stop * width);
            break;
        }
        case 'B': {
            std::vector<int> stops = read_stops(ibm_ ? 64 : 16);
            vertical_tabs_.clear();
            for (int stop : stops) vertical_tabs_.push_back(stop * line_spacing_);
            break;
        }
        case 'b':
            // Vertical tabs of a channel: the channel, then stops to NUL.
            next();
            read_stops(16);
            break;
        case 'R':
            if (ibm_) {
                default_tabs_ = true;
                tabs_.clear();
                vertical_tabs_.clear();
            } else {
                next();
            }
            break;
        case '$':
            n = next_word();
            if (n >= 0 && !ibm_) x_ = std::min(left_ + n * (inch / 60), head_left + head_width);
            break;
        case '\\':
            n = next_word();
            if (n < 0) break;
            if (ibm_) {
                // The next n bytes are all characters, control codes too.
                for (int i = 0; i < n && at_ < size_; ++i) print(bytes_[at_++]);
            } else {
                int16_t move = static_cast<int16_t>(n);
                x_ = std::clamp(x_ + move * (pins24_ ? inch / 180 : inch / 120), left_, head_left + head_width);
            }
            break;
        case 'd':
            n = next_word();
            if (n >= 0 && ibm_) x_ = std::min(x_ + n * (inch / 120), head_left + head_width);
            break;
        case '*': {
            int mode = next();
            int columns = next_word();
            if (mode < 0 || columns < 0) break;
            int per_column = mode >= 64 ? 6 : mode >= 32 ? 3 : 1;
            bit_image(columns, per_column, density_of_mode(mode));
            break;
        }
        case 'K': bit_image(next_word(), 1, 60); break;
        case 'L': case 'Y': bit_image(next_word(), 1, 120); break;
        case 'Z': bit_image(next_word(), 1, 240); break;
        case '^':
            if (ibm_) {
                n = next();
                if (n >= 0) print(static_cast<uint8_t>(n));
            } else {
                int mode = next();
                int columns = next_word();
                if (mode >= 0 && columns >= 0) bit_image(columns, 2, mode == 0 ? 60 : 120);
            }
            break;
        case '?': skip(2); break;
        case 'P':
            if (ibm_) next();  // proportional spacing on or off
            else pitch_ = 10;
            break;
        case 'M':
            if (!ibm_) pitch_ = 12;
            break;
        case ':':
            if (ibm_) pitch_ = 12;
            else skip(3);  // copy the character generator
            break;
        case 'g': pitch_ = 15; break;
        case 'p': next(); break;
        case ' ':
            n = next();
            if (n >= 0) extra_space_ = n * (pins24_ ? inch / 180 : inch / 120);
            break;
        case '!':
            n = next();
            if (n < 0 || ibm_) break;
            pitch_ = (n & 0x01) ? 12 : 10;
            condensed_ = (n & 0x04) != 0;
            wide_ = (n & 0x20) != 0;
            attrs_ = 0;
            if (n & 0x08) attrs_ |= attr_bold;
            if (n & 0x10) attrs_ |= attr_double_strike;
            if (n & 0x40) attrs_ |= attr_italic;
            if (n & 0x80) attrs_ |= attr_underline;
            break;
        case '4':
            if (ibm_) y_ = 0;  // this line becomes the top of the form
            else set_attr(attr_italic, true);
            break;
        case '5':
            if (ibm_) {
                n = next();
                if (n >= 0) auto_line_feed_ = on_off(n);
            } else {
                set_attr(attr_italic, false);
            }
            break;
        case '6': high_controls_ = false; break;
        case '7': high_controls_ = true; break;
        case 'c': case 'e': case 'f': skip(2); break;
        case '%':
            n = next();
            if (ibm_ && (n == '5' || n == '9')) next();
            break;
        case '&':
            download_characters();
            break;
        case '=':
            if (ibm_) {
                n = next_word();
                if (n >= 0) skip(n);
            }
            break;
        case '(':
            // Extended commands: a letter and a two-byte length of data.
            if (ibm_) break;
            next();
            n = next_word();
            if (n >= 0) skip(n);
            break;
        case '[':
            if (ibm_) {
                next();
                n = next_word();
                if (n >= 0) skip(n);
            }
            break;
        case '.':
            if (!ibm_) raster_graphics();
            break;
        default:
            break;  // ESC and its command byte are skipped
        }
    }

    // ESC & 0 n m: user characters n to m, each with its own header.
    void download_characters() {
        if (next() < 0) return;
        int first = next();
        int last = next();
        if (first < 0 || last < first) return;
        for (int ch = first; ch <= last && at_ < size_; ++ch) {
            if (pins24_) {
                next();
                int columns = next();
                next();
                if (columns < 0) return;
                skip(static_cast<std::size_t>(columns) * 3);
            } else {
                skip(12);
            }
        }
    }

    const uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ibm_;
    bool pins24_;
    Sheets sheets_;

    int32_t x_ = head_left;
    int32_t y_ = 0;  // the head's top, down from the top of the form
    int pitch_ = 10;
    bool condensed_ = false;
    bool wide_ = false;
    bool line_wide_ = false;  // SO: double width until the line ends
    uint8_t attrs_ = 0;
    int32_t extra_space_ = 0;
    int32_t line_spacing_ = inch / 6;
    int32_t ibm_stored_spacing_ = inch / 6;  // ESC A on IBM, taken by ESC 2
    int32_t left_ = head_left;
    int32_t right_ = head_left + head_width;
    int32_t page_length_ = inch * 11;
    bool default_tabs_ = true;
    std::vector<int32_t> tabs_;
    std::vector<int32_t> vertical_tabs_;
    bool high_controls_ = false;  // 128 to 159 act as control codes
    bool auto_line_feed_ = false;
    std::size_t line_start_ = 0;  // glyphs on the sheet when the line began
};

}  // namespace

Document interpret_dot_matrix(const uint8_t* bytes, std::size_t size, PrinterModel model) {
    DotMatrix printer(bytes, size, model);
    return printer.run();
}

}  // namespace vprinter
