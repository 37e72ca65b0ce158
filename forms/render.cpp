// Drawing one page of a definition: the fixed texts with their boxes, runs
// and dictionary words, then the values of the entry lines with their
// markers.
#include <cstring>

#include "forms/forms.h"
#include "screen/screen.h"

// Turns one page into screen cells. draw_page draws the fixed texts first, when asked, and then
// the values, so a value lands on top of any box or background under it. The colour passes through
// the shared video.current_attribute, which is set before the calls that draw and is mostly left
// changed afterwards. Page p owns the items from its own start index up to the start index of page
// p + 1, so the page tables need one entry beyond the last page.
static uint8_t style_attribute(int style)
{
    switch (style) {
    case 1: return colours.attr_screen_bright;
    case 2: return colours.attr_window_text;
    case 3: return colours.attr_window_bright;
    default: return colours.attr_screen_text;
    }
}

// All four edges belong to the box. The area is cleared before the frame is drawn, since clearing
// afterwards would wipe the frame. The frame colour is still current on return, so the caller has
// to set its own again.
void draw_box(int top, int left, int bottom, int right)
{
    video.current_attribute = colours.attr_window_text;
    clear_window(0, top, left, bottom, right);
    video.current_attribute = colours.attr_window_frame;
    // Columns between the corners: left 10 and right 20 give 9. Adjacent or equal edges give 0 or
    // -1, and then no horizontal run is drawn.
    int inner = right - left - 1;
    put_char(top, left, 0xC9);
    put_char(bottom, left, 0xC8);
    if (inner > 0) {
        put_char_repeat(top, left + 1, 0xCD, inner);
        put_char_repeat(bottom, left + 1, 0xCD, inner);
    }
    put_char(top, right, 0xBB);
    put_char(bottom, right, 0xBC);
    for (int row = top + 1; row < bottom; ++row) {
        put_char(row, left, 0xBA);
        put_char(row, right, 0xBA);
    }
}

// A place that is not a digit counts as 0, so " 7" gives 7 but "7 " gives 70. Both bytes must be
// readable.
static int two_digits(const unsigned char* p)
{
    int high = (p[0] >= '0' && p[0] <= '9') ? p[0] - '0' : 0;
    int low = (p[1] >= '0' && p[1] <= '9') ? p[1] - '0' : 0;
    return high * 10 + low;
}

void draw_texts(int n, int p)
{
    const FormEntry& entry = forms.form_table[n];
    if (p < 0 || p > max_page_number) return;
    int first = entry.page_first_text[p];
    int end = entry.page_first_text[p + 1];
    for (int i = first; i < end; ++i) {
        const TextItem& item = forms.text_items[i];
        int row = text_row(item);
        int column = item.column;
        // Blanks columns 20 to 60 of row 1 first, so a shorter heading leaves no tail of a longer
        // one.
        if (row == 1) {
            video.current_attribute = colours.attr_blank;
            clear_window(0, 1, 20, 1, 60);
        }
        uint8_t attribute = style_attribute(text_style(item));
        bool menu_first = text_is_menu(item) && !(n == 0 && p == 17);
        video.current_attribute = menu_first ? colours.attr_window_bright : attribute;
        const unsigned char* t = reinterpret_cast<const unsigned char*>(item.text);
        while (t && *t) {
            unsigned char c = *t;
            if (c == '@' && i == first) {
                // A box needs its twelve bytes; a text cut short draws none.
                if (std::strlen(reinterpret_cast<const char*>(t)) < 13) break;
                // The numbers sit at offsets 2, 5, 8 and 11, with one byte skipped before each: "@
                // 05 10 12 70" frames rows 5 to 12 and columns 10 to 70. Only the page's first
                // text can do this; elsewhere "@" is drawn as a character.
                draw_box(two_digits(t + 2), two_digits(t + 5), two_digits(t + 8),
                         two_digits(t + 11));
                video.current_attribute = attribute;
                // The column does not move, so text after the box data still starts at the item's
                // own column.
                t += 13;
                continue;
            }
            // A run is three bytes: "<", the count as a raw byte value, and the character to
            // repeat. If either of the last two is zero the text ends here, as stepping on by
            // three could pass the terminator.
            if (c == '<') {
                if (!t[1] || !t[2]) break;
                put_char_repeat(row, column, t[2], t[1]);
                column += t[1];
                t += 3;
            } else if (c >= 0x7F && c <= 0xAF) {
                const char* word = expand_word(c);
                put_text(row, column, word);
                // One byte of text takes as many columns as its word has letters.
                column += static_cast<int>(std::strlen(word));
                ++t;
            } else {
                put_char(row, column, c);
                ++column;
                ++t;
            }
            // Only the first piece of a menu text is bright, be it a character, a run or a whole
            // word.
            if (menu_first) {
                menu_first = false;
                video.current_attribute = colours.attr_window_text;
            }
        }
    }
}

