// Reading a print source: the sheets of one form's print file, each a page of
// up to 60 lines of 80 columns, built from picture rows and from copies of the
// form's own screen pages, with the places of its values.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "tools/re91c.h"

namespace re91c {

namespace {

// The composite fields the program fills by name. Most are made of main
// form lines (0 first name, 1 last name, 2 SSN, 3 and 4 the spouse's names,
// 5 the spouse's SSN, 6 to 10 the address, 13 to 15 the permanent address);
// the preparer's texts have the widths of their options.
const char* const named_fields[] = {
    "NAME", "YNAME", "SNAME", "CITY", "CITY2", "ZIP2", "SSN", "SS2", "ADDR", "ADR2",
    "CTY",  "C1",    "C2",    "D214", "SCHA", "NRPCT", "P1", "P2", "P3",  "P4",
    "P5",   "P7",    "ES1",   "ES2",  "ES3",  "ES4",   "ES5", "EXEMPTS",
};

// The match is exact, case included, and the result points into the table above, so it stays valid
// for the whole run. Callers turn null into an error at the directive or box that used the name.
const char* find_named(const std::string& name) {
    for (const char* f : named_fields)
        if (name == f) return f;
    return nullptr;
}

// Declared ahead because named_width sizes the estimate fields with the same rule that sizes
// ordinary lines.
int value_width(const LineDefSrc& l);

// Width of line k of a form's definition; 0 when the form or line is missing.
const LineDefSrc* form_line(const std::vector<const Definition*>& forms, int form, int k) {
    // Lines are numbered from 0 straight through all pages of a form: with 20 lines on the first
    // page, k = 20 is the first line of the second. read_print_source numbers r.lines the same
    // way, and the two counts must stay in step.
    for (const Definition* d : forms) {
        if (d->form_number != form) continue;
        int index = 0;
        for (const PageDef& p : d->pages)
            for (const LineDefSrc& l : p.lines)
                if (index++ == k) return &l;
    }
    return nullptr;
}

// Columns the widest text of a named field takes, from the rules that make
// it: NAME is "last, first & spouse-last , spouse-first" (72 columns with
// the main form's widths), CITY "city, ST   ZIP", P5 "city, ST  ZIP", the
// estimate sums two amounts of the worksheet (one more digit than either).
int named_width(const std::vector<const Definition*>& forms, const std::string& name) {
    // A missing form or line counts as width 0, so the sums below shrink without an error and a
    // box is then checked only against the parts that were found.
    auto w = [&](int k) {
        const LineDefSrc* l = form_line(forms, 1, k);
        return l ? l->width : 0;
    };
    // The constants are the separators: 2 for the comma and blank, 3 for " & " and 3 for " , ". A
    // change in how the program joins the names must be repeated here, or boxes that are too
    // narrow will pass.
    if (name == "NAME") return w(1) + 2 + w(0) + 3 + w(4) + 3 + w(3);
    if (name == "YNAME") return w(1) + 2 + w(0);
    if (name == "SNAME") return std::max(w(1), w(4)) + 2 + w(3);
    // This field can carry either the YNAME or the SNAME text, so it takes the wider of the two.
    if (name == "C1") return std::max(w(1) + 2 + w(0), std::max(w(1), w(4)) + 2 + w(3));
    if (name == "CITY") return w(7) + 2 + w(8) + 3 + w(9);
    if (name == "CITY2") return w(14);
    if (name == "ZIP2") return w(15);
    if (name == "SSN") return w(2);
    if (name == "SS2") return w(5);
    if (name == "C2") return std::max(w(2), w(5));
    if (name == "ADDR") return w(6);
    if (name == "ADR2") return w(13);
    if (name == "CTY") return w(10);
    if (name == "D214" || name == "NRPCT") return 6;  // a percentage of 6 as a fraction
    // With width 0 no box is refused as too narrow for this field; it prints as a mark and not as
    // a text of known length.
    if (name == "SCHA") return 0;
    if (name == "P1") return 1;
    if (name == "P2" || name == "P7") return 11;
    if (name == "P3" || name == "P4") return 30;
    if (name == "P5") return 20 + 2 + 2 + 2 + 10;
    if (name == "EXEMPTS") return 2;
    // The sum is sized on a copy, so the definition itself keeps its width. An amount line of
    // width 9 becomes 10 for the extra digit, and value_width then adds two commas, giving 12.
    if (name.rfind("ES", 0) == 0) {
        const LineDefSrc* l = form_line(forms, 14, 62);
        if (!l) return 10;
        LineDefSrc sum = *l;
        sum.width += 1;
        return value_width(sum);
    }
    // Every name now in named_fields has a rule above, so this width applies only to a name added
    // to the table without one.
    return 8;
}

// One line of the form, taken out of its page. The def pointer leads into the caller's Definition,
// which has to outlive the Reader.
struct FormLine {
    const LineDefSrc* def;
    // Equal to the element's own position in Reader::lines, which lets item_name go from an item's
    // line number straight back to the definition.
    int index;
    int page;
};

// State carried from one source line to the next. The directives change it in source order, so
// each one acts only on what comes after it.
struct Reader {
    std::string path;
    int line_no = 0;
    PrintSource* out = nullptr;
    const Definition* form = nullptr;
    std::vector<FormLine> lines;
    // Replacements, drops and trims pile up and are not cleared by a new sheet: they hold for
    // every later "form" directive, but not for pages already copied.
    std::vector<std::pair<std::string, std::string>> replacements;
    std::vector<std::string> dropped;
    std::vector<std::string> trims;  // endings cut from copied texts
    Sheet* sheet = nullptr;
    // Last picture row of the current sheet. Only picture rows move it; a "form" copy leaves it
    // alone, so pictures and copies may be mixed in any order.
    int last_row = 0;
    const std::vector<const Definition*>* forms = nullptr;
};

void error(Reader& r, const std::string& m) { report_error(r.path, r.line_no, m); }

// Accepts one to four digits and no sign, so the result lies in 0 to 9999 and cannot overflow. On
// failure out keeps its old value, which lets callers preset defaults.
bool number(const std::string& s, int& out) {
    if (s.empty() || s.size() > 4) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Cuts a directive line into tokens at blanks. A "#" where a token would start ends the line,
// while one inside a token or a quoted string is an ordinary character. A blank or comment line
// succeeds with no tokens.
bool split(Reader& r, const std::string& line, std::vector<std::string>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string t;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    t += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    t += line[i++];
                }
            }
            if (!closed) {
                error(r, "string without its closing quote");
                return false;
            }
            // The opening quote stays on the token as a marker, so that "replace" and "trim" can
            // insist on a quoted string and then drop it with substr(1). It also means that no
            // token is empty, not even for "", and t[k][0] can always be read.
            out.push_back("\"" + t);
            continue;
        }
        while (i < line.size() && line[i] != ' ') t += line[i++];
        out.push_back(t);
    }
    return true;
}

