// The directory list: the four sort orders, reuse until the list goes
// stale, the 500-entry limit and its messages, descriptions from header
// records, row dates and times, and reading again with F3.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/returns/directory_fixture.h"

namespace {

using directory_test::DirectoryFixture;
using directory_test::header_record;

// Checks how return files are read into return_directory, sorted, described and picked from the
// screen. Tests put files on the scratch drive, call read_return_directory or pick_return_files,
// and compare the shared list, its marks and the message line. The flag
// return_file.directory_stale links the calls: a list may be reused while it is clear, so tests
// set it where they need a new reading. Descriptions are fetched separately, for one list entry
// into one screen row. The pick tests feed keys through the queue backend, some only once the
// program waits for input.
class DirectoryList : public DirectoryFixture {
protected:
    // Five returns; B and C share one stamp, A and E one date.
    void five_returns()
    {
        // A and E differ only in the hour, so their order shows that time counts after the date: E
        // at 8:00 comes before A at 12:00 in order '3', and after it in order '4'.
        put_file("A.NY1", "", 1992, 2, 1, 12, 0);
        put_file("B.NY1", "", 1991, 5, 10, 10, 0);
        put_file("C.NY1", "", 1991, 5, 10, 10, 0);
        put_file("D.NY1", "", 1990, 6, 1, 12, 0);
        put_file("E.NY1", "", 1992, 2, 1, 8, 0);
    }
};

TEST_F(DirectoryList, SortOrders)
{
    five_returns();
    // Has another extension, so the count must stay at 5.
    put_file("Z.BKN");
    // Entries with equal stamps come out where the exchange of each pair
    // leaves them, not in their directory order.
    const struct {
        char order;
        const char* names;
    } cases[] = {
        {'1', "A B C D E"}, {'2', "A B C D E"}, {'3', "D C B E A"}, {'4', "A E C B D"}, {'7', "A B C D E"},
    };
    for (const auto& c : cases) {
        settings.directory_sort = c.order;
        // Without this a list still fresh would be reused in its former order, and the new sort
        // setting would have no effect.
        return_file.directory_stale = 1;
        EXPECT_EQ(read_return_directory("C:\\", ".NY1"), 5) << c.order;
        EXPECT_EQ(listed(), c.names) << c.order;
    }
}

TEST_F(DirectoryList, NamesStopAtTheFirstPoint)
{
    // Eight characters is the longest DOS base name, so this also checks that the stored name ends
    // properly when it is full.
    put_file("LONGNAME.NY1");
    put_file("X.NY1");
    settings.directory_sort = '2';
    EXPECT_EQ(read_return_directory("C:\\", ".NY1"), 2);
    EXPECT_EQ(listed(), "LONGNAME X");
    EXPECT_EQ(std::string(return_directory.return_dir[0].name), "LONGNAME");
}

TEST_F(DirectoryList, ReusedUntilStaleOrItsFirstFileIsGone)
{
    put_file("A.NY1");
    put_file("B.NY1");
    settings.directory_sort = '2';
    ASSERT_EQ(read_return_directory("C:\\", ".NY1"), 2);
    EXPECT_EQ(return_file.directory_stale, 0);

    put_file("C.NY1");
    EXPECT_EQ(read_return_directory("C:\\", ".NY1"), 2) << "a list still fresh is not read again";
    // A heads the list, and its loss forces a new reading. The count is 2 before and after, so
    // only the names B and C prove that the list was read again.
    std::filesystem::remove(root / "A.NY1");
    EXPECT_EQ(read_return_directory("C:\\", ".NY1"), 2) << "its first file went away";
    EXPECT_EQ(listed(), "B C");

    put_file("D.NY1");
    return_file.directory_stale = 1;
    EXPECT_EQ(read_return_directory("C:\\", ".NY1"), 3);
}

TEST_F(DirectoryList, DirectoryOrderReadsAgainEachTime)
{
    put_file("A.NY1");
    settings.directory_sort = '1';
    ASSERT_EQ(read_return_directory("C:\\", ".NY1"), 1);
    // Order '1' leaves the flag set after a reading, so B is found below without the test marking
    // the list stale.
    EXPECT_EQ(return_file.directory_stale, 1);
    put_file("B.NY1");
    EXPECT_EQ(read_return_directory("C:\\", ".NY1"), 2);
}

TEST_F(DirectoryList, CountLimitAndMessages)
{
    const struct {
        int files;
        int count;
        const char* message;
    } cases[] = {
        {0, 0, "No tax returns on diskette"},
        {3, 3, ""},
        {499, 499, ""},
        {500, 500, "Max number of returns listed"},
        {501, 500, "Max number of returns listed"},
    };
    // Kept across the cases, so each adds only the files still lacking; the file counts in the
    // table must therefore not fall.
    int made = 0;
    for (const auto& c : cases) {
        for (; made < c.files; ++made) {
            char name[24];
            // Four digits with leading zeros make name order equal to number order, so the 500th
            // file is R0499.
            std::snprintf(name, sizeof name, "R%04d.NY1", made);
            std::ofstream(root / name) << "";
        }
        // Clears the message of the case before; otherwise 'No tax returns on diskette' could
        // still stand when three files are expected to give no message.
        reset_screen_for_test();
        return_file.directory_stale = 1;
        EXPECT_EQ(read_return_directory("C:\\", ".NY1"), c.count) << c.files;
        std::string shown = message_line();
        EXPECT_EQ(shown.substr(0, std::string(c.message).size()), c.message) << c.files;
        // An empty message makes the comparison above trivially true, so here the whole line must
        // be blank.
        if (*c.message == 0) {
            EXPECT_EQ(shown, std::string(shown.size(), ' ')) << c.files;
        }
    }
    EXPECT_EQ(std::string(return_directory.return_dir[499].name), "R0499");
}

TEST_F(DirectoryList, OtherExtensionsAndDirectories)
{
    put_file("A.NY1");
    put_file("OLD.BKN");
    std::filesystem::create_directories(root / "TAX");
    std::ofstream(root / "TAX" / "IN.NY1") << "";
    settings.directory_sort = '2';
    EXPECT_EQ(read_return_directory("C:\\", ".BKN"), 1);
    EXPECT_EQ(listed(), "OLD");
    return_file.directory_stale = 1;
    // The path comes without a closing backslash here and with one for the root; both forms must
    // work.
    EXPECT_EQ(read_return_directory("C:\\TAX", ".NY1"), 1);
    EXPECT_EQ(listed(), "IN");
}

TEST_F(DirectoryList, DriveFailureShowsDiskError)
{
    // The drive points to a directory that does not exist. The result is 0, as for an empty
    // directory, and only the message tells the two apart.
    platform::dos::map_drive('E', (root / "gone").string());
    return_file.directory_stale = 1;
    EXPECT_EQ(read_return_directory("E:\\", ".NY1"), 0);
    EXPECT_EQ(message_line().substr(0, 16), "Disk drive error");
}

TEST(RowStamps, DatesAndTimesInTwoPlaces)
{
    // Packs a DOS date word: years since 1980 from bit 9, month from bit 5, day below. 12-31-91 is
    // 11 * 512 + 12 * 32 + 31 = 6047. The year 2107 is the largest that the seven bits hold, and
    // shows as 07.
    auto date = [](int year, int month, int day) {
        return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    };
    const struct {
        uint16_t word;
        const char* text;
    } dates[] = {
        {date(1991, 12, 31), "12-31-91"},
        {date(2001, 3, 7), "03-07-01"},
        {date(1980, 1, 1), "01-01-80"},
        {date(2107, 10, 9), "10-09-07"},
    };
    for (const auto& d : dates) {
        char out[9];
        format_entry_date(d.word, out, sizeof out);
        EXPECT_STREQ(out, d.text);
    }
    // Hours start at bit 11 and minutes at bit 5; the low bits count seconds in twos, so the 3 in
    // the first row means six seconds and must not affect 09:05.
    const struct {
        uint16_t word;
        const char* text;
    } times[] = {
        {static_cast<uint16_t>((9 << 11) | (5 << 5) | 3), "09:05"},
        {static_cast<uint16_t>((23 << 11) | (59 << 5)), "23:59"},
        {0, "00:00"},
    };
    for (const auto& t : times) {
        char out[6];
        format_entry_time(t.word, out, sizeof out);
        EXPECT_STREQ(out, t.text);
    }
}

TEST_F(DirectoryList, DescriptionsFromTheHeaderRecord)
{
    const std::string full = header_record("JOHN Q PUBLIC");
    std::string with_zero = header_record("ANN");
    // The description starts at offset 16, after 3 bytes of length and type, 8 of date and 5 of
    // time. The zero lands right after ANN and ends the text there, without padding.
    with_zero[16 + 3] = '\0';
    std::string form_first = full;
    form_first[2] = 'F';
    // A whole header record is 41 bytes, so the 40 bytes of B are one short and give blanks, as do
    // a record of type F and an empty file. In the last row header_record itself cuts the text to
    // 25 characters, which fills the field with no blank to spare.
    const struct {
        const char* name;
        std::string bytes;
        const char* description;
    } cases[] = {
        {"A", full + std::string("\x29\x00F", 3), "JOHN Q PUBLIC            "},
        {"B", full.substr(0, 40), "                         "},
        {"C", with_zero, "ANN"},
        {"D", form_first, "                         "},
        {"E", "", "                         "},
        {"F", header_record("tax return of a name longer than the field"), "tax return of a name long"},
    };
    for (const auto& c : cases) put_file(std::string(c.name) + ".NY1", c.bytes);
    settings.directory_sort = '2';
    ASSERT_EQ(read_return_directory("C:\\", ".NY1"), 6);
    for (int k = 0; k < 6; ++k) {
        // The six entries go into the same row 3, so the blanks expected for B also show that A's
        // text is overwritten. Sorting by name keeps entry k in step with cases[k].
        read_return_description(k, 3, 'C');
        EXPECT_STREQ(return_directory.pick_rows[3].description, cases[k].description) << cases[k].name;
    }
    EXPECT_EQ(message_line(), std::string(38, ' '));
}

TEST_F(DirectoryList, BackupsShowTheDescriptionOfTheirReturn)
{
    put_file("KEPT.BKN", header_record("AS IT WAS"));
    put_file("KEPT.NY1", header_record("AS IT IS"));
    put_file("LOST.BKN", header_record("ONLY A BACKUP"));
    ASSERT_EQ(read_return_directory("C:\\", ".BKN"), 2);
    // With 'R' the text comes from the .NY1 file of the same name, not from the backup: KEPT shows
    // AS IT IS, and LOST, which has no such file, stays blank despite its own header.
    read_return_description(0, 0, 'R');
    read_return_description(1, 1, 'R');
    EXPECT_STREQ(return_directory.pick_rows[0].description, "AS IT IS                 ");
    EXPECT_STREQ(return_directory.pick_rows[1].description, "                         ");
}

TEST_F(DirectoryList, FederalReturnsFromTheFederalDirectory)
{
    std::ofstream(root / "FED" / "SMITH.R91", std::ios::binary) << header_record("SMITH FEDERAL");
    // Same base name in the other directory, so a description read from the wrong place would show
    // up as SMITH STATE.
    put_file("SMITH.NY1", header_record("SMITH STATE"));
    ASSERT_EQ(read_return_directory("C:\\FED", ".R91"), 1);
    read_return_description(0, 0, 'M');
    EXPECT_STREQ(return_directory.pick_rows[0].description, "SMITH FEDERAL            ");
}

class PickFiles : public DirectoryFixture {};

TEST_F(PickFiles, ResultsOfTheKeysThatEndTheList)
{
    char* marks = return_directory.pick_marks;
    EXPECT_EQ(pick_return_files("C:\\", ".NY1", 'C', marks), 0) << "no files";
    EXPECT_EQ(message_line().substr(0, 26), "No tax returns on diskette");

    put_file("A.NY1");
    put_file("B.NY1");
    const struct {
        std::vector<int> keys;
        int result;
        const char* marked;
    } cases[] = {
        {{key::enter}, 1, "A"},
        {{key::down, key::enter}, 1, "B"},
        {{key::esc}, 27, ""},
        {{key::f10}, 27, ""},
    };
    // Enter with nothing marked takes the row under the bar, which starts at the first. Esc and
    // F10 return 27 and must leave no marks, although the case before them marked B.
    for (const auto& c : cases) {
        for (int k : c.keys) queue_keys(*backend, {k});
        EXPECT_EQ(pick_return_files("C:\\", ".NY1", 'C', marks), c.result);
        EXPECT_EQ(marked(), c.marked);
    }
}

TEST_F(PickFiles, F3ReadsTheDirectoryAgain)
{
    settings.directory_sort = '2';
    put_file("A.NY1");
    put_file("B.NY1");
    // The list is up before the first key is asked for: a file that turns
    // up then is listed only after F3.
    backend->on_idle.push_back([this](KeyQueueBackend& keys) {
        put_file("C.NY1");
        queue_keys(keys, {key::end, key::enter});
    });
    // C exists by the time End is pressed, yet the bar stops on B, the last row of the list read
    // earlier.
    EXPECT_EQ(pick_return_files("C:\\", ".NY1", 'D', return_directory.pick_marks), 1);
    EXPECT_EQ(marked(), "B");

    backend->on_idle.push_back([this](KeyQueueBackend& keys) {
        put_file("D.NY1");
        queue_keys(keys, {key::f3});
    });
    backend->on_idle.push_back([](KeyQueueBackend& keys) { queue_keys(keys, {key::end, key::enter}); });
    // Brings C in at the start of this pick, so that D alone depends on F3.
    return_file.directory_stale = 1;
    EXPECT_EQ(pick_return_files("C:\\", ".NY1", 'D', return_directory.pick_marks), 1);
    EXPECT_EQ(listed(), "A B C D");
    EXPECT_EQ(marked(), "D");
}

TEST_F(PickFiles, DescriptionsOnlyWhenTheOptionAsksForThem)
{
    put_file("A.NY1", header_record("ANNE"));
    for (char option : {'Y', 'N'}) {
        settings.show_descriptions = option;
        return_file.directory_stale = 1;
        // Queued ahead so that the pick ends by itself; the rows it drew are still on the screen
        // and can be read afterwards.
        queue_keys(*backend, {key::esc});
        EXPECT_EQ(pick_return_files("C:\\", ".NY1", 'C', return_directory.pick_marks), 27);
        EXPECT_EQ(screen_text(6, 5, 8), "A   ") << option;
        // Columns 32 to 56 are the 25 of the description. 'N' runs after 'Y', so ANNE left over
        // from the first pass would be noticed.
        EXPECT_EQ(screen_text(6, 32, 56), option == 'Y' ? "ANNE                     " : std::string(25, ' '))
            << option;
    }
}

}  // namespace
