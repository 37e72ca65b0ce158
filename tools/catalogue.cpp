// Reading and checking the catalogue source: one line per form number, copied
// through to the catalogue file once the program can read it.
#include <fstream>

#include "tools/re91c.h"

namespace re91c {

namespace {

// Reads the catalogue text into checked CatalogueLine entries. Each line is decoded from UTF-8,
// converted to code page 437 bytes, split at its commas and checked field by field, and it is
// stored only if it passes. Faults go to the shared diagnostics, and reading continues after a bad
// line so that one run can report several. The line count and the pool totals are checked once the
// whole file has been read.
bool dos_name_character(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string("_-$~!#%&{}()@'`^").find(c) != std::string::npos;
}

bool dos_name(const std::string& s) {
    if (s.empty() || s.size() > 8) return false;
    for (char c : s)
        if (!dos_name_character(c)) return false;
    return true;
}

}  // namespace

// If the file cannot be opened, out is left as it was; after any later failure it holds the lines
// accepted so far.
bool read_catalogue(const std::string& path, Catalogue& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report_error(path, 0, "cannot open the catalogue source");
        return false;
    }
    // The error list is shared, so success is judged by whether it grew during this call.
    const std::size_t errors_before = diagnostics.errors.size();
    out = Catalogue{};
    out.path = path;
    std::string line;
    int line_no = 0, last_line = 0;
    int short_bytes = 0, title_bytes = 0;
    while (std::getline(in, line)) {
        ++line_no;
        // The stream is binary and getline removes only the newline, so a CRLF file leaves the
        // carriage return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Must come before the # test, or a comment on the first line would not be recognised
        // behind the mark.
        if (line_no == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // editors' byte order mark
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        last_line = line_no;
        auto fail = [&](const std::string& m) { report_error(path, line_no, m); };
        std::vector<uint32_t> chars;
        if (!decode_utf8(line, chars)) {
            fail("malformed UTF-8");
            continue;
        }
        CatalogueLine cl;
        cl.source_line = line_no;
        bool ok = true;
        for (uint32_t ch : chars) {
            // Control characters, tabs included, are refused, and so is the byte that ends a
            // record.
            const int b = ch < 0x20 ? -1 : unicode_to_cp437(ch);
            if (b < 0 || b == record_end) {
                fail("character U+" + std::to_string(ch) + " cannot stand in the catalogue");
                ok = false;
                break;
            }
            cl.text += static_cast<char>(b);
        }
        if (!ok) continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        // A field counts only when a comma ends it: "IT220,Minimum Income Tax,N,1" yields three.
        while (fields.size() < 4) {
            const std::size_t comma = cl.text.find(',', from);
            if (comma == std::string::npos) break;
            fields.push_back(cl.text.substr(from, comma - from));
            from = comma + 1;
        }
        // The form number is the position among accepted lines; blank and comment lines take none.
        const int number = static_cast<int>(out.lines.size());
        if (fields.size() < 4) {
            fail("a catalogue line needs four fields, each ended by a comma");
            continue;
        }
        cl.short_name = fields[0];
        cl.title = fields[1];
        cl.kind = fields[2];
        int copies = 0;
        bool digits = !fields[3].empty() && fields[3].size() <= 3;
        // Only three digits are ever added up: a longer field is refused
        // before its value could outgrow an int.
        for (std::size_t k = 0; digits && k < fields[3].size(); ++k) {
            const char c = fields[3][k];
            if (c < '0' || c > '9') digits = false;
            else copies = copies * 10 + (c - '0');
        }
        // Three digits can still reach 999, so 256 is stopped here.
        if (!digits || copies > 255) {
            fail("maximum copies must be a number 0 to 255");
            continue;
        }
        cl.max_copies = copies;
        if (number >= 1 && !dos_name(cl.short_name)) {
            fail("short name '" + cl.short_name + "' of form " + std::to_string(number) +
                 " is not a DOS name of 1 to 8 characters (it names the form's print file)");
            continue;
        }
        if (static_cast<int>(cl.title.size()) > max_title_length) {
            fail("title longer than 50 characters");
            continue;
        }
        // The extra byte is the terminating NUL: a 40 character title takes 41.
        short_bytes += static_cast<int>(cl.short_name.size()) + 1;
        title_bytes += static_cast<int>(cl.title.size()) + 1;
        out.lines.push_back(cl);
    }
    // A refused line already makes the count short, so the count is reported only when nothing
    // else failed.
    if (out.lines.size() != static_cast<std::size_t>(catalogue_lines) &&
        diagnostics.errors.size() == errors_before)
        report_error(path, last_line,
                     "the catalogue has " + std::to_string(out.lines.size()) +
                         " lines; it needs 19 (form numbers 0 to 18)");
    if (short_bytes > short_name_pool_size)
        report_error(path, last_line,
                     "short names take " + std::to_string(short_bytes) + " bytes; the pool holds 464");
    if (title_bytes > title_pool_size)
        report_error(path, last_line, "titles take " + std::to_string(title_bytes) + " bytes; the pool holds 754");
    return diagnostics.errors.size() == errors_before;
}

}  // namespace re91c