// Code page 437 bytes of a text; bytes the print file would read as commands
// or that are no dictionary word are refused.
bool text_bytes(Reader& r, const std::string& utf8, std::string& out) {
    std::vector<uint32_t> chars;
    out.clear();
    if (!decode_utf8(utf8, chars)) {
        error(r, "malformed UTF-8");
        return false;
    }
    // Each character becomes exactly one byte, so positions in the result count as sheet columns.
    // On failure out holds only the part before the refused character, and callers must discard
    // it.
    for (uint32_t ch : chars) {
        const int b = unicode_to_cp437(ch);
        if (ch < 0x20 || b < 0) {
            error(r, "character U+" + std::to_string(ch) + " cannot be printed");
            return false;
        }
        // The command bytes of the print file begin at 221, so a text byte up there would start a
        // command in the middle of a caption.
        if (b >= 220) {
            error(r, "character '" + encode_utf8(ch) + "' (byte " + std::to_string(b) +
                         ") would be read as a print command");
            return false;
        }
        // Only codes with a word behind them are refused; other characters in this range go
        // through. The range is the one encode_print_text searches when it packs words.
        if (b >= 127 && b <= 175 && dictionary_word(static_cast<uint8_t>(b))) {
            error(r, "character '" + encode_utf8(ch) + "' (byte " + std::to_string(b) +
                         ") would be read as a dictionary word");
            return false;
        }
        out += static_cast<char>(b);
    }
    return true;
}

// Columns a line's value text takes at most when printed: amounts gain
// their thousands commas (two in a field of 10 or more: 4,512,345.00 in a
// field of 11), whole dollars one character.
int value_width(const LineDefSrc& l) {
    // The result is the span reserved on paper and may differ from the screen width: an amount of
    // width 11 takes 13 columns, one of width 9 takes 10, and a yes/no line takes 3 whatever its
    // width.
    switch (l.type) {
        case 'B': return 1;
        case 'Y': return 3;
        case '$': case 'Z': return l.width + (l.width >= 10 ? 2 : 1);
        case 'X': return l.width + 1;
        default: return l.width;
    }
}

