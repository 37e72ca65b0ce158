// Picture rows of a source: the stretches of fixed text, the menu items in
// braces, the fields drawn as runs of "_", and the frame of the page's box.
#include "tools/source_reader.h"

namespace re91c::source {

namespace {

// Turns one picture row of a screen source into texts, menu items and input fields with their row
// and column. read_picture_row checks the row number, converts the line to code page 437 so that
// one byte is one column, then scans it once from the left, collecting plain characters in a
// stretch that flush hands to add_text. frame_glyph tells which frame character the page's box has
// at a place, or -1, so that the drawn frame is checked against the box and not stored as text.
int frame_glyph(const TextDef& box, int row, int column) {
    const int top = box.box_edges[0], left = box.box_edges[1];
    const int bottom = box.box_edges[2], right = box.box_edges[3];
    const bool on_top = row == top, on_bottom = row == bottom;
    const bool on_left = column == left, on_right = column == right;
    if ((on_top || on_bottom) && (on_left || on_right)) {
        if (on_top) return on_left ? 0xC9 : 0xBB;
        return on_left ? 0xC8 : 0xBC;
    }
    if ((on_top || on_bottom) && column > left && column < right) return 0xCD;
    if ((on_left || on_right) && row > top && row < bottom) return 0xBA;
    return -1;
}

bool is_corner(uint8_t byte) { return byte == 0xC9 || byte == 0xBB || byte == 0xC8 || byte == 0xBC; }

// Only the first text of a page can be its box. The pointer goes into the text table, so it is
// good only until the next text is added.
const TextDef* page_box(const Reader& r) {
    if (r.page && !r.page->texts.empty() && r.page->texts[0].box) return &r.page->texts[0];
    return nullptr;
}

}  // namespace

void read_picture_row(Reader& r, const std::string& line) {
    if (!r.page) {
        error(r, "picture row before the first page");
        return;
    }
    // The caller must pass two digits and a separator: "07|..." is row 7, and the picture starts
    // at index 3.
    const int row = (line[0] - '0') * 10 + (line[1] - '0');
    if (row < 1 || row > screen_rows) {
        error(r, "row " + std::to_string(row) + " outside 1 to 25");
        return;
    }
    if (row <= r.last_picture_row) {
        error(r, "picture row " + std::to_string(row) + " out of order (after row " +
                     std::to_string(r.last_picture_row) + ")");
        return;
    }
    // Set before the content is checked, so a row with a bad character still counts for the order
    // of the rows after it.
    r.last_picture_row = row;
    r.page_has_picture = true;

    std::vector<uint32_t> chars;
    if (!decode_utf8(line.substr(3), chars)) {
        error(r, "malformed UTF-8");
        return;
    }
    while (!chars.empty() && chars.back() == ' ') chars.pop_back();
    if (chars.size() > static_cast<std::size_t>(screen_columns)) {
        // A bar in column 81 is accepted as the picture's right margin and removed; any other
        // character there is an error.
        if (chars.size() == static_cast<std::size_t>(screen_columns) + 1 && chars.back() == '|') {
            chars.pop_back();
        } else {
            error(r, "picture row runs past column 80");
            return;
        }
    }
    std::string bytes;
    if (!to_cp437(r, chars, true, bytes)) return;

    // A copy: adding texts below may move the page's text table.
    const TextDef* found_box = page_box(r);
    const bool has_box = found_box != nullptr;
    const TextDef box_copy = has_box ? *found_box : TextDef{};
    const TextDef* box = has_box ? &box_copy : nullptr;
    std::string stretch;
    int stretch_column = 0;
    // Every branch that ends a text calls this first. Trailing blanks go, and a stretch that is
    // empty stores nothing.
    auto flush = [&]() {
        while (!stretch.empty() && stretch.back() == ' ') stretch.pop_back();
        if (!stretch.empty()) {
            add_text(r, row, stretch_column, false, stretch);
        }
        stretch.clear();
    };

    const int n = static_cast<int>(bytes.size());
    int i = 0;
    while (i < n) {
        const int column = i + 1;
        const char c = bytes[i];
        if (c == '{') {
            flush();
            int close = i + 1;
            while (close < n && bytes[close] != '}') ++close;
            if (close >= n) {
                error(r, "menu item at column " + std::to_string(column) + " without its closing }");
                return;
            }
            std::string item = bytes.substr(i + 1, close - i - 1);
            if (item.empty()) {
                error(r, "empty menu item at column " + std::to_string(column));
            } else {
                // The brace takes up a column of the picture, so the item starts one further
                // right: for "{Quit}" at column 5 the text stands at column 6.
                add_text(r, row, column + 1, true, item);
            }
            i = close + 1;
            continue;
        }
        if (c == '}') {
            error(r, "} at column " + std::to_string(column) + " without its {");
            return;
        }
        if (c == '_') {
            flush();
            int end = i;
            while (end < n && bytes[end] == '_') ++end;
            // The length of the run is the width: "____" from column 12 gives a field of 4.
            r.fields.push_back(Field{row, column, end - i, r.line_no});
            i = end;
            continue;
        }
        // The character must be the right one at the right place. A side character anywhere else
        // stays ordinary text, while a corner is refused below.
        if (box && static_cast<uint8_t>(c) == frame_glyph(*box, row, column)) {
            flush();
            ++i;
            continue;
        }
        if (box && is_corner(static_cast<uint8_t>(c))) {
            // Most likely the picture's frame and the box directive disagree.
            error(r, "corner " + char_name(cp437_to_unicode(static_cast<uint8_t>(c))) + " at column " +
                         std::to_string(column) + " is not a corner of the page's box");
            return;
        }
        // Only blanks before a stretch are skipped. Those inside it are kept, so words far apart
        // on a row still form one text.
        if (c == ' ' && stretch.empty()) {
            ++i;
            continue;
        }
        if (stretch.empty()) stretch_column = column;
        stretch += c;
        ++i;
    }
    flush();
}

}  // namespace re91c::source