static int32_t read_int32(const void* value)
{
    int32_t v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

static int16_t read_int16(const void* value)
{
    int16_t v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

// The value of a line as it is shown, into buffer (at least 160 bytes).
static void format_value(int n, int p, const LineDef& line, char* buffer)
{
    int width = line.width;
    const void* value = line.value;
    char letter = type_letter(line.type_byte);
    // A line without a variable shows blanks; refuse_line relies on this when it sets the value to
    // null.
    if (!value) {
        fill_text(buffer, ' ', width);
        return;
    }
    switch (letter) {
    case '$':
    case '%': {
        int32_t v = read_int32(value);
        if (v == 0) fill_text(buffer, ' ', width);
        else format_fixed(v, buffer, width, 2);
        break;
    }
    case 'Z':
    case '@': {
        int32_t v = read_int32(value);
        if (v == 0) {
            fill_text(buffer, ' ', width);
            // Right-aligned: at width 10 the digits take positions 6 to 9. Below width 4 the text
            // is longer than the field, and draw_page then shows "*" instead.
            if (width >= 4) std::memcpy(buffer + width - 4, "0.00", 4);
            else std::strcpy(buffer, "0.00");
        } else {
            format_fixed(v, buffer, width, 2);
        }
        break;
    }
    case 'N': format_fixed(read_int32(value), buffer, width, 0); break;
    case 'X': {
        int32_t v = read_int32(value);
        if (v == 0) fill_text(buffer, ' ', width);
        else format_dollars(v, buffer, width);
        break;
    }
    case 'I': {
        format_int(read_int16(value), buffer, width);
        // Only trailing blanks become "_", so "12  " turns into "12__".
        for (int k = static_cast<int>(std::strlen(buffer)) - 1; k >= 0 && buffer[k] == ' '; --k)
            buffer[k] = '_';
        break;
    }
    default: {  // "A"
        const char* text = static_cast<const char*>(value);
        // A text the user cannot type into shows its blanks as blanks, and
        // a longer one (a form's title) ends at a whole word.
        const bool read_only = line_protected(line);
        int length = 0;
        if (read_only) {
            length = word_cut_length(text, width);
        } else {
            while (length < width && text[length]) ++length;
        }
        std::memcpy(buffer, text, static_cast<std::size_t>(length));
        buffer[length] = 0;
        bool keep_blanks =
            read_only || (n == 0 && p == 12 && std::strcmp(forms.screen_file_name, "NYSCRN1.S91") == 0);
        if (keep_blanks) {
            while (length < width) buffer[length++] = ' ';
            buffer[length] = 0;
        } else {
            // Blanks between words stay, and a text shorter than the field is not padded: "AB  "
            // in a field of 6 gives "AB__".
            for (int k = length - 1; k >= 0 && buffer[k] == ' '; --k) buffer[k] = '_';
        }
        break;
    }
    }
}

namespace {
constexpr int heading_page = 1;
constexpr int heading_last_column = 65;  // the clock takes the rest of row 1
}  // namespace

// The line tables belong to the current form, so form n must be selected first, as screen_input
// does. With with_texts 0 only markers and values are redrawn, which is enough after a refused
// entry is put back.
void draw_page(int n, int p, int with_texts)
{
    if (p < 0 || p > max_page_number) return;
    // The heading of the program screens owns row 1 up to the clock: a
    // longer title drawn there before (a form's) goes with it.
    if (with_texts && n == 0 && p == heading_page) {
        const uint8_t kept = video.current_attribute;
        video.current_attribute = colours.attr_blank;
        // Must come before draw_texts, or it would erase the new heading.
        clear_window(0, 1, 1, 1, heading_last_column);
        video.current_attribute = kept;
    }
    if (with_texts) draw_texts(n, p);
    const FormEntry& entry = forms.form_table[n];
    int first = entry.page_first_line[p];
    int end = entry.page_first_line[p + 1];
    char buffer[160];
    for (int k = first; k < end; ++k) {
        const LineDef& line = forms.line_defs[k];
        uint8_t link = forms.line_links ? forms.line_links[k] : 0;
        if (link != 0) {
            video.current_attribute = colours.attr_screen_bright;
            // The marker stands three columns left of the field: "*" for links 1 to 127, "O" from
            // 128 up.
            put_char(line.row, line.column - 3, link >= 128 ? 'O' : '*');
        }
        video.current_attribute = line_bright(line) ? colours.attr_window_bright : colours.attr_entry;
        char letter = type_letter(line.type_byte);
        // These values are a single character without a terminator, so they bypass format_value
        // and its string handling.
        if (letter == 'B' || letter == 'Y') {
            const char* value = static_cast<const char*>(line.value);
            put_char(line.row, line.column, value ? static_cast<uint8_t>(value[0]) : ' ');
            continue;
        }
        format_value(n, p, line, buffer);
        // A field takes its width, no more: a number too long for it shows
        // as "*" across the field, so no digit is left beyond its end.
        if (letter != 'A' && std::strlen(buffer) > static_cast<std::size_t>(line.width))
            fill_text(buffer, '*', line.width);
        put_text(line.row, line.column, buffer);
    }
}