// A reference is either "#" and a line number counted from 0 over the whole form, or the exact
// name of a line. The first line of that name wins. The error is already reported when null comes
// back, so callers simply stop.
const FormLine* find_line(Reader& r, const std::string& ref) {
    int k;
    if (ref.size() > 1 && ref[0] == '#' && number(ref.substr(1), k)) {
        if (k < static_cast<int>(r.lines.size())) return &r.lines[k];
        error(r, "form " + std::to_string(r.out->form_number) + " has no line " + ref);
        return nullptr;
    }
    for (const FormLine& l : r.lines)
        if (!l.def->name.empty() && l.def->name == ref) return &l;
    error(r, "form " + std::to_string(r.out->form_number) + " has no line named '" + ref + "'");
    return nullptr;
}

// Used where the source asks for a line by reference. A page copy passes over lines of width 0
// silently instead, since nobody asked for them one by one.
bool printable_line(Reader& r, const FormLine& l) {
    if (l.def->width == 0) {
        error(r, "line " + std::to_string(l.index) + " has width 0 and prints nothing");
        return false;
    }
    return true;
}

// Must come before any call of add or add_text, which use r.sheet without a test.
bool need_sheet(Reader& r, const std::string& what) {
    if (r.sheet) return true;
    error(r, what + " before the first sheet");
    return false;
}

// The item remembers the source line that made it, since check_sheet runs only after the whole
// source has been read and needs it to report the right place. Items copied from a page all carry
// the line of their "form" directive.
void add(Reader& r, SheetItem item) {
    item.source_line = r.line_no;
    r.sheet->items.push_back(item);
}

void add_text(Reader& r, int row, int column, const std::string& bytes, bool bold) {
    SheetItem t;
    t.kind = SheetItem::text;
    t.row = row;
    t.column = column;
    t.span = static_cast<int>(bytes.size());
    t.bytes = bytes;
    t.bold = bold;
    add(r, t);
}

