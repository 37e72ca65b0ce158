// A shipped program-screen file as bytes, for tests that damage one line
// record of it and put the result where the program looks first.
#pragma once

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

namespace fixture {

inline std::string shipped_screen_file(const char* name)
{
    std::ifstream in(std::string(RE91_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The offset of the type byte of entry line `k` of page `page`, 0 when the
// page has no such line. The width byte follows the type byte.
inline std::size_t screen_line_record(const std::string& bytes, int page, int k)
{
    std::size_t at = 0;
    int current = -1;
    int seen = 0;
    while (at + 2 < bytes.size() && bytes[at] != '~') {
        if (bytes[at] == '-') {
            current = static_cast<unsigned char>(bytes[at + 1]);
            at += 2;
            continue;
        }
        const std::size_t type_at = at + 2;
        const int type = static_cast<unsigned char>(bytes[type_at]) & 0x0F;
        at += 3;
        if (type == 10 || type == 11) {  // a text record
            at = bytes.find('\xFF', at) + 1;
            continue;
        }
        if (current == page && seen++ == k) return type_at;
        const char support = bytes[at + 1];
        at += 2;
        if (support != '\xFF' && bytes[at++] != '\xFF') at = bytes.find('\xFF', at) + 1;
    }
    return 0;
}

}  // namespace fixture
