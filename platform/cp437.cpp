// Code page 437, the PC's character set, and its Unicode equivalents: the
// terminal shows each cell byte as its Unicode glyph, dumps are written in
// UTF-8, and typed Unicode characters come back as their cell bytes.
#include <cstring>

#include "platform/backends.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The glyph of each byte. The control range shows the PC's glyphs (the video
// adapter draws them, it does not act on them); NUL is a blank.
constexpr uint16_t glyph_code_points[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Code points that mean the same glyph as a table entry, so that typed or
// pasted text written with the neighbouring Unicode character still arrives.
struct Alias {
    uint32_t code_point;
    uint8_t byte;
};
constexpr Alias aliases[] = {
    {0x03B2, 0xE1},  // beta for sharp s
    {0x03BC, 0xE6},  // Greek mu for micro sign
    {0x2126, 0xEA},  // ohm sign
    {0x2211, 0xE4},  // n-ary sum
    {0x2205, 0xED},  // empty set
    {0x00F8, 0xED},  // o with stroke
    {0x2208, 0xEE},  // element of
};

struct Utf8Table {
    char text[256][5];
};

const Utf8Table& utf8_table() {
    static const Utf8Table table = [] {
        Utf8Table t{};
        for (int b = 0; b < 256; ++b) {
            char buffer[4];
            int length = utf8_encode(glyph_code_points[b], buffer);
            std::memcpy(t.text[b], buffer, static_cast<std::size_t>(length));
            t.text[b][length] = '\0';
        }
        return t;
    }();
    return table;
}

}  // namespace

int utf8_encode(uint32_t code_point, char out[4]) {
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | ((code_point >> 18) & 0x07));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}

int utf8_sequence_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

uint32_t utf8_decode(const uint8_t* bytes, int length) {
    if (length <= 0 || utf8_sequence_length(bytes[0]) != length) return utf8_invalid;
    if (length == 1) return bytes[0];
    uint32_t code_point = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return utf8_invalid;
        code_point = (code_point << 6) | (bytes[i] & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < smallest[length] || code_point > 0x10FFFF) return utf8_invalid;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return utf8_invalid;
    return code_point;
}

const char* cp437_utf8(uint8_t ch) { return utf8_table().text[ch]; }

char cp437_ascii(uint8_t ch) {
    if (ch >= 0x20 && ch <= 0x7E) return static_cast<char>(ch);
    switch (ch) {
    case 0x00: return ' ';
    case 0xC4: return '-';   // single horizontal
    case 0xCD: return '=';   // double horizontal
    case 0xB3:
    case 0xBA: return '|';   // verticals
    case 0x10:
    case 0x1A: return '>';
    case 0x11:
    case 0x1B: return '<';
    case 0x18:
    case 0x1E: return '^';
    case 0x19:
    case 0x1F: return 'v';
    case 0xF9:
    case 0xFA:
    case 0x07: return '.';
    case 0xF8: return 'o';
    case 0xFF: return ' ';
    default: break;
    }
    if (ch >= 0xB0 && ch <= 0xB2) return '#';  // shades
    if (ch >= 0xDB && ch <= 0xDF) return '#';  // blocks
    if (ch >= 0xB4 && ch <= 0xDA) return '+';  // corners and junctions
    // Accented letters keep their letter.
    static const char letters[] = "CueaaaaceeeiiiAAEaAooouuyOUcLY?faiounNao";
    if (ch >= 0x80 && ch < 0x80 + sizeof letters - 1) return letters[ch - 0x80];
    return '?';
}

int cp437_from_unicode(uint32_t code_point) {
    // Below the blank a code point is the byte itself: typed control
    // characters are keys, not glyphs.
    if (code_point < 0x80) return static_cast<int>(code_point);
    for (int b = 0x80; b < 256; ++b)
        if (glyph_code_points[b] == code_point) return b;
    for (int b = 1; b < 0x20; ++b)
        if (glyph_code_points[b] == code_point) return b;
    if (code_point == 0x2302) return 0x7F;
    for (const Alias& alias : aliases)
        if (alias.code_point == code_point) return alias.byte;
    return -1;
}

}  // namespace platform
