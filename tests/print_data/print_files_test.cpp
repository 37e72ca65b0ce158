// The compiled printing data read the way the print engine reads it: every
// print file of the print order, its sections, commands and arguments, the
// lines and named fields it asks for, the form images it names, and the
// driver files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/compiler_harness.h"

using compiler_harness::read_bytes;

namespace {

// `form` and `index` together find a row; `type` and `width` decide how many columns its value
// prints. A width of 0 marks a line that takes no value, so a print file that asks for it is at
// fault.
struct LayoutRow {
    int form, index;
    char type;
    int width;
    const char* name;
};

const LayoutRow layout[] = {
#include "form_layout.inc"
    {0, 0, 0, 0, nullptr}};

// Returns a pointer into the static table, or nullptr for a pair it does not hold. The name test
// passes over the closing row, which would otherwise answer for form 0, index 0.
const LayoutRow* layout_line(int form, int index) {
    for (const LayoutRow& r : layout)
        if (r.name && r.form == form && r.index == index) return &r;
    return nullptr;
}

// Columns a formatted value takes at most (amounts gain their thousands
// commas: two for seven digits before the point).
int value_width(const LayoutRow& l) {
    // A '$' width of 10 holds 1234567.00, so it prints 12 columns as 1,234,567.00; width 9 gains
    // one comma and prints 10. Too small a result here would hide overlaps from check_lines.
    switch (l.type) {
        case 'B': return 1;
        case 'Y': return 3;
        case '$': case 'Z': return l.width + (l.width >= 10 ? 2 : 1);
        case 'X': return l.width + 1;
        default: return l.width;
    }
}

const std::set<std::string> named_fields = {
    "NAME", "YNAME", "SNAME", "CITY", "CITY2", "ZIP2", "SSN", "SS2", "ADDR", "ADR2", "CTY", "C1", "C2", "D214",
    "SCHA", "NRPCT", "P1", "P2", "P3", "P4", "P5", "P7", "ES1", "ES2", "ES3", "ES4", "ES5", "EXEMPTS"};

const int print_order[] = {15, 1, 11, 2, 12, 9, 3, 4, 13, 5, 6, 10, 8, 16, 17, 14};

const std::string data_dir = RE91_DATA_DIR;

// The result is indexed by form number, first row 0, so the order of the rows matters. A row
// without a comma is taken whole, because substr with npos runs to the end.
std::vector<std::string> short_names() {
    std::vector<std::string> out;
    std::istringstream in(read_bytes(data_dir + "/NYFORMS.S91"));
    std::string line;
    while (std::getline(in, line)) out.push_back(line.substr(0, line.find(',')));
    return out;
}

std::string print_file_name(int form) {
    if (form == 13) return "NY203ATT.P91";
    return short_names().at(form) + ".P91";
}

// Words that a single byte stands for, by position from 127 to 175, so inserting an entry shifts
// the meaning of those after it. Byte 132 is entry 5, "Form", four columns wide. The null entries,
// bytes 169 and 170, are read as one column holding "?".
const char* dictionary[] = {
    "==>", "line", "from", "the", "tax", "Form", "you", "able", "Add", "income", "amount", "instruction", "tion",
    "in", "Subtract", "Total", "nter", "loss", "redit", "pouse", "employ", "child", "Amount", "ent", "Schedule",
    "heck", "en", "ed", "Vexmoor Software", "are", "all", "total", "er", "on", "or", "of", "is", "and", "re",
    "PART", "es", "through", nullptr, nullptr, "ate", "age", "to", "ecurity", "with"};

// One placement on a printed line: where it starts and how many columns it
// takes (-1: a named field, whose width depends on the return).
struct Placement {
    int column, width;
    std::string what;
};

// The lines of one section, read as the engine reads it in draft or data
// mode; every fault found is added to `faults`.
struct Section {
    // These three run in parallel: entry n of each belongs to the same printed line. line_page is
    // an index into pages, and line_in_page starts again at 0 on each page.
    std::vector<std::vector<Placement>> lines;  // per printed line
    std::vector<int> line_page, line_in_page;   // the page of each line and its line there
    std::vector<char> pages;
    std::vector<std::string> images;
    int initialisations = 0;
};

// Walks the bytes once. `i` is shared with the lambdas, so reading an argument or a name moves the
// main loop on as well. Most faults are noted without stopping, so one call can return several.
Section read_section(const std::string& data, char section, int form, std::vector<std::string>& faults) {
    Section s;
    std::size_t i = 0;
    // `column` includes the driver codes inserted in the line and `shift` counts them; column -
    // shift is the place on paper. The 0 in `current` matches neither '1' nor '2', so bytes before
    // the first marker are skipped.
    char current = 0;
    int column = 0, shift = 0;
    bool in_page = false;
    std::vector<Placement> line;
    auto fault = [&](const std::string& m) { faults.push_back("byte " + std::to_string(i) + ": " + m); };
    auto arg = [&](int& out) {
        if (i >= data.size()) {
            fault("arguments run off the end");
            return false;
        }
        out = static_cast<unsigned char>(data[i++]);
        return true;
    };
    auto name = [&](std::string& out) {
        const std::size_t star = data.find('*', i);
        if (star == std::string::npos) {
            fault("a name without its *");
            i = data.size();
            return false;
        }
        out = data.substr(i, star - i);
        i = star + 1;
        return true;
    };
    // A named field has width -1 and leaves the column where it was, so a column command has to
    // place what follows it.
    auto place = [&](int width, const std::string& what) {
        line.push_back({column - shift, width, what});
        if (width > 0) column += width;
    };
    int page_lines = 0;
    // The page index is that of the last page pushed, so a page must have been opened by now or
    // the index becomes -1. Column and shift are cleared together, so the next line starts at 0
    // with no driver codes counted.
    auto end_line = [&]() {
        s.lines.push_back(line);
        s.line_page.push_back(static_cast<int>(s.pages.size()) - 1);
        s.line_in_page.push_back(page_lines++);
        line.clear();
        column = shift = 0;
    };
    while (i < data.size()) {
        const unsigned char b = static_cast<unsigned char>(data[i++]);
        // Markers are looked for before the section test, since a skipped section must still give
        // way to the one wanted. For "//1" at byte 0, i is 1 here, data[2] gives the section and
        // reading goes on at byte 3.
        if (b == '/' && i < data.size() && data[i] == '/') {
            if (i + 1 >= data.size()) {
                fault("a section marker without its section");
                break;
            }
            current = data[i + 1];
            i += 2;
            continue;
        }
        if (current != section) continue;
        if (b == '/') {
            place(1, "/");
            continue;
        }
        if (b >= 127 && b <= 175) {
            const char* w = dictionary[b - 127];
            place(w ? static_cast<int>(std::strlen(w)) : 1, w ? w : "?");
            continue;
        }
        if (b < 220) {
            if (b < 32) fault("control byte " + std::to_string(b) + " in a text");
            place(1, std::string(1, static_cast<char>(b)));
            continue;
        }
        if (!in_page && b != 228) fault("command " + std::to_string(b) + " outside a page");
        int a = 0, c = 0, d = 0;
        std::string n;
        switch (b) {
            case 221: end_line(); break;
            // The argument counts from 1 and takes no account of driver codes, so the shift is
            // added. With one code already in the line, column 10 sets 1 + 10 - 1 = 10 and place()
            // records 10 - 1 = 9, the same as in a line without codes.
            case 223:
                if (!arg(a)) break;
                if (a < 1 || a > 80) fault("column " + std::to_string(a));
                column = shift + a - 1;
                break;
            case 225:
            case 243:
            // The arguments are read before the line is looked up, so an unknown line still leaves
            // the reader at the next command. 226 prints a one-column mark and carries two more
            // bytes; 225 and 243 print the value itself.
            case 226: {
                if (!arg(a) || (b == 226 && (!arg(c) || !arg(d)))) break;
                const LayoutRow* l = layout_line(form, a);
                if (!l) {
                    fault("form " + std::to_string(form) + " has no line " + std::to_string(a));
                    break;
                }
                if (l->width == 0) fault("line " + std::to_string(a) + " has width 0");
                place(b == 226 ? 1 : value_width(*l), "line " + std::to_string(a));
                break;
            }
            case 227:
                if (!name(n)) break;
                if (!named_fields.count(n)) fault("unknown named field " + n);
                place(-1, n);
                break;
            case 228:
                if (!arg(a)) break;
                if (in_page) fault("a page inside a page");
                s.pages.push_back(static_cast<char>(a));
                in_page = true;
                page_lines = 0;
                break;
            // Closing the page also closes its last line, so that line needs no 221. end_line()
            // has to run before another page is pushed, or the line would be counted to the wrong
            // page.
            case 240:
                end_line();
                in_page = false;
                break;
            case 241: ++s.initialisations; break;
            // The second argument is one less than the columns taken: 9 gives a run of 10.
            case 242:
                if (!arg(a) || !arg(c)) break;
                place(c + 1, "run");
                break;
            case 244:
                if (name(n)) s.images.push_back(n);
                break;
            case 229: case 230: case 231: case 232: case 233: case 234: case 235: case 236: case 237: case 238:
            case 239:
                // A driver code is inserted into the line and shifts what follows.
                ++shift;
                ++column;
                break;
            case 255: break;
            default: fault("byte " + std::to_string(b) + " goes straight to the printer");
        }
    }
    if (in_page) faults.push_back("the section ends inside a page");
    return s;
}

// Placements that reach past column 80 or overwrite one another.
void check_lines(const Section& s, std::vector<std::string>& faults) {
    for (std::size_t n = 0; n < s.lines.size(); ++n) {
        std::vector<Placement> p = s.lines[n];
        std::sort(p.begin(), p.end(), [](const Placement& a, const Placement& b) { return a.column < b.column; });
        for (std::size_t k = 0; k < p.size(); ++k) {
            // A named field counts as one column here, so at least its start has to be on the
            // sheet. Columns count from 0: one column at 79 ends at 80 and passes, at 80 it is a
            // fault.
            const int width = std::max(p[k].width, 1);
            if (p[k].column + width > 80)
                faults.push_back("line " + std::to_string(n) + ": " + p[k].what + " reaches past column 80");
            // A mark ("X", one column) may stand in the blank of a text's "[ ]".
            const auto in_blank = [](const Placement& a, const Placement& b) {
                // The brackets and the blank are separate placements, so a mark in the blank
                // shares its column. Both must be one column wide and one of them a space; a mark
                // on a letter is still a fault.
                return a.width == 1 && b.width == 1 && (a.what == " " || b.what == " ");
            };
            // Named fields are not tested for what follows them, because their end is not known.
            // 13 columns from 65 end before 78, so a next placement at 77 is reported and one at
            // 78 is not.
            if (k + 1 < p.size() && p[k].width > 0 && p[k + 1].column < p[k].column + p[k].width &&
                !in_blank(p[k], p[k + 1]))
                faults.push_back("line " + std::to_string(n) + ": " + p[k + 1].what + " at " +
                                 std::to_string(p[k + 1].column) + " overwrites " + p[k].what);
        }
    }
}

TEST(PrintFiles, EveryFormOfThePrintOrderHasADraftAndADataSection) {
    for (int form : print_order) {
        SCOPED_TRACE("form " + std::to_string(form));
        const std::string data = read_bytes(data_dir + "/" + print_file_name(form));
        ASSERT_FALSE(data.empty()) << print_file_name(form);
        EXPECT_EQ(data.substr(0, 3), "//1") << "a print file opens with its section";
        std::vector<std::string> faults;
        for (char section : {'1', '2'}) {
            const Section s = read_section(data, section, form, faults);
            EXPECT_FALSE(s.pages.empty()) << "section " << section;
            EXPECT_EQ(s.initialisations, static_cast<int>(s.pages.size())) << "section " << section;
            for (std::size_t p = 0; p < s.pages.size(); ++p) EXPECT_EQ(s.pages[p], static_cast<char>('1' + p));
            check_lines(s, faults);
            if (section == '2') EXPECT_EQ(s.images.size(), s.pages.size()) << "one form image per page";
            else EXPECT_TRUE(s.images.empty());
        }
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }
}

// Byte 47 is a slash, so a column argument of 47 next to another slash would look like a marker
// and switch the section in the middle of a skipped one.
TEST(PrintFiles, OnlyTheSectionMarkersHoldTwoSlashes) {
    // A section that is not printed is scanned for "//" and nothing else, its
    // command arguments included.
    for (int form : print_order) {
        const std::string data = read_bytes(data_dir + "/" + print_file_name(form));
        std::vector<std::size_t> found;
        for (std::size_t p = data.find("//"); p != std::string::npos; p = data.find("//", p + 3)) found.push_back(p);
        ASSERT_EQ(found.size(), 2u) << print_file_name(form);
        EXPECT_EQ(found[0], 0u);
        EXPECT_EQ(data.substr(found[1], 3), "//2") << print_file_name(form);
    }
}

TEST(PrintFiles, EveryValueOfTheFormPrintsInBothSections) {
    // Each line that takes a value (width above 0) is printed somewhere, so
    // nothing typed into the form is missing from paper.
    for (int form : print_order) {
        SCOPED_TRACE("form " + std::to_string(form));
        const std::string data = read_bytes(data_dir + "/" + print_file_name(form));
        // These faults are collected but not judged; the first test of the file reports them.
        std::vector<std::string> faults;
        for (char section : {'1', '2'}) {
            std::set<std::string> printed;
            // The range binds to a member of the returned Section, which keeps the whole temporary
            // alive until the loop ends.
            for (const auto& line : read_section(data, section, form, faults).lines)
                for (const Placement& p : line) printed.insert(p.what);
            for (const LayoutRow& r : layout) {
                if (!r.name || r.form != form || r.width == 0) continue;
                // The main forms print their names and address as named fields.
                const bool header = (form == 1 || form == 11 || form == 15) && r.index <= 15 &&
                                    r.index != 11 && r.index != 12;
                if (!header) {
                    EXPECT_TRUE(printed.count("line " + std::to_string(r.index)))
                        << "line " << r.index << " (" << r.name << ") in section " << section;
                }
            }
        }
    }
}

TEST(PrintFiles, SectionTwoKeepsClearOfTheLaserShift) {
    // Laser mode places data two columns left of data-only mode; a column
    // below 3 would be pushed against the margin.
    for (int form : print_order) {
        const std::string data = read_bytes(data_dir + "/" + print_file_name(form));
        std::vector<std::string> faults;
        for (const auto& line : read_section(data, '2', form, faults).lines)
            for (const Placement& p : line) EXPECT_GE(p.column, 2) << print_file_name(form) << " " << p.what;
    }
}

// ------------------------------------------------------------------ images

struct Escape {
    std::string text;  // the whole sequence after ESC
};

// Splits a PCL stream into escape sequences and text; false on a sequence
// that does not end.
bool pcl_sequences(const std::string& data, std::vector<Escape>& out, std::string& text) {
    std::size_t i = 0;
    while (i < data.size()) {
        if (data[i] != 27) {
            text += data[i++];
            continue;
        }
        std::size_t k = i + 1;
        if (k >= data.size()) return false;
        if (data[k] == 'E') {
            out.push_back({"E"});
            i = k + 1;
            continue;
        }
        // ESC, a parameter and a group character, then values each ended by a
        // letter; an upper-case letter ends the sequence.
        k += 2;
        while (k < data.size() && !(data[k] >= 'A' && data[k] <= 'Z')) ++k;
        if (k >= data.size()) return false;
        // In ESC &a1R the scan starts at the 1, two characters after the &, and stops at R, which
        // gives the text "&a1R".
        out.push_back({data.substr(i + 1, k - i)});
        i = k + 1;
    }
    return true;
}

TEST(FormImages, EveryImageAPrintFileNamesIsThereAndStaysOnItsPage) {
    std::set<std::string> seen;
    for (int form : print_order) {
        const std::string data = read_bytes(data_dir + "/" + print_file_name(form));
        std::vector<std::string> faults;
        for (const std::string& image : read_section(data, '2', form, faults).images) {
            SCOPED_TRACE(image);
            EXPECT_TRUE(seen.insert(image).second) << "two print files share a form image";
            const std::string bytes = read_bytes(data_dir + "/" + image + ".HP");
            ASSERT_FALSE(bytes.empty());
            std::vector<Escape> seq;
            std::string text;
            ASSERT_TRUE(pcl_sequences(bytes, seq, text));
            EXPECT_FALSE(text.empty());
            for (const Escape& e : seq) {
                EXPECT_NE(e.text, "E") << "a reset would eject the page";
                // rfind from position 0 tests for the prefix. stoi stops at the letter, so "&a12R"
                // gives row 12; rows run from 0 to 59 and columns from 0 to 79.
                if (e.text.rfind("&a", 0) == 0) {
                    const int v = std::stoi(e.text.substr(2));
                    if (e.text.back() == 'R') {
                        EXPECT_TRUE(v >= 0 && v < 60) << e.text;
                    } else if (e.text.back() == 'C') {
                        EXPECT_TRUE(v >= 0 && v < 80) << e.text;
                    }
                }
            }
            // The data lines go on from the second line.
            ASSERT_GE(seq.size(), 2u);
            EXPECT_EQ(seq[seq.size() - 2].text, "&a1R");
            EXPECT_EQ(seq.back().text, "&a0C");
        }
    }
}

// What a form image draws, by text row and column: its boxes and its texts.
struct ImageContents {
    std::set<std::pair<int, int>> boxes;  // (row, column) of each box's first column
    std::vector<std::string> rows = std::vector<std::string>(60, std::string(80, ' '));
};

// Follows the text cursor: &a moves set row or column, a text byte takes one column, and other
// sequences leave the position alone. It expects complete sequences and no ESC E, which the test
// above checks for the same images.
ImageContents image_contents(const std::string& bytes) {
    ImageContents c;
    int row = 0, column = 0;
    std::size_t i = 0;
    bool box_next = false;
    while (i < bytes.size()) {
        if (bytes[i] != 27) {
            if (row >= 0 && row < 60 && column >= 0 && column < 80) c.rows[row][column] = bytes[i];
            ++column;
            ++i;
            continue;
        }
        std::size_t k = i + 3;
        while (k < bytes.size() && !(bytes[k] >= 'A' && bytes[k] <= 'Z')) ++k;
        const std::string seq = bytes.substr(i + 1, k - i);
        i = k + 1;
        if (seq.rfind("&a", 0) == 0 && seq.back() == 'R') row = std::stoi(seq.substr(2));
        if (seq.rfind("&a", 0) == 0 && seq.back() == 'C') column = std::stoi(seq.substr(2));
        // A box starts with the move from the baseline up to its top edge.
        if (seq.rfind("*p-", 0) == 0 && seq.back() == 'Y') box_next = true;
        // The first *c after the upward move records the box at the present text position.
        // Clearing the flag keeps further *c sequences from counting until another upward move.
        if (box_next && seq.rfind("*c", 0) == 0) {
            c.boxes.insert({row, column});
            box_next = false;
        }
    }
    return c;
}

TEST(FormImages, LaserModeDataLandsInTheImagesBoxes) {
    // Laser mode places a value of sheet column c at column c - 3 (counted
    // from 0) of its line; line k of a page prints on the image's text row k.
    for (int form : print_order) {
        const std::string data = read_bytes(data_dir + "/" + print_file_name(form));
        std::vector<std::string> faults;
        const Section s = read_section(data, '2', form, faults);
        ASSERT_EQ(s.images.size(), s.pages.size());
        std::vector<ImageContents> images;
        for (const std::string& name : s.images) images.push_back(image_contents(read_bytes(data_dir + "/" + name + ".HP")));
        // Guards against a form whose section places nothing, which would pass without a single
        // comparison.
        int checked = 0;
        for (std::size_t n = 0; n < s.lines.size(); ++n) {
            const ImageContents& image = images.at(s.line_page[n]);
            const int k = s.line_in_page[n];
            for (const Placement& p : s.lines[n]) {
                // Sheet column 10 is placement column 9 and lands on column 7, which is 10 - 3.
                const int column = p.column - 2;
                SCOPED_TRACE(s.images[s.line_page[n]] + " row " + std::to_string(k) + " column " +
                             std::to_string(column) + " " + p.what);
                ++checked;
                if (p.what == "SCHA") continue;
                if (image.boxes.count({k, column})) continue;
                // A mark, or a one-column field, in the "[ ]" of a text.
                const std::string& text = image.rows.at(k);
                // A width of 1 or -1 passes. For column 7 the image needs [ at 6, a blank at 7 and
                // ] at 8; the test for column > 0 comes before the read at column - 1.
                EXPECT_TRUE(p.width <= 1 && column > 0 && text[column - 1] == '[' && text[column] == ' ' &&
                            text[column + 1] == ']');
            }
        }
        EXPECT_GT(checked, 0) << print_file_name(form);
    }
}

// ------------------------------------------------------------------ drivers

std::map<char, std::string> driver_codes(const std::string& file, std::vector<std::string>& faults) {
    std::map<char, std::string> codes;
    std::istringstream in(read_bytes(data_dir + "/" + file));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The shortest line, one with an empty code, has four characters: key, = and two quotes.
        // Without the length test a lone opening quote would pass as the closing one too.
        if (line.size() < 4 || line[1] != '=' || line[2] != '"' || line.back() != '"') {
            faults.push_back(file + ": line \"" + line + "\"");
            continue;
        }
        // Four characters are not code: for A="xy", six long, substr(3, 2) gives xy. A key given
        // twice keeps its last code.
        codes[line[0]] = line.substr(3, line.size() - 4);
    }
    return codes;
}

