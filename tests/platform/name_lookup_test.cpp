// Finding host names without regard to case when the upper-case name is not
// there: a directory that has settled keeps its names between lookups, and
// whatever the host does to it afterwards is still seen at the next one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <string>

#include "tests/platform/temp_drive.h"

namespace {

using namespace platform::dos;

class NameLookup : public temp_drive::TempDrive {
protected:
    // Stamps a host directory as last changed an hour (plus seconds) ago.
    void settle(const std::string& relative, int seconds = 0)
    {
        struct timeval times[2];
        ::gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= 3600 + seconds;
        times[1] = times[0];
        ASSERT_EQ(::utimes((root / relative).c_str(), times), 0);
    }
    bool found(const char* path) { return file_exists(path); }
};

TEST_F(NameLookup, SettledDirectorySeesEveryHostChangeAtOnce)
{
    host_file("tax/lower.ny1", "first");
    host_file("tax/Mixed.NY1", "second");
    settle("tax");
    for (int round = 0; round < 2; ++round) {  // the second round uses the kept names
        EXPECT_TRUE(found("C:\\TAX\\LOWER.NY1"));
        EXPECT_TRUE(found("C:\\TAX\\mixed.ny1"));
        EXPECT_FALSE(found("C:\\TAX\\NONE.NY1"));
    }

    host_file("tax/added.ny1", "new");  // the directory's stamp moves on
    EXPECT_TRUE(found("C:\\TAX\\ADDED.NY1"));

    std::filesystem::remove(root / "tax" / "lower.ny1");
    settle("tax", 5);  // even set back into the past, the stamp differs
    EXPECT_FALSE(found("C:\\TAX\\LOWER.NY1"));
    EXPECT_TRUE(found("C:\\TAX\\ADDED.NY1"));

    std::filesystem::rename(root / "tax" / "added.ny1", root / "tax" / "moved.ny1");
    EXPECT_FALSE(found("C:\\TAX\\ADDED.NY1"));
    EXPECT_TRUE(found("C:\\TAX\\MOVED.NY1"));

    // A name that differs only in case and sorts first takes over at once.
    settle("tax");
    int handle = open_file("C:\\TAX\\MIXED.NY1", open_read);
    ASSERT_GE(handle, 0);
    close_file(handle);
    host_file("tax/MIXED.NY1", "upper");
    handle = open_file("C:\\TAX\\mixed.ny1", open_read);
    ASSERT_GE(handle, 0);
    char text[8] = {};
    EXPECT_EQ(read_file(handle, text, 5), 5);
    EXPECT_EQ(std::string(text), "upper");
    close_file(handle);
}

// The upper-case name is taken at once only when it is of the kind wanted.
TEST_F(NameLookup, UpperCaseNameOfTheWrongKindIsPassedOver)
{
    std::filesystem::create_directories(root / "DATA");
    host_file("data", "a file");  // may share the folder only on a case-sensitive host
    settle("");
    int handle = open_file("C:\\DATA", open_read);
    ASSERT_GE(handle, 0);
    char text[8] = {};
    EXPECT_EQ(read_file(handle, text, 6), 6);
    EXPECT_EQ(std::string(text), "a file");
    close_file(handle);
    EXPECT_TRUE(directory_exists("C:\\DATA"));
}

}  // namespace
