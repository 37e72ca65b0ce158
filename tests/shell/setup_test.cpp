// The setup menu and its screens in memory: colours typed take effect at
// once and reach the options file only at exit, the directory screen
// upper-cases its directories and moves the work file with every copy it
// holds, and a work directory that cannot take the work file is not kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "calc/calc.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/returns/return_file_fixture.h"
#include "tests/screen/key_queue_backend.h"

namespace {

using returns_test::ReturnFileTest;

class Setup : public ReturnFileTest {
protected:
    std::string drive_d;

    void SetUp() override
    {
        ReturnFileTest::SetUp();
        reset_setup_state();
        switch_screen_file("NYSCRN1.S91");
        ASSERT_EQ(activate_form(0), 1);
        char pattern[] = "/tmp/re91-drive-d-XXXXXX";
        drive_d = ::mkdtemp(pattern);
        std::filesystem::create_directories(drive_d + "/TMP");
        platform::dos::map_drive('D', drive_d);
    }
    void TearDown() override
    {
        platform::dos::clear_fault_plan();
        ReturnFileTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(drive_d, ignored);
    }

    // The setup screens' file, as the setup menu makes it current.
    void setup_screens()
    {
        switch_screen_file("NYSCRN3.S91");
        ASSERT_EQ(activate_form(0), 1);
    }
    void keys(std::initializer_list<int> codes) { queue_keys(*keys_in, codes); }
    void type(const std::string& text)
    {
        for (char c : text) queue_keys(*keys_in, {static_cast<unsigned char>(c)});
    }

