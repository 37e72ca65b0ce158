// Returns with every line of every form filled with the widest value it can
// hold (the longest names, the largest amounts, every answer), printed form
// by form in the print order in draft, data-only and laser mode, and laid
// out by the virtual printer: on the pages each value stands whole, no two
// characters fall on one place, the captions carry their own values, and no
// screen mark reaches paper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "form_lines.h"
#include "forms/forms.h"
#include "vprinter/vprinter.h"
#include "print_fixture.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace print_test {
namespace {

namespace vp = vprinter;

const int print_order[] = {15, 1, 11, 2, 12, 9, 3, 4, 13, 5, 6, 10, 8, 16, 17, 14};

// The digits of a line's widest value: as many as its type and width allow
// (and the value's 32 or 16 bits), led by 1 and then the form and line
// numbers, so that on a page most values differ from all the others.
std::string widest_digits(int form, int line, int count) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "1%02d%03d", form, line);
    std::string digits = std::string(tag) + "9876543210";
    return digits.substr(0, static_cast<std::size_t>(count));
}

// Fills every line of the current form with its widest value.
void fill_current_form(int form) {
    const int last = forms.form_table[form].last_line;
    for (int k = 0; k <= last; ++k) {
        LineDef& def = forms.line_defs[k];
        if (def.value == nullptr) continue;
        const int w = def.width;
        switch (type_letter(def.type_byte)) {
            case 'A': {
                char text[160];
                std::snprintf(text, sizeof text, "A%dL%dQWERTYUIOPASDFGHJKLZXCVBNMQWERTYUIOPASDFGHJKLZXCVBNMQWERTY",
                              form, k);
                char* value = static_cast<char*>(def.value);
                for (int i = 0; i < w; ++i) value[i] = text[i];
                value[w] = '\0';
                break;
            }
            case 'B': *static_cast<char*>(def.value) = 'X'; break;
            case 'Y': *static_cast<char*>(def.value) = 'Y'; break;
            case 'I': {
                const int16_t v = static_cast<int16_t>(std::stoi(widest_digits(form, k, std::min(w, 4))));
                std::memcpy(def.value, &v, sizeof v);
                break;
            }
            case 'N': {
                const int32_t v = std::stoi(widest_digits(form, k, std::min(w, 9)));
                std::memcpy(def.value, &v, sizeof v);
                break;
            }
            case 'X': {
                // whole dollars: w - 1 digits and the point
                const int32_t v = std::stoi(widest_digits(form, k, std::min(w - 1, 7))) * 100;
                std::memcpy(def.value, &v, sizeof v);
                break;
            }
            default: {
                // amounts and percentages: w - 3 digits, the point and cents
                const int digits = std::max(0, std::min(w - 3, 7));
                const int32_t v = static_cast<int32_t>(
                    (digits > 0 ? std::stoll(widest_digits(form, k, digits)) : 0) * 100 + (k % 90) + 10);
                std::memcpy(def.value, &v, sizeof v);
                break;
            }
        }
    }
}

void set_option(char* option, const char* text) {
    // options hold their width in characters and a terminator
    std::strcpy(option, text);
}

// One place of a page: its text row and column.
struct Cell {
    int row, column;
    bool operator<(const Cell& o) const { return row != o.row ? row < o.row : column < o.column; }
};

// Two different characters on one place of a page; "" when there are none.
std::string overlaps(const vp::Page& page) {
    std::map<Cell, uint8_t> cells;
    const int32_t column_width = page.column_width > 0 ? page.column_width : vp::units_per_inch / 10;
    std::string found;
    for (const vp::Glyph& g : page.glyphs) {
        if (g.ch == ' ' || g.ch == 0) continue;
        const int32_t pitch = std::max<int32_t>(g.line_pitch, 1);
        const Cell cell{static_cast<int>(std::lround(double(g.y - page.first_baseline) / pitch)),
                        static_cast<int>(std::lround(double(g.x - page.origin_x) / column_width))};
        auto [at, added] = cells.emplace(cell, g.ch);
        if (!added && at->second != g.ch && found.size() < 400)
            found += "row " + std::to_string(cell.row + 1) + " column " + std::to_string(cell.column + 1) + ": '" +
                     static_cast<char>(at->second) + "' and '" + static_cast<char>(g.ch) + "'\n";
    }
    return found;
}

