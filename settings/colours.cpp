// The colour scheme made from the ten colour numbers of the settings: the
// attribute bytes every drawing routine takes its colours from.
#include <cstring>

#include "screen/screen.h"
#include "settings/options_text.h"
#include "settings/settings.h"

namespace {

constexpr int colour_count = 10;
constexpr int highest_colour = 15;

}  // namespace

// A colour number is one or two decimal digits, blanks around them allowed
// (the colour screen may leave " 9" or "9 "). Anything else is no colour.
bool parse_colour_text(const char* text, std::size_t length, int& value) {
    std::size_t first = 0;
    while (first < length && text[first] == ' ') ++first;
    std::size_t last = length;
    while (last > first && text[last - 1] == ' ') --last;
    if (first == last) return false;
    int number = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + (text[i] - '0');
    }
    if (number > highest_colour) return false;
    value = number;
    return true;
}

int colour_number(int which_1_based) {
    if (which_1_based < 1 || which_1_based > colour_count) return 0;
    const char* text = settings.colour_numbers[which_1_based - 1];
    int value = 0;
    if (!parse_colour_text(text, strnlen(text, sizeof settings.colour_numbers[0]), value)) return 0;
    return value;
}

void derive_colours() {
    // A bright background would be the blink bit, so backgrounds drop to
    // their dark half.
    int background = colour_number(1);
    if (background > 7) background -= 8;
    const int screen_background = background << 4;
    colours.screen_background = static_cast<uint8_t>(screen_background);
    colours.attr_screen_text = static_cast<uint8_t>(colour_number(2) + screen_background);
    colours.attr_screen_bright = static_cast<uint8_t>(colour_number(3) + screen_background);
    colours.attr_entry = static_cast<uint8_t>(colour_number(4) + screen_background);
    colours.attr_message = static_cast<uint8_t>(colour_number(5) + screen_background);
    colours.attr_status = static_cast<uint8_t>(colour_number(6) + screen_background);
    colours.attr_blank = static_cast<uint8_t>(screen_background + 7);

    int window = colour_number(7);
    if (window > 7) window -= 8;
    const int window_background = window << 4;
    colours.window_background = static_cast<uint8_t>(window_background);
    colours.attr_window_text = static_cast<uint8_t>(colour_number(8) + window_background);
    colours.attr_window_bright = static_cast<uint8_t>(colour_number(9) + window_background);
    colours.attr_window_frame = static_cast<uint8_t>(colour_number(10) + window_background);

    // The key labels show the entry colours reversed.
    int label = colours.attr_entry - screen_background;
    if (label >= 8) label -= 8;
    colours.attr_key_label = static_cast<uint8_t>((label << 4) + (screen_background >> 4));

    // The selection bar is the window bright colour on black, or black on
    // grey when the windows are black already.
    if (window_background == 0)
        colours.attr_selection = 0x70;
    else
        colours.attr_selection = static_cast<uint8_t>(colours.attr_window_bright - window_background);
}
