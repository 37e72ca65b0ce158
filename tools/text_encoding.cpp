// The byte encoding of fixed texts: one-byte dictionary words, three-byte
// runs of one character, and the opening box of a page.
#include <cstdio>
#include <cstring>

#include "tools/re91c.h"

namespace re91c {

namespace {

// Packs fixed texts into bytes and unpacks them again. encode_text replaces runs with a mark, a
// count and the character, and dictionary words with one code each; decode_text reverses both
// using the same table and marks. The scheme works because a raw byte that equals a word's code is
// refused beforehand through text_byte_allowed. An opening box is a fixed 13-byte item that
// box_text writes and decode_text copies through unchanged.
constexpr uint8_t first_code = 0x7F;
constexpr uint8_t last_code = 0xAF;
constexpr uint8_t run_mark = '<';
constexpr uint8_t box_mark = '@';
// A run of three would save nothing; four is the first length that gains a byte.
constexpr int min_saving_run = 4;  // a run costs three bytes

// Words of codes 0x7F to 0xAF; nullptr where a code stands for itself.
const char* const words[last_code - first_code + 1] = {
    "==>", "line", "from", "the", "tax", "Form", "you", "able",                 // 127-134
    "Add", "income", "amount", "instruction", "tion", "in", "Subtract",         // 135-141
    "Total", "nter", "loss", "redit", "pouse", "employ", "child", "Amount",     // 142-149
    "ent", "Schedule", "heck", "en", "ed", "Vexmoor Software", "are", "all",    // 150-157
    "total", "er", "on", "or", "of", "is", "and", "re", "PART", "es",           // 158-167
    "through", nullptr, nullptr, "ate", "age", "to", "ecurity", "with",        // 168-175
};

}  // namespace

// Null means that the byte stands for itself, either because it lies outside the range or because
// its slot is empty, as for 169 and 170.
const char* dictionary_word(uint8_t code) {
    if (code < first_code || code > last_code) return nullptr;
    return words[code - first_code];
}

bool text_byte_allowed(uint8_t byte) {
    if (byte == 0 || byte == record_end) return false;
    if (byte >= first_code && byte <= last_code) return dictionary_word(byte) == nullptr;
    return true;
}

// Works greedily from left to right, trying runs before words: "====>" becomes a run of four and a
// ">", not "=" and the code for "==>". "Total tax" shrinks from nine bytes to three: 142, a blank,
// 131.
std::string encode_text(const std::string& bytes, bool use_words, bool key_letter, bool first_item) {
    std::string out;
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const char c = bytes[i];
        std::size_t run = 1;
        while (i + run < n && bytes[i + run] == c && run < max_run_length) ++run;
        // The first byte of a menu item stays raw even when it starts a run, so "AAAAA" becomes
        // "A" and a run of four. A "<" cannot stay raw, as it would be read as a run mark.
        if (key_letter && i == 0 && c != static_cast<char>(run_mark)) {
            out += c;
            ++i;
            continue;
        }
        // The two marks are written as runs even at length one, at a cost of three bytes, so that
        // they are not taken for marks when read back.
        if (run >= min_saving_run || c == static_cast<char>(run_mark) ||
            (first_item && c == static_cast<char>(box_mark))) {
            out += static_cast<char>(run_mark);
            out += static_cast<char>(run);
            out += c;
            i += run;
            continue;
        }
        // Longest dictionary word starting here.
        int best_code = -1;
        if (!use_words) {
            out += c;
            ++i;
            continue;
        }
        std::size_t best_length = 0;
        for (int code = first_code; code <= last_code; ++code) {
            const char* w = words[code - first_code];
            if (!w) continue;
            const std::size_t len = std::strlen(w);
            // Takes the longest match, so "instruction" is one code and not "in" followed by the
            // rest.
            if (len > best_length && len <= n - i && bytes.compare(i, len, w) == 0) {
                best_code = code;
                best_length = len;
            }
        }
        if (best_code >= 0) {
            out += static_cast<char>(best_code);
            i += best_length;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Two digits per edge give 1 + 4 * 3 = 13 bytes, the length decode_text expects: edges 1, 1, 25,
// 80 give "@ 01 01 25 80". Edges above 99 would break that length.
std::string box_text(const int edges[4]) {
    std::string out(1, static_cast<char>(box_mark));
    for (int k = 0; k < 4; ++k) {
        char digits[8];
        std::snprintf(digits, sizeof digits, " %02d", edges[k]);
        out += digits;
    }
    return out;
}

std::string decode_text(const std::string& encoded, bool first_item) {
    std::string out;
    std::size_t i = 0;
    while (i < encoded.size()) {
        const uint8_t c = static_cast<uint8_t>(encoded[i]);
        if (c == box_mark && first_item && encoded.size() - i >= 13) {
            out += encoded.substr(i, 13);
            i += 13;
        } else if (c == run_mark && i + 2 < encoded.size()) {
            // The count is read as unsigned, so 128 and above do not turn negative. A mark without
            // two bytes after it is copied as it stands.
            out.append(static_cast<uint8_t>(encoded[i + 1]), encoded[i + 2]);
            i += 3;
        } else if (const char* w = dictionary_word(c)) {
            out += w;
            ++i;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

}  // namespace re91c