// A picture row: texts, and "{REF}" boxes for values and named fields.
void picture_row(Reader& r, const std::string& line) {
    if (!need_sheet(r, "picture row")) return;
    // The caller has already checked for two digits and a "|", so "07|" gives row 7 and the
    // picture starts at index 3.
    const int row = (line[0] - '0') * 10 + (line[1] - '0');
    if (row < 1 || row > sheet_rows) {
        error(r, "row " + std::to_string(row) + " outside 1 to 60");
        return;
    }
    // Rows must strictly rise within a sheet, which also refuses a second picture of the same row.
    // The "sheet" directive sets the mark back to 0.
    if (row <= r.last_row) {
        error(r, "picture row " + std::to_string(row) + " out of order");
        return;
    }
    r.last_row = row;
    std::string rest = line.substr(3);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    std::string bytes;
    // Converted before any column is counted: an accented letter takes two bytes in UTF-8 but one
    // column on paper, and from here on byte i stands in column i + 1.
    if (!text_bytes(r, rest, bytes)) return;
    if (bytes.size() > static_cast<std::size_t>(screen_columns)) {
        error(r, "picture row runs past column 80");
        return;
    }
    // Collects the text being read until a box, the end of the row or three blanks in a row close
    // it. "A  B   C" gives the texts "A  B" and "C", each with its own starting column.
    std::string stretch;
    int stretch_column = 0;
    int blanks = 0;
    auto flush = [&]() {
        while (!stretch.empty() && stretch.back() == ' ') stretch.pop_back();
        if (!stretch.empty()) add_text(r, row, stretch_column, stretch, false);
        stretch.clear();
        blanks = 0;
    };
    const int n = static_cast<int>(bytes.size());
    for (int i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '{') {
            flush();
            const int close = static_cast<int>(bytes.find('}', i));
            if (close < 0) {
                error(r, "box at column " + std::to_string(i + 1) + " without its closing }");
                return;
            }
            std::string ref = bytes.substr(i + 1, close - i - 1);
            // Blanks and underscores around the reference only pad the box to its printed width,
            // as in "{__NAME__}". A box holding nothing else ends up empty and is refused below.
            ref.erase(0, ref.find_first_not_of(" _"));
            ref.erase(ref.find_last_not_of(" _") + 1);
            SheetItem item;
            item.row = row;
            item.column = i + 1;
            // The braces count as part of the box, so "{NAME}" offers 6 columns.
            item.span = close - i + 1;
            if (ref.empty()) {
                error(r, "empty box at column " + std::to_string(i + 1));
                return;
            }
            // The first character decides: a capital letter is looked up only among the named
            // fields, anything else only among the form's lines.
            if (ref[0] >= 'A' && ref[0] <= 'Z') {
                const char* f = find_named(ref);
                if (!f) {
                    error(r, "'" + ref + "' is not a named print field");
                    return;
                }
                const int need = named_width(*r.forms, ref);
                if (item.span < need) {
                    error(r, ref + " prints " + std::to_string(need) + " columns; the box has " +
                                 std::to_string(item.span));
                    return;
                }
                item.kind = SheetItem::named;
                item.name = ref;
            } else {
                const FormLine* l = find_line(r, ref);
                if (!l || !printable_line(r, *l)) return;
                const int w = value_width(*l->def);
                if (item.span < w) {
                    error(r, "line '" + ref + "' prints " + std::to_string(w) + " columns; the box has " +
                                 std::to_string(item.span));
                    return;
                }
                item.kind = SheetItem::value;
                item.line = l->index;
                // A box of 15 columns from column 40 with a value of 13 moves the value to column
                // 42; both end in column 54. A named field keeps the left edge and the full span
                // of its box.
                item.column += item.span - w;  // the value's right edge at the box's
                item.span = w;
            }
            add(r, item);
            // Continues from the closing brace, which the loop's own step then passes; otherwise
            // it would be taken for a brace without its partner.
            i = close;
            continue;
        }
        if (c == '}') {
            error(r, "} at column " + std::to_string(i + 1) + " without its {");
            return;
        }
        if (c == ' ') {
            // Blanks before a text are not stored, because the text's starting column already
            // accounts for them.
            if (stretch.empty()) continue;
            if (++blanks >= 3) {
                flush();
                continue;
            }
        } else {
            blanks = 0;
        }
        if (stretch.empty()) stretch_column = i + 1;
        stretch += c;
    }
    flush();
}

