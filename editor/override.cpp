// The override of a calculated line (F9): the user's value stays and the
// calculations leave the line alone while bit 7 of its link byte is set.
// A calculated line carries a fixed "C" three columns left of its field;
// an overridden one shows "O" there.
#include "editor/editor.h"
#include "forms/forms.h"
#include "screen/screen.h"

namespace {
constexpr uint8_t override_bit = 0x80;
constexpr int mark_offset = 3;
}  // namespace

void override_line(int line)
{
    if (line < 0 || line > max_table_records || !forms.line_links) return;
    const LineDef& def = forms.line_defs[line];
    int column = def.column - mark_offset;
    if (column < 1) return;
    uint8_t mark = read_screen_char(def.row, column);
    if (mark != 'C' && mark != 'O') return;
    forms.line_links[line] ^= override_bit;
    if (forms.line_links[line] & override_bit) {
        video.current_attribute = colours.attr_screen_bright;
        put_char(def.row, column, 'O');
    } else {
        video.current_attribute = colours.attr_screen_text;
        put_char(def.row, column, 'C');
    }
}
