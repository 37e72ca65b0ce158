// A small builder of federal return files (".R91") for tests: records as
// return files lay them out, a 16-bit little-endian length counting itself,
// a type letter and the body, written record by record.
#pragma once

#include <cstdint>
#include <string>

namespace federal_test {

inline std::string u16(int v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string u32(int32_t v)
{
    std::string s;
    for (int k = 0; k < 4; ++k) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
    return s;
}

class FederalFile {
public:
    // A record with its length field in front of the type letter and body.
    FederalFile& record(char type, const std::string& body)
    {
        bytes_ += u16(3 + static_cast<int>(body.size())) + type + body;
        return *this;
    }
    FederalFile& header(const std::string& description)
    {
        std::string body = "04/10/92" "18:30" + description;
        body.resize(38, ' ');
        return record('H', body);
    }
    // A form record: the form number and 37 more bytes of its list entry.
    FederalFile& form(int number)
    {
        std::string entry(38, '\0');
        entry[0] = static_cast<char>(number);
        entry[1] = 1;
        return record('F', entry);
    }
    // A line record: line index, type byte, link byte, then the value.
    FederalFile& line(int index, const std::string& value, uint8_t type = 0, char letter = 'D')
    {
        return record(letter, u16(index) + static_cast<char>(type) + '\0' + value);
    }
    // A text blank-padded to its width and terminated, as the federal
    // program stores its text lines.
    FederalFile& text(int index, const std::string& value, int width)
    {
        std::string t = value;
        t.resize(static_cast<std::size_t>(width), ' ');
        return line(index, t + '\0');
    }
    FederalFile& character(int index, char c) { return line(index, std::string(1, c)); }
    FederalFile& count(int index, int16_t n) { return line(index, u16(n)); }
    FederalFile& amount(int index, int32_t cents) { return line(index, u32(cents)); }
    // The blocks that follow an "S" record and an "I" or "B" record.
    FederalFile& carried() { return record('S', "").raw(std::string(4980, '\0')); }
    FederalFile& old_layout(char letter) { return record(letter, "").raw(std::string(3960, 'x')); }
    FederalFile& raw(const std::string& b)
    {
        bytes_ += b;
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace federal_test
