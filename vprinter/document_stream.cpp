// The pages as the PDF helper reads them on its standard input: a header
// (magic, version, the truncated mark, the page count), then each page's
// geometry, its glyphs and its rules, every field little-endian and every
// count bounded by the printer's own limits. The reader takes nothing on
// trust: a count is checked against the limits and against the bytes left
// before anything is made for it, and a stream cut short, one with bytes
// after its end or a wrong header is refused with the place it went wrong.
#include <cstring>
#include <string>

#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

namespace vprinter {

namespace {

constexpr char stream_magic[4] = {'R', '9', '1', 'D'};
constexpr uint16_t stream_version = 1;
// Magic, version, truncated mark and page count, 11 bytes in all. These four sizes must match the
// fields that encode_document writes and decode_document reads, since the space reserved, the size
// limit and the count checks are worked out from them.
constexpr std::size_t header_bytes = 4 + 2 + 1 + 4;
// 28 bytes, which is also the whole of a page with no glyphs and no rules. The rule count is
// included here although it stands after the glyphs in the stream.
constexpr std::size_t page_bytes = 5 * 4 + 4 + 4;  // geometry, glyph and rule counts
constexpr std::size_t glyph_bytes = 5 * 4 + 2;
constexpr std::size_t rule_bytes = 4 * 4 + 1;

void put_u8(std::string& out, uint8_t value) { out += static_cast<char>(value); }

void put_u16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put_u32(std::string& out, uint32_t value) {
    // The lowest byte goes first whatever the byte order of the machine: 0x01020304 is written as
    // 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Negative values travel as their two's complement bits, so -1 becomes four 0xFF bytes and i32
// turns them back into -1.
void put_i32(std::string& out, int32_t value) { put_u32(out, static_cast<uint32_t>(value)); }

// Reads from a span that it never leaves; a read past its end fails and
// leaves the value alone.
class Reader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader. A null pointer is
    // fine with a size of 0, because each read checks left() before it touches the bytes.
    Reader(const uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // Cannot wrap below zero: at_ moves only after a check that enough bytes remain.
    std::size_t left() const { return size_ - at_; }

    bool u8(uint8_t& value) {
        if (left() < 1) return false;
        value = bytes_[at_++];
        return true;
    }
    bool u16(uint16_t& value) {
        if (left() < 2) return false;
        value = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool u32(uint32_t& value) {
        if (left() < 4) return false;
        value = 0;
        // Goes from the last byte down to the first, so the byte at at_ ends up lowest, the
        // reverse of put_u32.
        for (int i = 3; i >= 0; --i) value = value << 8 | bytes_[at_ + static_cast<std::size_t>(i)];
        at_ += 4;
        return true;
    }
    bool i32(int32_t& value) {
        uint32_t raw;
        if (!u32(raw)) return false;
        value = static_cast<int32_t>(raw);
        return true;
    }
    bool magic(const char (&expected)[4]) {
        if (left() < 4 || std::memcmp(bytes_ + at_, expected, 4) != 0) return false;
        at_ += 4;
        return true;
    }

private:
    const uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string page_place(std::size_t page) { return "page " + std::to_string(page + 1); }

// Returns false in every case, so that a caller can set the error and fail in one return
// statement.
bool refuse(std::string& error, const std::string& reason) {
    error = "the document stream " + reason;
    return false;
}

bool cut_short(std::string& error, const std::string& where) { return refuse(error, "is cut short in " + where); }

}  // namespace

// The size of the largest stream decode_document can accept. The glyph and rule limits hold for
// the whole document, not for each page, so each is added once.
std::size_t max_document_stream_bytes() {
    return header_bytes + max_pages * page_bytes + max_glyphs * glyph_bytes + max_rules * rule_bytes;
}

// Writes the fields in the order decode_document reads them; a change to one needs the same change
// in the other. The printer's limits are not applied here, so a document beyond them is still
// encoded but is refused on reading.
std::string encode_document(const Document& document) {
    std::string out;
    // Adds up the exact final length first, so the string is allocated once.
    std::size_t size = header_bytes;
    for (const Page& page : document.pages)
        size += page_bytes + page.glyphs.size() * glyph_bytes + page.rules.size() * rule_bytes;
    out.reserve(size);
    out.append(stream_magic, sizeof stream_magic);
    put_u16(out, stream_version);
    put_u8(out, document.truncated ? 1 : 0);
    put_u32(out, static_cast<uint32_t>(document.pages.size()));
    for (const Page& page : document.pages) {
        put_i32(out, page.width);
        put_i32(out, page.height);
        put_i32(out, page.origin_x);
        put_i32(out, page.first_baseline);
        put_i32(out, page.column_width);
        put_u32(out, static_cast<uint32_t>(page.glyphs.size()));
        for (const Glyph& glyph : page.glyphs) {
            put_i32(out, glyph.x);
            put_i32(out, glyph.y);
            put_i32(out, glyph.advance);
            put_i32(out, glyph.height);
            put_i32(out, glyph.line_pitch);
            put_u8(out, glyph.ch);
            put_u8(out, glyph.attrs);
        }
        put_u32(out, static_cast<uint32_t>(page.rules.size()));
        for (const Rule& rule : page.rules) {
            put_i32(out, rule.x);
            put_i32(out, rule.y);
            put_i32(out, rule.width);
            put_i32(out, rule.height);
            put_u8(out, rule.shade);
        }
    }
    return out;
}

// Builds the result in a local document and hands it over only at the end, so after a failure out
// is an empty document, never a partly read one. The error is set only on failure.
bool decode_document(const uint8_t* bytes, std::size_t size, Document& out, std::string& error) {
    out = Document{};
    if (bytes == nullptr) size = 0;
    Reader in(bytes, size);
    if (size == 0) return refuse(error, "is empty");
    if (!in.magic(stream_magic)) {
        // Tells a stream that ends inside the magic from one of another kind: "R9" alone is
        // reported as cut short, "RX" as not a document.
        if (size < sizeof stream_magic && std::memcmp(bytes, stream_magic, size) == 0)
            return cut_short(error, "its header");
        return refuse(error, "does not start as a document of the virtual printer");
    }
    uint16_t version = 0;
    if (!in.u16(version)) return cut_short(error, "its header");
    if (version != stream_version)
        return refuse(error, "is of version " + std::to_string(version) + ", not " + std::to_string(stream_version));
    uint8_t truncated = 0;
    uint32_t page_count = 0;
    if (!in.u8(truncated) || !in.u32(page_count)) return cut_short(error, "its header");
    if (truncated > 1) return refuse(error, "has a truncated mark of " + std::to_string(truncated));
    if (page_count > max_pages)
        return refuse(error, "has " + std::to_string(page_count) + " pages, more than " + std::to_string(max_pages));
    // Each page needs at least page_bytes, so this bounds the count before the reserve. With 60
    // bytes left, 60 / 28 gives 2, and a count of 3 is refused. Dividing avoids a product that
    // could overflow.
    if (page_count > in.left() / page_bytes) return cut_short(error, "its pages");
    Document document;
    document.truncated = truncated != 0;
    document.pages.reserve(page_count);
    // What remains of the limits is carried from page to page, so many small pages cannot together
    // exceed them.
    std::size_t glyphs_left = max_glyphs;
    std::size_t rules_left = max_rules;
    for (std::size_t p = 0; p < page_count; ++p) {
        Page page;
        uint32_t glyph_count = 0;
        if (!in.i32(page.width) || !in.i32(page.height) || !in.i32(page.origin_x) || !in.i32(page.first_baseline) ||
            !in.i32(page.column_width) || !in.u32(glyph_count))
            return cut_short(error, page_place(p));
        if (page.width <= 0 || page.height <= 0)
            return refuse(error, "gives " + page_place(p) + " a size of " + std::to_string(page.width) + " by " +
                                     std::to_string(page.height));
        if (glyph_count > glyphs_left)
            return refuse(error, "has more than " + std::to_string(max_glyphs) + " characters (" + page_place(p) + ")");
        if (glyph_count > in.left() / glyph_bytes) return cut_short(error, "the characters of " + page_place(p));
        glyphs_left -= glyph_count;
        page.glyphs.resize(glyph_count);
        for (Glyph& glyph : page.glyphs) {
            // Each field is there: the count was checked against the bytes.
            in.i32(glyph.x);
            in.i32(glyph.y);
            in.i32(glyph.advance);
            in.i32(glyph.height);
            in.i32(glyph.line_pitch);
            in.u8(glyph.ch);
            in.u8(glyph.attrs);
        }
        uint32_t rule_count = 0;
        // This read can still fail: the check on the page count allowed for empty pages only, and
        // glyphs may have used up the bytes since.
        if (!in.u32(rule_count)) return cut_short(error, page_place(p));
        if (rule_count > rules_left)
            return refuse(error, "has more than " + std::to_string(max_rules) + " rules (" + page_place(p) + ")");
        if (rule_count > in.left() / rule_bytes) return cut_short(error, "the rules of " + page_place(p));
        rules_left -= rule_count;
        page.rules.resize(rule_count);
        // The results can be ignored as for the glyphs, since the rule count was just checked
        // against the bytes left.
        for (Rule& rule : page.rules) {
            in.i32(rule.x);
            in.i32(rule.y);
            in.i32(rule.width);
            in.i32(rule.height);
            in.u8(rule.shade);
        }
        document.pages.push_back(std::move(page));
    }
    if (in.left() != 0) return refuse(error, "has " + std::to_string(in.left()) + " bytes after its last page");
    out = std::move(document);
    return true;
}

}  // namespace vprinter
