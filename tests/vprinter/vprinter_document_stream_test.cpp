// The document as it goes down the pipe to the PDF helper: every document
// within the printer's limits comes back field for field, and a stream that
// is damaged, cut short or over a limit is refused with its reason, read
// from a buffer of its exact size so that a read past the end shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "vprinter/internal.h"
#include "vprinter_fixture.h"

namespace {

using namespace vprinter_test;

// Sends documents through encode_document and decode_document and compares the result, then feeds
// the decoder streams that are cut, patched or over a limit. The valid documents cover empty ones,
// pages and marks at their limits, and integers at both ends of their range. One test pins the
// exact bytes, since a round trip alone would also pass if both functions changed the layout
// together. The refusal tests check the message and that no pages are left in the output document.
constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
constexpr int32_t highest = std::numeric_limits<int32_t>::max();

// The sizes are asserted before the loops index both lists. A failed ASSERT ends this helper, not
// the test that called it.
void expect_same(const Document& got, const Document& want) {
    ASSERT_EQ(got.truncated, want.truncated);
    ASSERT_EQ(got.pages.size(), want.pages.size());
    for (std::size_t p = 0; p < want.pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const Page& a = got.pages[p];
        const Page& b = want.pages[p];
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        ASSERT_EQ(a.origin_x, b.origin_x);
        ASSERT_EQ(a.first_baseline, b.first_baseline);
        ASSERT_EQ(a.column_width, b.column_width);
        ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
        for (std::size_t i = 0; i < b.glyphs.size(); ++i) {
            const Glyph& g = a.glyphs[i];
            const Glyph& h = b.glyphs[i];
            // The fields are compared in one condition, so a failure tells which glyph differs but
            // not which field.
            ASSERT_TRUE(g.x == h.x && g.y == h.y && g.advance == h.advance && g.height == h.height &&
                        g.line_pitch == h.line_pitch && g.ch == h.ch && g.attrs == h.attrs)
                << "glyph " << i;
        }
        ASSERT_EQ(a.rules.size(), b.rules.size());
        for (std::size_t i = 0; i < b.rules.size(); ++i) {
            const Rule& r = a.rules[i];
            const Rule& s = b.rules[i];
            ASSERT_TRUE(r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height && r.shade == s.shade)
                << "rule " << i;
        }
    }
}

// Decoded from a heap buffer of exactly the stream's size.
bool decode(const std::string& bytes, Document& out, std::string& error) {
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    // An empty vector need not have a usable data pointer, so a null pointer with size 0 is passed
    // for it.
    return decode_document(exact.empty() ? nullptr : exact.data(), exact.size(), out, error);
}

Page letter() {
    Page page;
    // Multiplying before dividing keeps the half inch: with 10800 units to the inch this is 183600
    // / 2 = 91800, where 17 / 2 first would give 8 inches.
    page.width = inch * 17 / 2;
    page.height = inch * 11;
    return page;
}

// Every field at its extremes, every character and attribute byte.
Document extremes() {
    Document document;
    Page page;
    page.width = highest;
    // The decoder refuses pages with a size of 0 or less, so 1 is the smallest height that can
    // come back.
    page.height = 1;
    page.origin_x = lowest;
    page.first_baseline = highest;
    page.column_width = -1;
    for (int ch = 0; ch < 256; ++ch) {
        Glyph glyph;
        glyph.x = ch % 2 ? lowest : highest;
        // The largest product, 255 * 1000003 = 255000765, still fits in 32 signed bits.
        glyph.y = ch * 1000003;
        glyph.advance = -ch;
        // 255 << 23 is 2139095040, just below the largest int32_t, so the top bytes of the field
        // vary without overflow.
        glyph.height = ch << 23;
        glyph.line_pitch = lowest + ch;
        glyph.ch = static_cast<uint8_t>(ch);
        glyph.attrs = static_cast<uint8_t>(255 - ch);
        page.glyphs.push_back(glyph);
    }
    // A rule with no width and a negative height has to survive too: page sizes are checked, rule
    // sizes are not.
    page.rules.push_back(Rule{lowest, highest, 0, -5, 0});
    page.rules.push_back(Rule{1, 2, 3, 4, 255});
    document.pages.push_back(page);
    document.pages.push_back(letter());
    return document;
}

TEST(DocumentStream, DocumentsComeBackFieldForField) {
    Document empty;
    Document empty_truncated;
    empty_truncated.truncated = true;
    Document blank;
    blank.pages.push_back(letter());
    Document most_pages;
    // A count equal to the limit is accepted; the refusal test below uses one page more.
    most_pages.pages.assign(max_pages, letter());
    most_pages.truncated = true;
    // The glyph and rule limits of a whole document, over two pages.
    Document most_marks;
    most_marks.pages.assign(2, letter());
    // One glyph short of the limit here and one on the next page make exactly max_glyphs, so the
    // total over the pages is what reaches the limit.
    most_marks.pages[0].glyphs.resize(max_glyphs - 1, Glyph{10, 20, 30, 40, 50, 'A', attr_bold});
    most_marks.pages[1].glyphs.resize(1);
    most_marks.pages[1].rules.resize(max_rules, Rule{1, 2, 3, 4, 50});
    struct Case {
        const char* name;
        Document document;
    };
    const Case cases[] = {
        {"no page", empty},
        {"no page, cut short", empty_truncated},
        {"one blank page", blank},
        {"fields at their extremes", extremes()},
        {"dot-matrix printout", interpret(sample_printout(PrinterModel::epson24, 3), PrinterModel::epson24)},
        {"PCL printout with rules", interpret(sample_printout(PrinterModel::laserjet, 3), PrinterModel::laserjet)},
        {"the most pages", most_pages},
        {"the most characters and rules", most_marks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = encode_document(c.document);
        // The size bound has to hold for the fullest documents as well as the small ones.
        ASSERT_LE(bytes.size(), max_document_stream_bytes());
        Document got;
        std::string error;
        ASSERT_TRUE(decode(bytes, got, error)) << error;
        expect_same(got, c.document);
    }
}

// The layout itself, so that both ends agree on it however they are built.
TEST(DocumentStream, FieldsAreLittleEndianInTheirOrder) {
    Document document;
    Page page = letter();
    // Unequal bytes show the order: 0x01020304 is stored as 04 03 02 01, and -2 as fe ff ff ff.
    page.glyphs.push_back(Glyph{0x01020304, -2, 3, 4, 5, 0xB3, attr_underline});
    page.rules.push_back(Rule{7, 8, 9, 10, 25});
    document.pages.push_back(page);
    const std::string bytes = encode_document(document);
    // The lengths are given because the literals contain zero bytes, at which a plain conversion
    // would stop. The header's 11 bytes are a 4-byte mark, a 2-byte version, the truncated byte
    // and a 4-byte page count. A glyph takes 22 bytes, five integers and two single bytes; a rule
    // takes 17.
    const std::string expected = std::string("R91D\x01\x00\x00\x01\x00\x00\x00", 11) +
                                 std::string("\x98\x66\x01\x00\x10\xd0\x01\x00", 8) +  // 91800, 118800
                                 std::string(12, '\0') +                              // origin, baseline, cell
                                 std::string("\x01\x00\x00\x00", 4) +                 // one glyph
                                 std::string("\x04\x03\x02\x01\xfe\xff\xff\xff\x03\x00\x00\x00", 12) +
                                 std::string("\x04\x00\x00\x00\x05\x00\x00\x00\xb3\x04", 10) +
                                 std::string("\x01\x00\x00\x00", 4) +                 // one rule
                                 std::string("\x07\x00\x00\x00\x08\x00\x00\x00\x09\x00\x00\x00\x0a\x00\x00\x00\x19", 17);
    EXPECT_EQ(bytes, expected);
}

// Every stream short of the whole is refused, however short.
TEST(DocumentStream, EveryCutIsRefused) {
    const std::string whole = encode_document(extremes());
    // The cuts fall inside the header, the geometry, the counts, the glyphs and the rules. Even 1
    // to 3 bytes of the opening mark must be reported as cut short, not as a foreign stream.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        Document got;
        // A page is put in beforehand so that the check below proves a refusal empties the
        // document, even when nothing was decoded.
        got.pages.push_back(letter());
        std::string error;
        ASSERT_FALSE(decode(whole.substr(0, size), got, error)) << size;
        EXPECT_TRUE(got.pages.empty()) << size;
        EXPECT_TRUE(error.find("cut short") != std::string::npos || error.find("is empty") != std::string::npos)
            << size << ": " << error;
    }
}

TEST(DocumentStream, DamagedStreamsAreRefusedWithTheirReason) {
    Document two;
    two.pages.assign(2, letter());
    // Only the second page has glyphs, which keeps the first at a fixed 28 bytes: 20 of geometry
    // and two counts of 4.
    two.pages[1].glyphs.resize(3);
    const std::string good = encode_document(two);
    // Offsets: the header is 11 bytes, a page's geometry 20 and each count 4.
    const std::size_t page_count_at = 7;
    const std::size_t first_glyphs_at = 11 + 20;
    const std::size_t second_page_at = 11 + 28;
    // Replaces as many bytes as it is given, so the stream keeps its length and the later offsets
    // stay valid.
    auto patched = [&](std::size_t at, const std::string& bytes) {
        std::string out = good;
        out.replace(at, bytes.size(), bytes);
        return out;
    };
    // Lowest byte first, as in the stream: 5001, or 0x1389, becomes 89 13 00 00.
    auto u32 = [](uint32_t value) {
        std::string out;
        for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift & 0xFF);
        return out;
    };
    // Past the rule limit only with the rules of an earlier page counted.
    Document rules;
    // The encoder writes this document in spite of the limit; refusing it is the decoder's part.
    rules.pages.assign(2, letter());
    rules.pages[0].rules.resize(max_rules);
    rules.pages[1].rules.resize(1);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The limits are tested before the remaining length: a count of max_glyphs + 1 is reported as
    // too many although the bytes for it are lacking as well. A count of 1000 is within the limit
    // but needs 22000 bytes, so it is reported as cut short.
    const Case cases[] = {
        {"nothing", "", "the document stream is empty"},
        {"not a document", "%PDF-1.5\n", "the document stream does not start as a document of the virtual printer"},
        {"a later version", patched(4, std::string("\x02\x00", 2)), "the document stream is of version 2, not 1"},
        {"a wrong truncated mark", patched(6, "\x07"), "the document stream has a truncated mark of 7"},
        {"too many pages", patched(page_count_at, u32(max_pages + 1)),
         "the document stream has 5001 pages, more than 5000"},
        {"more pages than bytes", patched(page_count_at, u32(3)), "the document stream is cut short in page 3"},
        {"a page of no width", patched(11, u32(0)), "the document stream gives page 1 a size of 0 by 118800"},
        {"a page of negative height", patched(second_page_at + 4, u32(0xFFFFFFFF)),
         "the document stream gives page 2 a size of 91800 by -1"},
        {"too many characters", patched(first_glyphs_at, u32(max_glyphs + 1)),
         "the document stream has more than 4000000 characters (page 1)"},
        {"more characters than bytes", patched(first_glyphs_at, u32(1000)),
         "the document stream is cut short in the characters of page 1"},
        {"too many rules on two pages", encode_document(rules),
         "the document stream has more than 1000000 rules (page 2)"},
        {"bytes after the end", good + "x", "the document stream has 1 bytes after its last page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document got;
        std::string error;
        EXPECT_FALSE(decode(c.bytes, got, error));
        // The whole message is compared, so a changed wording or number in the decoder has to be
        // changed here too.
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(got.pages.empty());
    }
}

}  // namespace