// form PAGE [rows A-B] at ROW [shift N]
void copy_form_page(Reader& r, const std::vector<std::string>& t) {
    if (!need_sheet(r, "form")) return;
    // Without "rows" the copy starts at page row 2, so row 1 of the screen page is left out unless
    // the source asks for it.
    int page = 0, first = 2, last = screen_rows, at = 0, shift = 0;
    bool have_at = false, ok = t.size() >= 2 && number(t[1], page);
    // Without "at" the page follows what the sheet holds, after one blank row.
    for (const SheetItem& it : r.sheet->items) at = std::max(at, it.row + 2);
    // An empty sheet starts at row 1. On one whose lowest item is in row 20 the copy would start
    // at row 22.
    if (at == 0) at = 1;
    have_at = true;
    // The options may come in any order, each taking the token after it. A keyword at the end of
    // the line without its value falls to the last branch and is refused.
    for (std::size_t k = 2; ok && k < t.size(); ++k) {
        if (t[k] == "rows" && k + 1 < t.size()) {
            const std::string& s = t[++k];
            const std::size_t dash = s.find('-');
            ok = dash != std::string::npos && number(s.substr(0, dash), first) && number(s.substr(dash + 1), last) &&
                 first <= last;
        } else if (t[k] == "at" && k + 1 < t.size()) {
            ok = number(t[++k], at);
            have_at = true;
        } else if (t[k] == "shift" && k + 1 < t.size()) {
            ok = number(t[++k], shift);
        } else {
            ok = false;
        }
    }
    if (!ok || !have_at) {
        error(r, "expected: form PAGE [rows FIRST-LAST] [at ROW] [shift COLUMNS]");
        return;
    }
    if (!r.form) {
        error(r, "the source must begin with 'print FORM'");
        return;
    }
    const PageDef* p = nullptr;
    for (const PageDef& pd : r.form->pages)
        if (pd.number == page) p = &pd;
    if (!p) {
        error(r, "form " + std::to_string(r.out->form_number) + " has no page " + std::to_string(page));
        return;
    }
    // With "rows 5-20 at 10" the offset is 5, so page row 5 lands on sheet row 10 and row 20 on
    // row 25. Rows pushed off the sheet are caught later by check_sheet.
    const int offset = at - first;
    for (const TextDef& td : p->texts) {
        if (td.box || td.row < first || td.row > last) continue;
        std::string bytes = td.bytes;
        // The screen marks a calculated line with a "C" three columns left
        // of its field; paper has no use for it.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Only a "C" standing alone counts, with a blank or the end of the text on either
            // side. This has to run before the replacements, while index i still matches a screen
            // column: in a text from column 10, a "C" at index 20 belongs to a field starting in
            // column 33.
            if (bytes[i] != 'C' || (i > 0 && bytes[i - 1] != ' ') || (i + 1 < bytes.size() && bytes[i + 1] != ' '))
                continue;
            const int field_column = td.column + static_cast<int>(i) + 3;
            for (const LineDefSrc& l : p->lines)
                if (l.row == td.row && l.column == field_column) bytes[i] = ' ';
        }
        // Replacements run in source order, each on the result of the one before. The search goes
        // on behind the inserted text, so replacing "A" with "AA" comes to an end.
        for (const auto& [from, to] : r.replacements)
            for (std::size_t pos = bytes.find(from); pos != std::string::npos; pos = bytes.find(from, pos + to.size()))
                bytes.replace(pos, from.size(), to);
        // Endings are compared after the replacements and before trailing blanks are removed. A
        // text that consists of nothing but the ending is left whole.
        for (const std::string& end : r.trims)
            if (bytes.size() > end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0)
                bytes.erase(bytes.size() - end.size());
        int column = td.column + shift;
        // Leading blanks of a text go into its column.
        const std::size_t lead = bytes.find_first_not_of(' ');
        // A text that the steps above turned entirely into blanks is dropped. Otherwise two
        // leading blanks move a text from column 5 to column 7, so its letters stay where they
        // were.
        if (lead == std::string::npos) continue;
        column += static_cast<int>(lead);
        bytes.erase(0, lead);
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        add_text(r, td.row + offset, column, bytes, td.style > 0);
    }
    // The texts of the page are already on the sheet at this point, which the check for captions
    // that come too close depends on.
    for (const FormLine& l : r.lines) {
        if (l.page != page || l.def->row < first || l.def->row > last || l.def->width == 0) continue;
        if (std::find(r.dropped.begin(), r.dropped.end(), l.def->name) != r.dropped.end() ||
            std::find(r.dropped.begin(), r.dropped.end(), "#" + std::to_string(l.index)) != r.dropped.end())
            continue;
        SheetItem v;
        v.kind = SheetItem::value;
        v.row = l.def->row + offset;
        v.span = value_width(*l.def);
        v.line = l.index;
        // Amounts print one column wider than their field; keep the right edge.
        v.column = l.def->column + shift - (v.span > l.def->width && l.def->type != 'Y' ? v.span - l.def->width : 0);
        // The widest amount needs its columns and a blank before them: a
        // caption that comes closer is refused (shorten it with replace).
        for (const SheetItem& t : r.sheet->items)
            if (t.kind == SheetItem::text && t.row == v.row && t.column < v.column &&
                t.column + t.span > v.column - 1) {
                // For a value starting in column 58 a text may reach column 56 at most, since 57
                // stays blank. The line is still added after the error, so one run can report
                // several of them.
                error(r, "line " + std::to_string(l.index) + (l.def->name.empty() ? "" : " (" + l.def->name + ")") +
                             " prints " + std::to_string(v.span) + " columns from column " + std::to_string(v.column) +
                             " on row " + std::to_string(v.row) + ", after a blank; the text \"" +
                             t.bytes.substr(0, 30) + "\" reaches column " + std::to_string(t.column + t.span - 1) +
                             " (shorten it with replace)");
            }
        // Amounts of a field of 10 or more end one column short of it unless
        // they run to millions; counts and rates in the same column end
        // where those amounts do.
        if (l.def->type != '$' && l.def->type != 'Z' && l.def->type != 'A' && l.def->type != 'B' &&
            l.def->type != 'Y') {
            // One past the last column of the field. With an amount in columns 60 to 70, a count
            // in columns 68 to 70 ends at the same place and moves to 67 to 69.
            const int end = l.def->column + l.def->width;
            for (const FormLine& m : r.lines)
                if (m.page == page && (m.def->type == '$' || m.def->type == 'Z') && m.def->width >= 10 &&
                    m.def->column + m.def->width == end) {
                    v.column -= 1;
                    break;
                }
        }
        // "YES" and "NO" take three columns; at the edge they end in column 80.
        if (l.def->type == 'Y') v.column = std::min(v.column, screen_columns - 2);
        add(r, v);
    }
}

