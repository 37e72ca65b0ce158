// Directory search over DOS wildcards and the date and time words found.
#include <ctime>
#include <utime.h>

#include "tests/platform/temp_drive.h"

using namespace platform::dos;
using temp_drive::recorded_codes;

namespace {

class DosFind : public temp_drive::TempDrive {
protected:
    // Names come back in the order the search gives them, so comparing the result with a list
    // checks the order as well as the set. No match gives an empty vector.
    std::vector<std::string> found_names(const char* pattern) {
        std::vector<std::string> names;
        FindData data;
        FindState search;
        // The same data is refilled at each step, so the name is copied into a string before
        // find_next runs.
        for (bool more = find_first(pattern, data, search); more; more = find_next(data, search))
            names.push_back(data.name);
        return names;
    }

    // The date and time are local, month and day counted from 1. A failed assertion here ends only
    // this helper, not the test that called it.
    void set_mtime(const std::string& relative, int year, int month, int day, int hour, int minute,
                   int second) {
        struct tm when = {};
        when.tm_year = year - 1900;
        when.tm_mon = month - 1;
        when.tm_mday = day;
        when.tm_hour = hour;
        when.tm_min = minute;
        when.tm_sec = second;
        // A negative value lets mktime work out whether daylight saving applies on that date, so
        // the hour isn't shifted in summer.
        when.tm_isdst = -1;
        struct utimbuf times;
        times.actime = times.modtime = std::mktime(&when);
        ASSERT_EQ(::utime((root / relative).c_str(), &times), 0);
    }
};

using Names = std::vector<std::string>;

// The long name, the four-letter extension and the name with a space appear in no expected list,
// not even for "*.*". Lower-case home2.ny1 is expected in upper case.
TEST_F(DosFind, WildcardsMatchNameAndExtensionApart) {
    for (const char* name : {"HOME.NY1", "AB.NY1", "A.NY1", "ABC.NY1", "home2.ny1", "README", "NOTES.TXT",
                             "Z.NY", "longfilename.ny1", "X.NY1X", "has space.ny1"})
        host_file(name);
    std::filesystem::create_directories(root / "DIR.NY1");  // directories are never found
    host_file("SUB/INSIDE.NY1");

    const struct { const char* pattern; Names expected; } cases[] = {
        {"C:\\*.NY1", {"A.NY1", "AB.NY1", "ABC.NY1", "HOME.NY1", "HOME2.NY1"}},
        {"*.ny1", {"A.NY1", "AB.NY1", "ABC.NY1", "HOME.NY1", "HOME2.NY1"}},
        {"C:\\A?.NY1", {"A.NY1", "AB.NY1"}},  // "?" also matches nothing at the end
        {"C:\\??.NY1", {"A.NY1", "AB.NY1"}},
        {"C:\\A?C.NY1", {"ABC.NY1"}},
        {"C:\\*.*", {"A.NY1", "AB.NY1", "ABC.NY1", "HOME.NY1", "HOME2.NY1", "NOTES.TXT", "README", "Z.NY"}},
        {"C:\\*", {"README"}},  // no extension
        {"C:\\*.", {"README"}},
        {"C:\\HOME.*", {"HOME.NY1"}},
        {"C:\\H*.NY?", {"HOME.NY1", "HOME2.NY1"}},
        {"C:\\*.NY?", {"A.NY1", "AB.NY1", "ABC.NY1", "HOME.NY1", "HOME2.NY1", "Z.NY"}},
        {"C:\\A*B.NY1", {"A.NY1", "AB.NY1", "ABC.NY1"}},  // "*" ends the part: the B is ignored
        {"C:\\README", {"README"}},
        {"C:\\DIR.NY1", {}},
        {"C:\\NOPE.*", {}},
        {"C:\\SUB\\*.NY1", {"INSIDE.NY1"}},
        {"C:\\NOSUCH\\*.NY1", {}},
        {"C:\\", {}},
        {"C:\\README\\", {}},  // a directory path, not the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(found_names(c.pattern), c.expected);
    }
    // A pattern that matches nothing, even in a directory that doesn't exist, must end the search
    // without recording a code.
    EXPECT_TRUE(recorded_codes().empty());
}

// The twins differ only in case, so the host file system must be case-sensitive to hold both.
TEST_F(DosFind, FollowsTheCurrentDirectoryAndListsCaseTwinsOnce) {
    host_file("Tax/home.ny1", "lower case, longer");
    host_file("Tax/HOME.NY1", "upper");
    host_file("Tax/Work.ny1", "w");
    ASSERT_TRUE(change_directory("C:\\TAX"));
    EXPECT_EQ(found_names("*.NY1"), (Names{"HOME.NY1", "WORK.NY1"}));
    // With no backslash after the colon, the pattern is relative to the current directory of C:,
    // here TAX.
    EXPECT_EQ(found_names("C:*.NY1"), (Names{"HOME.NY1", "WORK.NY1"}));

    FindData data;
    FindState search;
    ASSERT_TRUE(find_first("HOME.NY1", data, search));
    // "upper" is 5 bytes and the lower-case twin 18, so the size tells which one was found.
    EXPECT_EQ(data.size, 5u);  // the upper-case twin, the one that opens
    EXPECT_FALSE(find_next(data, search));
    // A finished search stays finished when asked again.
    EXPECT_FALSE(find_next(data, search));
}

TEST_F(DosFind, ReportsTheLastWriteAsDosWords) {
    host_file("OLD.NY1", "twelve bytes");
    set_mtime("OLD.NY1", 1991, 4, 15, 13, 45, 37);
    host_file("NEW.NY1", "");
    set_mtime("NEW.NY1", 2001, 12, 31, 23, 59, 58);
    host_file("EPOCH.NY1", "");
    set_mtime("EPOCH.NY1", 1975, 6, 1, 12, 0, 0);  // before DOS dates begin

    // Rows stand in name order because the loop below steps the search alongside them. Years count
    // from 1980 and seconds are halved: 1991 gives 11, and 37 seconds gives 18. The 1975 file is
    // expected as 1 January 1980, midnight.
    const struct { const char* name; uint16_t date; uint16_t time; uint32_t size; } cases[] = {
        {"EPOCH.NY1", (0 << 9) | (1 << 5) | 1, 0, 0},
        {"NEW.NY1", (21 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 0},
        {"OLD.NY1", (11 << 9) | (4 << 5) | 15, (13 << 11) | (45 << 5) | 18, 12},
    };
    FindData data;
    FindState search;
    bool more = find_first("C:\\*.NY1", data, search);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops here if the search ended early, since data would then not describe this row.
        ASSERT_TRUE(more);
        EXPECT_STREQ(data.name, c.name);
        EXPECT_EQ(data.date, c.date);
        EXPECT_EQ(data.time, c.time);
        EXPECT_EQ(data.size, c.size);
        more = find_next(data, search);
    }
    EXPECT_FALSE(more);
}

TEST_F(DosFind, AnUnmappedDriveIsNotReady) {
    FindData data;
    FindState search;
    // find_first must drop these entries even when it fails, or the find_next below could return
    // one of them.
    search.found.resize(3);  // left over from an earlier search
    EXPECT_FALSE(find_first("R:\\*.NY1", data, search));
    EXPECT_EQ(recorded_codes(), std::vector<int>{2});
    EXPECT_FALSE(find_next(data, search));
}

}  // namespace
