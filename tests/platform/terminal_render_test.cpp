// What the terminal backend writes: colours in ANSI order, and only the
// cells that changed since the last frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/backends.h"
#include "platform/platform.h"

namespace {

using platform::Frame;
using platform::VideoPage;

TEST(TerminalRender, AttributesBecomeSgr) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    };
    const Case table[] = {
        {0x07, "\x1b[0;37;40m"},    // light grey on black
        {0x17, "\x1b[0;37;44m"},    // BIOS blue background is ANSI 4
        {0x1B, "\x1b[0;96;44m"},    // light cyan
        {0x1F, "\x1b[0;97;44m"},    // white
        {0x30, "\x1b[0;30;46m"},    // black on cyan
        {0x3F, "\x1b[0;97;46m"},
        {0x4E, "\x1b[0;93;41m"},    // yellow on red: BIOS 4 red is ANSI 1, 6 brown is 3
        {0x71, "\x1b[0;34;47m"},    // blue on grey
        {0x0C, "\x1b[0;91;40m"},    // light red
        {0x8F, "\x1b[0;97;40;5m"},  // blink bit
        {0xF0, "\x1b[0;30;47;5m"},  // background keeps three bits; bit 7 blinks
    };
    for (const Case& c : table) EXPECT_EQ(platform::sgr_of_attribute(c.attr), c.sgr) << int(c.attr);
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(TerminalRender, FirstFrameDrawsEverythingThenOnlyChanges) {
    VideoPage page;
    Frame shown;
    std::string out;
    render_frame(page, shown, out);
    EXPECT_EQ(count(out, " "), 2000);
    EXPECT_EQ(count(out, "\x1b[0;37;40m"), 1);  // one colour for the whole blank page
    EXPECT_EQ(count(out, "H"), 26);             // one move per row, one for the cursor

    out.clear();
    render_frame(page, shown, out);
    EXPECT_EQ(out, "");  // nothing changed, nothing written

    // One menu row changes colour.
    for (int c = 10; c < 30; ++c) page.cells[5][c].attr = 0x0F;
    page.cells[5][12].ch = 0xCD;
    out.clear();
    render_frame(page, shown, out);
    EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u);  // cursor hidden while drawing
    EXPECT_EQ(count(out, "\x1b[6;11H"), 1);
    EXPECT_EQ(count(out, "\x1b[0;97;40m"), 1);
    EXPECT_EQ(count(out, "\xe2\x95\x90"), 1);
    EXPECT_EQ(count(out, " "), 19);
    EXPECT_NE(out.find("\x1b[1;1H\x1b[?25h"), std::string::npos);  // cursor back and shown
}

TEST(TerminalRender, CursorFollowsThePage) {
    VideoPage page;
    Frame shown;
    std::string out;
    render_frame(page, shown, out);

    page.cursor_row = 23;
    page.cursor_column = 2;
    out.clear();
    render_frame(page, shown, out);
    EXPECT_EQ(out, "\x1b[24;3H");

    page.cursor_start = 0x20;  // hidden
    out.clear();
    render_frame(page, shown, out);
    EXPECT_EQ(out, "\x1b[?25l");

    page.cells[0][0].ch = 'X';  // drawing with the cursor hidden leaves it hidden
    out.clear();
    render_frame(page, shown, out);
    EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);

    page.cursor_start = 6;
    out.clear();
    render_frame(page, shown, out);
    EXPECT_EQ(out, "\x1b[24;3H\x1b[?25h");
}

TEST(TerminalRender, FarewellKeepsRowsWithText) {
    VideoPage page;
    const std::string thanks = "THANK YOU";
    for (std::size_t i = 0; i < thanks.size(); ++i) page.cells[9][26 + i].ch = static_cast<uint8_t>(thanks[i]);
    page.cells[11][0].ch = 0xC4;
    EXPECT_EQ(platform::farewell_text(page), std::string(26, ' ') + "THANK YOU\n\xe2\x94\x80\n");
}

}  // namespace

namespace {

// A larger window shows the page in its middle, and a terminal without
// UTF-8 gets plain ASCII for the PC's glyphs.
TEST(TerminalRender, PlacementAndAsciiFallback) {
    VideoPage page;
    page.cells[0][0].ch = 0xC9;  // ╔
    page.cells[0][1].ch = 0xCD;  // ═
    page.cells[0][2].ch = 0xBA;  // ║
    page.cells[0][3].ch = 0xC4;  // ─
    page.cells[0][4].ch = 0xB1;  // ▒
    page.cells[0][5].ch = 0x82;  // é
    page.cells[0][6].ch = 'A';
    Frame shown;
    std::string out;
    render_frame(page, shown, out, platform::RenderPlace{2, 10, true});
    EXPECT_EQ(out.find("\x1b[1;1H"), std::string::npos);
    const std::size_t start = out.find("\x1b[3;11H");
    ASSERT_NE(start, std::string::npos) << out;
    EXPECT_NE(out.find("+=|-#eA", start), std::string::npos) << out;
    for (unsigned char c : out) EXPECT_LT(c, 0x80) << "not ASCII";
    // The last row ends at the window's row 27, the cursor inside the page.
    EXPECT_NE(out.find("\x1b[27;11H"), std::string::npos);

    Frame utf8_shown;
    out.clear();
    render_frame(page, utf8_shown, out);
    EXPECT_NE(out.find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos);  // ╔═
}

}  // namespace