void directive(Reader& r, const std::vector<std::string>& t) {
    const std::string& d = t[0];
    if (d == "print") {
        int n;
        // The number is 0 until a "print" is accepted and -1 once its absence has been reported,
        // so a second "print" is refused in both later states.
        if (r.out->form_number) {
            error(r, "a source holds one print file");
        } else if (t.size() != 2 || !number(t[1], n) || n < 1 || n > form_numbers) {
            error(r, "expected: print FORM, FORM 1 to 18");
        } else {
            r.out->form_number = n;
            r.out->source_line = r.line_no;
        }
        return;
    }
    if (!r.out->form_number) {
        error(r, "the source must begin with 'print FORM'");
        // Stops this error from coming back for every following directive; read_print_source still
        // fails, because it wants a number above 0.
        r.out->form_number = -1;
        return;
    }
    if (d == "image") {
        // Seven characters at most, since the one-digit sheet number makes the eighth.
        if (t.size() != 2 || t[1].empty() || t[1].size() > 7 || !std::all_of(t[1].begin(), t[1].end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            })) {
            error(r, "expected: image PREFIX, 1 to 7 capital letters or digits (sheet numbers follow)");
            return;
        }
        r.out->image_prefix = t[1];
    } else if (d == "replace") {
        std::string from, to;
        // An empty search text is refused because it matches at every position, and the loop in
        // copy_form_page would never end. The new text may be empty, which deletes the old one.
        if (t.size() != 3 || t[1][0] != '"' || t[2][0] != '"' || t[1].size() < 2) {
            error(r, "expected: replace \"TEXT\" \"NEW TEXT\"");
            return;
        }
        // Both strings are converted to printer bytes, the form in which the page texts they are
        // compared with are held.
        if (!text_bytes(r, t[1].substr(1), from) || !text_bytes(r, t[2].substr(1), to)) return;
        r.replacements.emplace_back(from, to);
    } else if (d == "trim") {
        std::string end;
        if (t.size() != 2 || t[1][0] != '"' || t[1].size() < 2) {
            error(r, "expected: trim \"ENDING\"");
            return;
        }
        if (!text_bytes(r, t[1].substr(1), end)) return;
        r.trims.push_back(end);
    } else if (d == "drop") {
        if (t.size() < 2) {
            error(r, "expected: drop LINE...");
            return;
        }
        for (std::size_t k = 1; k < t.size(); ++k) {
            // Looked up only to report a misspelt line here; what is kept is the reference as
            // written, and copy_form_page compares it with each line.
            if (!find_line(r, t[k])) return;
            r.dropped.push_back(t[k]);
        }
    } else if (d == "sheet") {
        int n;
        if (t.size() != 2 || !number(t[1], n) || n < 1 || n > 9) {
            error(r, "expected: sheet NUMBER, 1 to 9");
            return;
        }
        // Sheets have to come as 1, 2, 3 without gaps, so a sheet's number is always its position
        // in the list plus one.
        const int expected = static_cast<int>(r.out->sheets.size()) + 1;
        if (n != expected) {
            error(r, "sheet " + std::to_string(n) + " where sheet " + std::to_string(expected) + " comes next");
            return;
        }
        Sheet s;
        s.number = n;
        s.source_line = r.line_no;
        // Takes the prefix known at this moment, so "image" has to stand before the first "sheet";
        // sheets opened earlier keep no image name.
        if (!r.out->image_prefix.empty()) s.image = r.out->image_prefix + std::to_string(n);
        r.out->sheets.push_back(s);
        // Taken after push_back, so that it points at the stored sheet and not at the local copy.
        r.sheet = &r.out->sheets.back();
        r.last_row = 0;
    } else if (d == "form") {
        copy_form_page(r, t);
    } else if (d == "bold") {
        if (!need_sheet(r, "bold")) return;
        for (std::size_t k = 1; k < t.size(); ++k) {
            int row;
            if (!number(t[k], row) || row < 1 || row > sheet_rows) {
                error(r, "expected: bold ROW..., rows 1 to 60");
                return;
            }
            r.sheet->bold_rows.push_back(row);
        }
    } else if (d == "rule") {
        if (!need_sheet(r, "rule")) return;
        // Without FROM and TO the rule spans columns 3 to 80, which is 78 columns; column 3 is the
        // first that check_sheet accepts.
        int row, from = 3, to = screen_columns;
        if (!(t.size() == 2 || t.size() == 4) || !number(t[1], row) ||
            (t.size() == 4 && (!number(t[2], from) || !number(t[3], to)))) {
            error(r, "expected: rule ROW [FROM TO]");
            return;
        }
        if (row < 1 || row > sheet_rows || from < 1 || to > screen_columns || from > to) {
            error(r, "a rule lies on rows 1 to 60, columns 1 to 80, FROM not after TO");
            return;
        }
        SheetItem it;
        it.kind = SheetItem::rule;
        it.row = row;
        it.column = from;
        it.span = to - from + 1;
        add(r, it);
    } else if (d == "field") {
        // A named field at an exact place, for fields narrower than their name.
        if (!need_sheet(r, "field")) return;
        int row, column;
        const char* f = t.size() == 4 ? find_named(t[3]) : nullptr;
        // The token count is tested before f, because the message below reads t[3], which a
        // shorter line does not have.
        if (t.size() != 4 || !number(t[1], row) || !number(t[2], column)) {
            error(r, "expected: field ROW COLUMN NAME");
            return;
        }
        if (!f) {
            error(r, "'" + t[3] + "' is not a named print field");
            return;
        }
        SheetItem it;
        it.kind = SheetItem::named;
        it.row = row;
        it.column = column;
        // There is no box to measure here, so the span is the full width the field can print, and
        // the overlap check works with that.
        it.span = named_width(*r.forms, f);
        it.name = f;
        add(r, it);
    } else if (d == "mark") {
        if (!need_sheet(r, "mark")) return;
        int row, column;
        // The mark has to be one byte, which rules out any character beyond ASCII, as those take
        // several bytes in UTF-8.
        if (t.size() != 5 || !number(t[1], row) || !number(t[2], column) || t[4].size() != 1) {
            error(r, "expected: mark ROW COLUMN LINE CHARACTER");
            return;
        }
        const FormLine* l = find_line(r, t[3]);
        if (!l || !printable_line(r, *l)) return;
        SheetItem it;
        it.kind = SheetItem::mark;
        it.row = row;
        it.column = column;
        it.span = 1;
        it.line = l->index;
        it.mark_char = t[4][0];
        add(r, it);
    } else {
        error(r, "unknown directive '" + d + "'");
    }
}

