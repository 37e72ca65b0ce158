// The carried-values block: its 146-byte little-endian image and its
// clearing for a new return.
#include <gtest/gtest.h>

#include <cstring>

#include "calc/calc.h"
#include "forms/forms.h"

namespace {

// Every amount distinct, none with a byte of 0xEE, so that an unwritten
// byte of the image shows.
CarriedValues sample_values()
{
    CarriedValues v{};
    v.min_tax_state = 0x01020304;
    v.min_tax_city = 0x05060708;
    v.attach_line_0 = 0x11121314;
    v.attach_line_1 = 0x15161718;
    v.attach_line_2 = 0x21222324;
    v.attach_line_3 = 0x25262728;
    v.attach_line_5 = 0x31323334;
    v.credit9_first = 0x35363738;
    // The one negative amount in the block: its bytes are FE FF FF FF, so the image test can check
    // the sign as well as the byte order.
    v.credit9_second = -2;
    // The index goes into the low byte, so two payments swapped or written to the wrong slot give
    // different values.
    for (int i = 0; i < estimate_payment_count; ++i)
        v.estimate_payments[i] = 0x41424300 + i;
    v.reserved = 0x45464748;
    v.nyc203_status[0] = 'a';
    v.nyc203_status[1] = 'b';
    v.nyc203_status[2] = 'c';
    v.y203_status[0] = 'd';
    v.y203_status[1] = 'e';
    v.y203_status[2] = 'f';
    // Each array has its own upper three bytes and the slot number in the lowest, so a mix-up
    // between New York City and Yonkers arrays, or between slots, shows up in a comparison.
    for (int c = 0; c < carried_copy_slots; ++c) {
        v.nyc203_tax[c] = 0x51525300 + c;
        v.y203_tax[c] = 0x55565700 + c;
        v.nyc203_wages[c] = 0x61626300 + c;
        v.y203_wages[c] = 0x65666700 + c;
        v.nyc203_self_employment[c] = 0x71727300 + c;
        v.y203_self_employment[c] = 0x75767700 + c;
    }
    v.attach_line_14 = 0x7A7B7C7D;
    return v;
}

// Rebuilds a signed amount from four bytes, lowest first, so the result does not depend on the
// byte order of the machine running the test. The caller must leave four readable bytes at the
// offset.
int32_t le32_at(const uint8_t* image, int offset)
{
    // Bytes 04 03 02 01 give 0x01020304. The top byte is made unsigned before the shift because a
    // uint8_t is otherwise promoted to int, and a value of 0x80 or more would reach the sign bit.
    uint32_t bits = image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
                    static_cast<uint32_t>(image[offset + 3]) << 24;
    return static_cast<int32_t>(bits);
}

TEST(CarriedValues, ImageHasEveryFieldAtItsOffset)
{
    CarriedValues v = sample_values();
    // The eight extra bytes lie beyond the image and act as a guard area for the last loop of this
    // test.
    uint8_t buffer[carried_values_size + 8];
    // Must come before the serialise call: the two loops at the end tell written bytes from
    // unwritten ones by this fill value.
    std::memset(buffer, 0xEE, sizeof buffer);
    // The span has a fixed extent equal to the image size, and the buffer is longer, so pointer
    // and length are given explicitly.
    serialise_carried_values(v, std::span<uint8_t, carried_values_size>(buffer, carried_values_size));

    struct Field {
        int offset;
        int32_t value;
    };
    // Offsets are literal so that the layout is pinned independently of the serialiser. The
    // amounts up to offset 60 take four bytes each, the six status characters fill 64 to 69, and
    // amounts resume at 70, no longer on a multiple of four. The last amount starts at 142 and
    // ends the 146 bytes.
    const Field fields[] = {
        {0, v.min_tax_state}, {4, v.min_tax_city}, {8, v.attach_line_0},
        {12, v.attach_line_1}, {16, v.attach_line_2}, {20, v.attach_line_3},
        {24, v.attach_line_5}, {28, v.credit9_first}, {32, v.credit9_second},
        {36, v.estimate_payments[0]}, {56, v.estimate_payments[5]}, {60, v.reserved},
        {70, v.nyc203_tax[0]}, {74, v.nyc203_tax[1]}, {78, v.nyc203_tax[2]},
        {82, v.y203_tax[0]}, {90, v.y203_tax[2]},
        {94, v.nyc203_wages[0]}, {106, v.y203_wages[0]},
        {118, v.nyc203_self_employment[0]}, {130, v.y203_self_employment[0]},
        {138, v.y203_self_employment[2]}, {142, v.attach_line_14},
    };
    for (const Field& f : fields)
        EXPECT_EQ(le32_at(buffer, f.offset), f.value) << "offset " << f.offset;
    // The status characters are single bytes, so they are checked here and not in the table: three
    // for New York City, then three for Yonkers.
    EXPECT_EQ(std::memcmp(buffer + 64, "abcdef", 6), 0);
    // little-endian byte order, and a negative amount in two's complement
    EXPECT_EQ(buffer[0], 0x04);
    EXPECT_EQ(buffer[3], 0x01);
    // -2 is 0xFFFFFFFE in 32 bits, stored lowest byte first at offset 32.
    const uint8_t minus_two[] = {0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(buffer + 32, minus_two, 4), 0);

    // Relies on sample_values having no 0xEE byte; adding an amount that contains one would make
    // this loop fail for a byte that was written correctly.
    for (size_t i = 0; i < carried_values_size; ++i)
        EXPECT_NE(buffer[i], 0xEE) << "byte " << i << " not written";
    for (size_t i = carried_values_size; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 0xEE) << "byte " << i << " written past the image";
}

TEST(CarriedValues, ImageReadsBackUnchanged)
{
    CarriedValues v = sample_values();
    uint8_t image[carried_values_size];
    serialise_carried_values(v, image);

    CarriedValues back;
    // Starts from a non-zero pattern so that a field the reader skips keeps 0x5A bytes and differs
    // from the sample, where a zeroed object could hide it less visibly.
    std::memset(&back, 0x5A, sizeof back);
    deserialise_carried_values(back, image);

    EXPECT_EQ(back.min_tax_state, v.min_tax_state);
    EXPECT_EQ(back.credit9_second, -2);
    EXPECT_EQ(back.estimate_payments[3], v.estimate_payments[3]);
    EXPECT_EQ(back.reserved, v.reserved);
    EXPECT_EQ(back.nyc203_status[2], 'c');
    EXPECT_EQ(back.y203_status[0], 'd');
    EXPECT_EQ(back.y203_wages[1], v.y203_wages[1]);
    EXPECT_EQ(back.attach_line_14, v.attach_line_14);

    // Writing the block out again compares the fields not checked one by one above. Comparing
    // images rather than structs also keeps any padding out of the comparison.
    uint8_t again[carried_values_size];
    serialise_carried_values(back, again);
    EXPECT_EQ(std::memcmp(image, again, carried_values_size), 0);
}

TEST(CarriedValues, ClearingBlanksTheCopiesTheFormsCanHave)
{
    // The form 5 count governs the New York City arrays and the form 6 count the Yonkers arrays,
    // each independently of the other.
    struct Case {
        int form5_copies;
        int form6_copies;
        int nyc_cleared;  // copies 1 .. this are cleared
        int yonkers_cleared;
    };
    // With {1, 0}, slot 1 of the New York City arrays is cleared, slot 2 keeps its sample values
    // and the Yonkers arrays stay as they were. A count of -1 clears no copies, just as 0 does.
    const Case cases[] = {
        {2, 2, 2, 2},
        {1, 0, 1, 0},
        {0, 2, 0, 2},
        {9, 255, 2, 2},  // the block has room for two copies only
        {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.form5_copies << " and " << c.form6_copies << " copies");
        // Built afresh for each case because clearing works in place; the copy below keeps the
        // values that untouched slots must still hold.
        CarriedValues v = sample_values();
        const CarriedValues before = v;
        clear_carried_values(v, c.form5_copies, c.form6_copies);

        // These amounts belong to the return as a whole, so they go to zero whatever the copy
        // counts, even in the {-1, 0} case.
        EXPECT_EQ(v.min_tax_state, 0);
        EXPECT_EQ(v.min_tax_city, 0);
        EXPECT_EQ(v.attach_line_0, 0);
        EXPECT_EQ(v.attach_line_5, 0);
        EXPECT_EQ(v.credit9_first, 0);
        EXPECT_EQ(v.credit9_second, 0);
        for (Money amount : v.estimate_payments)
            EXPECT_EQ(amount, 0);
        EXPECT_EQ(v.reserved, 0);
        EXPECT_EQ(v.attach_line_14, 0);

        // slot 0 is never touched
        EXPECT_EQ(v.nyc203_status[0], 'a');
        EXPECT_EQ(v.y203_status[0], 'd');
        EXPECT_EQ(v.nyc203_tax[0], before.nyc203_tax[0]);
        EXPECT_EQ(v.y203_self_employment[0], before.y203_self_employment[0]);
        // The copy number is used directly as the slot index, which is why the loop starts at 1
        // and slot 0 is checked apart.
        for (int copy = 1; copy < carried_copy_slots; ++copy) {
            bool nyc = copy <= c.nyc_cleared;
            // A cleared status becomes a space, not a zero byte, while the amounts become 0.
            EXPECT_EQ(v.nyc203_status[copy], nyc ? ' ' : before.nyc203_status[copy]) << copy;
            EXPECT_EQ(v.nyc203_tax[copy], nyc ? 0 : before.nyc203_tax[copy]) << copy;
            EXPECT_EQ(v.nyc203_wages[copy], nyc ? 0 : before.nyc203_wages[copy]) << copy;
            EXPECT_EQ(v.nyc203_self_employment[copy],
                      nyc ? 0 : before.nyc203_self_employment[copy]) << copy;
            bool yonkers = copy <= c.yonkers_cleared;
            EXPECT_EQ(v.y203_status[copy], yonkers ? ' ' : before.y203_status[copy]) << copy;
            EXPECT_EQ(v.y203_tax[copy], yonkers ? 0 : before.y203_tax[copy]) << copy;
            EXPECT_EQ(v.y203_wages[copy], yonkers ? 0 : before.y203_wages[copy]) << copy;
            EXPECT_EQ(v.y203_self_employment[copy],
                      yonkers ? 0 : before.y203_self_employment[copy]) << copy;
        }
    }
}

// Covers the overload without arguments, which works on the global carried_values and takes its
// counts from max_copies in entries 5 and 6 of the form table.
TEST(CarriedValues, NewReturnClearUsesTheFormTable)
{
    // The form table is global, so it is reset before the two entries are set.
    reset_forms_state();
    forms.form_table[5].max_copies = 2;
    forms.form_table[6].max_copies = 1;
    carried_values = sample_values();
    clear_carried_values();
    EXPECT_EQ(carried_values.nyc203_status[2], ' ');
    EXPECT_EQ(carried_values.y203_status[1], ' ');
    // Form 6 allows one copy here, so slot 1 was blanked above and slot 2 keeps its 'f'.
    EXPECT_EQ(carried_values.y203_status[2], 'f');
    EXPECT_EQ(carried_values.attach_line_1, 0);
    // Both globals are put back so that the values set here do not reach later tests.
    reset_forms_state();
    reset_carried_values();
    // A reset differs from a clear: it also covers slot 0 and leaves a zero byte there, not 'a' or
    // a space.
    EXPECT_EQ(carried_values.nyc203_status[0], 0);
}

}  // namespace
