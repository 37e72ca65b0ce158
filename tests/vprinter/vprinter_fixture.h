// Helpers of the virtual printer's tests: streams written with readable
// escapes, the glyph a case looks for, and the expectation tables' rows.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"
#include "vprinter/vprinter.h"

namespace vprinter_test {

using namespace vprinter;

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

namespace vprinter_test {

// A printout as the print engine sends it: each page opens with the
// printer's initialisation, lines of 80 columns carry the driver codes of
// the printer's family (pitch, rules, bold, line spacing, width), values
// and box-drawing characters; pages end in a form feed. The HP printout
// draws its form with rules and moves the cursor as a form image does.
inline std::string sample_printout(PrinterModel model, int pages) {
    const bool hp = is_pcl(model);
    const bool ibm = model == PrinterModel::ibm9 || model == PrinterModel::ibm24;
    const std::string init = hp ? "\x1b" "E" : ibm ? std::string("\x18\x1b" "6") : "\x1b@";
    const std::string twelve = hp ? "\x1b(s12H" : ibm ? "\x1b:" : "\x1bM";
    const std::string ten = hp ? "\x1b(s10H" : ibm ? "\x12" : "\x12\x1bP";
    const std::string rule_on = hp ? "\x1b&d0D" : "\x1b-1";
    const std::string rule_off = hp ? "\x1b&d@" : "\x1b-0";
    const std::string bold_on = hp ? "\x1b(s3B" : "\x1b" "E";
    const std::string bold_off = hp ? "\x1b(s0B" : "\x1b" "F";
    const std::string eight = hp ? "\x1b&l8D" : "\x1b" "0";
    const std::string six = hp ? "\x1b&l6D" : "\x1b" "2";
    const std::string wide_on = hp ? "\x1b(s5H" : "\x1bW1";
    const std::string wide_off = hp ? "\x1b(s10H" : "\x1bW0";
    std::string out;
    for (int page = 1; page <= pages; ++page) {
        out += init + six;
        if (hp) {
            // A form image: boxes and a heading placed by coordinates.
            out += "\x1b*p75x150Y\x1b*c2250a4b0P\x1b*p75x900Y\x1b*c2250a4b0P";
            out += "\x1b&a0R\x1b&a30C\x1b(s3BNEW YORK STATE\x1b(s0B\x1b&a0R\x1b&a0C";
        }
        out += wide_on + "IT-201" + wide_off + std::string(40, ' ') + "Page " + std::to_string(page) + "\r\n";
        for (int line = 0; line < 50; ++line) {
            std::string text = "  " + std::to_string(line + 1) + " Wages, salaries, tips \xb3 ";
            if (line % 7 == 0) text += rule_on + "          " + rule_off;
            if (line % 5 == 0) text += bold_on + "12,345.67" + bold_off;
            else text += "   " + std::to_string(1000 + line * 37) + ".00";
            if (line == 25) text = eight + twelve + text + ten + six;
            text += "\xc4\xc4\xc4\xd9";
            out += text + "\r\n";
        }
        out += "\x0c";
    }
    return out;
}

// What every document must be, whatever stream made it: within the limits,
// nothing placed off its sheet.
inline void check_sound(const Document& document) {
    ASSERT_LE(document.pages.size(), 5000u);
    for (const Page& page : document.pages) {
        ASSERT_GT(page.width, 0);
        ASSERT_GT(page.height, 0);
        for (const Glyph& glyph : page.glyphs) {
            ASSERT_GE(glyph.x, 0);
            ASSERT_LT(glyph.x, page.width);
            ASSERT_GT(glyph.y, 0);
            ASSERT_LE(glyph.y, page.height);
            ASSERT_GE(glyph.advance, 0);
        }
        for (const Rule& rule : page.rules) {
            ASSERT_GE(rule.x, 0);
            ASSERT_GE(rule.y, 0);
            ASSERT_LE(rule.x + rule.width, page.width);
            ASSERT_LE(rule.y + rule.height, page.height);
        }
    }
}

// Every valid UTF-8 line of the rendering, so the text is safe to show.
inline void check_text(const Document& document) {
    std::string text = render_text(document);
    for (std::size_t at = 0; at < text.size();) {
        int length = platform::utf8_sequence_length(static_cast<uint8_t>(text[at]));
        ASSERT_GT(length, 0);
        ASSERT_LE(at + length, text.size());
        at += length;
    }
}

inline std::string mutate(const std::string& bytes, std::mt19937& random) {
    std::string out = bytes;
    std::uniform_int_distribution<int> byte(0, 255);
    int edits = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < edits && !out.empty(); ++i) {
        std::size_t at = random() % out.size();
        switch (random() % 6) {
        case 0: out[at] = static_cast<char>(byte(random)); break;
        case 1: out.insert(at, 1, static_cast<char>(byte(random))); break;
        case 2: out.erase(at, 1 + random() % 16); break;
        case 3: out.insert(at, out.substr(random() % out.size(), 1 + random() % 64)); break;
        case 4: out.insert(at, std::string("\x1b") + static_cast<char>(byte(random)) + static_cast<char>(byte(random))); break;
        default: out[at] = static_cast<char>("\x1b\x0c\x0d\x0a\x00\xff*&(%"[random() % 10]); break;
        }
    }
    return out;
}

}  // namespace vprinter_test
