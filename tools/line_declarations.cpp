// Line declarations of a source, and their pairing with the fields of the
// page's picture when the page ends.
#include "tools/source_reader.h"

namespace re91c::source {

namespace {

constexpr std::size_t max_name_length = 40;

// Accepts ASCII letters, digits and underscores only, by comparing ranges, so the result does not
// depend on the locale.
bool valid_name(const std::string& s) {
    if (s.empty() || s.size() > max_name_length) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return !(s[0] >= '0' && s[0] <= '9');
}

bool is_type_letter(const std::string& s) {
    return s.size() == 1 && std::string("ABYIN$%Z@X").find(s[0]) != std::string::npos;
}

}  // namespace

// Pairs the pending lines with the picture's fields, checks the widths and moves the lines into
// the page. It does nothing without an open page, so a second call in a row is harmless.
void finish_page(Reader& r) {
    if (!r.page) return;
    // Lines placed on a named field claim it first; the others take the
    // remaining fields in reading order.
    for (PendingLine& p : r.pending) {
        if (p.placement != PendingLine::at_field) continue;
        bool found = false;
        for (Field& f : r.fields)
            if (f.row == p.at_row && f.column == p.at_column) {
                // A field already claimed leaves found false, so two lines naming the same field
                // give an error for the second.
                if (f.used) break;
                f.used = true;
                found = true;
                p.line.row = f.row;
                p.line.column = f.column;
                p.line.width = f.length;
                break;
            }
        if (!found)
            report_error(r.path, p.line.source_line,
                         "no free field at row " + std::to_string(p.at_row) + " column " +
                             std::to_string(p.at_column));
    }
    // next only moves forward, past fields claimed by the first pass or by an earlier line here.
    // The result therefore depends on the order of both lists.
    std::size_t next = 0;
    for (PendingLine& p : r.pending) {
        if (p.placement != PendingLine::next_field) continue;
        while (next < r.fields.size() && r.fields[next].used) ++next;
        // Reading goes on, so each surplus line is reported at its own place in the source.
        if (next >= r.fields.size()) {
            report_error(r.path, p.line.source_line,
                         "line declaration without a field in the page's picture");
            continue;
        }
        Field& f = r.fields[next];
        f.used = true;
        p.line.row = f.row;
        p.line.column = f.column;
        p.line.width = f.length;
    }
    for (const Field& f : r.fields)
        if (!f.used)
            report_error(r.path, f.source_line,
                         "field at row " + std::to_string(f.row) + " column " +
                             std::to_string(f.column) + " has no line declaration");
    for (PendingLine& p : r.pending) {
        // A negative given_width means none was written. width=0 overrides the field's length; any
        // other value must equal it. Row 0 marks a line that got no field and has already been
        // reported, so its width is not compared.
        if (p.placement != PendingLine::placed && p.given_width >= 0) {
            if (p.given_width == 0) {
                p.line.width = 0;
            } else if (p.given_width != p.line.width && p.line.row != 0) {
                report_error(r.path, p.line.source_line,
                             "width=" + std::to_string(p.given_width) + " but the field is " +
                                 std::to_string(p.line.width) + " wide");
            }
        }
        // Lines enter the page in the order they were declared, not in the order of their fields,
        // and are added even after an error.
        r.page->lines.push_back(p.line);
    }
    r.fields.clear();
    r.pending.clear();
    // Closes the page, so a line directive needs a new one before it can add anything.
    r.page = nullptr;
}

// Reads either a line with its own place and width, or one that takes them from a field of the
// picture. An error drops the whole declaration, and its field may then be reported as having
// none.
void directive_line(Reader& r, const std::vector<Token>& t) {
    if (!need_page(r, "line")) return;
    PendingLine p;
    p.line.source_line = r.line_no;
    std::size_t k = 1;
    int number;
    if (t.size() >= 5 && parse_number(t[1].text, number)) {
        int column, width;
        if (!parse_number(t[2].text, column) || !is_type_letter(t[3].text) ||
            !parse_number(t[4].text, width)) {
            error(r, "expected: line ROW COL TYPE WIDTH [attributes]");
            return;
        }
        p.placement = PendingLine::placed;
        p.line.row = number;
        p.line.column = column;
        p.line.type = t[3].text[0];
        p.line.width = width;
        k = 5;
    } else {
        if (t.size() < 2 || !is_type_letter(t[1].text) || t[1].quoted) {
            error(r, "expected: line TYPE [attributes], TYPE one of A B Y I N $ % Z @ X");
            return;
        }
        p.line.type = t[1].text[0];
        k = 2;
        if (t.size() >= 5 && t[2].text == "at" && !t[2].quoted) {
            if (!parse_number(t[3].text, p.at_row) || !parse_number(t[4].text, p.at_column)) {
                error(r, "expected: line TYPE at ROW COL [attributes]");
                return;
            }
            p.placement = PendingLine::at_field;
            k = 5;
        }
    }
    for (; k < t.size(); ++k) {
        const std::string& a = t[k].text;
        // Only the first = splits, so "code=A=B" has the value "A=B". Without an = the key is the
        // whole word, and the eq tests below send a bare "code" to the unknown attribute error.
        const std::size_t eq = a.find('=');
        const std::string key = a.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
        if (a == "protected") {
            p.line.is_protected = true;
        } else if (a == "bright") {
            p.line.bright = true;
        } else if (key == "support" && eq != std::string::npos) {
            if (!parse_number(value, p.line.support) || p.line.support > 254) {
                error(r, "support must be a form number 0 to 254");
                return;
            }
        } else if (key == "code" && eq != std::string::npos) {
            if (!utf8_to_cp437(r, value, false, p.line.code)) return;
            if (p.line.code.empty()) {
                error(r, "empty code");
                return;
            }
        } else if (key == "width" && eq != std::string::npos) {
            if (!parse_number(value, p.given_width)) {
                error(r, "width must be a number");
                return;
            }
        } else if (key == "name" && eq != std::string::npos) {
            if (!valid_name(value)) {
                error(r, "name must be 1 to 40 letters, digits and _, not starting with a digit");
                return;
            }
            p.line.name = value;
        } else {
            error(r, "unknown line attribute '" + a + "'");
            return;
        }
    }
    // A placed line may repeat its width but not change it. For the other lines the field's length
    // is not known yet, so finish_page compares it.
    if (p.placement == PendingLine::placed && p.given_width >= 0 && p.given_width != p.line.width) {
        error(r, "width given twice");
        return;
    }
    r.pending.push_back(p);
}

}  // namespace re91c::source
