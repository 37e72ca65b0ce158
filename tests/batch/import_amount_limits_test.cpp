// An imported amount is held to the limits of its line as a typed one is:
// past the largest value the line takes, the import names that value and
// writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "batch_fixture.h"

namespace {

class ImportAmountLimits : public batch_test::BatchFolder {};

TEST_F(ImportAmountLimits, AnAmountPastTheLineIsRefusedWithItsLargest)
{
    // Line 23 of the resident return is its first amount, 11 places wide.
    const auto json = [](const char* value) {
        return std::string("{\"forms\": [{\"form\": 1, \"lines\": [{\"index\": 23, \"value\": \"") + value + "\"}]}]}";
    };
    for (const char* value : {"30000000", "9999999999", "21474836.48"}) {
        SCOPED_TRACE(value);
        write("IN.json", json(value));
        const auto before = snapshot();
        const batch_test::Result r = run({"import", "IN.json", "-o", "OUT.NY1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("line 23 (printed 1): Largest amount for this line: 21,474,836.47"), std::string::npos) << r.err;
        EXPECT_TRUE(snapshot() == before) << "the import wrote something";
    }
    write("IN.json", json("21474836.47"));
    const batch_test::Result r = run({"import", "IN.json", "-o", "OUT.NY1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists("OUT.NY1"));
}

}  // namespace
