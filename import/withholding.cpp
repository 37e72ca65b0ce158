// The withholding of the federal wage statements, summed by state and
// locality: a state code or locality line names the place, and the wage and
// tax lines after it add to the sum of that place when it is New York
// State, New York City or Yonkers. Letter case does not matter.
#include <cstdint>
#include <cstring>

#include "import/import.h"

ImportState import_state;

void reset_import_state() { import_state = ImportState{}; }

namespace {

constexpr int state_code_size = 2;
constexpr int amount_size = 4;

constexpr const char* state_names[] = {"NY", "XX"};
constexpr const char* city_names[] = {"NY       ", "NYC      ", "NEW YORK "};
constexpr const char* yonkers_names[] = {"YK       ", "YONKERS  "};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The place compared as a text, letter case ignored.
bool place_is(const char* name)
{
    const char* p = import_state.place;
    for (; *p && *name; ++p, ++name)
        if (upper(*p) != *name) return false;
    return *p == 0 && *name == 0;
}

template <std::size_t N>
bool place_is_one_of(const char* const (&names)[N])
{
    for (const char* name : names)
        if (place_is(name)) return true;
    return false;
}

void set_place(const uint8_t* value, int count)
{
    std::memcpy(import_state.place, value, static_cast<std::size_t>(count));
    import_state.place[count] = 0;
}

int32_t amount_of(const uint8_t* value)
{
    uint32_t v = static_cast<uint32_t>(value[0]) | (static_cast<uint32_t>(value[1]) << 8) |
                 (static_cast<uint32_t>(value[2]) << 16) | (static_cast<uint32_t>(value[3]) << 24);
    return static_cast<int32_t>(v);
}

}  // namespace

Money add_money(Money sum, int32_t value)
{
    int64_t total = static_cast<int64_t>(sum) + value;
    if (total > INT32_MAX) return INT32_MAX;
    if (total < INT32_MIN) return INT32_MIN;
    return static_cast<Money>(total);
}

bool take_withholding(char value_class, const uint8_t* value, int size)
{
    switch (value_class) {
    case 'S':
        if (size < state_code_size) return false;
        set_place(value, state_code_size);
        return true;
    case 'L':
        if (size < place_size) return false;
        set_place(value, place_size);
        return true;
    default: break;
    }
    if (size < amount_size) return false;
    const int32_t amount = amount_of(value);
    const bool state = place_is_one_of(state_names);
    switch (value_class) {
    case 'W':
        if (state) import_state.state_wages = add_money(import_state.state_wages, amount);
        break;
    case 'T':
        if (state) import_state.state_withheld = add_money(import_state.state_withheld, amount);
        break;
    case 'U':
        if (place_is_one_of(city_names))
            import_state.city_withheld = add_money(import_state.city_withheld, amount);
        else if (place_is_one_of(yonkers_names))
            import_state.yonkers_withheld = add_money(import_state.yonkers_withheld, amount);
        break;
    default: break;
    }
    return true;
}