// A character that touches a line of the form image (a box's frame or a
// rule): each keeps a fiftieth of an inch to either side of its cell and a
// hundredth above its capitals and below its baseline; "" when none does.
std::string touching(const vp::Page& page) {
    const int32_t clear = vp::units_per_inch / 50, clear_v = vp::units_per_inch / 100;
    std::string found;
    for (const vp::Glyph& g : page.glyphs) {
        if (g.ch == ' ' || g.ch == 0 || g.ch == '_') continue;
        const int32_t left = g.x - clear, right = g.x + g.advance + clear;
        const int32_t top = g.y - g.height * 73 / 100 - clear_v, bottom = g.y + clear_v;
        for (const vp::Rule& r : page.rules) {
            if (r.shade == 0) continue;
            if (r.x < right && r.x + r.width > left && r.y < bottom && r.y + r.height > top && found.size() < 400) {
                const std::vector<std::string> lines = vp::page_lines(page);
                const std::size_t row = static_cast<std::size_t>(
                    std::lround(double(g.y - page.first_baseline) / std::max<int32_t>(g.line_pitch, 1)));
                found += std::string("'") + static_cast<char>(g.ch) + "' on \"" +
                         (row < lines.size() ? lines[row] : std::string("?")) + "\"\n";
                break;
            }
        }
    }
    return found;
}

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// The values a print file places in a section: (form, line) pairs in the
// order of the file; a wage allocation field switches to form 13.
struct Placed {
    int form;
    int line;          // -1 for a named field
    std::string name;  // the named field
};
std::vector<Placed> placed_values(const std::string& bytes, int form, char section) {
    std::vector<Placed> out;
    char current = '1';
    int reading = form;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b == '/' && i + 2 < bytes.size() && bytes[i + 1] == '/') {
            current = bytes[i + 2];
            i += 2;
            continue;
        }
        if (current != section) continue;
        if (b == 225 || b == 243) {
            out.push_back({reading, static_cast<uint8_t>(bytes[++i]), ""});
        } else if (b == 226) {
            i += 3;
        } else if (b == 223 || b == 228) {
            if (b == 228) reading = form;
            i += 1;
        } else if (b == 242) {
            i += 2;
        } else if (b == 227 || b == 244) {
            const std::size_t end = bytes.find('*', i + 1);
            if (b == 227 && bytes.compare(i + 1, end - i - 1, "SCHA") == 0) reading = 13;
            else if (b == 227) out.push_back({reading, -1, bytes.substr(i + 1, end - i - 1)});
            i = end;
        }
    }
    return out;
}

std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FilledReturn : public PrintFixture {
protected:
    // A return of the main form with every other form, all lines filled.
    void build(int main_form) {
        new_return(main_form);
        for (int f : print_order)
            if (f != 1 && f != 11 && f != 15) attach(f, 0, 23);
        for (int k = 0; k <= return_list.last_form_index; ++k) {
            make_current(k);
            const int f = return_list.list[k].form;
            fill_current_form(f);
        }
        // The city forms of the spouse (line 0 "2") print the spouse's name.
        for (int k = 0; k <= return_list.last_form_index; ++k)
            if (return_list.list[k].form == 5 || return_list.list[k].form == 6) {
                make_current(k);
                set_char(0, '2');
            }
        // The joint names: last names that differ, so NAME is at its longest.
        make_current(0);
        set_text(4, "A1L4QWSPOUSELASTNAMEX");
        std::memcpy(return_file.return_file_name, "FILLED  ", 9);
        set_option(settings.p_text_30a, "A30PREPARERFIRMNAMEQWERTYUIOPX");
        set_option(settings.p_text_30b, "B30PREPARERSELFNAMEQWERTYUIOPX");
        set_option(settings.p_text_30c, "C30PREPARERSTREETQWERTYUIOPASX");
        set_option(settings.p_text_20, "P20PREPARERCITYQWERX");
        set_option(settings.p_text_2, "NY");
        set_option(settings.p_text_10, "12180-1234");
        set_option(settings.p_text_11a, "333-44-5555");
        set_option(settings.p_text_11b, "13-9876543X");
        settings.p_mark = 'X';
    }

    // One list entry printed on its own, as the virtual printer lays it out.
    vp::Document print_entry(int entry, char mode) {
        const int form = return_list.list[entry].form;
        settings.main_form_mode = mode;
        settings.other_form_mode = mode;
        printed.clear();
        EXPECT_EQ(open_print_output(), 1);
        print_state.rule_flag = false;
        build_joint_name();
        select_print_class(form);
        EXPECT_NE(print_form(entry), 27);
        close_print_output();
        std::string bytes = printed;
        if (!bytes.empty() && bytes.back() == '|') bytes.pop_back();
        return vp::interpret(bytes, vp::model_of_printer_type(settings.printer_type));
    }

    // The text each placed value prints, as the engine formats it.
    std::string value_text(int entry, const Placed& p) {
        if (p.form == 13 && return_list.list[entry].form != 13) {
            activate_form(13);
            select_copy(13, forms.form_table[13].first_copy);
        } else {
            make_current(entry);
        }
        if (p.line < 0) return trimmed(named_print_field(p.name.c_str(), entry));
        return trimmed(format_print_value(p.line));
    }

    std::string named(const char* name) {
        make_current(0);
        return trimmed(named_print_field(name, 0));
    }
};

