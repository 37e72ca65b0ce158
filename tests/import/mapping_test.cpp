// The priming tables as the program holds them: every row against the
// table below (a second, independent copy of the readable source), their
// order, their end marks, their sizes, and the adding entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import/import.h"

namespace {

// Holds the mapping tables to a literal copy, one row per federal line with its targets for main
// forms 1, 11 and 15. The first test walks each table in step with the rows, turning every entry
// back into text to compare it and looking the same line up, so table order and lookup are checked
// together. The second looks at what the walk takes for granted: sizes, the closing entry, strict
// order and adding entries next to their leader. The third asks mostly for lines that have no
// entry. Table changes must be repeated here in the same position.
struct ExpectedRow {
    int federal_form;
    int federal_line;
    char value_class;
    // The target in a return on main form 1, 11 and 15: "form:line",
    // "form:line (adds)", "-" for no entry, "sums" for the withholding.
    const char* targets[3];
};

const ExpectedRow expected_rows[] = {
    {1, 0, 'A', "1:0", "11:0", "15:0"},
    {1, 1, 'A', "1:1", "11:1", "15:1"},
    {1, 2, 'A', "1:2", "11:2", "15:2"},
    {1, 4, 'A', "1:3", "11:3", "15:3"},
    {1, 5, 'A', "1:4", "11:4", "15:4"},
    {1, 6, 'A', "1:5", "11:5", "15:5"},
    {1, 8, 'A', "1:6", "11:6", "15:6"},
    {1, 9, 'A', "1:7", "11:7", "15:7"},
    {1, 10, 'A', "1:8", "11:8", "15:8"},
    {1, 11, 'A', "1:9", "11:9", "15:9"},
    {1, 16, 'B', "1:18", "11:18", "15:18"},
    {1, 21, 'Y', "1:20", "11:20", "15:20"},
    {1, 62, 'I', "1:77", "11:102", "15:36"},
    {1, 63, 'I', "1:77 (adds)", "11:102 (adds)", "15:36 (adds)"},
    {1, 64, 'I', "1:77 (adds)", "11:102 (adds)", "15:36 (adds)"},
    {1, 66, 'I', "1:22", "11:28", "15:22"},
    {1, 82, '$', "1:23", "11:29", "15:23"},
    {1, 83, '$', "1:24", "11:31", "15:24"},
    {1, 85, '$', "1:25", "11:33", "15:25"},
    {1, 86, '$', "1:26", "11:35", "15:26"},
    {1, 87, '$', "1:27", "11:37", "-"},
    {1, 88, '$', "1:28", "11:39", "-"},
    {1, 89, '$', "1:29", "11:41", "-"},
    {1, 90, '$', "1:30", "11:43", "-"},
    {1, 92, '$', "1:31", "11:45", "-"},
    {1, 94, '$', "1:32", "11:47", "-"},
    {1, 96, '$', "1:33", "11:49", "-"},
    {1, 99, '$', "1:34", "11:51", "-"},
    {1, 100, '$', "1:35", "11:53", "-"},
    {1, 101, '$', "1:36", "11:55", "15:27"},
    {1, 104, '$', "1:37", "11:57", "-"},
    {1, 105, 'A', "1:38", "11:59", "-"},
    {1, 109, '$', "1:39", "11:60", "-"},
    {1, 114, '$', "-", "-", "15:29"},
    {1, 115, '$', "-", "-", "15:29 (adds)"},
    {1, 127, '$', "1:42", "11:65", "-"},
    {1, 138, 'B', "1:19", "11:19", "-"},
    {1, 157, '$', "1:82", "11:108", "15:42"},
    {2, 3, '$', "1:57", "11:82", "-"},
    {2, 7, '$', "1:66", "11:91", "-"},
    {2, 11, '$', "1:58", "11:83", "-"},
    {2, 18, '$', "1:59", "11:84", "-"},
    {2, 24, '$', "1:60", "11:85", "-"},
    {2, 25, '$', "1:61", "11:86", "-"},
    {2, 26, '$', "1:62", "11:87", "-"},
    {2, 41, '$', "1:63", "11:88", "-"},
    {2, 43, '$', "1:64", "11:89", "-"},
    {2, 45, '$', "1:65", "11:90", "-"},
    {18, 17, 'I', "1:81", "11:107", "15:41"},
    {29, 23, '$', "3:2", "3:2", "-"},
    {29, 24, '$', "3:4", "3:4", "-"},
    {29, 25, '$', "3:6", "3:6", "-"},
    {29, 26, '$', "3:8", "3:8", "-"},
    {29, 27, '$', "3:10", "3:10", "-"},
    {29, 28, '$', "3:12", "3:12", "-"},
    {29, 29, '$', "3:14", "3:14", "-"},
    {37, 0, 'A', "1:0", "11:0", "15:0"},
    {37, 1, 'A', "1:1", "11:1", "15:1"},
    {37, 2, 'A', "1:2", "11:2", "15:2"},
    {37, 4, 'A', "1:3", "11:3", "15:3"},
    {37, 5, 'A', "1:4", "11:4", "15:4"},
    {37, 6, 'A', "1:5", "11:5", "15:5"},
    {37, 8, 'A', "1:6", "11:6", "15:6"},
    {37, 9, 'A', "1:7", "11:7", "15:7"},
    {37, 10, 'A', "1:8", "11:8", "15:8"},
    {37, 11, 'A', "1:9", "11:9", "15:9"},
    {37, 14, 'B', "1:18", "11:18", "15:18"},
    {37, 19, 'Y', "1:20", "11:20", "15:20"},
    {37, 60, 'I', "1:77", "11:102", "15:36"},
    {37, 61, 'I', "1:77 (adds)", "11:102 (adds)", "15:36 (adds)"},
    {37, 62, 'I', "1:77 (adds)", "11:102 (adds)", "15:36 (adds)"},
    {37, 64, 'I', "1:22", "11:28", "15:22"},
    {37, 70, '$', "1:23", "11:29", "15:23"},
    {37, 71, '$', "1:24", "11:31", "15:24"},
    {37, 73, '$', "1:25", "11:33", "15:25"},
    {37, 75, '$', "1:32", "11:47", "-"},
    {37, 77, '$', "1:33", "11:49", "-"},
    {37, 78, '$', "1:36", "11:55", "15:27"},
    {37, 81, '$', "1:37", "11:57", "-"},
    {37, 88, '$', "1:42", "11:65", "15:29"},
    {37, 106, '$', "1:82", "11:108", "15:42"},
    {39, 12, 'I', "1:81", "11:107", "15:41"},
    {43, 12, 'S', "sums", "sums", "sums"},
    {43, 13, 'W', "sums", "sums", "sums"},
    {43, 14, 'T', "sums", "sums", "sums"},
    {43, 15, 'S', "sums", "sums", "sums"},
    {43, 16, 'W', "sums", "sums", "sums"},
    {43, 17, 'T', "sums", "sums", "sums"},
    {43, 18, 'L', "sums", "sums", "sums"},
    {43, 20, 'U', "sums", "sums", "sums"},
    {43, 21, 'L', "sums", "sums", "sums"},
    {43, 23, 'U', "sums", "sums", "sums"},
    {44, 6, 'S', "sums", "sums", "sums"},
    {44, 7, 'T', "sums", "sums", "sums"},
    {45, 16, 'S', "sums", "sums", "sums"},
    {45, 18, 'T', "sums", "sums", "sums"},
    {57, 2, '$', "17:0", "17:0", "-"},
    {57, 8, '$', "17:3", "17:3", "-"},
};

// The position here selects the column in targets and the entry in sizes, so the three lists must
// keep one order.
constexpr int main_forms[3] = {1, 11, 15};

// Renders an entry the way the expected rows spell it, so one string comparison covers the target
// form, the target line and the adding flag.
std::string describe(const FederalMapping& e)
{
    // Withholding classes become the bare word, which hides their target and adding flag; the walk
    // therefore compares the target of such rows separately.
    if (e.value_class == 'S' || e.value_class == 'W' || e.value_class == 'T' || e.value_class == 'L' ||
        e.value_class == 'U')
        return "sums";
    std::string s = std::to_string(e.state_form) + ":" + std::to_string(e.state_line);
    // For federal 1:63 on main form 11 this gives "11:102 (adds)", while 1:62 gives plain
    // "11:102".
    return e.adds ? s + " (adds)" : s;
}

TEST(MappingTables, EveryRowMatches)
{
    for (int t = 0; t < 3; ++t) {
        const int main_form = main_forms[t];
        const FederalMapping* table = mapping_table(main_form);
        ASSERT_NE(table, nullptr);
        int i = 0;
        for (const ExpectedRow& row : expected_rows) {
            const std::string target = row.targets[t];
            // A row without a target must be unknown to the lookup and must not use up an entry,
            // or the comparisons after it would be off by one.
            if (target == "-") {
                EXPECT_EQ(find_mapping(table, row.federal_form, row.federal_line), nullptr)
                    << "main form " << main_form << " federal " << row.federal_form << ":" << row.federal_line;
                continue;
            }
            const FederalMapping& e = table[i++];
            SCOPED_TRACE("main form " + std::to_string(main_form) + " federal " +
                         std::to_string(row.federal_form) + ":" + std::to_string(row.federal_line));
            EXPECT_EQ(e.federal_form, row.federal_form);
            EXPECT_EQ(e.federal_line, row.federal_line);
            EXPECT_EQ(e.value_class, row.value_class);
            EXPECT_EQ(describe(e), target);
            if (target == "sums") {
                // The withholding rows point at line 0 of the main form.
                EXPECT_EQ(e.state_form, main_form);
                EXPECT_EQ(e.state_line, 0);
            }
            // Compares addresses, so the lookup has to return this very entry; an equal copy or
            // another entry for the same line would fail.
            EXPECT_EQ(find_mapping(table, row.federal_form, row.federal_line), &e);
        }
        // Catches surplus entries after the last row. For main form 15, 36 of the 98 rows have no
        // target, which leaves i at 62.
        EXPECT_EQ(i, mapping_size(main_form));
    }
}

TEST(MappingTables, SizesAndEndMarks)
{
    const int sizes[3] = {96, 96, 62};
    for (int t = 0; t < 3; ++t) {
        const FederalMapping* table = mapping_table(main_forms[t]);
        ASSERT_EQ(mapping_size(main_forms[t]), sizes[t]);
        // The size leaves out the end mark, so this index is one past the last real entry yet
        // still inside the table.
        const FederalMapping& end = table[sizes[t]];
        EXPECT_EQ(end.federal_form, 99);
        EXPECT_EQ(end.federal_line, 999);
        EXPECT_EQ(end.value_class, ' ');
        EXPECT_EQ(end.state_form, 99);
        EXPECT_EQ(end.state_line, 99);
        for (int i = 1; i < sizes[t]; ++i) {
            const FederalMapping& a = table[i - 1];
            const FederalMapping& b = table[i];
            // Strictly ascending pairs also rule out duplicates: a federal line can occur only
            // once per table.
            EXPECT_TRUE(a.federal_form < b.federal_form ||
                        (a.federal_form == b.federal_form && a.federal_line < b.federal_line))
                << "entry " << i;
            // An adding entry continues the entry before it.
            if (b.adds) {
                EXPECT_TRUE(a.state_form == b.state_form && a.state_line == b.state_line) << "entry " << i;
            }
        }
    }
    EXPECT_EQ(mapping_table(2), nullptr);
    EXPECT_EQ(mapping_size(2), 0);
}

// The lookup stops at the first entry of a higher federal form, and a form
// the table does not know finds nothing.
TEST(MappingTables, LookupStopsAtHigherForms)
{
    const FederalMapping* table = mapping_table(1);
    EXPECT_EQ(find_mapping(table, 1, 3), nullptr);
    EXPECT_EQ(find_mapping(table, 3, 0), nullptr);
    // Form 98 is above the last real form, 57, and below the end mark, so the end mark's 99 has to
    // stop the search.
    EXPECT_EQ(find_mapping(table, 98, 0), nullptr);
    EXPECT_EQ(find_mapping(table, 99, 999), nullptr);
    // No entry has a form above 255, so the higher-form rule alone would run off the table; the
    // end mark has to stop this search by itself.
    EXPECT_EQ(find_mapping(table, 255, 0), nullptr);
    EXPECT_EQ(find_mapping(mapping_table(15), 2, 3), nullptr);
    const FederalMapping* e = find_mapping(table, 29, 23);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->state_form, 3);
    EXPECT_EQ(e->state_line, 2);
}

}  // namespace
