// The options file at exit: a run that changed no setting leaves the file
// as it was (not replaced), and a changed setting still replaces it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

namespace dos = platform::dos;

class OptionsUnchanged : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override {
        dos::reset();
        char pattern[] = "/tmp/re91-options-same-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        dos::map_drive('C', root);
        ASSERT_TRUE(dos::set_drive(2));
        ASSERT_TRUE(dos::change_directory("C:\\"));
        reset_shell_state();
        shell.current_drive = 2;
        std::strcpy(shell.program_directory, "C:\\");
        video.display_kind = 'C';
        std::memset(&settings, 0, sizeof settings);
        colours = ColourScheme{};
        default_options();
    }
    void TearDown() override {
        dos::reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ino_t inode() const {
        struct stat info {};
        ::stat((root + "/RE91.OPT").c_str(), &info);
        return info.st_ino;
    }
    std::string bytes() const {
        std::ifstream in(root + "/RE91.OPT", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(OptionsUnchanged, SameSettingsLeaveTheFileInPlace) {
    write_options();
    const std::string first = bytes();
    const ino_t written = inode();
    ASSERT_FALSE(first.empty());

    write_options();  // nothing changed: the very same file stays
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(bytes(), first);

    settings.directory_sort = settings.directory_sort == '3' ? '4' : '3';
    write_options();  // a changed setting replaces it
    EXPECT_NE(bytes(), first);

    // A file that differs only in its line ends is written again.
    std::string unix_ends;
    for (char c : first)
        if (c != '\r') unix_ends += c;
    std::ofstream(root + "/RE91.OPT", std::ios::binary | std::ios::trunc) << unix_ends;
    settings.directory_sort = '2';
    write_options();
    const std::string rewritten = bytes();
    EXPECT_NE(rewritten.find("\r\n"), std::string::npos);
}

}  // namespace