std::string item_name(const Reader& r, const SheetItem& it) {
    switch (it.kind) {
        case SheetItem::text: return "text \"" + it.bytes.substr(0, 20) + "\"";
        case SheetItem::value: {
            const std::string& n = r.lines[it.line].def->name;
            return "line " + std::to_string(it.line) + (n.empty() ? "" : " (" + n + ")");
        }
        case SheetItem::named: return it.name;
        case SheetItem::mark: return "the mark of line " + std::to_string(it.line);
        case SheetItem::rule: return "a rule";
    }
    return "";
}

// Runs once the whole source is read, so items are compared with each other whatever order
// pictures, copies and directives came in.
void check_sheet(Reader& r, Sheet& s) {
    for (const SheetItem& it : s.items) {
        // Puts the reader back on the line that made the item, so that error names that line and
        // not the end of the source.
        r.line_no = it.source_line;
        if (it.row < 1 || it.row > sheet_rows) {
            error(r, item_name(r, it) + " falls on row " + std::to_string(it.row) + " of the sheet (1 to 60)");
            continue;
        }
        if (it.column < 1 + laser_shift)
            error(r, item_name(r, it) + " starts in column " + std::to_string(it.column) +
                         "; laser mode prints two columns left, so sheets start in column 3");
        // An item of 11 columns from column 70 ends in column 80 and passes; one of 12 does not.
        if (it.column + it.span - 1 > screen_columns)
            error(r, item_name(r, it) + " on row " + std::to_string(it.row) + " runs past column 80");
    }
    std::vector<const SheetItem*> sorted;
    for (const SheetItem& it : s.items) sorted.push_back(&it);
    // Sorted by row and then column, so each item needs comparing only with those after it, up to
    // the first that starts beyond its end.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SheetItem* a, const SheetItem* b) {
        return a->row != b->row ? a->row < b->row : a->column < b->column;
    });
    for (std::size_t i = 0; i < sorted.size(); ++i)
        for (std::size_t j = i + 1; j < sorted.size() && sorted[j]->row == sorted[i]->row; ++j) {
            const SheetItem& a = *sorted[i];
            const SheetItem& b = *sorted[j];
            // An item in columns 10 to 14 collides with one starting at 14, but not with one at
            // 15. Everything later in the row starts at least as far right, so the search can
            // stop.
            if (b.column > a.column + a.span - 1) break;
            // An "X" may stand in a blank of a text ("[ ]").
            const SheetItem* text = a.kind == SheetItem::text ? &a : b.kind == SheetItem::text ? &b : nullptr;
            auto is_mark = [](const SheetItem& x) {
                return x.kind == SheetItem::mark || (x.kind == SheetItem::named && x.span == 1);
            };
            const SheetItem* mark = is_mark(a) ? &a : is_mark(b) ? &b : nullptr;
            // For "[ ]" at column 10 a mark in column 11 meets the blank at index 1 and is
            // allowed; in column 10 it would hit the bracket and be reported.
            if (text && mark && text->bytes[mark->column - text->column] == ' ') continue;
            r.line_no = b.source_line;
            error(r, item_name(r, b) + " at row " + std::to_string(b.row) + " column " + std::to_string(b.column) +
                         " overlaps " + item_name(r, a) + " at column " + std::to_string(a.column));
        }
}

}  // namespace

