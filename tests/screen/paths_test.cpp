// Path composition, the current directory of a drive, disk sizes, and the
// line reader of text files, over a drive mapped to a scratch directory.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "screen/screen.h"

namespace {

// Checks how DOS-style paths are put together, how text lines are read, and what is reported for a
// drive's size and current directory. The path tests work on plain buffers. The file and drive
// tests go through ScratchDrive, which maps drive T to a fresh temporary directory and removes
// both afterwards. Several tests fill a buffer with '#' and pass a smaller size than it has, so
// that a write past the stated size shows up as a lost '#'.
TEST(MakePath, ComposesDirectoryNameAndExtension) {
    const struct {
        const char* directory;
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"A:\\", "HOME", ".NY1", "A:\\HOME.NY1"},
        {"C:\\TAX", "HOME", ".NY1", "C:\\TAX\\HOME.NY1"},
        {"B:", "HOME", ".NY1", "B:HOME.NY1"},
        {"", "HOME", ".NY1", "HOME.NY1"},
        {"C:\\TAX   ", "HOME    ", ".NY1", "C:\\TAX\\HOME.NY1"},  // blank-padded fields
        {"C:\\ T", "MY FILE", " .BKN", "C:\\T\\MYFILE.BKN"},
        {"A:\\ ", "X", "", "A:\\\\X"},  // the length counts the blanks
        {"C:\\TAX", "TEMP!", ".S91", "C:\\TAX\\TEMP!.S91"},
    };
    // The cases fit a separator being added only when the directory, blanks included, is longer
    // than three characters: "A:\" gets none and "C:\TAX" gets one. Blanks are dropped wherever
    // they stand, so "MY FILE" becomes "MYFILE".
    for (const auto& c : cases) {
        char buffer[64];
        EXPECT_STREQ(make_path(buffer, sizeof buffer, c.directory, c.name, c.extension), c.expected)
            << '"' << c.directory << '"';
    }
}

TEST(MakePath, NeverWritesPastTheBuffer) {
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    // The call is told of 8 bytes out of 12, which leaves bytes 8 to 11 as a guard.
    make_path(buffer, 8, "C:\\TAXES", "RETURN", ".NY1");
    EXPECT_STREQ(buffer, "C:\\TAXE");  // seven characters and the terminator
    EXPECT_EQ(buffer[8], '#');

    std::memset(buffer, '#', sizeof buffer);
    // With a size of 1 there is room for the terminator alone.
    make_path(buffer, 1, "C:\\TAX", "A", ".B");
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[1], '#');
}

class ScratchDrive : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/re91-screen-XXXXXX";
        // mkdtemp writes the chosen name into the array, so pattern must be writable and is copied
        // to host_ only afterwards. A failed assertion here keeps the test body from running.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        host_ = pattern;
        platform::dos::map_drive('T', host_);
    }
    void TearDown() override {
        // Streams are closed and the drive is unmapped before the directory behind them is
        // deleted. An empty host path removes the mapping.
        platform::dos::close_all_streams();
        platform::dos::map_drive('T', "");
        std::filesystem::remove_all(host_);
    }
    void write_host_file(const char* name, const std::string& bytes) {
        // Binary mode puts the bytes on disk as given; the tests depend on exact line endings.
        std::ofstream out(host_ + "/" + name, std::ios::binary);
        out << bytes;
    }
    std::string host_;
};

TEST_F(ScratchDrive, ReadTextLineDropsCarriageReturnsAndAnUnendedLastLine) {
    write_host_file("LINES.TXT", "A\r\nB");
    std::unique_ptr<platform::dos::Stream> owned(platform::dos::open_stream("T:\\LINES.TXT", "r"));
    platform::dos::Stream* stream = owned.get();
    ASSERT_NE(stream, nullptr);
    char buffer[16];
    EXPECT_EQ(read_text_line(buffer, sizeof buffer, stream), 1);
    EXPECT_STREQ(buffer, "A");
    EXPECT_EQ(read_text_line(buffer, sizeof buffer, stream), 0);  // "B" has no line feed
    EXPECT_EQ(read_text_line(buffer, sizeof buffer, stream), 0);
    stream->close();
}

TEST_F(ScratchDrive, ReadTextLineKeepsAnOverlongLineInsideTheBuffer) {
    write_host_file("LONG.TXT", "ABCDEFGHIJ\nXY\n\n");
    std::unique_ptr<platform::dos::Stream> owned(platform::dos::open_stream("T:\\LONG.TXT", "r"));
    platform::dos::Stream* stream = owned.get();
    ASSERT_NE(stream, nullptr);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(read_text_line(buffer, 5, stream), 1);
    EXPECT_STREQ(buffer, "ABCD");  // the rest of the line is read and dropped
    // Size 5 holds four characters and the terminator, at index 4, so index 5 must be untouched.
    EXPECT_EQ(buffer[5], '#');
    EXPECT_EQ(read_text_line(buffer, 5, stream), 1);
    EXPECT_STREQ(buffer, "XY");
    // An empty line still returns 1; only the result tells it from the end of the file, since the
    // buffer is empty here too.
    EXPECT_EQ(read_text_line(buffer, 5, stream), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(read_text_line(buffer, 5, stream), 0);
    stream->close();
}

TEST(ReadTextLine, NoStreamIsEndOfFile) {
    char buffer[4];
    EXPECT_EQ(read_text_line(buffer, sizeof buffer, nullptr), 0);
}

TEST_F(ScratchDrive, DiskSizesOfMappedAndMissingDrives) {
    EXPECT_GE(disk_capacity('T'), 0);
    EXPECT_GE(disk_free('t'), 0);  // the letter is upper-cased
    EXPECT_GE(disk_capacity('T'), disk_free('T'));
    platform::dos::map_drive('Q', "");
    // -1 means no such drive, as opposed to 0 for a full one; '1' is no drive letter and gets the
    // same answer.
    EXPECT_EQ(disk_free('Q'), -1);
    EXPECT_EQ(disk_capacity('q'), -1);
    EXPECT_EQ(disk_free('1'), -1);
}

TEST_F(ScratchDrive, CurrentDirectoryOfADrive) {
    // Drives are numbered from A = 1, so T is 20.
    const int drive_t = 'T' - 'A' + 1;
    char buffer[80];
    EXPECT_STREQ(current_directory(drive_t, buffer, sizeof buffer), "T:\\");

    ASSERT_TRUE(platform::dos::make_directory("T:\\RETURNS"));
    ASSERT_TRUE(platform::dos::change_directory("T:\\RETURNS"));
    EXPECT_STREQ(current_directory(drive_t, buffer, sizeof buffer), "T:\\RETURNS");

    char small[6];
    std::memset(small, '#', sizeof small);
    // Four characters and the terminator fill the stated 5 bytes; the sixth is the guard.
    EXPECT_STREQ(current_directory(drive_t, small, 5), "T:\\R");
    EXPECT_EQ(small[5], '#');
    // The drive goes back to its root because the first expectation of this test counts on
    // starting there.
    ASSERT_TRUE(platform::dos::change_directory("T:\\"));
}

}  // namespace
