// The priming tables: which line of a federal return file feeds which line
// of the state return. The readable table (one row per federal line, one
// target column per main form) becomes a C++ file of three arrays, one per
// main form, each ending with its end mark.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/re91c.h"

namespace re91c {

namespace {

constexpr int main_forms[3] = {1, 11, 15};
constexpr int end_form = 99;          // an entry of form 99 or more ends a table
constexpr int max_federal_line = 65535;
constexpr int max_state_line = max_records - 1;
constexpr int last_tax_form = 17;
constexpr const char* sum_classes = "SWTLU";
constexpr const char* value_classes = "ABYI$SWTLU";

struct Target {
    bool present = false;
    bool sums = false;  // feeds the withholding sums, writes no line
    int form = 0;
    int line = 0;
    bool adds = false;
};

struct Row {
    int federal_form = 0;
    int federal_line = 0;
    char value_class = ' ';
    Target targets[3];
    int source_line = 0;
};

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool parse_number(const std::string& s, int low, int high, int& out) {
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

bool is_sum_class(char c) { return std::string(sum_classes).find(c) != std::string::npos; }

// "-", "sums", "F:L" or "F:L (adds)".
bool parse_target(const std::string& text, int main_form, Target& out, std::string& why) {
    out = Target{};
    if (text == "-") return true;
    out.present = true;
    if (text == "sums") {
        out.sums = true;
        out.form = main_form;
        out.line = 0;
        return true;
    }
    std::string t = text;
    const std::string adds_mark = "(adds)";
    if (t.size() > adds_mark.size() && t.compare(t.size() - adds_mark.size(), adds_mark.size(), adds_mark) == 0) {
        out.adds = true;
        t = trim(t.substr(0, t.size() - adds_mark.size()));
    }
    std::size_t colon = t.find(':');
    if (colon == std::string::npos ||
        !parse_number(t.substr(0, colon), 1, last_tax_form, out.form) ||
        !parse_number(t.substr(colon + 1), 0, max_state_line, out.line)) {
        why = "target \"" + text + "\" is not form:line, \"-\" or \"sums\"";
        return false;
    }
    return true;
}

bool parse_row(const std::string& path, int line_number, const std::string& text, Row& row) {
    std::vector<std::string> cells;
    std::stringstream in(text);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(trim(cell));
    // "| a | b |" splits into an empty cell before the first bar.
    if (cells.size() != 7 || !cells[0].empty()) {
        report_error(path, line_number, "a row is | form | line | class | target | target | target |");
        return false;
    }
    row.source_line = line_number;
    if (!parse_number(cells[1], 0, end_form - 1, row.federal_form)) {
        report_error(path, line_number, "federal form \"" + cells[1] + "\" is not 0 to 98");
        return false;
    }
    if (!parse_number(cells[2], 0, max_federal_line, row.federal_line)) {
        report_error(path, line_number, "federal line \"" + cells[2] + "\" is not a line index");
        return false;
    }
    if (cells[3].size() != 1 || std::string(value_classes).find(cells[3][0]) == std::string::npos) {
        report_error(path, line_number, "class \"" + cells[3] + "\" is not one of " + value_classes);
        return false;
    }
    row.value_class = cells[3][0];
    for (int t = 0; t < 3; ++t) {
        std::string why;
        if (!parse_target(cells[4 + t], main_forms[t], row.targets[t], why)) {
            report_error(path, line_number, why);
            return false;
        }
        const Target& target = row.targets[t];
        if (target.present && target.sums != is_sum_class(row.value_class)) {
            report_error(path, line_number,
                         is_sum_class(row.value_class) ? "a withholding class feeds the sums: write \"sums\""
                                                       : "only the classes S, W, T, L and U feed the sums");
            return false;
        }
    }
    return true;
}

// Rows in ascending order; an adding entry exactly where its target
// repeats the previous entry's target in the same table.
void check_rows(const std::string& path, const std::vector<Row>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        if (b.federal_form < a.federal_form ||
            (b.federal_form == a.federal_form && b.federal_line <= a.federal_line))
            report_error(path, b.source_line, "rows must go in ascending order of federal form and line");
    }
    for (int t = 0; t < 3; ++t) {
        const Target* previous = nullptr;
        for (const Row& row : rows) {
            const Target& target = row.targets[t];
            if (!target.present) continue;
            bool repeats = previous && previous->form == target.form && previous->line == target.line;
            if (target.adds && !repeats)
                report_error(path, row.source_line,
                             "(adds) needs the same target as the entry before it in the table of main form " +
                                 std::to_string(main_forms[t]));
            if (!target.adds && repeats && !target.sums)
                report_error(path, row.source_line,
                             "the target repeats the entry before it: mark it (adds) in the table of main form " +
                                 std::to_string(main_forms[t]));
            previous = &target;
        }
    }
}

std::string mapping_source(const std::string& path, const std::vector<Row>& rows) {
    std::string name = path;
    std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::string out = "// Generated by re91c from " + name + "; do not edit.\n"
                      "// {federal form, federal line, class, state form, state line, adds}\n";
    for (int t = 0; t < 3; ++t) {
        out += "const FederalMapping federal_mapping_" + std::to_string(main_forms[t]) + "[] = {\n";
        for (const Row& row : rows) {
            const Target& target = row.targets[t];
            if (!target.present) continue;
            char text[96];
            std::snprintf(text, sizeof text, "    {%d, %d, '%c', %d, %d, %s},\n", row.federal_form,
                          row.federal_line, row.value_class, target.form, target.line,
                          target.adds ? "true" : "false");
            out += text;
        }
        out += "    {99, 999, ' ', 99, 99, false},\n};\n";
    }
    return out;
}

}  // namespace

int compile_mapping(const std::string& source, const std::string& output) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "re91c: cannot read %s\n", source.c_str());
        return 1;
    }
    std::vector<Row> rows;
    std::string text;
    int line_number = 0;
    while (std::getline(in, text)) {
        ++line_number;
        std::string t = trim(text);
        if (t.empty() || t[0] == '#') continue;
        Row row;
        if (parse_row(source, line_number, t, row)) rows.push_back(row);
    }
    if (rows.empty()) report_error(source, line_number, "no rows");
    check_rows(source, rows);
    if (!diagnostics.errors.empty()) {
        for (const std::string& e : diagnostics.errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "re91c: %zu error(s); nothing written\n", diagnostics.errors.size());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    const std::string bytes = mapping_source(source, rows);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "re91c: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace re91c
