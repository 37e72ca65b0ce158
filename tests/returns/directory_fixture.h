// The return directory in-process: a scratch drive C: holding return
// files, the program's screens from drive B:, settings as a fresh program
// has them with the data directory C:\, and a key queue for the pick list.
#pragma once

#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/screen/key_queue_backend.h"

namespace directory_test {

// A header record: length 41, "H", date, time and a description of 25.
inline std::string header_record(const std::string& description, const std::string& date = "04/15/92")
{
    std::string record("\x29\x00H", 3);
    record += (date + "        ").substr(0, 8);
    record += "09:30";
    record += (description + std::string(25, ' ')).substr(0, 25);
    return record;
}

class DirectoryFixture : public ::testing::Test {
protected:
    std::filesystem::path root;
    KeyQueueBackend* backend = nullptr;

    void SetUp() override
    {
        char pattern[] = "/tmp/re91-directory-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
        platform::dos::reset();
        platform::dos::map_drive('C', root.string());
        platform::dos::map_drive('B', RE91_DATA_DIR);
        platform::dos::set_drive(2);
        platform::dos::set_critical_error_handler(critical_error_handler);
        reset_screen_for_test();
        reset_shell_state();
        reset_forms_state();
        reset_return_file_state();
        reset_return_directory();
        reset_file_manager();
        reset_input_state();
        video.display_kind = 'C';
        default_options();
        std::strcpy(shell.program_directory, "C:\\");
        std::strcpy(settings.data_directory, "C:\\");
        std::strcpy(settings.federal_directory, "C:\\FED");
        std::filesystem::create_directories(root / "FED");
        backend = &install_key_queue();
        switch_screen_file("NYSCRN1.S91");
        ASSERT_EQ(activate_form(0), 1);
    }

    void TearDown() override
    {
        platform::set_backend(nullptr);
        platform::dos::reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A file of drive C: with its last write at a local date and time.
    void put_file(const std::string& name, const std::string& bytes = "", int year = 1992, int month = 4,
                  int day = 15, int hour = 9, int minute = 30)
    {
        std::filesystem::path path = root / name;
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        std::tm when{};
        when.tm_year = year - 1900;
        when.tm_mon = month - 1;
        when.tm_mday = day;
        when.tm_hour = hour;
        when.tm_min = minute;
        when.tm_isdst = -1;
        struct utimbuf times;
        times.actime = times.modtime = std::mktime(&when);
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(root / name); }

    std::string content(const std::string& name) const
    {
        std::ifstream in(root / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names of the list, in list order.
    std::string listed() const
    {
        std::string out;
        for (int k = 0; k < return_directory.return_dir_count; ++k) {
            if (k) out += ' ';
            out += return_directory.return_dir[k].name;
        }
        return out;
    }

    // The marked names, in list order.
    std::string marked() const
    {
        std::string out;
        for (int k = 0; k < return_directory.return_dir_count; ++k)
            if (return_directory.pick_marks[k] == '+') {
                if (!out.empty()) out += ' ';
                out += return_directory.return_dir[k].name;
            }
        return out;
    }

    std::string message_line() const { return screen_text(24, 3, 40); }
};

}  // namespace directory_test
