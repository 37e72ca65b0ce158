// Helpers of the virtual printer's tests: streams written with readable
// escapes, the glyph a case looks for, and the expectation tables' rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace vprinter_test {

using namespace platform::vprinter;

constexpr int32_t inch = units_per_inch;

// "\x1b" spelled as "{ESC}" and friends keep the tables readable.
inline std::string stream(std::string text) {
    struct Name {
        const char* name;
        char byte;
    };
    static const Name names[] = {{"{ESC}", 27}, {"{NUL}", 0}, {"{BS}", 8},  {"{HT}", 9},
                                 {"{LF}", 10},  {"{VT}", 11}, {"{FF}", 12}, {"{CR}", 13},
                                 {"{SO}", 14},  {"{SI}", 15}, {"{DC2}", 18}, {"{DC4}", 20},
                                 {"{CAN}", 24}};
    for (const Name& name : names) {
        std::string key = name.name;
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), 1, name.byte);
    }
    return text;
}

// What a case expects of the first glyph showing `ch` on a page.
struct GlyphExpect {
    std::size_t page;
    uint8_t ch;
    int32_t x;
    int32_t y;
    int32_t advance;  // 0: not checked
    uint8_t attrs;
};

struct Case {
    const char* name;
    PrinterModel model;
    std::string bytes;
    std::size_t pages;
    std::vector<GlyphExpect> glyphs;
};

inline const Glyph* find_glyph(const Document& document, std::size_t page, uint8_t ch) {
    if (page >= document.pages.size()) return nullptr;
    for (const Glyph& glyph : document.pages[page].glyphs)
        if (glyph.ch == ch) return &glyph;
    return nullptr;
}

inline void check_case(const Case& c) {
    SCOPED_TRACE(c.name);
    Document document = interpret(stream(c.bytes), c.model);
    EXPECT_EQ(document.pages.size(), c.pages);
    for (const GlyphExpect& want : c.glyphs) {
        SCOPED_TRACE(std::string("glyph ") + char(want.ch));
        const Glyph* got = find_glyph(document, want.page, want.ch);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->x, want.x);
        EXPECT_EQ(got->y, want.y);
        if (want.advance) {
            EXPECT_EQ(got->advance, want.advance);
        }
        EXPECT_EQ(got->attrs, want.attrs);
    }
}

inline std::size_t count_glyphs(const Document& document, uint8_t ch) {
    std::size_t count = 0;
    for (const Page& page : document.pages)
        for (const Glyph& glyph : page.glyphs) count += glyph.ch == ch;
    return count;
}

}  // namespace vprinter_test
