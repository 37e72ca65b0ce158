// The block of amounts that form calculations pass to each other across
// forms (minimum tax, attachment lines, form 9 credits, estimated payments,
// the per-copy results of the NYC and Yonkers nonresident earnings taxes).
// The return file keeps it as a 146-byte image, written and read here field
// by field in little-endian order.
#include <algorithm>
#include <cstring>

#include "forms/forms.h"

// Holds the live set of carried amounts and moves it to and from its byte image. One template,
// walk_fields, fixes the field order. The serialise and deserialise functions pass it visitors
// that write through an ImageWriter or fill fields from an ImageReader, so both directions share
// one layout. Clearing is separate: one function zeroes the whole block, the other resets the
// form-level amounts and as many per-copy slots as the copy counts ask for.
CarriedValues carried_values;

namespace {

// Form numbers whose copies keep per-copy slots.
constexpr int nyc_earnings_form = 5;
constexpr int yonkers_earnings_form = 6;

// Appends to a fixed-size image at a running position. A byte that would fall past the end is
// dropped, so a walk that is too long cannot write outside the span.
class ImageWriter {
public:
    explicit ImageWriter(std::span<uint8_t, carried_values_size> out) : out_(out) {}
    void money(Money value)
    {
        // Unsigned bits make the shifts independent of the sign: -2 goes out as FE FF FF FF.
        uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            byte(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void byte(uint8_t value)
    {
        if (at_ < out_.size())
            out_[at_++] = value;
    }
    std::size_t at() const { return at_; }

private:
    std::span<uint8_t, carried_values_size> out_;
    std::size_t at_ = 0;
};

// Mirror of ImageWriter: it consumes bytes from the front and gives 0 once the image is used up.
class ImageReader {
public:
    explicit ImageReader(std::span<const uint8_t, carried_values_size> in) : in_(in) {}
    Money money()
    {
        uint32_t bits = 0;
        // Each byte is widened to 32 bits before the shift, so a top byte of 80 or more does not
        // shift into the sign of an int.
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(byte()) << (8 * i);
        return static_cast<Money>(bits);
    }
    uint8_t byte() { return at_ < in_.size() ? in_[at_++] : 0; }

private:
    std::span<const uint8_t, carried_values_size> in_;
    std::size_t at_ = 0;
};

// One walk over the fields in image order serves both directions.
template <typename Visit, typename Values>
void walk_fields(Values& v, Visit&& visit_money, auto&& visit_char)
{
    // The order of these calls is the file layout. The nine single amounts fill bytes 0 to 35, so
    // estimate_payments starts at byte 36; moving or inserting a call shifts every later field and
    // makes existing images read wrongly.
    visit_money(v.min_tax_state);
    visit_money(v.min_tax_city);
    visit_money(v.attach_line_0);
    visit_money(v.attach_line_1);
    visit_money(v.attach_line_2);
    visit_money(v.attach_line_3);
    visit_money(v.attach_line_5);
    visit_money(v.credit9_first);
    visit_money(v.credit9_second);
    for (auto& amount : v.estimate_payments)
        visit_money(amount);
    visit_money(v.reserved);
    // Statuses take one byte per slot, and slot 0 is written too although clearing starts at slot
    // 1.
    for (auto& status : v.nyc203_status)
        visit_char(status);
    for (auto& status : v.y203_status)
        visit_char(status);
    for (auto& amount : v.nyc203_tax)
        visit_money(amount);
    for (auto& amount : v.y203_tax)
        visit_money(amount);
    for (auto& amount : v.nyc203_wages)
        visit_money(amount);
    for (auto& amount : v.y203_wages)
        visit_money(amount);
    for (auto& amount : v.nyc203_self_employment)
        visit_money(amount);
    for (auto& amount : v.y203_self_employment)
        visit_money(amount);
    visit_money(v.attach_line_14);
}

// Copies are numbered from 1, so the highest slot is carried_copy_slots - 1; a larger count is cut
// to that, and zero or less clears no slot.
int copy_slots_to_clear(int copies) { return std::clamp(copies, 0, carried_copy_slots - 1); }

}  // namespace

void reset_carried_values() { std::memset(&carried_values, 0, sizeof carried_values); }

// Slot 0 and slots above the copy counts keep their contents. A cleared status is a space, whereas
// reset_carried_values leaves a zero byte there.
void clear_carried_values(CarriedValues& values, int form5_copies, int form6_copies)
{
    for (int c = 1; c <= copy_slots_to_clear(form5_copies); ++c) {
        values.nyc203_status[c] = ' ';
        values.nyc203_tax[c] = 0;
        values.nyc203_wages[c] = 0;
        values.nyc203_self_employment[c] = 0;
    }
    for (int c = 1; c <= copy_slots_to_clear(form6_copies); ++c) {
        values.y203_status[c] = ' ';
        values.y203_tax[c] = 0;
        values.y203_wages[c] = 0;
        values.y203_self_employment[c] = 0;
    }
    values.min_tax_state = 0;
    values.min_tax_city = 0;
    values.attach_line_0 = 0;
    values.attach_line_1 = 0;
    values.attach_line_2 = 0;
    values.attach_line_3 = 0;
    values.attach_line_5 = 0;
    values.credit9_first = 0;
    values.credit9_second = 0;
    for (Money& amount : values.estimate_payments)
        amount = 0;
    values.reserved = 0;
    values.attach_line_14 = 0;
}

void clear_carried_values()
{
    // The counts come from the catalogue, so read_form_catalogue has to run first for the right
    // slots to be cleared.
    clear_carried_values(carried_values, forms.form_table[nyc_earnings_form].max_copies,
                         forms.form_table[yonkers_earnings_form].max_copies);
}

void serialise_carried_values(const CarriedValues& values,
                              std::span<uint8_t, carried_values_size> out)
{
    ImageWriter writer(out);
    walk_fields(values, [&](Money amount) { writer.money(amount); },
                [&](char status) { writer.byte(static_cast<uint8_t>(status)); });
}

void deserialise_carried_values(CarriedValues& values,
                                std::span<const uint8_t, carried_values_size> in)
{
    ImageReader reader(in);
    walk_fields(values, [&](Money& amount) { amount = reader.money(); },
                [&](char& status) { status = static_cast<char>(reader.byte()); });
}
