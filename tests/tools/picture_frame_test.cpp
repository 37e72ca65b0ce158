// A picture row inside a page's box that adds many texts: the frame is still
// recognised after the page's text table has grown under the row.
#include <gtest/gtest.h>

#include "tests/tools/compiler_harness.h"

using compiler_harness::Scratch;

TEST(CompilerPictureFrame, ManyItemsOnOneFramedRow) {
    Scratch s;
    s.write("p.src",
            "file NYSCRN3.S91\n"
            "page 2\n"
            "box 3 10 6 50\n"
            "03|         ╔═══════════════════════════════════════╗\n"
            "04|         ║{1}{2}{3}{4}{5}{6}{7}{8}{9}{A}{B}{C}{D}  ║\n"
            "05|         ║ one _ two _ three _ four _ five _ six _ ║\n"
            "line B\nline B\nline B\nline B\nline B\nline B\n"
            "06|         ╚═══════════════════════════════════════╝\n");
    const auto r = s.compile();
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string listing = s.list("NYSCRN3.S91").output;
    for (const char* item : {"\"1\"", "\"D\"", "\"six\""})
        EXPECT_NE(listing.find(item), std::string::npos) << item << " missing from\n" << listing;
}
