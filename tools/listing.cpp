// The listing of a compiled data file: every record of its streams as text,
// read the way the program reads them, with the indexes program code uses.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/re91c.h"

namespace re91c {

namespace {

// Prints a compiled data file as readable text, choosing how to read it by the file's upper-cased
// name. list_file loads the whole file, hands print files, drivers and form images to their own
// listers, prints the catalogue as text, and passes the rest to list_stream, which walks one
// record stream from a given offset. The lambdas in list_stream share one read position, so the
// order of their calls has to follow the order of the bytes in a record.
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b == '"' || b == '\\') out += '\\';
        out += encode_utf8(cp437_to_unicode(b));
    }
    return out;
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is kept whole.
// Upper case lets re91.s91 match the names list_file compares with.
std::string upper_base_name(const std::string& path) {
    std::string base = path.substr(path.find_last_of('/') + 1);
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return base;
}

// Indexed by the low four bits of a type byte, so it needs all sixteen entries.
const char letters[] = "ABYIN$%Z@XXXAAAA";

void list_stream(const std::string& data, std::size_t pos) {
    int lines = 0, texts = 0, page_lines = 0, page_texts = 0;
    auto byte = [&](int& out) {
        if (pos >= data.size()) return false;
        out = static_cast<uint8_t>(data[pos++]);
        return true;
    };
    // Takes the record's end byte too but does not return it. In a stream cut short it gives what
    // is left.
    auto until_end = [&]() {
        std::string s;
        while (pos < data.size() && static_cast<uint8_t>(data[pos]) != record_end) s += data[pos++];
        if (pos < data.size()) ++pos;
        return s;
    };
    for (;;) {
        int c;
        if (!byte(c) || c == stream_end) break;
        if (c == page_marker) {
            int p;
            if (!byte(p)) break;
            std::printf("page %d\n", p);
            page_lines = page_texts = 0;
            continue;
        }
        int column, type;
        if (!byte(column) || !byte(type)) break;
        // Two values share the byte: in a line record 0x15 is number 5, letter '$', with h 1,
        // which prints "bright". For texts h is the style.
        const int number = type & 0x0F, h = type >> 4;
        if (number == type_text || number == type_menu) {
            const std::string text = until_end();
            const int style = (h >= 1 && h <= 3) ? h : 0;
            std::string shown = decode_text(text, page_texts == 0);
            std::printf("  %s %d [%d] row %d col %d style %d", number == type_menu ? "menu" : "text",
                        texts, page_texts, c, column, style);
            // Both substr calls need the 13 characters tested here: 2 to 12 are the box, and from
            // 13 on is its caption, which may be empty.
            if (page_texts == 0 && shown.size() >= 13 && shown[0] == '@') {
                std::printf(" box %s", shown.substr(2, 11).c_str());
                shown = shown.substr(13);
                if (!shown.empty()) std::printf(" \"%s\"", printable(shown).c_str());
            } else {
                std::printf(" \"%s\"", printable(shown).c_str());
            }
            std::printf("\n");
            ++texts;
            ++page_texts;
            continue;
        }
        int width, support;
        if (!byte(width)) break;
        std::printf("  line %d [%d] row %d col %d type %c width %d", lines, page_lines, c, column,
                    letters[number], width & 0x7F);
        if (width & 0x80) std::printf(" protected");
        if (h == 1) std::printf(" bright");
        // This byte may already be the record end; then the line has neither support nor code, and
        // nothing more may be read for it.
        if (byte(support) && support != record_end) {
            if (support != 0) std::printf(" support %d", support);
            if (pos < data.size() && static_cast<uint8_t>(data[pos]) == record_end) {
                ++pos;
            } else {
                std::printf(" code \"%s\"", printable(until_end()).c_str());
            }
        }
        std::printf("\n");
        ++lines;
        ++page_lines;
    }
    std::printf("end (%d lines, %d texts)\n", lines, texts);
}

}  // namespace

int list_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", path.c_str());
        return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string base = upper_base_name(path);
    const auto ends = [&](const char* ext) {
        const std::string e(ext);
        return base.size() > e.size() && base.compare(base.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".P91")) return list_print_file(path, data);
    if (ends(".DRV")) return list_driver_file(data);
    if (ends(".HP")) return list_form_image(data);
    if (base == "NYFORMS.S91") {
        std::string text;
        // Control bytes go out unchanged, because line breaks must stay line breaks; the others
        // become UTF-8.
        for (unsigned char b : data) text += b < 0x20 ? std::string(1, static_cast<char>(b)) : encode_utf8(cp437_to_unicode(b));
        std::printf("%s", text.c_str());
        return 0;
    }
    if (base == "RE91.S91") {
        if (data.size() < 4 * static_cast<std::size_t>(form_numbers)) {
            std::fprintf(stderr, "%s: shorter than its offset table\n", path.c_str());
            return 1;
        }
        for (int n = 1; n <= form_numbers; ++n) {
            uint32_t offset = 0;
            // Lowest byte first: 10 02 00 00 in hex gives 0x210, so the form starts at 528.
            for (int k = 3; k >= 0; --k) offset = (offset << 8) | static_cast<uint8_t>(data[4 * (n - 1) + k]);
            if (offset == 0) continue;
            std::printf("form %d at %u\n", n, static_cast<unsigned>(offset));
            list_stream(data, offset);
        }
        return 0;
    }
    list_stream(data, 0);
    return 0;
}

}  // namespace re91c
