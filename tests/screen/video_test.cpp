// The video calls over the platform page: output, clipping, clearing and
// scrolling, cursor control, window copies and the clock.
#include <gtest/gtest.h>

#include <vector>

#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/screen/key_queue_backend.h"

namespace {

// Checks the drawing calls by writing through them and then reading the platform page back, either
// directly or with screen_text and screen_attr. The calls count rows and columns from 1, while the
// page's cells and cursor count from 0, so row 3, column 10 is cells[2][9]. Text and fills take
// their colour from the shared video.current_attribute, which a test therefore sets before it
// draws. The fixture resets the globals first and releases the fixed clock afterwards.
class Video : public ::testing::Test {
protected:
    void SetUp() override {
        reset_screen_for_test();
        reset_shell_state();
    }
    void TearDown() override { platform::set_fixed_clock(false, {}, {}); }
};

// A cell takes two bytes and a row 160, so row 25, column 80 lies at 24 * 160 + 79 * 2 = 3998.
TEST_F(Video, CellOffsets) {
    EXPECT_EQ(cell_offset(1, 1), 0);
    EXPECT_EQ(cell_offset(1, 80), 158);
    EXPECT_EQ(cell_offset(2, 1), 160);
    EXPECT_EQ(cell_offset(25, 80), 3998);
}

TEST_F(Video, PutCharWritesOneCellAndMovesTheCursor) {
    video.current_attribute = 0x1F;
    put_char(3, 10, 'X');
    const platform::VideoPage& p = platform::page();
    EXPECT_EQ(p.cells[2][9], (platform::Cell{'X', 0x1F}));
    EXPECT_EQ(p.cursor_row, 2);
    // The cursor rests on the cell just written, not on the one after it.
    EXPECT_EQ(p.cursor_column, 9);
    int row, column, start;
    get_cursor(row, column, start);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 10);
}

TEST_F(Video, WritesOutsideThePageAreDropped) {
    // This has to be a copy, not a reference, or the loop at the end would compare the page with
    // itself.
    const platform::VideoPage before = platform::page();
    video.current_attribute = 0x4E;
    const int places[][2] = {{0, 1}, {1, 0}, {26, 1}, {1, 81}, {-5, -5}, {25, 81}};
    for (const auto& at : places) put_char(at[0], at[1], '#');
    put_text(1, 79, "ABCD");  // runs off the right edge
    put_char_repeat(2, 78, '=', 10);
    EXPECT_EQ(screen_text(1, 79, 80), "AB");
    EXPECT_EQ(screen_text(2, 77, 80), " ===");
    EXPECT_EQ(screen_text(3, 1, 3), "   ");  // no wrapping onto the next row
    for (int r = 3; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) EXPECT_EQ(platform::page().cells[r - 1][c - 1], before.cells[r - 1][c - 1]);
}

TEST_F(Video, PutTextWithAnEmptyTextLeavesTheCursor) {
    set_cursor(5, 5);
    put_text(10, 10, "");
    int row, column, start;
    get_cursor(row, column, start);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 5);
}

TEST_F(Video, ClearWindowFillsAndScrolls) {
    video.current_attribute = 0x07;
    for (int r = 1; r <= 5; ++r) put_char_repeat(r, 1, static_cast<uint8_t>('0' + r), 80);
    video.current_attribute = 0x30;
    // The first argument is the number of lines to scroll, with 0 meaning a plain fill; then come
    // top, left, bottom and right. Here rows 2 and 3 are blanked in columns 3 to 5.
    clear_window(0, 2, 3, 3, 5);
    EXPECT_EQ(screen_text(2, 1, 7), "22   22");
    EXPECT_EQ(screen_text(3, 1, 7), "33   33");
    EXPECT_EQ(screen_attr(2, 3), 0x30);
    EXPECT_EQ(screen_attr(2, 6), 0x07);

    // Only columns 1 and 2 move: row 4 receives the 55 from below and keeps its own 4 in column 3,
    // and row 5 is left blank there.
    clear_window(1, 4, 1, 5, 2);  // scroll rows 4-5 up by one
    EXPECT_EQ(screen_text(4, 1, 3), "554");
    EXPECT_EQ(screen_text(5, 1, 3), "  5");

    clear_window(0, 24, 70, 40, 100);  // clipped to the page
    EXPECT_EQ(screen_attr(25, 80), 0x30);
}

TEST_F(Video, ReadScreenChar) {
    video.current_attribute = 0x07;
    put_text(7, 20, "Q");
    set_cursor(1, 1);
    EXPECT_EQ(read_screen_char(7, 20), 'Q');
    int row, column, start;
    get_cursor(row, column, start);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 20);
    EXPECT_EQ(read_screen_char(30, 1), ' ');
}

