// The return file format: what a save writes, record by record, and that a
// saved return comes back the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "returns/return_records.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "tests/returns/return_file_fixture.h"

namespace {

using returns_test::ReturnFileTest;

struct Record {
    std::size_t offset;
    char type;
    std::string bytes;  // the whole record, length field included
};

// Splits a file into records: the "S" record takes its block with it.
std::vector<Record> split_records(const std::string& file)
{
    std::vector<Record> records;
    std::size_t at = 0;
    while (at + 2 <= file.size()) {
        std::size_t length = static_cast<uint8_t>(file[at]) | (static_cast<uint8_t>(file[at + 1]) << 8);
        char type = at + 2 < file.size() ? file[at + 2] : 0;
        if (type == 'S') length += carried_values_size;
        if (length < 3 || at + length > file.size()) break;
        records.push_back({at, type, file.substr(at, length)});
        at += length;
    }
    return records;
}

int line_index(const Record& r) { return static_cast<uint8_t>(r.bytes[3]) | (static_cast<uint8_t>(r.bytes[4]) << 8); }

using FormatTest = ReturnFileTest;

TEST_F(FormatTest, FullReturnComesBackTheSameAndSavesToTheSameBytes)
{
    build_full_return(3);
    fill_all(7);
    std::strcpy(return_file.return_description, "SMITH, JOHN Q.           ");
    const returns_test::Snapshot before = snapshot();
    ASSERT_GE(before.entries.size(), 15u);
    // Two copies of one form hold different values: the second waits in
    // the work file while the first is written.
    const int first_copy = forms.form_table[5].first_copy;
    const int second_copy = return_list.list[first_copy].next_copy;
    ASSERT_NE(first_copy, second_copy);
    EXPECT_NE(before.entries[first_copy].values, before.entries[second_copy].values);

    ASSERT_EQ(save_as("FULL"), 1);
    const std::string first = file_bytes("FULL.NY1");
    ASSERT_EQ(load("FULL"), 1);
    EXPECT_TRUE(snapshot() == before) << "the loaded return differs from the saved one";
    EXPECT_EQ(return_list.last_form_index, static_cast<int>(before.entries.size()) - 1);

    platform::set_fixed_clock(true, {1993, 1, 2}, {8, 30, 0});
    ASSERT_EQ(save_as("FULL", '2'), 1);
    const std::string second = file_bytes("FULL.NY1");
    ASSERT_EQ(first.size(), second.size());
    // Only the date and time of the header may differ.
    EXPECT_NE(first.substr(3, 13), second.substr(3, 13));
    EXPECT_EQ(first.substr(0, 3), second.substr(0, 3));
    EXPECT_EQ(first.substr(16), second.substr(16));
    EXPECT_FALSE(exists("FULL.$$$"));
}

TEST_F(FormatTest, RecordsFollowTheListAndTheSizeRuleHolds)
{
    new_return(1);
    set_text(0, 0, "JOHN");
    set_amount(0, 23, 150000);  // wages
    int estimates = attach(8, 0, 110);
    set_amount(estimates, 0, 2500);
    std::strcpy(return_file.return_description, "SMITH");
    video.clock_date[0] = 0;
    ASSERT_EQ(save_as("SMALL"), 1);
    const std::string file = file_bytes("SMALL.NY1");
    const std::vector<Record> records = split_records(file);

    std::size_t total = 0;
    for (const Record& r : records) total += r.bytes.size();
    EXPECT_EQ(total, file.size()) << "the records do not cover the file";
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records.front().type, 'H');
    EXPECT_EQ(records.back().type, 'S');
    EXPECT_EQ(records.back().bytes.size(), 149u);

    // Header: date and time of the save, then the description blank-padded.
    const std::string& header = records.front().bytes;
    ASSERT_EQ(header.size(), 41u);
    EXPECT_EQ(header.substr(3, 8), "04/14/92");
    EXPECT_EQ(header.substr(11, 5), "21:07");
    EXPECT_EQ(header.substr(16), std::string("SMITH") + std::string(20, ' '));

