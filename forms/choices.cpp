// The highlight-bar readers of menu pages: moving over a page's selectable
// items, drawing one item, and reading a choice by key letter (pick_choice)
// or by item index (pick_item). The items are the text items of the
// program-screen slot, the current tables after select_form(0).
#include "forms/forms.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {

// F = page_first_text[p], E = page_first_text[p + 1] (one past the page's
// last item), L = the last text item of the whole program screen.
struct PageRange {
    int first;
    int end;
    int last;
};

PageRange page_range(int page) {
    const FormEntry& entry = forms.form_table[0];
    if (page < 0 || page > max_page_number) return {0, 0, -1};
    return {entry.page_first_text[page], entry.page_first_text[page + 1], entry.last_text};
}

bool item_exists(const PageRange& r, int index) {
    return forms.text_items != nullptr && index >= 0 && index <= r.last &&
           index < max_table_records;
}

bool selectable(const PageRange& r, int index) {
    return item_exists(r, index) && text_is_menu(forms.text_items[index]);
}

bool inside_page(const PageRange& r, int index) { return index >= r.first && index < r.end; }

const char* item_text(int index) {
    const char* text = forms.text_items[index].text;
    return text != nullptr ? text : "";
}

uint8_t key_letter(int index) { return static_cast<uint8_t>(item_text(index)[0]); }

void draw_item(int index, uint8_t attribute) {
    const TextItem& item = forms.text_items[index];
    draw_choice(index, attribute, text_row(item), item.column);
}

// The menus' function keys stand for the digits of their items.
int choice_digit(int key) {
    switch (key) {
    case key::f8: return '1';
    case key::alt_d: return '2';
    case key::f2: return '3';
    case key::f7: return '4';
    case '+':
    case key::f11_choice: return '5';
    case key::alt_t: return '6';
    case key::alt_s: return '7';
    case key::alt_f: return '8';
    case key::f3: return '9';
    default: return key;
    }
}

}  // namespace

int first_choice(int page) {
    const PageRange r = page_range(page);
    for (int i = r.first; i <= r.end; ++i)
        if (selectable(r, i)) return i;
    return r.end + 1;
}

int last_choice(int page) {
    const PageRange r = page_range(page);
    for (int i = r.end - 1; i >= r.first; --i)
        if (selectable(r, i)) return i;
    return r.first - 1;  // no selectable item on the page
}

int next_choice(int page, int index) {
    const PageRange r = page_range(page);
    int i = index;
    // One full turn over the screen's items at most.
    for (int steps = 0; steps <= r.last + 1; ++steps) {
        ++i;
        if (i > r.last) i = 0;
        if (selectable(r, i)) return inside_page(r, i) ? i : first_choice(page);
    }
    return first_choice(page);
}

int prev_choice(int page, int index) {
    const PageRange r = page_range(page);
    for (int i = index - 1; i >= 0; --i)
        if (selectable(r, i)) return inside_page(r, i) ? i : last_choice(page);
    return last_choice(page);
}

int next_on_row(int page, int index) {
    const PageRange r = page_range(page);
    if (!item_exists(r, index) || r.end < r.first) return first_choice(page);
    const int row = text_row(forms.text_items[index]);
    int i = index;
    for (int steps = 0; steps <= r.end - r.first + 1; ++steps) {
        ++i;
        if (i > r.end) i = r.first;
        if (i == index) return index;
        if (selectable(r, i) && text_row(forms.text_items[i]) == row)
            return inside_page(r, i) ? i : first_choice(page);
    }
    return first_choice(page);
}

int prev_on_row(int page, int index) {
    const PageRange r = page_range(page);
    if (!item_exists(r, index) || r.end <= r.first) return first_choice(page);
    const int row = text_row(forms.text_items[index]);
    int i = index;
    for (int steps = 0; steps <= r.end - r.first + 1; ++steps) {
        --i;
        if (i < r.first) i = r.end - 1;
        if (i == index) return index;
        if (selectable(r, i) && text_row(forms.text_items[i]) == row)
            return inside_page(r, i) ? i : first_choice(page);
    }
    return first_choice(page);
}

void draw_choice(int index, uint8_t attribute, int row, int column) {
    if (forms.text_items == nullptr || index < 0 || index >= max_table_records) return;
    video.current_attribute = attribute;
    put_char(row, column - 1, ' ');
    const char* text = item_text(index);
    for (int i = 0; text[i] != '\0';) {
        // "<", count, character: the character count times.
        if (text[i] == '<' && text[i + 1] != '\0' && text[i + 2] != '\0') {
            const int count = static_cast<uint8_t>(text[i + 1]);
            put_char_repeat(row, column, static_cast<uint8_t>(text[i + 2]), count);
            column += count;
            i += 3;
        } else {
            put_char(row, column, static_cast<uint8_t>(text[i]));
            ++column;
            ++i;
        }
    }
    put_char(row, column, ' ');
}