    // A resident return with three copies of form 5, each with its own
    // amount, two of them waiting in the work file.
    void three_copies()
    {
        new_return(1);
        for (int c = 0; c < 3; ++c) {
            attach(5, 0, 97);
            ::set_amount(5, 3, 1000 * (c + 1));
        }
        make_current(0);
        ASSERT_GT(shell.work_file_handle, 0);
    }
    void expect_copies_whole()
    {
        for (int c = 0; c < 3; ++c) {
            make_current(find_copy(5, c + 1));
            EXPECT_EQ(amount(5, 3), 1000 * (c + 1)) << "copy " << c + 1;
        }
    }
};

// A colour typed on the colour screen changes the scheme when the screen
// is left; "RE91.OPT" is written only by the exit.
TEST_F(Setup, ColourTakesEffectAtOnceAndReachesTheFileAtExit)
{
    ASSERT_FALSE(exists("RE91.OPT"));
    type("2");       // the colour screen
    type("04");      // screen background: red
    keys({key::esc, key::esc});
    setup_menu();
    EXPECT_EQ(colours.screen_background, 0x40);
    EXPECT_EQ(colours.attr_blank, 0x47);
    EXPECT_EQ(colours.attr_screen_text, 0x47);
    EXPECT_FALSE(exists("RE91.OPT"));
    // The menu left, the program screens are the main ones again.
    EXPECT_STREQ(forms.screen_file_name, "NYSCRN1.S91");
    EXPECT_EQ(setup_state.setup_choice, 0);
    program_exit();
    const std::string options = file_bytes("RE91.OPT");
    EXPECT_NE(options.find("E04071507111103001515"), std::string::npos) << options;
}

// The directory screen: directories typed in small letters are stored in
// capitals, and a new work directory takes the work file with every copy.
TEST_F(Setup, DirectoryScreenMovesTheWorkFile)
{
    three_copies();
    const std::string old_bytes = file_bytes("TEMP!.S91");
    ASSERT_FALSE(old_bytes.empty());
    keys({key::tab, key::tab});
    type("d:\\tmp");
    keys({key::esc});
    setup_screens();
    directory_setup();
    EXPECT_EQ(std::string(settings.work_directory).substr(0, 6), "D:\\TMP");
    EXPECT_STREQ(shell.work_file_name, "D:\\TMP\\TEMP!.S91");
    EXPECT_FALSE(exists("TEMP!.S91"));
    EXPECT_TRUE(platform::dos::file_exists("D:\\TMP\\TEMP!.S91"));
    EXPECT_EQ(shell.work_file_mode, '2');  // data and work on two drives
    EXPECT_GT(shell.work_file_handle, 0);
    EXPECT_EQ(return_file.directory_stale, 1);
    expect_copies_whole();
    // New copies go to the new place as well.
    attach(5, 0, 97);
    ::set_amount(5, 3, 4000);
    make_current(find_copy(5, 1));
    EXPECT_EQ(amount(5, 3), 1000);
    make_current(find_copy(5, 4));
    EXPECT_EQ(amount(5, 3), 4000);
}

// Work files that cannot go where the directory now points: an unmapped
// drive, a disk that fills up during the copy. The user is told, the work
// file stays whole where it was, and so does the work directory.
TEST_F(Setup, WorkFileStaysWhenTheNewPlaceCannotTakeIt)
{
    struct Case {
        const char* directory;
        bool fill_disk;
        const char* message;
    };
    const Case cases[] = {
        {"Q:\\", false, "Drive for temp work disk not ready"},
        {"D:\\TMP", true, "Error with temp storage file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        three_copies();
        const std::string old_name = shell.work_file_name;
        const std::string old_bytes = file_bytes("TEMP!.S91");
        std::strcpy(settings.work_directory, c.directory);
        if (c.fill_disk) platform::dos::set_fault_plan({platform::dos::FaultOp::write, 1, ENOSPC, true});
        clear_message_line();
        EXPECT_EQ(move_work_file(), 0);
        platform::dos::clear_fault_plan();
        EXPECT_EQ(message_line().substr(0, std::strlen(c.message)), c.message);
        EXPECT_EQ(shell.work_file_name, old_name);
        EXPECT_EQ(file_bytes("TEMP!.S91"), old_bytes);
        EXPECT_FALSE(platform::dos::file_exists("D:\\TMP\\TEMP!.S91"));
        expect_copies_whole();
        std::strcpy(settings.work_directory, "C:\\");
    }
    // Through the screen, the refused directory is not kept.
    three_copies();
    keys({key::tab, key::tab});
    type("q:");
    keys({key::esc});
    setup_screens();
    directory_setup();
    EXPECT_STREQ(settings.work_directory, "C:\\");
    EXPECT_STREQ(shell.work_file_name, "C:\\TEMP!.S91");
    expect_copies_whole();
}

// Another spelling of the same place, or a second drive on the same
// folder, leaves the one work file alone.
TEST_F(Setup, TheSamePlaceUnderAnotherNameKeepsTheFile)
{
    platform::dos::map_drive('E', drive_c);
    for (const char* directory : {"c:\\", "E:\\"}) {
        SCOPED_TRACE(directory);
        three_copies();
        std::strcpy(settings.work_directory, directory);
        EXPECT_EQ(move_work_file(), 1);
        EXPECT_TRUE(exists("TEMP!.S91"));
        expect_copies_whole();
        std::strcpy(settings.work_directory, "C:\\");
        std::strcpy(shell.work_file_name, "C:\\TEMP!.S91");
    }
}

// Data and work directories on one small diskette: the work file is then
// opened per access, closed after the screen, and its copies still read.
TEST_F(Setup, OneSmallDisketteOpensTheWorkFilePerAccess)
{
    char pattern[] = "/tmp/re91-drive-a-XXXXXX";
    const std::string drive_a = ::mkdtemp(pattern);
    platform::dos::map_drive('A', drive_a);
    platform::dos::set_disk_size('A', 1400000, 1457664);
    three_copies();
    type("A:");
    keys({key::tab, key::tab});
    type("A:");
    keys({key::esc});
    setup_screens();
    directory_setup();
    EXPECT_EQ(shell.work_file_mode, '1');
    EXPECT_LE(shell.work_file_handle, 0);
    EXPECT_EQ(shell.work_file_name[0], 'A');
    EXPECT_TRUE(std::filesystem::exists(drive_a + "/TEMP!.S91"));
    expect_copies_whole();
    std::error_code ignored;
    std::filesystem::remove_all(drive_a, ignored);
}

}  // namespace
