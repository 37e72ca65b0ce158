// Code page 437 glyphs in UTF-8 and back.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/backends.h"
#include "platform/platform.h"

namespace {

TEST(Cp437, GlyphsOfSampleBytes) {
    struct Sample {
        uint8_t byte;
        const char* utf8;
    };
    const Sample samples[] = {
        {0x00, " "},            {0x01, "\u263A"},       {0x07, "\u2022"},
        {0x0D, "\u266A"},       {0x10, "\u25BA"},       {0x1B, "\u2190"},
        {0x20, " "},            {'A', "A"},             {0x7E, "~"},
        {0x7F, "\u2302"},       {0x80, "\u00C7"},       {0x9E, "\u20A7"},
        {0xB0, "\u2591"},       {0xB3, "\u2502"},       {0xBA, "\u2551"},
        {0xC4, "\u2500"},       {0xC9, "\u2554"},       {0xCD, "\u2550"},
        {0xBB, "\u2557"},       {0xDB, "\u2588"},       {0xE1, "\u00DF"},
        {0xE6, "\u00B5"},       {0xF9, "\u2219"},       {0xFA, "\u00B7"},
        {0xFE, "\u25A0"},       {0xFF, "\u00A0"},
    };
    for (const Sample& s : samples) EXPECT_STREQ(platform::cp437_utf8(s.byte), s.utf8) << int(s.byte);
}

// Every byte but NUL (shown as a blank) comes back from its own glyph, and
// every glyph is exactly one well-formed character.
TEST(Cp437, EveryGlyphRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        const char* text = platform::cp437_utf8(static_cast<uint8_t>(b));
        const int length = static_cast<int>(std::strlen(text));
        ASSERT_EQ(platform::utf8_sequence_length(static_cast<uint8_t>(text[0])), length) << b;
        const uint32_t code_point = platform::utf8_decode(reinterpret_cast<const uint8_t*>(text), length);
        ASSERT_NE(code_point, platform::utf8_invalid) << b;
        EXPECT_EQ(platform::cp437_from_unicode(code_point), b) << b;
    }
}

TEST(Cp437, CodePointsWithoutAGlyphAndNeighbours) {
    EXPECT_EQ(platform::cp437_from_unicode(0x4E00), -1);
    EXPECT_EQ(platform::cp437_from_unicode(0x20AC), -1);
    EXPECT_EQ(platform::cp437_from_unicode(0x03B2), 0xE1);  // beta for sharp s
    EXPECT_EQ(platform::cp437_from_unicode(0x03BC), 0xE6);  // mu for micro
    EXPECT_EQ(platform::cp437_from_unicode(0x0D), 0x0D);     // control code points are themselves
}

TEST(Cp437, Utf8DecodeRejectsMalformed) {
    struct Bad {
        const char* bytes;
        int length;
    };
    const Bad bad[] = {
        {"\xC0\xAF", 2},          // overlong
        {"\xE0\x80\xAF", 3},      // overlong
        {"\xED\xA0\x80", 3},      // surrogate
        {"\xF4\x90\x80\x80", 4},  // above U+10FFFF
        {"\xE2\x28\xA1", 3},      // bad continuation
        {"\xE2\x94", 2},          // cut short
    };
    for (const Bad& b : bad)
        EXPECT_EQ(platform::utf8_decode(reinterpret_cast<const uint8_t*>(b.bytes), b.length),
                  platform::utf8_invalid)
            << b.bytes;
}

}  // namespace