TEST_F(Video, CursorOffHidesAndRestoresTheRememberedShape) {
    platform::page().cursor_start = 11;
    platform::page().cursor_end = 12;
    // Must come before cursor_off(1), because cursor_off(0) brings back the shape remembered here.
    remember_cursor_shape();
    cursor_off(1);
    EXPECT_EQ(platform::page().cursor_start, 0x20);
    EXPECT_EQ(platform::page().cursor_end, 0);
    EXPECT_TRUE(platform::page().cursor_hidden());
    int row, column, start;
    get_cursor(row, column, start);
    EXPECT_EQ(start, 0x20);
    cursor_off(0);
    EXPECT_EQ(platform::page().cursor_start, 11);
    EXPECT_EQ(platform::page().cursor_end, 12);
}

TEST_F(Video, SaveAndRestoreWindowRoundTrip) {
    for (int r = 4; r <= 22; ++r) {
        video.current_attribute = static_cast<uint8_t>(r);
        for (int c = 7; c <= 74; ++c) put_char(r, c, static_cast<uint8_t>('A' + (r + c) % 26));
    }
    const platform::VideoPage before = platform::page();
    // The caller provides the room: 19 rows of 68 cells at two bytes each, 2584 bytes, with the
    // character before its attribute.
    std::vector<uint8_t> saved((22 - 4 + 1) * (74 - 7 + 1) * 2);
    save_window(4, 7, 22, 74, saved.data());
    EXPECT_EQ(saved[0], before.cells[3][6].ch);
    EXPECT_EQ(saved[1], before.cells[3][6].attr);
    EXPECT_EQ(saved[2], before.cells[3][7].ch);  // row after row, left to right
    EXPECT_EQ(saved[68 * 2], before.cells[4][6].ch);

    video.current_attribute = 0x70;
    clear_window(0, 1, 1, 25, 80);
    restore_window(4, 7, 22, 74, saved.data());
    for (int r = 4; r <= 22; ++r)
        for (int c = 7; c <= 74; ++c) ASSERT_EQ(platform::page().cells[r - 1][c - 1], before.cells[r - 1][c - 1]);
    // The cells just above and just left of the window keep the later fill, so the copy back does
    // not spill over its edges.
    EXPECT_EQ(screen_attr(3, 7), 0x70);
    EXPECT_EQ(screen_attr(4, 6), 0x70);
}

TEST_F(Video, WindowCopiesHangingOffThePageKeepToThePage) {
    video.current_attribute = 0x1E;
    put_text(24, 79, "ab");
    put_text(25, 79, "cd");
    std::vector<uint8_t> saved(3 * 3 * 2, 0xEE);
    save_window(24, 79, 26, 81, saved.data());
    EXPECT_EQ(saved[0], 'a');
    EXPECT_EQ(saved[2], 'b');
    EXPECT_EQ(saved[6], 'c');
    // A row of this window takes 6 bytes, so index 4 is row 24, column 81. It holds a blank and
    // not the 0xEE filler: cells off the page still get their place in the buffer, which keeps the
    // later rows at their offsets.
    EXPECT_EQ(saved[4], ' ');  // column 81 is not on the page

    saved[0] = 'X';
    saved[8] = 'Y';
    restore_window(24, 79, 26, 81, saved.data());
    EXPECT_EQ(screen_text(24, 79, 80), "Xb");
    EXPECT_EQ(screen_text(25, 79, 80), "cY");
}

TEST_F(Video, InitChoosesTheSegmentByDisplayKind) {
    video_init();
    EXPECT_EQ(video.video_segment, 0xB800);
    EXPECT_EQ(video.snow_free, 1);
    video.display_kind = 'M';
    // The segment is worked out in video_init, so a changed display kind takes effect only when it
    // is called again.
    video_init();
    EXPECT_EQ(video.video_segment, 0xB000);
}

TEST_F(Video, ClockRedrawsOncePerMinuteAndKeepsAHiddenCursor) {
    platform::set_fixed_clock(true, {1992, 4, 15}, {9, 5, 30});
    colours.attr_screen_bright = 0x1F;
    video.current_attribute = 0x30;
    set_cursor(10, 20);
    cursor_off(1);
    show_clock();
    EXPECT_EQ(screen_text(1, 66, 79), "04/15/92 09:05");
    EXPECT_EQ(screen_attr(1, 66), 0x1F);
    // The date and time last drawn are kept as text, and show_clock draws again only when the
    // minute differs from them. Going from 09:05:30 to 09:05:59 therefore changes nothing.
    EXPECT_STREQ(video.clock_date, "04/15/92");
    EXPECT_STREQ(video.clock_time, "09:05");
    EXPECT_TRUE(platform::page().cursor_hidden());
    EXPECT_EQ(platform::page().cursor_row, 9);
    EXPECT_EQ(platform::page().cursor_column, 19);
    EXPECT_EQ(video.current_attribute, 0x30);

    // Same minute: nothing is drawn, even over a scribbled clock.
    put_text(1, 66, "........");
    platform::set_fixed_clock(true, {1992, 4, 15}, {9, 5, 59});
    show_clock();
    EXPECT_EQ(screen_text(1, 66, 73), "........");

    // Emptying the time forces a redraw; a shown cursor is shown again.
    video.clock_time[0] = '\0';
    cursor_off(0);
    show_clock();
    EXPECT_EQ(screen_text(1, 66, 73), "04/15/92");
    EXPECT_FALSE(platform::page().cursor_hidden());
}

}  // namespace
