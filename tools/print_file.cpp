// Writing a print file: section "1" prints the whole sheet (texts, values
// underlined when rules are on, headings bold) on plain paper; section "2"
// places only the values for the printed form and asks for the form image.
#include <algorithm>
#include <cstring>

#include "tools/re91c.h"

namespace re91c {

namespace {

enum : uint8_t {
    cmd_end_line = 221,
    cmd_column = 223,
    cmd_value = 225,
    cmd_mark = 226,
    cmd_named = 227,
    cmd_page = 228,
    cmd_bold_on = 233,
    cmd_bold_off = 234,
    cmd_rule_on = 238,
    cmd_rule_off = 239,
    cmd_end_page = 240,
    cmd_initialise = 241,
    cmd_repeat = 242,
    cmd_image = 244,
    cmd_nothing = 255,
};

// The bytes of a section, kept so that no two "/" ever follow each other:
// a skipped section is scanned for nothing but "//" markers, arguments
// included, so a stray pair would switch sections.
struct Stream {
    std::string bytes;
    void put(const std::string& token) {
        if (token.empty()) return;
        if (!bytes.empty() && bytes.back() == '/' && token.front() == '/') bytes += static_cast<char>(cmd_nothing);
        bytes += token;
    }
    void put(std::initializer_list<int> token) {
        std::string s;
        for (int b : token) s += static_cast<char>(b);
        put(s);
    }
};

// A text with dictionary words and runs of one character.
std::string encode_print_text(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        std::size_t run = 1;
        while (i + run < n && text[i + run] == c && run < 200) ++run;
        if (run >= 4) {
            std::size_t count = run - 1;
            if (count == '/') --count, --run;  // a count byte "/" after a "/" character
            out += static_cast<char>(cmd_repeat);
            out += c;
            out += static_cast<char>(count);
            i += run;
            continue;
        }
        int best = -1;
        std::size_t best_length = 0;
        for (int code = 127; code <= 175; ++code) {
            const char* w = dictionary_word(static_cast<uint8_t>(code));
            if (!w) continue;
            const std::size_t len = std::strlen(w);
            if (len > best_length && len <= n - i && text.compare(i, len, w) == 0) {
                best = code;
                best_length = len;
            }
        }
        if (best >= 0) {
            out += static_cast<char>(best);
            i += best_length;
            continue;
        }
        if (c == '/' && !out.empty() && out.back() == '/') out += static_cast<char>(cmd_nothing);
        out += c;
        ++i;
    }
    return out;
}

std::vector<const SheetItem*> row_items(const Sheet& s, int row, bool data_only) {
    std::vector<const SheetItem*> out;
    for (const SheetItem& it : s.items) {
        if (it.row != row) continue;
        if (data_only && (it.kind == SheetItem::text || it.kind == SheetItem::rule)) continue;
        out.push_back(&it);
    }
    // Texts first at a column, so that a mark in a text's blank comes after it.
    std::stable_sort(out.begin(), out.end(), [](const SheetItem* a, const SheetItem* b) {
        if (a->column != b->column) return a->column < b->column;
        return a->kind == SheetItem::text && b->kind != SheetItem::text;
    });
    auto in_text = [](const SheetItem* x) {
        return x->kind == SheetItem::mark || (x->kind == SheetItem::named && x->span == 1);
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const SheetItem* a, const SheetItem* b) { return !in_text(a) && in_text(b); });
    return out;
}

int last_row(const Sheet& s, bool data_only) {
    int last = 1;
    for (const SheetItem& it : s.items)
        if (!data_only || (it.kind != SheetItem::text && it.kind != SheetItem::rule)) last = std::max(last, it.row);
    return last;
}

void put_item(Stream& st, const SheetItem& it, bool draft) {
    st.put({cmd_column, it.column});
    switch (it.kind) {
        case SheetItem::text:
            if (it.bold) st.put({cmd_bold_on});
            st.put(encode_print_text(it.bytes));
            if (it.bold) st.put({cmd_bold_off});
            break;
        case SheetItem::value:
            if (draft) st.put({cmd_rule_on});
            st.put({cmd_value, it.line});
            if (draft) st.put({cmd_rule_off});
            break;
        case SheetItem::named:
            if (draft && it.name != "SCHA") st.put({cmd_rule_on});
            st.put(std::string(1, static_cast<char>(cmd_named)) + it.name + "*");
            if (draft && it.name != "SCHA") st.put({cmd_rule_off});
            break;
        case SheetItem::mark: st.put({cmd_mark, it.line, ' ', static_cast<uint8_t>(it.mark_char)}); break;
        case SheetItem::rule: {
            st.put({cmd_rule_on});
            int left = it.span;
            while (left > 0) {
                int n = std::min(left, 200);
                if (n - 1 == '/') --n;
                st.put({cmd_repeat, ' ', n - 1});
                left -= n;
            }
            st.put({cmd_rule_off});
            break;
        }
    }
}

void put_sheet(Stream& st, const Sheet& s, bool draft) {
    st.put({cmd_page, '0' + s.number});
    st.put({cmd_initialise});
    const int last = last_row(s, !draft);
    for (int row = 1; row <= last; ++row) {
        const bool bold = draft && std::find(s.bold_rows.begin(), s.bold_rows.end(), row) != s.bold_rows.end();
        if (bold) st.put({cmd_bold_on});
        for (const SheetItem* it : row_items(s, row, !draft)) put_item(st, *it, draft);
        if (bold) st.put({cmd_bold_off});
        if (row < last || (!draft && row == 1)) st.put({cmd_end_line});
        // The image follows the first line, which carries the printer's
        // initialisation: a reset after the image would clear it.
        if (!draft && row == 1 && !s.image.empty()) st.put(std::string(1, static_cast<char>(cmd_image)) + s.image + "*");
    }
    st.put({cmd_end_page});
}

}  // namespace

std::string print_file(const PrintSource& p) {
    Stream st;
    st.put("//1");
    for (const Sheet& s : p.sheets) put_sheet(st, s, true);
    st.put("//2");
    for (const Sheet& s : p.sheets) put_sheet(st, s, false);
    return st.bytes;
}

}  // namespace re91c
