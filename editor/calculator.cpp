// The pop-up calculator: a four-function calculator in dollars and cents
// with a memory, in a window over the form, whose result can be carried
// into the line the user came from.
#include <cstdlib>
#include <cstring>

#include "calc/calc.h"
#include <cstdint>

#include "editor/editor.h"
#include "forms/forms.h"
#include "screen/screen.h"
#include "settings/settings.h"

namespace {
// The rows the help screen draws over.
constexpr int help_top = 3;
constexpr int help_bottom = 22;
constexpr int help_rows = help_bottom - help_top + 1;
}  // namespace

namespace {

constexpr int calculator_page = 7;
constexpr int bound_lines = 4;  // memory, result, entry, operation

// An amount as entry text. An amount too long for the entry (a memory that
// has grown past what the entry shows) becomes a field of "*", which reads
// as 0, rather than running past the entry.
void amount_into_entry(int32_t cents, char* entry)
{
    char text[24];
    format_fixed(cents, text, calculator_entry_width, 2);
    if (std::strlen(text) > static_cast<std::size_t>(calculator_entry_width)) {
        std::memset(entry, '*', calculator_entry_width);
        entry[calculator_entry_width] = 0;
        return;
    }
    std::memcpy(entry, text, calculator_entry_width + 1);
}

// The memory adds results up without a limit of its own: repeated adds stop
// at the ends of the 32-bit range instead of overflowing.
int32_t memory_sum(int64_t memory, int64_t change)
{
    int64_t sum = memory + change;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

// Where the four lines of the calculator screen keep their values while
// the screen is read: each line gets the storage its type letter asks for,
// so a line of any width or letter is bound safely.
struct Slot {
    int32_t number = 0;
    int16_t small = 0;
    char character = ' ';
    char text[edit_buffer_size] = "";
};

bool four_byte_letter(char letter)
{
    return letter == '$' || letter == 'Z' || letter == 'X' || letter == 'N' || letter == '%' ||
           letter == '@';
}

void fill_blanks(char* text, int width)
{
    std::memset(text, ' ', static_cast<std::size_t>(width));
    text[width] = 0;
}

struct Binding {
    Slot slots[bound_lines];
    int first = 0;  // the first line of the calculator screen
    int count = 0;  // lines the screen has (at most four)

    LineDef& line(int i) { return forms.line_defs[first + i]; }

    void bind()
    {
        const FormEntry& screen = forms.form_table[0];
        first = screen.page_first_line[calculator_page];
        count = screen.page_first_line[calculator_page + 1] - first;
        if (count > bound_lines) count = bound_lines;
        if (count < 0) count = 0;
        for (int i = 0; i < count; ++i) {
            char letter = type_letter(line(i).type_byte);
            Slot& slot = slots[i];
            if (four_byte_letter(letter)) bind_screen_line(first + i, &slot.number, '$', sizeof slot.number);
            else if (letter == 'I') bind_screen_line(first + i, &slot.small, 'I', sizeof slot.small);
            else if (letter == 'B' || letter == 'Y') bind_screen_line(first + i, &slot.character, 'B', 1);
            else bind_screen_line(first + i, slot.text, 'A', sizeof slot.text);
        }
    }

    // A number of cents into a slot: amounts as they are, a text in
    // dollars, a character its first one.
    void put_cents(int i, int32_t cents)
    {
        LineDef& def = line(i);
        char letter = type_letter(def.type_byte);
        if (four_byte_letter(letter)) {
            slots[i].number = letter == 'N' ? cents / 100 : cents;
        } else if (letter == 'I') {
            slots[i].small = static_cast<int16_t>(cents / 100);
        } else if (letter == 'A') {
            int width = def.width < edit_buffer_size ? def.width : edit_buffer_size - 1;
            char formatted[edit_buffer_size];
            format_fixed(cents, formatted, width, 2);
            copy_bounded(slots[i].text, formatted, width);
        }
    }

    void put_text(int i, const char* value)
    {
        LineDef& def = line(i);
        char letter = type_letter(def.type_byte);
        if (letter == 'A') {
            int width = def.width < edit_buffer_size ? def.width : edit_buffer_size - 1;
            fill_blanks(slots[i].text, width);
            int length = static_cast<int>(std::strlen(value));
            if (length > width) length = width;
            std::memcpy(slots[i].text, value, static_cast<std::size_t>(length));
        } else if (letter == 'B' || letter == 'Y') {
            slots[i].character = value[0];
        } else if (four_byte_letter(letter)) {
            slots[i].number = parse_amount(value, letter);
        }
    }

    // The entry as the user left it, as dollars text of the entry's width.
    void get_entry(char* entry)
    {
        fill_blanks(entry, calculator_entry_width);
        if (count < 3) return;
        LineDef& def = line(2);
        char letter = type_letter(def.type_byte);
        if (letter == 'A') {
            int length = static_cast<int>(std::strlen(slots[2].text));
            if (length > calculator_entry_width) length = calculator_entry_width;
            std::memcpy(entry, slots[2].text, static_cast<std::size_t>(length));
        } else if (four_byte_letter(letter)) {
            int32_t cents = letter == 'N' ? slots[2].number * 100 : slots[2].number;
            if (cents != 0) amount_into_entry(cents, entry);
        }
    }

    // The slots live only while the calculator runs.
    void unbind()
    {
        for (int i = 0; i < count; ++i) line(i).value = nullptr;
    }

    void show(const CalculatorState& state)
    {
        if (count > 0) put_cents(0, state.memory);
        if (count > 1) put_cents(1, state.result);
        if (count > 2) put_text(2, state.entry);
        char operation[2] = {state.operation, 0};
        if (count > 3) put_text(3, operation);
    }
};

void set_calculator_keys()
{
    clear_screen_keys();
    const int16_t labels[11] = {0, 1, 13, 14, 15, 16, 17, 18, 0, 19, 20};
    for (int i = 1; i <= 10; ++i) keys.fkey_labels[i] = labels[i];
    const int extra[] = {key::esc, '+', '-', '*', '=', '/', key::enter};
    for (int k : extra) add_screen_key(k);
    keys.page_keys_accepted = 0;
    shell.end_of_screen_key = 0;
    draw_key_bar();
}

}  // namespace

// The entry as the calculator shows it: blanks around digits with at most
// one ".", and a "-" before them. Anything else (a word the conversion of
// numbers would take, as NAN or INF, an exponent, a second point) is no
// number of the calculator's.
static bool entry_is_number(const char* text)
{
    const char* p = text;
    while (*p == ' ') ++p;
    if (*p == '-') ++p;
    bool point = false;
    for (; *p != '\0' && *p != ' '; ++p) {
        if (*p == '.' && !point) point = true;
        else if (*p < '0' || *p > '9') return false;
    }
    while (*p == ' ') ++p;
    return *p == '\0';
}

void apply_operation(char operation, char* entry, int32_t& result)
{
    char text[calculator_entry_width + 1];
    copy_bounded(text, entry, calculator_entry_width);
    if (!entry_is_number(text)) {
        show_message(2);
        fill_blanks(entry, calculator_entry_width);
        return;
    }
    double x = std::strtod(text, nullptr);
    double e = x * 100.0;
    double r = result;
    switch (operation) {
    case '+': r = r + e; break;
    case '-': r = r - e; break;
    case '*': r = r * (e * 0.01); break;
    case '/':
        if (e != 0.0) r = r / (e * 0.01);
        break;
    default: break;
    }
    // Written so that a result that is no number at all is refused too.
    if (!(r <= calculator_result_high && r >= calculator_result_low)) show_message(42);
    // Halves of a cent round away from zero, so a negative result is as
    // exact as a positive one.
    else result = static_cast<int32_t>(r < 0 ? r - 0.5 : r + 0.5);
    fill_blanks(entry, calculator_entry_width);
}

int calculator(int32_t& transfer)
{
    CalculatorState state;
    char kept_whole_dollars = settings.whole_dollars;
    int16_t kept_end_key = shell.end_of_screen_key;
    settings.whole_dollars = 'N';
    Binding binding;
    auto finish = [&] {
        select_form(0);
        binding.unbind();
        settings.whole_dollars = kept_whole_dollars;
        shell.end_of_screen_key = kept_end_key;
    };

    video.current_attribute = colours.attr_window_text;
    clear_window(0, 8, 27, 20, 51);
    bool with_texts = true;
    for (;;) {
        if (with_texts) {
            select_form(0);
            binding.bind();
            set_calculator_keys();
        }
        if (state.operation == ' ') {
            state.result = 0;
            state.operation = '+';
        }
        binding.show(state);
        select_form(0);
        video.current_attribute = colours.attr_window_text;
        draw_page(0, calculator_page, with_texts ? 1 : 0);
        with_texts = false;

        int key = screen_input(0, calculator_page);
        binding.get_entry(state.entry);
        switch (key) {
        case key::enter:
        case '=':
            apply_operation(state.operation, state.entry, state.result);
            state.transfer = state.result;
            state.operation = '+';
            break;
        case '+':
        case '-':
        case '*':
        case '/':
            apply_operation(state.operation, state.entry, state.result);
            state.transfer = state.result;
            state.operation = static_cast<char>(key);
            break;
        case key::f1: {
            // Help covers the form under the calculator too: all of it
            // comes back afterwards.
            uint8_t under[help_rows * platform::screen_columns * 2];
            save_window(help_top, 1, help_bottom, platform::screen_columns, under);
            show_help_screen();
            restore_window(help_top, 1, help_bottom, platform::screen_columns, under);
            with_texts = true;
            break;
        }
        case key::f2: fill_blanks(state.entry, calculator_entry_width); break;
        case key::f3: state.memory = 0; break;
        case key::f4:
            state.result = 0;
            fill_blanks(state.entry, calculator_entry_width);
            break;
        case key::f5:
            state.memory = memory_sum(state.memory, state.result);
            state.result = 0;
            break;
        case key::f6:
            state.memory = memory_sum(state.memory, -static_cast<int64_t>(state.result));
            state.result = 0;
            break;
        case key::f7: amount_into_entry(state.memory, state.entry); break;
        case key::f9:
            finish();
            transfer = round_to_dollars(state.transfer);
            return 1;
        case key::esc:
        case key::f10:
            finish();
            return 0;
        default: break;
        }
    }
}

void calculate_into_line(int form, int line)
{
    // Asked before the calculator covers the line's marker.
    select_form(form);
    const bool calculated = calculated_line(forms.line_defs[line]);
    int32_t transfer = 0;
    if (!calculator(transfer)) return;
    select_form(form);
    LineDef& def = forms.line_defs[line];
    if (!def.value) return;
    if (calculated) {
        refuse_calculated_line();
        return;
    }
    char letter = type_letter(def.type_byte);
    int32_t value;
    if (letter == '$' || letter == 'Z' || letter == 'X') value = transfer;
    else if (letter == 'N') value = transfer / 100;
    else return;
    // A result the line cannot take leaves the line as it was.
    if (!line_takes_value(def, value)) return;
    std::memcpy(def.value, &value, sizeof value);
    // A transferred value is a change like a typed one: leaving asks first.
    shell.return_saved = 0;
}
