// The exact bytes the compiler writes for small sheets: texts with dictionary
// words and runs, values placed by their right edge, marks, named fields,
// rules and bold rows, and the separation of "/" characters.
#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/compiler_harness.h"

using compiler_harness::Scratch;

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

struct SheetCase {
    const char* what;
    std::string body;   // the sheet's rows and directives
    std::string draft;  // section "1" between the page's initialisation and its end
    std::string data;   // section "2" after the form image, up to the page's end
};

TEST(PrintFileBytes, OneSheetInBothSections) {
    // Form 15's line 23 is "wages" ($, width 11), line 18 "filing_status" (B).
    const std::vector<SheetCase> cases = {
        {"a text with words and a run", "03|   Total income ....... 1\n",
         bytes({221, 221, 223, 4, 0x8E, ' ', 0x88, ' ', 242, '.', 6, ' ', '1'}), ""},
        {"three blanks split a text", "03|   ab   cd\n", bytes({221, 221, 223, 4, 'a', 'b', 223, 9, 'c', 'd'}), ""},
        {"an amount's right edge at its box's", "03|   {wages      }\n",
         bytes({221, 221, 223, 4, 238, 225, 23, 239}), bytes({221, 223, 4, 225, 23})},
        {"a box wider than its amount", "03|   {wages        }\n",
         bytes({221, 221, 223, 6, 238, 225, 23, 239}), bytes({221, 223, 6, 225, 23})},
        {"a named field at its box", "03|   {SSN       }\n",
         bytes({221, 221, 223, 4, 238, 227}) + "SSN*" + bytes({239}), bytes({221, 223, 4, 227}) + "SSN*"},
        {"a mark in a text's blank", "03|   [ ]\nmark 3 5 filing_status 1\n",
         bytes({221, 221, 223, 4, '[', ' ', ']', 223, 5, 226, 18, ' ', '1'}), bytes({221, 223, 5, 226, 18, ' ', '1'})},
        {"data on the first row", "01|   {wages      }\n", bytes({223, 4, 238, 225, 23, 239}),
         std::string()},  // row 1 goes before the image (checked below)
        {"a bold row with a rule below", "01|   Title\nbold 1\nrule 2 3 12\n",
         bytes({233, 223, 4, 'T', 'i', 't', 'l', 'e', 234, 221, 223, 3, 238, 242, ' ', 9, 239}), ""},
        {"two slashes in a text", "03|   a//b\n", bytes({221, 221, 223, 4, 'a', '/', 255, '/', 'b'}), ""},
        {"a slash after column 47", "03|" + std::string(46, ' ') + "/x\n",
         bytes({221, 221, 223, 47, 255, '/', 'x'}), ""},
        {"a run of 48 dots", "03|   " + std::string(48, '.') + "\n",
         bytes({221, 221, 223, 4, 242, '.', 46, '.'}), ""},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        s.write("t.print", "print 15\nimage T\nsheet 1\n" + c.body);
        const std::string data = std::string(RE91_SOURCE_DIR) + "/data";
        const auto r = compiler_harness::run_command(std::string(RE91_COMPILER) + " --out " + s.output("").string() +
                                                     " " + data + "/forms " + data + "/catalogue.cat " +
                                                     s.source("").string());
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string file = s.bytes("IT200.P91");
        const std::string page = bytes({228, '1', 241});
        std::string draft = "//1" + page + c.draft + bytes({240});
        std::string data_part = "//2" + page + bytes({221, 244}) + "T1*" + c.data + bytes({240});
        if (std::string(c.what) == "data on the first row")
            data_part = "//2" + page + bytes({223, 4, 225, 23, 221, 244}) + "T1*" + bytes({240});
        EXPECT_EQ(file, draft + data_part);
    }
}

}  // namespace
