// The terminal's bytes played back on a model terminal (moves, colours,
// glyphs): after every frame of a long run of random changes the model
// shows exactly the page, colours included; a frame of an unchanged page is
// empty, and a full frame of a form-like page stays small.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/backends.h"
#include "platform/platform.h"

namespace {

using platform::Cell;
using platform::Frame;
using platform::VideoPage;
using platform::screen_columns;
using platform::screen_rows;

// What a terminal with wrapping off does with the bytes render_frame sends.
class ModelTerminal {
public:
    uint8_t ch[screen_rows][screen_columns] = {};
    uint8_t attr[screen_rows][screen_columns] = {};
    int row = 0;
    int column = 0;

    void feed(const std::string& bytes)
    {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') {
                i = escape(bytes, i);
                continue;
            }
            // One glyph: find the code page 437 byte it stands for.
            std::size_t length = utf8_length(static_cast<uint8_t>(bytes[i]));
            const std::string glyph = bytes.substr(i, length);
            i += length;
            int code = -1;
            // NUL and the blank look alike: the blank is taken.
            for (int b = 255; b >= 0 && code < 0; --b)
                if (glyph == platform::cp437_utf8(static_cast<uint8_t>(b))) code = b;
            ASSERT_GE(code, 0) << "unknown glyph";
            ASSERT_LT(column, screen_columns) << "written past the row";
            ch[row][column] = static_cast<uint8_t>(code);
            attr[row][column] = current_;
            if (column < screen_columns - 1) ++column;
            else column = screen_columns;  // stays at the edge: wrapping is off
        }
    }

private:
    uint8_t current_ = 0x07;

    static std::size_t utf8_length(uint8_t lead) { return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

    static int ansi_to_bios(int n)
    {
        static const int bios[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return bios[n];
    }

    std::size_t escape(const std::string& bytes, std::size_t i)
    {
        std::size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) params += bytes[j++];
        const char final_byte = bytes[j];
        if (final_byte == 'H') {
            int r = 1, c = 1;
            std::sscanf(params.c_str(), "%d;%d", &r, &c);
            row = r - 1;
            column = c - 1;
        } else if (final_byte == 'm') {
            std::size_t at = 0;
            while (at <= params.size()) {
                std::size_t end = params.find(';', at);
                if (end == std::string::npos) end = params.size();
                int n = std::stoi(params.substr(at, end - at));
                if (n == 0) current_ = 0x07;
                else if (n >= 30 && n <= 37) current_ = static_cast<uint8_t>((current_ & 0xF0) | ansi_to_bios(n - 30));
                else if (n >= 90 && n <= 97) current_ = static_cast<uint8_t>((current_ & 0xF0) | 8 | ansi_to_bios(n - 90));
                else if (n >= 40 && n <= 47) current_ = static_cast<uint8_t>((current_ & 0x8F) | (ansi_to_bios(n - 40) << 4));
                else if (n == 5) current_ |= 0x80;
                else if (n == 25) current_ &= 0x7F;
                else ADD_FAILURE() << "unexpected SGR " << n;
                at = end + 1;
            }
        }
        return j + 1;
    }
};

void expect_model_shows(const ModelTerminal& model, const VideoPage& page, int frame)
{
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_columns; ++c) {
            ASSERT_EQ(model.ch[r][c], page.cells[r][c].ch) << "frame " << frame << " at " << r << "," << c;
            ASSERT_EQ(model.attr[r][c], page.cells[r][c].attr) << "frame " << frame << " at " << r << "," << c;
        }
    if (!page.cursor_hidden()) {
        EXPECT_EQ(model.row, page.cursor_row) << "frame " << frame;
        EXPECT_EQ(model.column, page.cursor_column) << "frame " << frame;
    }
}

TEST(TerminalReplay, EveryFrameBringsTheTerminalToThePage)
{
    std::mt19937 random(1991);
    const uint8_t attrs[] = {0x17, 0x1F, 0x1B, 0x30, 0x3F, 0x71, 0x4E, 0x8F, 0xF0, 0x07};
    const uint8_t glyphs[] = {' ', ' ', ' ', 'A', '1', '.', 0xCD, 0xBA, 0xC4, 0xB0, '_'};
    VideoPage page;
    for (auto& row : page.cells)
        for (Cell& cell : row) cell = Cell{' ', 0x17};
    Frame shown;
    ModelTerminal model;
    std::string out;
    for (int frame = 0; frame < 400; ++frame) {
        // A field, a word, a bar or scattered cells change, as screens do.
        const int changes = static_cast<int>(random() % 6);
        for (int k = 0; k < changes; ++k) {
            const int r = static_cast<int>(random() % screen_rows);
            const int c = static_cast<int>(random() % screen_columns);
            const int length = static_cast<int>(random() % 30) + 1;
            const uint8_t a = attrs[random() % std::size(attrs)];
            for (int i = c; i < c + length && i < screen_columns; ++i) {
                if (random() % 4 == 0) continue;  // gaps inside a run
                page.cells[r][i] = Cell{glyphs[random() % std::size(glyphs)], random() % 3 ? a : page.cells[r][i].attr};
            }
        }
        page.cursor_row = static_cast<int>(random() % screen_rows);
        page.cursor_column = static_cast<int>(random() % screen_columns);
        page.cursor_start = random() % 5 == 0 ? 0x20 : 6;
        out.clear();
        render_frame(page, shown, out);
        model.feed(out);
        expect_model_shows(model, page, frame);
        if (HasFatalFailure()) return;

        out.clear();
        render_frame(page, shown, out);
        EXPECT_EQ(out, "") << "frame " << frame << ": an unchanged page wrote something";
    }
}

// A page of a form: a heading, labels with dotted leaders, a highlighted
// field, a status row and the key bar. The first frame of it stays small.
TEST(TerminalReplay, FullFrameOfAFormPageIsSmall)
{
    VideoPage page;
    auto text = [&](int r, int c, const std::string& s, uint8_t a) {
        for (std::size_t i = 0; i < s.size() && c + static_cast<int>(i) < screen_columns; ++i)
            page.cells[r][c + static_cast<int>(i)] = Cell{static_cast<uint8_t>(s[i]), a};
    };
    for (auto& row : page.cells)
        for (Cell& cell : row) cell = Cell{' ', 0x17};
    text(0, 1, "Tabulon              Resident Income Tax Return IT-201", 0x1F);
    for (int c = 0; c < screen_columns; ++c) page.cells[1][c] = Cell{0xCD, 0x17};
    for (int r = 2; r < 22; ++r) text(r, 2, "  1  Wages, salaries, tips, etc. ....................", 0x17);
    text(2, 65, "      1500.00", 0x71);
    text(23, 3, "TAX =        34959.61  OVERPAID =    6225.20", 0x1B);
    for (int k = 0; k < 10; ++k) {
        text(24, k * 8, "F1", 0x1B);
        text(24, k * 8 + 2, " Help ", 0x71);
    }
    Frame shown;
    std::string out;
    render_frame(page, shown, out);
    EXPECT_LT(out.size(), 8u * 1024u);
    ModelTerminal model;
    model.feed(out);
    expect_model_shows(model, page, 0);
}

}  // namespace
