// The virtual printer's sheets: the models of the printer types, the sheet
// collector both interpreters fill, and the pages as lines of text.
#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "vprinter/vprinter.h"
#include "vprinter/internal.h"

namespace vprinter {

PrinterModel model_of_printer_type(char type) {
    switch (type) {
    case '1': return PrinterModel::epson9;
    case '2': return PrinterModel::epson24;
    case '3': return PrinterModel::ibm9;
    case '4': return PrinterModel::ibm24;
    case '5': return PrinterModel::laserjet;
    default: return PrinterModel::deskjet;
    }
}

bool is_pcl(PrinterModel model) {
    return model == PrinterModel::laserjet || model == PrinterModel::deskjet;
}

Document interpret(const uint8_t* bytes, std::size_t size, PrinterModel model) {
    if (bytes == nullptr) size = 0;
    if (is_pcl(model)) return interpret_pcl(bytes, size, model);
    return interpret_dot_matrix(bytes, size, model);
}

// ------------------------------------------------------------------ sheets

void Sheets::set_blank(const Page& blank) {
    blank_ = blank;
    if (!marked()) {
        page_.width = blank.width;
        page_.height = blank.height;
        page_.origin_x = blank.origin_x;
        page_.first_baseline = blank.first_baseline;
        page_.column_width = blank.column_width;
    }
}

void Sheets::glyph(const Glyph& glyph) {
    if (document_.truncated) return;
    if (glyph_count_ >= max_glyphs) {
        document_.truncated = true;
        return;
    }
    // Nothing lands outside the paper.
    if (glyph.x < 0 || glyph.x >= page_.width || glyph.y <= 0 || glyph.y > page_.height) return;
    page_.glyphs.push_back(glyph);
    ++glyph_count_;
}

void Sheets::rule(const Rule& rule) {
    if (document_.truncated) return;
    if (rule_count_ >= max_rules) {
        document_.truncated = true;
        return;
    }
    Rule clipped = rule;
    int32_t right = std::min(rule.x + rule.width, page_.width);
    int32_t bottom = std::min(rule.y + rule.height, page_.height);
    clipped.x = std::max(rule.x, 0);
    clipped.y = std::max(rule.y, 0);
    if (right <= clipped.x || bottom <= clipped.y) return;
    clipped.width = right - clipped.x;
    clipped.height = bottom - clipped.y;
    page_.rules.push_back(clipped);
    ++rule_count_;
}

void Sheets::drop_glyphs_from(std::size_t count) {
    if (count >= page_.glyphs.size()) return;
    glyph_count_ -= page_.glyphs.size() - count;
    page_.glyphs.resize(count);
}

void Sheets::eject() {
    if (document_.truncated) return;
    if (document_.pages.size() >= max_pages) {
        document_.truncated = true;
        return;
    }
    document_.pages.push_back(std::move(page_));
    page_ = blank_;
}

Document Sheets::finish() {
    if (marked()) eject();
    return std::move(document_);
}

// -------------------------------------------------------------------- text

namespace {

// Far enough for a line of 20 characters per inch across a legal page.
constexpr int max_text_columns = 400;
// Far more lines than a sheet can hold at the closest line spacing.
constexpr int max_text_lines = 2000;

struct Placed {
    const Glyph* glyph;
    std::size_t order;
};

}  // namespace

std::vector<std::string> page_lines(const Page& page) {
    std::vector<Placed> placed;
    placed.reserve(page.glyphs.size());
    for (std::size_t i = 0; i < page.glyphs.size(); ++i) placed.push_back({&page.glyphs[i], i});
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.glyph->y != b.glyph->y) return a.glyph->y < b.glyph->y;
        if (a.glyph->x != b.glyph->x) return a.glyph->x < b.glyph->x;
        return a.order < b.order;
    });
    int32_t column_width = page.column_width > 0 ? page.column_width : units_per_inch / 10;

    std::vector<std::string> lines;
    int row = -1;
    int32_t previous_y = 0;
    std::size_t at = 0;
    while (at < placed.size()) {
        int32_t y = placed[at].glyph->y;
        int32_t pitch = std::max<int32_t>(placed[at].glyph->line_pitch, 1);
        // Lines are counted in the line spacing of the line itself, so a
        // page at 8 lines per inch gets a text line for each printed one.
        if (row < 0) {
            row = static_cast<int>(std::lround(double(y - page.first_baseline) / pitch));
            row = std::max(row, 0);
        } else {
            long step = std::lround(double(y - previous_y) / pitch);
            row += static_cast<int>(std::clamp<long>(step, 1, max_text_lines));
        }
        row = std::min(row, max_text_lines - 1);
        previous_y = y;

        std::vector<uint8_t> cells;
        int32_t end_x = INT32_MIN;
        int end_column = 0;
        for (; at < placed.size() && placed[at].glyph->y == y; ++at) {
            const Glyph& glyph = *placed[at].glyph;
            long column = std::lround(double(glyph.x - page.origin_x) / column_width);
            column = std::clamp<long>(column, 0, max_text_columns - 1);
            // A glyph that starts where the text before it ended follows it,
            // even when narrower characters before it took more columns than
            // their width; a glyph over earlier ones (overprinting) stays put.
            // A gap of a blank or more keeps at least one blank column.
            if (glyph.x + glyph.advance / 2 >= end_x) {
                bool gap = end_x != INT32_MIN && glyph.x - end_x >= glyph.advance / 2;
                column = std::max<long>(column, end_column + (gap ? 1 : 0));
            }
            if (column >= max_text_columns) continue;
            if (static_cast<long>(cells.size()) <= column) cells.resize(column + 1, ' ');
            uint8_t& cell = cells[column];
            bool keep_old = glyph.ch == ' ' || (glyph.ch == '_' && cell != ' ');
            if (!keep_old || cell == ' ') cell = glyph.ch == 0 ? ' ' : glyph.ch;
            end_x = std::max(end_x, glyph.x + glyph.advance);
            end_column = std::max(end_column, static_cast<int>(column) + 1);
        }
        while (!cells.empty() && cells.back() == ' ') cells.pop_back();
        if (static_cast<int>(lines.size()) <= row) lines.resize(row + 1);
        std::string text;
        for (uint8_t ch : cells) text += platform::cp437_utf8(ch);
        // Two baselines can round to one text line only when a step is
        // clamped; keep the later text rather than lose it.
        if (!text.empty()) lines[row] = text;
    }
    return lines;
}

std::string render_text(const Document& document) {
    std::string out;
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        out += "=== page " + std::to_string(i + 1) + " ===\n";
        for (const std::string& line : page_lines(document.pages[i])) out += line + "\n";
    }
    return out;
}

}  // namespace vprinter
