// Listings of the printing data: a print file command by command (one output
// line per printed line), a form image's escape sequences, and through the
// driver unit a driver file's codes by role.
#include <cstdio>
#include <string>

#include "tools/re91c.h"

namespace re91c {

namespace {

// Lists the printing data for reading. list_print_file walks the bytes of a print file once:
// characters and dictionary words gather in text, commands gather in line, and flush_line prints
// both when a printed line, a page or a section ends. list_form_image writes a form image with its
// control bytes spelled out.
std::string shown_char(unsigned char b) { return encode_utf8(cp437_to_unicode(b)); }

}  // namespace

int list_print_file(const std::string& path, const std::string& data) {
    std::printf("%s: %zu bytes\n", path.c_str(), data.size());
    std::string line, text;
    auto flush_text = [&]() {
        if (!text.empty()) line += " \"" + text + "\"";
        text.clear();
    };
    // Each piece of a line was added with a blank before it, so substr(1) drops the first. Pending
    // text is moved into the line before it is printed.
    auto flush_line = [&](const char* end) {
        flush_text();
        std::printf("  %s%s\n", line.empty() ? "" : (line.substr(1) + " ").c_str(), end);
        line.clear();
    };
    std::size_t i = 0;
    // At the end of the data this returns false and leaves its argument unset; the cases below
    // then add nothing for the broken-off command.
    auto arg = [&](int& out) {
        if (i >= data.size()) return false;
        out = static_cast<unsigned char>(data[i++]);
        return true;
    };
    auto until_star = [&]() {
        std::string s;
        while (i < data.size() && data[i] != '*') s += data[i++];
        if (i < data.size()) ++i;
        return s;
    };
    while (i < data.size()) {
        const unsigned char b = static_cast<unsigned char>(data[i++]);
        // Two slashes and one more byte start a section. A single slash is text, and the byte
        // after it is left for the next turn, since it may be a command.
        if (b == '/' && i < data.size()) {
            const unsigned char next = static_cast<unsigned char>(data[i]);
            if (next == '/' && i + 1 < data.size()) {
                if (!line.empty() || !text.empty()) flush_line("");
                std::printf("section %c\n", data[i + 1]);
                i += 2;
                continue;
            }
            text += "/";
            continue;
        }
        // Looked up before the plain characters, because the word codes lie among the bytes below
        // 220.
        if (const char* w = dictionary_word(b)) {
            text += w;
            continue;
        }
        if (b < 220) {
            text += shown_char(b);
            continue;
        }
        // Closes the quoted text before a command, so that the listing keeps the order of the
        // bytes.
        flush_text();
        int a, c, d;
        switch (b) {
            case 221: flush_line("| end line"); break;
            case 223:
                if (arg(a)) line += " col " + std::to_string(a);
                break;
            case 225:
            case 243:
                if (arg(a)) line += " value " + std::to_string(a);
                break;
            case 226:
                // All three bytes must be read to stay in step, though the middle one is not
                // shown; put_item writes a blank there.
                if (arg(a) && arg(c) && arg(d)) line += " X-if " + std::to_string(a) + "=" + shown_char(d);
                break;
            case 227: line += " field " + until_star(); break;
            case 228:
                if (arg(a)) std::printf(" page %s\n", shown_char(a).c_str());
                break;
            case 240: flush_line("| end page"); break;
            case 241: line += " init"; break;
            case 242:
                // The count leaves out the first character: a run of 5 is stored as 4 and listed
                // as 5.
                if (arg(a) && arg(c)) line += " repeat '" + shown_char(a) + "' " + std::to_string(c + 1);
                break;
            case 244: line += " image " + until_star(); break;
            case 233: line += " bold"; break;
            case 234: line += " /bold"; break;
            case 238: line += " rule"; break;
            case 239: line += " /rule"; break;
            // Filler the writer puts between two slashes so that they do not read as a section
            // marker; it prints nothing.
            case 255: break;
            default: line += " code-" + std::to_string(b); break;
        }
    }
    if (!line.empty() || !text.empty()) flush_line("");
    return 0;
}

int list_form_image(const std::string& data) {
    std::string out;
    for (unsigned char b : data) {
        // Each escape starts a new output line, except at the very beginning, so a listing reads
        // one sequence per line.
        if (b == 27) {
            if (!out.empty()) out += "\n";
            out += "<ESC>";
        } else if (b < 32 || b > 126) {
            out += "<" + std::to_string(b) + ">";
        } else {
            out += static_cast<char>(b);
        }
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

}  // namespace re91c