TEST_F(FilledReturn, EveryValueStandsWholeAndNothingOverlaps) {
    struct Run {
        char printer_type;
        char mode;
    };
    const Run runs[] = {{'1', '1'}, {'1', '2'}, {'5', '1'}, {'5', '2'}, {'5', '3'}};
    for (int main_form : {15, 1, 11}) {
        build(main_form);
        for (const Run& run : runs) {
            settings.printer_type = run.printer_type;
            load_driver();
            for (int entry = 0; entry <= return_list.last_form_index; ++entry) {
                const int form = return_list.list[entry].form;
                make_current(entry);
                const std::string file = std::string(form == 13 ? "NY203ATT" : forms.form_table[form].short_name);
                SCOPED_TRACE("main form " + std::to_string(main_form) + ", " + file + ", printer type " +
                             run.printer_type + ", mode " + run.mode);
                const vp::Document doc = print_entry(entry, run.mode);
                ASSERT_FALSE(doc.pages.empty());
                std::string text;
                for (const vp::Page& page : doc.pages) {
                    EXPECT_EQ(overlaps(page), "");
                    EXPECT_EQ(touching(page), "");
                    for (const std::string& line : vp::page_lines(page)) text += line + "\n";
                }
                // Worksheets print their draft whatever the mode.
                const char section = print_state.print_mode == '1' ? '1' : '2';
                const std::string p91 = read_host(platform::dos::host_path(("B:\\" + file + ".P91").c_str()));
                ASSERT_FALSE(p91.empty()) << file;
                for (const Placed& p : placed_values(p91, form, section)) {
                    const std::string value = value_text(entry, p);
                    if (value.empty()) continue;
                    EXPECT_NE(text.find(value), std::string::npos)
                        << "form " << p.form << " line " << p.line << p.name << " prints \"" << value << "\"";
                }
                // No screen mark of a calculated line: a lone C after a
                // caption (a C that opens a line is an item's letter).
                // Nor the screen's words about its marks and keys.
                for (const char* screen_words : {"marked C", "press F", "F9", "F6"})
                    EXPECT_EQ(text.find(screen_words), std::string::npos) << screen_words;
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);) {
                    const std::string t = trimmed(line);
                    for (std::size_t at = t.find(" C"); at != std::string::npos; at = t.find(" C", at + 1)) {
                        const std::size_t after = at + 2;
                        if (after == t.size() || t.compare(after, 2, "  ") == 0)
                            ADD_FAILURE() << "screen mark on paper: " << line;
                    }
                }
            }
        }
    }
}

