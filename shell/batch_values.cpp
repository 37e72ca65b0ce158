// The text of a line's value as the printed forms show it (two decimals and
// thousands separators for amounts, whole dollars with a point, YES and
// NO, texts as stored), without the blanks that align it in its field; and
// the code page 437 texts of the return as UTF-8.
#include <cstring>
#include <string>

#include "forms/forms.h"
#include "screen/screen.h"
#include "shell/batch.h"
#include "shell/shell.h"

namespace batch {

namespace {

std::string trim(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    // find_first_not_of gives npos for an empty or all-blank text, and substr would throw on that
    // start, so such a text ends here as an empty one.
    if (first == std::string::npos) return std::string();
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Commas between the groups of three digits left of the point; with
// whole dollars the cents are cut off and the point stays.
std::string with_thousands(const std::string& text)
{
    std::size_t n = text.size();
    if (settings.whole_dollars == 'Y' && n >= 2) n -= 2;
    std::string reversed;
    int digits = 0;
    // Digits are counted from the right, so the result is built backwards and turned round at the
    // end. With whole dollars "1234567.00" is first cut to "1234567." and comes out as
    // "1,234,567.".
    for (std::size_t k = n; k-- > 0;) {
        char c = text[k];
        // The point restarts the count, so decimals don't shift the groups. A minus or blank adds
        // no comma either: "-123.45" stays as it is.
        if (c == '.' || c == ' ' || c == '-') {
            digits = 0;
        } else {
            if (digits == 3) {
                reversed += ',';
                digits = 0;
            }
            ++digits;
        }
        reversed += c;
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

int32_t number32(const LineDef& line)
{
    // Copies four bytes, so line.value must not be null; value_text checks that before it calls
    // here.
    int32_t v;
    std::memcpy(&v, line.value, sizeof v);
    return v;
}

}  // namespace

std::string utf8_from_cp437(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        // Bytes 32 to 126 are the same in both encodings; control codes, 127 and the upper half go
        // through the platform's table.
        if (c >= 32 && c < 127) out += static_cast<char>(c);
        else out += platform::cp437_utf8(c);
    }
    return out;
}

// False means that the text is malformed or has a character without a code page 437 byte; out then
// holds only the part converted before it.
bool cp437_from_utf8(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        std::size_t n = 1;
        // The lead byte gives the length and the top bits. For C3 A9, n is 2 and code starts as 3;
        // the next byte makes it 3 * 64 + 41 = 233.
        if (c >= 0xF0) n = 4, code = c & 0x07;
        else if (c >= 0xE0) n = 3, code = c & 0x0F;
        else if (c >= 0xC0) n = 2, code = c & 0x1F;
        else if (c >= 0x80) return false;
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        if (code >= 32 && code < 127) {
            out += static_cast<char>(code);
            continue;
        }
        int byte = platform::cp437_from_unicode(code);
        if (byte < 0) return false;
        out += static_cast<char>(byte);
    }
    return true;
}

std::string value_text(int line_index)
{
    const LineDef& line = forms.line_defs[line_index];
    // A line with no value bound to it reads as empty.
    if (!line.value) return std::string();
    char buffer[48];
    const char letter = type_letter(line.type_byte);
    switch (letter) {
    case 'A': {
        const char* text = static_cast<const char*>(line.value);
        // The length is bounded by the field's width, as the search for a terminator must not run
        // past it.
        std::string value(text, strnlen(text, line.width));
        while (!value.empty() && value.back() == ' ') value.pop_back();
        return utf8_from_cp437(value);
    }
    case 'B': {
        char c = *static_cast<const char*>(line.value);
        return c == ' ' || c == 0 ? std::string() : utf8_from_cp437(std::string(1, c));
    }
    case 'Y': {
        char c = *static_cast<const char*>(line.value);
        return c == 'Y' ? "YES" : c == 'N' ? "NO" : "";
    }
    case 'I': {
        int16_t v;
        // This type holds 16 bits, so number32 would read two bytes too many.
        std::memcpy(&v, line.value, sizeof v);
        return trim(format_int(v, buffer, 0));
    }
    case '$': return trim(with_thousands(format_fixed(number32(line), buffer, 0, 2)));
    case '%':
    case '@': return trim(format_fixed(number32(line), buffer, 0, 2));
    case 'X': {
        int32_t v = number32(line);
        std::string text = format_dollars(v, buffer, 0);
        // The comma goes before the last four characters, three digits and the point: "1234."
        // becomes "1,234.".
        if (text.size() >= 4) text.insert(text.size() - 4, 1, v > 99999 || v < -99999 ? ',' : ' ');
        return trim(text);
    }
    case 'Z': {
        int32_t v = number32(line);
        // Zero has this fixed form whatever the whole dollars setting; other values are printed
        // like '$'.
        if (v == 0) return "0.";
        return trim(with_thousands(format_fixed(v, buffer, 0, 2)));
    }
    default: return trim(format_fixed(number32(line), buffer, 0, 0));
    }
}

}  // namespace batch
