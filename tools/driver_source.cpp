// Driver sources: the control strings of one printer family written by role
// ("bold_on  <ESC>E"), compiled into the driver file the program reads line
// by line ("E=\"...\"").
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/re91c.h"

namespace re91c {

namespace {

// The role of each code, in code order; the engine sends codes by number.
const char* const roles[driver_codes] = {
    "init",         "pitch_12",      "rule_on",   "rule_off",  "bold_on",
    "bold_off",     "lpi_8",         "double_strike", "condensed_on", "condensed_off",
    "lpi_6",        "wide_on",       "wide_off",  "unused_13", "unused_14",
};

// The index is the byte value, 0 to 32. control_byte searches the table by name and
// list_driver_file indexes it by byte, so the order must not change.
const char* const control_names[33] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SP",
};

// Turns the text between < and > into a byte value, or -1 if it is neither a listed name nor a
// decimal number up to 255. Names must match in capitals. At most three digits get through, so v
// cannot pass 999 before the range test: "27" gives 27, "256" gives -1.
int control_byte(const std::string& name) {
    for (int b = 0; b < 33; ++b)
        if (name == control_names[b]) return b;
    if (name == "DEL") return 127;
    if (name.empty() || name.size() > 3) return -1;
    int v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v <= 255 ? v : -1;
}

// Bytes the driver file cannot carry: a NUL ends a code, CR and LF end the
// line, Ctrl-Z ends a text file, a quote ends the value.
const char* unsafe_byte(int b) {
    switch (b) {
        case 0: return "a NUL byte would end the code";
        case 10: case 13: return "a line end cannot stand in a code";
        case 26: return "Ctrl-Z would end the driver file";
        case '"': return "a double quote would end the code";
        default: return nullptr;
    }
}

}  // namespace

const char* driver_role(int code) { return code >= 0 && code < driver_codes ? roles[code] : ""; }

// Reads on after a bad line, so one run can report several faults. The result is false if any were
// found, and out may then be partly filled.
bool read_driver(const std::string& path, DriverSource& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report_error(path, 0, "cannot open the driver source");
        return false;
    }
    // diagnostics is shared, so success means that this call added no errors, not that the list is
    // empty.
    const std::size_t errors_before = diagnostics.errors.size();
    out = DriverSource{};
    out.path = path;
    std::string line;
    int line_no = 0;
    int role_line[driver_codes] = {};
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        if (key == "driver") {
            std::string name, extra;
            words >> name;
            // A name has 5 to 12 characters with its ending: one to eight before .DRV, which must
            // be in capitals.
            if (!out.file_name.empty()) {
                report_error(path, line_no, "a second driver directive");
            } else if (name.size() < 5 || name.size() > 12 || name.substr(name.size() - 4) != ".DRV" ||
                       (words >> extra)) {
                report_error(path, line_no, "expected: driver NAME.DRV");
            } else {
                out.file_name = name;
                out.source_line = line_no;
            }
            continue;
        }
        if (out.file_name.empty()) {
            report_error(path, line_no, "the source must begin with 'driver NAME.DRV'");
            // The placeholder makes the name non-empty, so the missing directive is not reported
            // again for each following line.
            out.file_name = "?";
        }
        int code = -1;
        for (int k = 0; k < driver_codes; ++k)
            if (key == roles[k]) code = k;
        if (code < 0) {
            report_error(path, line_no, "unknown driver role '" + key + "'");
            continue;
        }
        if (out.given[code]) {
            report_error(path, line_no,
                         "role " + key + " is already given on line " + std::to_string(role_line[code]));
            continue;
        }
        // Set before the bytes are parsed, so a role whose code turns out bad is not reported as
        // missing as well.
        out.given[code] = true;
        role_line[code] = line_no;
        std::string token, bytes;
        bool ok = true;
        // Blanks separate tokens and do not reach the code: "<ESC> E" and "<ESC>E" give the same
        // two bytes, and a space has to be written <SP>. A # starts a comment only at the head of
        // a token.
        while (ok && words >> token) {
            if (token[0] == '#') break;
            for (std::size_t i = 0; ok && i < token.size(); ++i) {
                // The cast keeps bytes above 127 positive, so they fail the range test below and
                // -1 stays free to mean a bad control name.
                int b = static_cast<unsigned char>(token[i]);
                if (token[i] == '<') {
                    const std::size_t close = token.find('>', i);
                    b = close == std::string::npos ? -1 : control_byte(token.substr(i + 1, close - i - 1));
                    if (b < 0) {
                        report_error(path, line_no, "unknown control byte in '" + token +
                                                        "' (write <ESC>, <SI>, <27> ...)");
                        ok = false;
                        break;
                    }
                    i = close;
                } else if (b < 0x21 || b > 0x7E) {
                    report_error(path, line_no, "write control and non-ASCII bytes as <NAME> or <NUMBER>");
                    ok = false;
                    break;
                }
                // Tested after decoding, so a quote is refused both as itself and as <34>.
                if (const char* why = unsafe_byte(b)) {
                    report_error(path, line_no, why);
                    ok = false;
                    break;
                }
                bytes += static_cast<char>(b);
            }
        }
        out.codes[code] = bytes;
    }
    if (out.file_name.empty()) report_error(path, line_no, "the source must begin with 'driver NAME.DRV'");
    // Each code counts one byte more than its length and at least 6: a code of 2 bytes takes 6,
    // one of 7 takes 8, and one not given takes 6. Roles 0 to 12 are required; later ones may be
    // left out.
    int pool = 0;
    for (int k = 0; k < driver_codes; ++k) {
        if (!out.given[k] && k <= 12)
            report_error(path, line_no, std::string("role ") + roles[k] + " is missing");
        const int size = static_cast<int>(out.codes[k].size()) + 1;
        pool += size < 6 ? 6 : size;
    }
    if (pool > driver_pool_size)
        report_error(path, line_no, "the codes take " + std::to_string(pool) +
                                        " bytes of the program's pool; it holds 200");
    return diagnostics.errors.size() == errors_before;
}

// Writes the codes without any escaping and relies on read_driver having refused the bytes that
// would break the layout. A role not given becomes an empty pair of quotes.
std::string driver_file(const DriverSource& d) {
    std::string out;
    for (int k = 0; k < driver_codes; ++k) {
        out += static_cast<char>('A' + k);
        out += "=\"" + d.codes[k] + "\"\r\n";
    }
    return out;
}

// Reads more loosely than driver_file writes: lines without = as their second character are
// skipped, blanks after the = are dropped, the quotes may be absent, and anything after the
// closing quote is ignored.
int list_driver_file(const std::string& data) {
    std::istringstream in(data);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 2 || line[1] != '=') continue;
        const int code = line[0] - 'A';
        std::string value = line.substr(2);
        const std::size_t start = value.find_first_not_of(' ');
        value = start == std::string::npos ? "" : value.substr(start);
        if (!value.empty() && value[0] == '"') {
            value.erase(0, 1);
            const std::size_t q = value.find('"');
            if (q != std::string::npos) value.erase(q);
        }
        std::string shown;
        // The unsigned type keeps the table index from going negative. Byte 27 is shown as <ESC>
        // and byte 127 as <127>, both of which control_byte can read.
        for (unsigned char b : value) {
            if (b < 33) shown += std::string("<") + control_names[b] + ">";
            else if (b > 126) shown += "<" + std::to_string(b) + ">";
            else shown += static_cast<char>(b);
        }
        std::printf("%c %2d %-14s %s\n", line[0], code, driver_role(code), shown.c_str());
    }
    return 0;
}

}  // namespace re91c
