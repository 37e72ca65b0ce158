// Form images for laser mode: one PCL 5 page overlay per sheet with the
// sheet's texts, rules and a box around every value. The data lines that
// follow print at 10 characters per inch and 6 lines per inch, two columns
// left of their sheet column (the engine's laser column rule), so the image
// is drawn with the same shift and its boxes hold the values exactly.
#include <string>

#include "tools/re91c.h"

namespace re91c {

namespace {

constexpr int dots_per_column = 30;  // 300 dpi at 10 characters per inch
constexpr int dots_per_row = 50;     // 6 lines per inch

std::string esc(const std::string& s) { return "\x1B" + s; }
std::string num(int v) { return std::to_string(v); }

// Cursor to the baseline of the sheet row at the left edge of its column.
std::string cursor(int row, int column) {
    return esc("&a" + num(row - 1) + "R") + esc("&a" + num(column - 1 - laser_shift) + "C");
}

std::string fill(int width, int height) { return esc("*c" + num(width) + "a" + num(height) + "b0P"); }
std::string move_y(int dots) { return esc("*p" + std::string(dots < 0 ? "" : "+") + num(dots) + "Y"); }
std::string move_x(int dots) { return esc("*p" + std::string(dots < 0 ? "" : "+") + num(dots) + "X"); }

// A thin frame around the cell of a value: from well above the capitals to
// below the descenders of its row, with two fifths of a column to spare on
// either side, so that no value touches its frame; frames of rows one
// under the other keep a gap.
constexpr int frame_side = 12;   // dots left and right of the columns
constexpr int frame_above = 41;  // dots above the baseline

std::string box(const SheetItem& it) {
    const int width = it.span * dots_per_column + 2 * frame_side;
    const int height = dots_per_row - 2;
    std::string out = cursor(it.row, it.column);
    out += move_y(-frame_above) + move_x(-frame_side);
    out += fill(width, 2);
    out += fill(2, height);
    out += move_x(width - 2) + fill(2, height);
    out += move_x(-(width - 2)) + move_y(height - 2) + fill(width, 2);
    return out;
}

}  // namespace

std::string form_image(const Sheet& sheet) {
    auto bold_row = [&](int row) {
        for (int r : sheet.bold_rows)
            if (r == row) return true;
        return false;
    };
    // 6 lines per inch, the PC-8 symbol set (the code page of the texts),
    // fixed-pitch Courier at 10 characters per inch.
    std::string out = esc("&l6D") + esc("(10U") + esc("(s0p10h12v0s0b3T");
    for (const SheetItem& it : sheet.items) {
        switch (it.kind) {
            case SheetItem::text:
                out += cursor(it.row, it.column);
                if (it.bold || bold_row(it.row)) out += esc("(s3B");
                out += it.bytes;
                if (it.bold || bold_row(it.row)) out += esc("(s0B");
                break;
            case SheetItem::rule:
                out += cursor(it.row, it.column) + move_y(8) + fill(it.span * dots_per_column, 3);
                break;
            case SheetItem::value: out += box(it); break;
            case SheetItem::named:
                // A one-column field stands in the "[ ]" of a text, as a mark.
                if (it.name != "SCHA" && it.span > 1) out += box(it);
                break;
            case SheetItem::mark: break;  // its "[ ]" is a text of the sheet
        }
    }
    // The data lines go on from the second line (the first carried the
    // printer's initialisation before the image).
    out += esc("&a1R") + esc("&a0C");
    return out;
}

}  // namespace re91c
