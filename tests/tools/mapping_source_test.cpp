// The priming tables' source: a good table becomes three arrays with their
// end marks; a table the program could not rely on is refused with the
// source line named, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/compiler_harness.h"

namespace {

using compiler_harness::Scratch;

// Writes one table as mapping.tab, runs the compiler's mapping mode on it and returns the result,
// leaving mapping.inc in the Scratch for the caller to read. Good tables are compared with the
// generated array text, bad ones with a part of the error message. The out folder is made here
// because Scratch creates only src.
compiler_harness::Run compile_mapping(const Scratch& s, const std::string& table)
{
    s.write("mapping.tab", table);
    std::filesystem::create_directories(s.output(""));
    return compiler_harness::run_command(std::string(RE91_COMPILER) + " --mapping " +
                                         s.source("mapping.tab").string() + " " +
                                         s.output("mapping.inc").string());
}

TEST(MappingSource, GoodTableBecomesThreeArrays)
{
    Scratch s;
    auto run = compile_mapping(s,
                               "# comment\n"
                               "|  1 | 62 | I | 1:77        | 11:102        | 15:36        |\n"
                               "|  1 | 63 | I | 1:77 (adds) | 11:102 (adds) | 15:36 (adds) |\n"
                               "|  2 |  3 | $ | 1:57        | 11:82         | -            |\n"
                               "| 43 | 12 | S | sums        | sums          | sums         |\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string out = s.bytes("mapping.inc");
    EXPECT_NE(out.find("const FederalMapping federal_mapping_1[] = {\n"
                       "    {1, 62, 'I', 1, 77, false},\n"
                       "    {1, 63, 'I', 1, 77, true},\n"
                       "    {2, 3, '$', 1, 57, false},\n"
                       "    {43, 12, 'S', 1, 0, false},\n"
                       "    {99, 999, ' ', 99, 99, false},\n};"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("federal_mapping_15[] = {\n    {1, 62, 'I', 15, 36, false},\n"
                       "    {1, 63, 'I', 15, 36, true},\n    {43, 12, 'S', 15, 0, false},\n"),
              std::string::npos)
        << out;
}

// Every case must fail, print its message and leave no output file. Messages are searched for as
// fragments, so a case may give just the part that identifies the rule.
TEST(MappingSource, RefusedTables)
{
    struct Case {
        const char* what;
        const char* table;
        const char* message;
    };
    // Order is strict: 1:4 after 2:3 is refused, and so is a second 1:4. Marking is checked both
    // ways: "(adds)" on a first row has no earlier row to add to, while 1:57 used again without it
    // is refused too. Form 99 would look like the closing row of the arrays.
    const Case cases[] = {
        {"rows out of order", "| 2 | 3 | $ | 1:57 | 11:82 | - |\n| 1 | 4 | $ | 1:58 | 11:83 | - |\n",
         "mapping.tab:2: rows must go in ascending order"},
        {"a line twice", "| 1 | 4 | $ | 1:57 | 11:82 | - |\n| 1 | 4 | $ | 1:58 | 11:83 | - |\n",
         "mapping.tab:2: rows must go in ascending order"},
        {"adds without its group", "| 1 | 4 | $ | 1:57 (adds) | 11:82 | - |\n", "mapping.tab:1: (adds) needs"},
        {"repeated target not marked",
         "| 1 | 4 | $ | 1:57 | 11:82 | - |\n| 1 | 5 | $ | 1:57 | 11:83 | - |\n",
         "mapping.tab:2: the target repeats"},
        {"sums for an amount", "| 1 | 4 | $ | sums | 11:82 | - |\n", "only the classes S, W, T, L and U"},
        {"a line for a withholding class", "| 43 | 12 | S | 1:3 | sums | sums |\n", "write \"sums\""},
        {"unknown class", "| 1 | 4 | Q | 1:3 | 11:3 | 15:3 |\n", "class \"Q\""},
        {"form 99", "| 99 | 4 | $ | 1:3 | 11:3 | 15:3 |\n", "federal form \"99\""},
        {"state form 18", "| 1 | 4 | $ | 18:3 | 11:3 | 15:3 |\n", "target \"18:3\""},
        {"state line 255", "| 1 | 4 | $ | 1:255 | 11:3 | 15:3 |\n", "target \"1:255\""},
        {"a missing column", "| 1 | 4 | $ | 1:3 | 11:3 |\n", "a row is"},
        {"empty", "# nothing\n", "no rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no mapping.inc from an earlier one can be found.
        Scratch s;
        auto run = compile_mapping(s, c.table);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The out folder does exist by now, so the file is absent because of the refusal and not
        // for want of a place.
        EXPECT_FALSE(std::filesystem::exists(s.output("mapping.inc")));
    }
}

}  // namespace