    // Form records in list order, each followed by its lines in order.
    std::vector<std::vector<int>> lines_of;
    for (const Record& r : records) {
        if (r.type == 'F') {
            ASSERT_EQ(r.bytes.size(), 41u);
            lines_of.emplace_back();
        } else if (r.type == 'D') {
            ASSERT_FALSE(lines_of.empty()) << "a line record before any form record";
            lines_of.back().push_back(line_index(r));
        }
    }
    ASSERT_EQ(lines_of.size(), 2u);
    // The main form: first name, the filing status "1" of a new return,
    // the wages, and line 110 carrying the attached form.
    EXPECT_EQ(lines_of[0], (std::vector<int>{0, 18, 23, 110}));
    EXPECT_EQ(lines_of[1], (std::vector<int>{0}));
    EXPECT_EQ(static_cast<uint8_t>(records[1].bytes[3]), 1);  // form number of entry 0
    EXPECT_EQ(static_cast<uint8_t>(records[records.size() - 3].bytes[3]), 8);

    std::size_t line_bytes = 0;
    for (const Record& r : records)
        if (r.type == 'D') line_bytes += r.bytes.size();
    EXPECT_EQ(file.size(), 41 + 41 * 2 + line_bytes + 149);
}

// One line record per value class: the type byte and link byte as held,
// the value little-endian or as text with its terminator.
TEST_F(FormatTest, LineRecordsHoldTheValueByClass)
{
    new_return(1);
    activate_form(1);
    const uint8_t text_type = forms.line_defs[0].type_byte;
    const int text_width = forms.line_defs[0].width;
    set_text(0, 0, "J");
    set_amount(0, 23, -2);
    make_current(0);
    int16_t months = 258;
    std::memcpy(forms.line_defs[21].value, &months, 2);
    *static_cast<char*>(forms.line_defs[19].value) = 'Y';
    forms.line_links[23] = 0x80;
    ASSERT_EQ(save_as("CLASSES"), 1);

    std::vector<Record> records = split_records(file_bytes("CLASSES.NY1"));
    auto find = [&](int line) -> std::string {
        for (const Record& r : records)
            if (r.type == 'D' && line_index(r) == line) return r.bytes;
        return "";
    };
    const std::string text = find(0);
    ASSERT_EQ(text.size(), static_cast<std::size_t>(7 + text_width + 1));
    EXPECT_EQ(static_cast<uint8_t>(text[5]), text_type);
    EXPECT_EQ(text.substr(7, text_width), "J" + std::string(text_width - 1, ' '));
    EXPECT_EQ(text.back(), '\0');

    const std::string amount = find(23);
    EXPECT_EQ(amount, std::string("\x0B\x00" "D\x17\x00", 5) + static_cast<char>(forms.line_defs[23].type_byte) +
                          std::string("\x80\xFE\xFF\xFF\xFF", 5));
    const std::string integer = find(21);
    ASSERT_EQ(integer.size(), 9u);
    EXPECT_EQ(integer.substr(7), std::string("\x02\x01", 2));
    const std::string answer = find(19);
    ASSERT_EQ(answer.size(), 8u);
    EXPECT_EQ(answer[7], 'Y');
}

// Which lines an otherwise empty return writes.
TEST_F(FormatTest, EmptyLinesAreLeftOutUnlessLinked)
{
    struct Case {
        const char* name;
        int line;
        const char* text;  // for the text line; nullptr leaves it
        uint8_t link;
        bool written;
    };
    const Case cases[] = {
        {"one character", 0, " X", 0, true},
        {"blanks", 0, "", 0, false},
        {"blanks linked", 0, "", 0x80, true},
        {"zero amount", 23, nullptr, 0, false},
        {"zero amount with a form", 23, nullptr, 3, true},
        {"unanswered yes/no", 19, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_return(1);
        if (c.text) set_text(0, c.line, c.text);
        make_current(0);
        forms.line_links[c.line] = c.link;
        ASSERT_EQ(save_as("EMPTY", '2'), 1);
        bool found = false;
        for (const Record& r : split_records(file_bytes("EMPTY.NY1")))
            if (r.type == 'D' && line_index(r) == c.line) {
                found = true;
                EXPECT_EQ(static_cast<uint8_t>(r.bytes[6]), c.link);
            }
        EXPECT_EQ(found, c.written);
    }
}

}  // namespace