// Returns true only if this source added no errors. Most errors do not stop the reading, so out
// may be partly filled on failure and should then not be used.
bool read_print_source(const std::string& path, const std::vector<const Definition*>& forms, PrintSource& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report_error(path, 0, "cannot open the print source");
        return false;
    }
    // The error list is shared with other readers, so success is judged by its growth and not by
    // its being empty.
    const std::size_t errors_before = diagnostics.errors.size();
    out = PrintSource{};
    out.path = path;
    out.sheets.reserve(9);
    Reader r;
    r.path = path;
    r.out = &out;
    r.forms = &forms;
    std::string line;
    while (std::getline(in, line)) {
        ++r.line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (r.line_no == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // Recognised before the line is split, so "#" and quotes in a picture are plain characters
        // and blanks keep their columns.
        const bool picture = line.size() >= 3 && line[0] >= '0' && line[0] <= '9' && line[1] >= '0' &&
                             line[1] <= '9' && line[2] == '|';
        // "print" only records the number; the form is looked up when the next line is read,
        // before that line is handled, and r.lines is filled once at the same time.
        if (out.form_number > 0 && !r.form) {
            for (const Definition* d : forms)
                if (d->form_number == out.form_number) r.form = d;
            if (!r.form) {
                report_error(path, out.source_line, "no form source defines form " + std::to_string(out.form_number));
                return false;
            }
            int index = 0;
            for (const PageDef& p : r.form->pages)
                for (const LineDefSrc& l : p.lines) r.lines.push_back(FormLine{&l, index++, p.number});
        }
        if (picture) {
            if (!r.form) {
                error(r, "the source must begin with 'print FORM'");
                return false;
            }
            picture_row(r, line);
            continue;
        }
        std::vector<std::string> t;
        if (!split(r, line, t) || t.empty()) continue;
        if (t[0] != "print" && out.form_number > 0 && !r.form) continue;
        directive(r, t);
    }
    if (out.form_number <= 0) {
        report_error(path, r.line_no, "the source must begin with 'print FORM'");
        return false;
    }
    if (out.sheets.empty()) report_error(path, r.line_no, "no sheets");
    if (out.image_prefix.empty()) report_error(path, r.line_no, "no image prefix: laser mode needs the form images");
    // These checks run even after earlier errors, so that one run shows as many problems as it
    // can.
    for (Sheet& s : out.sheets) check_sheet(r, s);
    return diagnostics.errors.size() == errors_before;
}

std::string print_file_name(int form_number, const Catalogue& cat) {
    // Tested before the range check, so this form gets its fixed name without needing an entry in
    // the catalogue. For other numbers an empty result means that the catalogue has no such form.
    if (form_number == 13) return "NY203ATT.P91";
    if (form_number < 0 || form_number >= static_cast<int>(cat.lines.size())) return "";
    return cat.lines[form_number].short_name + ".P91";
}

}  // namespace re91c
