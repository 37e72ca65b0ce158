// Code page 437 for the data compiler: sources are UTF-8, the data files hold
// the PC's character bytes. Kept here so the compiler stands on its own.
#include "tools/re91c.h"

namespace re91c {

namespace {

// Unicode characters of bytes 0x00 to 0x1F (the glyphs the PC shows for
// them) and 0x7F to 0xFF.
const uint32_t low_glyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

const uint32_t high_glyphs[129] = {
    0x2302,  // 0x7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Other spellings of the same glyph that authors are likely to type.
struct Alias {
    uint32_t ch;
    uint8_t byte;
};
const Alias aliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s glyph
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign
    {0x2211, 0xE4},  // n-ary summation
    {0x2205, 0xED},  // empty set for phi
    {0x220A, 0xEE},  // small element of
    {0x25B6, 0x10},  // right- and left-pointing triangles
    {0x25C0, 0x11},
};

}  // namespace

int unicode_to_cp437(uint32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
    for (int i = 1; i < 32; ++i)
        if (low_glyphs[i] == ch) return i;
    for (int i = 0; i < 129; ++i)
        if (high_glyphs[i] == ch) return 0x7F + i;
    for (const Alias& a : aliases)
        if (a.ch == ch) return a.byte;
    return -1;
}

uint32_t cp437_to_unicode(uint8_t byte) {
    if (byte < 0x20) return low_glyphs[byte];
    if (byte < 0x7F) return byte;
    return high_glyphs[byte - 0x7F];
}

bool decode_utf8(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        int extra;
        uint32_t ch;
        if (b < 0x80) {
            extra = 0;
            ch = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            ch = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            ch = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            ch = b & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            uint8_t c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            ch = (ch << 6) | (c & 0x3F);
        }
        out.push_back(ch);
        i += extra + 1;
    }
    return true;
}

std::string encode_utf8(uint32_t ch) {
    std::string s;
    if (ch < 0x80) {
        s += static_cast<char>(ch);
    } else if (ch < 0x800) {
        s += static_cast<char>(0xC0 | (ch >> 6));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        s += static_cast<char>(0xE0 | (ch >> 12));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (ch >> 18));
        s += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return s;
}

}  // namespace re91c