TEST(DriverFiles, FifteenCodesThatFitThePool) {
    for (const char* file : {"EPSON9.DRV", "EPSON24.DRV", "IBM9.DRV", "IBM24.DRV", "HP.DRV"}) {
        SCOPED_TRACE(file);
        std::vector<std::string> faults;
        const auto codes = driver_codes(file, faults);
        EXPECT_TRUE(faults.empty()) << faults.front();
        ASSERT_EQ(codes.size(), 15u);
        int pool = 0;
        for (const auto& [key, bytes] : codes) {
            EXPECT_TRUE(key >= 'A' && key <= 'O');
            EXPECT_EQ(bytes.find('\0'), std::string::npos);
            // Each code takes its bytes and a closing NUL, but at least 6: a 2-byte code counts 6,
            // a 6-byte code 7.
            pool += std::max(static_cast<int>(bytes.size()) + 1, 6);
        }
        EXPECT_LE(pool, 200);
    }
}

TEST(DriverFiles, EachCodeHasItsRole) {
    struct Code {
        const char* file;
        char key;
        std::string bytes;
    };
    // Kept apart from the text after it: in one literal, \x1B followed by E or by a digit would be
    // read as a longer hex number.
    const std::string esc = "\x1B";
    const std::vector<Code> cases = {
        {"EPSON9.DRV", 'A', esc + "@"},          {"EPSON24.DRV", 'A', esc + "@" + esc + "x0"},
        {"IBM9.DRV", 'A', "\x18" + esc + "6"},   {"IBM24.DRV", 'A', "\x18" + esc + "6"},
        {"HP.DRV", 'A', esc + "E"},              {"EPSON9.DRV", 'B', esc + "M"},
        {"IBM9.DRV", 'B', esc + ":"},            {"HP.DRV", 'B', esc + "(s12H"},
        {"EPSON9.DRV", 'C', esc + "-1"},         {"EPSON9.DRV", 'D', esc + "-0"},
        {"HP.DRV", 'C', esc + "&d0D"},           {"HP.DRV", 'D', esc + "&d@"},
        {"IBM24.DRV", 'E', esc + "E"},           {"IBM24.DRV", 'F', esc + "F"},
        {"HP.DRV", 'E', esc + "(s3B"},           {"HP.DRV", 'F', esc + "(s0B"},
        {"EPSON24.DRV", 'G', esc + "0"},         {"HP.DRV", 'G', esc + "&l8D"},
        {"HP.DRV", 'H', ""},                     {"EPSON9.DRV", 'I', "\x0F"},
        {"EPSON9.DRV", 'J', "\x12" + esc + "P"}, {"IBM9.DRV", 'J', "\x12"},
        {"HP.DRV", 'I', esc + "(s16.67H"},       {"HP.DRV", 'J', esc + "(s10H"},
        {"EPSON9.DRV", 'K', esc + "2"},          {"HP.DRV", 'K', esc + "&l6D"},
        {"IBM9.DRV", 'L', esc + "W1"},           {"IBM9.DRV", 'M', esc + "W0"},
        {"HP.DRV", 'L', esc + "(s5H"},           {"HP.DRV", 'M', esc + "(s10H"},
        {"EPSON24.DRV", 'N', ""},                {"HP.DRV", 'O', ""},
    };
    for (const Code& c : cases) {
        std::vector<std::string> faults;
        EXPECT_EQ(driver_codes(c.file, faults)[c.key], c.bytes) << c.file << " " << c.key;
    }
}

}  // namespace