namespace {

// The first selectable item of the page, in next_choice order, whose key
// letter is the given byte; -1 when there is none.
int find_choice(int page, uint8_t letter) {
    const PageRange r = page_range(page);
    const int first = first_choice(page);
    const int last = last_choice(page);
    if (last < r.first) return -1;  // nothing to choose on this page
    int i = first;
    for (int steps = 0; steps <= r.last + 1; ++steps) {
        if (selectable(r, i) && key_letter(i) == letter) return i;
        if (i == last) break;
        i = next_choice(page, i);
    }
    return -1;
}

}  // namespace

int choice_with_letter(int page, char letter) { return find_choice(page, static_cast<uint8_t>(letter)); }

int pick_choice(int page) {
    const PageRange r = page_range(page);
    int current = keys.remembered_choice != 0 ? keys.remembered_choice : first_choice(page);
    for (;;) {
        // Only the page's own items are drawn: a page without choices has
        // no bar to show.
        const bool drawable = item_exists(r, current) && inside_page(r, current);
        if (drawable) draw_item(current, colours.attr_selection);
        wait_key();
        int k = read_key(true);
        const bool screen_key = classify_key(k) == -1;
        if (screen_key) k = choice_digit(k);
        if (k != key::enter && drawable) {
            draw_item(current, colours.attr_window_text);
            const TextItem& item = forms.text_items[current];
            video.current_attribute = colours.attr_window_bright;
            put_char(text_row(item), item.column, key_letter(current));
        }
        switch (k) {
        case key::tab:
        case key::right:
        case key::down:
            current = next_choice(page, current);
            break;
        case key::shift_tab:
        case key::up:
        case key::left:
            current = prev_choice(page, current);
            break;
        case key::home:
            current = first_choice(page);
            break;
        case key::end:
            current = last_choice(page);
            break;
        case key::enter:
            keys.remembered_choice = static_cast<int16_t>(current);
            // The key letter comes back as a signed byte; with nothing to
            // choose on the page, Enter comes back as itself.
            return drawable ? static_cast<int8_t>(key_letter(current)) : key::enter;
        case key::esc:
        case key::f10:
            keys.remembered_choice = static_cast<int16_t>(current);
            return k;
        default: {
            if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
            const int found = find_choice(page, static_cast<uint8_t>(k & 0xFF));
            if (found >= 0) {
                if (drawable) draw_item(current, colours.attr_window_text);
                draw_item(found, colours.attr_selection);
                keys.remembered_choice = static_cast<int16_t>(found);
                return k;
            }
            // No choice begins with it. The screen's own keys (help, the
            // yes and no keys) and digits go back to the caller, which acts
            // on them or reports an invalid value; anything else is ignored.
            if (screen_key || (k >= '0' && k <= '9')) {
                keys.remembered_choice = static_cast<int16_t>(current);
                return k;
            }
            break;
        }
        }
    }
}

int pick_item(int page) {
    const PageRange r = page_range(page);
    // Highlights that stay readable whatever the window colours are.
    uint8_t style2_highlight;
    uint8_t other_highlight;
    if (colours.window_background == 0) {
        style2_highlight = 0x70;
        const uint8_t fg = colours.attr_window_bright & 0x0F;
        if (video.display_kind == 'M') other_highlight = 0x78;
        else if (fg == 7) other_highlight = 0x7F;
        else other_highlight = static_cast<uint8_t>(fg + 0x70);
    } else {
        const uint8_t text_fg = colours.attr_window_text & 0x0F;
        const uint8_t bright_fg = colours.attr_window_bright & 0x0F;
        style2_highlight = text_fg == 0 ? 0x07 : text_fg;
        other_highlight = bright_fg == 0 ? 0x0F : bright_fg;
    }

    int current = keys.remembered_choice != 0 ? keys.remembered_choice : first_choice(page);
    for (;;) {
        const bool drawable = item_exists(r, current) && inside_page(r, current);
        const bool style2 = drawable && text_style(forms.text_items[current]) == 2;
        if (drawable) draw_item(current, style2 ? style2_highlight : other_highlight);
        wait_key();
        const int k = read_key(true);
        if (drawable)
            draw_item(current, style2 ? colours.attr_window_text : colours.attr_window_bright);
        switch (k) {
        case key::tab:
        case key::right:
            current = next_on_row(page, current);
            break;
        case key::shift_tab:
        case key::left:
            current = prev_on_row(page, current);
            break;
        case key::down:
            current = next_choice(page, current);
            break;
        case key::up:
            current = prev_choice(page, current);
            break;
        case key::home:
            current = first_choice(page);
            break;
        case key::end:
            current = last_choice(page);
            break;
        case key::enter:
            keys.remembered_choice = static_cast<int16_t>(current);
            return current;
        case key::esc:
        case key::f10:
            keys.remembered_choice = static_cast<int16_t>(current);
            return -1;
        default:
            break;
        }
    }
}