TEST_F(FilledReturn, CaptionsCarryTheirOwnValues) {
    build(1);
    settings.printer_type = '1';
    load_driver();
    const vp::Document doc = print_entry(0, '1');
    std::vector<std::string> lines;
    for (const vp::Page& page : doc.pages)
        for (const std::string& line : vp::page_lines(page)) lines.push_back(line);
    auto line_with = [&](const std::string& caption) {
        for (const std::string& line : lines)
            if (line.find(caption) != std::string::npos) return line;
        return std::string("(no line with " + caption + ")");
    };
    auto after = [&](const std::string& caption) {
        const std::string line = line_with(caption);
        const std::size_t at = line.find(caption);
        return at == std::string::npos ? line : line.substr(at + caption.size());
    };
    EXPECT_EQ(trimmed(after("ID number")), "13-9876543X");
    EXPECT_EQ(trimmed(after("SSN or PTIN")), "333-44-5555");
    EXPECT_EQ(trimmed(after("Your SSN")).substr(0, 11), named("SSN"));
    EXPECT_EQ(trimmed(after("Name ")), named("NAME"));
    EXPECT_EQ(named("NAME").size(), 72u);
    // An attachment: the names under their caption, the SSN beside it.
    const vp::Document att = print_entry(1, '1');
    std::vector<std::string> att_lines = vp::page_lines(att.pages.at(0));
    for (std::size_t i = 0; i + 1 < att_lines.size(); ++i)
        if (att_lines[i].find("Name(s) as on return") != std::string::npos) {
            EXPECT_EQ(trimmed(att_lines[i].substr(att_lines[i].find("SSN") + 3)), named("SSN"));
            EXPECT_EQ(trimmed(att_lines[i + 1]), named("NAME"));
        }
}

// Each filing status marks its own box, on the draft and over the form
// image, and the self-employed preparer's mark stands in its box.
TEST_F(FilledReturn, EveryMarkStandsInItsBox) {
    for (int main_form : {15, 1, 11}) {
        build(main_form);
        for (char type : {'1', '5'}) {
            settings.printer_type = type;
            load_driver();
            for (char status = '1'; status <= '5'; ++status) {
                make_current(0);
                set_char(18, status);
                const vp::Document doc = print_entry(0, type == '5' ? '3' : '1');
                std::string text;
                for (const vp::Page& page : doc.pages) {
                    EXPECT_EQ(overlaps(page), "");
                    for (const std::string& line : vp::page_lines(page)) text += line + "\n";
                }
                SCOPED_TRACE(std::string("main form ") + std::to_string(main_form) + " type " + type + " status " +
                             status);
                EXPECT_NE(text.find(std::string("[X]") + status), std::string::npos);
                int marked = 0;
                for (std::size_t at = text.find("[X]"); at != std::string::npos; at = text.find("[X]", at + 1))
                    ++marked;
                EXPECT_EQ(marked, 2) << "one status box and the preparer's";
                EXPECT_NE(text.find("Self-employed [X]"), std::string::npos);
            }
        }
    }
}

// Day counts and rates end in the money column: where the amounts of the
// column end (below a million), on the draft and the data-only page.
TEST_F(FilledReturn, CountsEndInTheMoneyColumn) {
    new_return(11);
    const int allocation = attach(13, 0, 23);
    make_current(allocation);
    set_amount(lines::f13::federal_wages, 45123400);
    set_amount(lines::f13::wages_to_allocate, 3000000);
    const int16_t days = 365;
    std::memcpy(forms.line_defs[lines::f13::total_days].value, &days, sizeof days);
    set_amount(lines::f13::allocation_ratio, 10000);
    settings.printer_type = '1';
    load_driver();
    for (char mode : {'1', '2'}) {
        SCOPED_TRACE(std::string("mode ") + mode);
        const vp::Document doc = print_entry(allocation, mode);
        int wages_end = -1, days_end = -2, ratio_end = -3;
        for (const std::string& line : vp::page_lines(doc.pages.at(0))) {
            auto end_of = [&](const std::string& value) {
                const std::size_t at = line.find(value);
                return at == std::string::npos ? -1 : static_cast<int>(at + value.size());
            };
            if (end_of("451,234.00") > 0) wages_end = end_of("451,234.00");
            if (end_of(" 365") > 0) days_end = end_of(" 365");
            if (end_of("100.00") > 0) ratio_end = end_of("100.00");
        }
        EXPECT_EQ(days_end, wages_end);
        EXPECT_EQ(ratio_end, wages_end);
    }
}

TEST_F(FilledReturn, EmptyFieldsPrintBlank) {
    new_return(1);
    settings.printer_type = '1';
    load_driver();
    const vp::Document doc = print_entry(0, '1');
    for (const vp::Page& page : doc.pages)
        for (const std::string& line : vp::page_lines(page)) {
            const std::string t = trimmed(line);
            EXPECT_TRUE(t.empty() || (t != "," && t.back() != ',')) << line;
        }
}

}  // namespace
}  // namespace print_test
