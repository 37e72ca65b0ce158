// One set of figures whatever the road: import, recalc, show, export and
// the screens' load and F2 end on the same bytes, nothing of one file
// reaches the next, export keeps every value a file holds, and a
// calculated value the calculation does not give is refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../e2e/harness.h"
#include "batch_fixture.h"

namespace {

using batch_test::BatchFolder;
using batch_test::Result;
using batch_test::without_save_time;
using json = nlohmann::json;

class Figures : public BatchFolder {
protected:
    void import_ok(const json& doc, const std::string& name, std::vector<std::string> flags = {})
    {
        write(name + ".json", doc.dump());
        std::vector<std::string> args = {"import", name + ".json", "-q"};
        args.insert(args.end(), flags.begin(), flags.end());
        Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    json exported(const std::string& file, std::vector<std::string> flags = {})
    {
        std::vector<std::string> args = {"export", file};
        args.insert(args.end(), flags.begin(), flags.end());
        Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
    // The value of a line of a list entry in an export, "" when not listed.
    static std::string value_of(const json& doc, int entry, int index)
    {
        for (const json& line : doc["forms"][entry]["lines"])
            if (line["index"] == index) return line["value"];
        return std::string();
    }
    // The screens: the file loaded with the recalculation its header asks
    // for, then saved with F2 over itself.
    std::string loaded_and_saved(const std::string& name)
    {
        std::string bytes = read(name + ".NY1");
        bytes.replace(3, 3, "TAX");
        e2e::Session screens;
        screens.write_file(name + ".NY1", bytes);
        e2e::RunResult run = screens.run("12<Enter><F2><F2>2<Esc><Esc><Esc>");
        EXPECT_EQ(run.status, 0);
        return screens.read_file(name + ".NY1");
    }
    // recalc, the screens and a second recalc all give the bytes import
    // saved.
    void every_road_agrees(const std::string& name)
    {
        const std::string imported = without_save_time(read(name + ".NY1"));
        EXPECT_EQ(without_save_time(loaded_and_saved(name)), imported) << name << ": load and F2";
        ASSERT_EQ(run({"recalc", "-q", name + ".NY1"}).status, 0);
        EXPECT_EQ(without_save_time(read(name + ".NY1")), imported) << name << ": recalc";
        ASSERT_EQ(run({"recalc", "-q", name + ".NY1"}).status, 0);
        EXPECT_EQ(without_save_time(read(name + ".NY1")), imported) << name << ": recalc again";
    }
};

// Form 1 with filing status and wages, as JSON.
json resident(const std::string& status, const std::string& wages)
{
    return {{"forms", {{{"form", 1}, {"lines", {{{"index", 18}, {"value", status}}, {{"index", 23}, {"value", wages}}}}}}}};
}

constexpr int credits_line = 87;        // form 1: the credits attachment (form 2)
constexpr int pension_line = 52;        // form 1: the pension and annuity exclusion
constexpr int total_tax_line = 105;     // form 1: the total tax
constexpr int taxable_income_line = 79; // form 1: the taxable income

TEST_F(Figures, TheAttachmentReadsTheMainFormsFinalCredits)
{
    // Form 2's line 14 is cut by the credits the main form has left over,
    // which the main form works out after the attachment has run.
    json doc = resident("1", "5000");
    doc["forms"].push_back({{"form", 2}, {"parent", {{"entry", 0}, {"line", credits_line}}},
                            {"lines", {{{"index", 14}, {"value", "500.00"}}}}});
    import_ok(doc, "SMALL");
    Result shown = run({"show", "SMALL.NY1"});
    EXPECT_NE(shown.out.find("TAX = 425.00"), std::string::npos) << shown.out;
    every_road_agrees("SMALL");
}

TEST_F(Figures, ACappedLineKeepsItsCapAfterItsStatement)
{
    // A joint return excludes at most 40,000.00 of pensions, whatever the
    // statement on the line adds up to.
    json doc = resident("2", "90000");
    doc["forms"].push_back({{"form", 7}, {"parent", {{"entry", 0}, {"line", pension_line}}},
                            {"lines", {{{"index", 3}, {"value", "PLAN ONE"}}, {{"index", 4}, {"value", "50000.00"}},
                                       {{"index", 5}, {"value", "PLAN TWO"}}, {{"index", 6}, {"value", "20681.05"}}}}});
    import_ok(doc, "CAP");
    json out = exported("CAP.NY1");
    EXPECT_EQ(value_of(out, 0, pension_line), "40,000.00");
    EXPECT_EQ(value_of(out, 1, 1), "70,681.05");  // the statement's own total
    every_road_agrees("CAP");
}

TEST_F(Figures, NothingOfOneFileReachesTheNext)
{
    // The first return has the attachment with the credit form on its line
    // 0 and a property credit form with its property taxes; the second has
    // the attachment, the credit form and the property form without them.
    json first = resident("1", "50000");
    first["forms"].push_back({{"form", 2}, {"parent", {{"entry", 0}, {"line", credits_line}}},
                              {"lines", {{{"index", 14}, {"value", "500.00"}}}}});
    first["forms"].push_back({{"form", 9}, {"parent", {{"entry", 1}, {"line", 0}}},
                              {"lines", {{{"index", 1}, {"value", "1000.00"}}}}});
    first["forms"].push_back({{"form", 4}, {"parent", {{"entry", 0}, {"line", 106}}},
                              {"lines", {{{"index", 0}, {"value", "1 MAIN ST"}}, {{"index", 18}, {"value", "1234.00"}}}}});
    json second = resident("1", "20000");
    second["forms"].push_back({{"form", 2}, {"parent", {{"entry", 0}, {"line", credits_line}}}});
    second["forms"].push_back({{"form", 9}, {"parent", {{"entry", 1}, {"line", 0}}}});
    second["forms"].push_back({{"form", 4}, {"parent", {{"entry", 0}, {"line", 106}}}});
    import_ok(second, "B");
    const std::string alone = without_save_time(read("B.NY1"));
    write("A.json", first.dump());
    for (const std::vector<std::string>& jobs : {std::vector<std::string>{"-j", "1"}, {"-j", "2"}}) {
        std::vector<std::string> args = {"import", "A.json", "B.json", "-q"};
        args.insert(args.end(), jobs.begin(), jobs.end());
        Result r = run(args);
        ASSERT_EQ(r.status, 0) << jobs[1] << ": " << r.err;
        EXPECT_EQ(without_save_time(read("B.NY1")), alone) << jobs[1];
    }
    EXPECT_EQ(value_of(exported("B.NY1"), 3, 18), "");
    // check, recalc and show of the pair in one process
    ASSERT_EQ(run({"recalc", "-q", "A.NY1", "B.NY1"}).status, 0);
    EXPECT_EQ(without_save_time(read("B.NY1")), alone);
}

TEST_F(Figures, AFormWithABlankCheckBoxAndAStatementImports)
{
    // The next-year estimate with only its line 1 typed and a statement on
    // its line 12: its check box (line 0) is blank, which its check takes.
    json doc = resident("1", "40000");
    doc["forms"].push_back({{"form", 14}, {"parent", {{"entry", 0}, {"line", 118}}},
                            {"lines", {{{"index", 1}, {"value", "40000.00"}}}}});
    doc["forms"].push_back({{"form", 7}, {"parent", {{"entry", 1}, {"line", 12}}},
                            {"lines", {{{"index", 4}, {"value", "700.00"}}}}});
    import_ok(doc, "EST");
    every_road_agrees("EST");
}

TEST_F(Figures, ExportKeepsWhatTheKeyboardCannotType)
{
    // A yes/no line holding X, as a file can hold it.
    json doc = resident("1", "30000.50");
    doc["forms"][0]["lines"].push_back({{"index", 19}, {"value", "X"}, {"held", true}});
    import_ok(doc, "HELD");
    json out = exported("HELD.NY1");
    json* answer = nullptr;
    for (json& line : out["forms"][0]["lines"])
        if (line["index"] == 19) answer = &line;
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ((*answer)["value"], "X");
    EXPECT_EQ((*answer)["held"], true);
    // Back through import: the same bytes.
    write("BACK.json", out.dump());
    ASSERT_EQ(run({"import", "BACK.json", "-q"}).status, 0);
    EXPECT_EQ(without_save_time(read("BACK.NY1")), without_save_time(read("HELD.NY1")));

    // On a whole-dollar return an amount keeps its cents: exported with
    // them, marked as typing would round them, and imported as held.
    json whole = exported("HELD.NY1", {"--whole-dollars", "yes"});
    EXPECT_EQ(value_of(whole, 0, 23), "30,000.50");
    write("WHOLE.json", whole.dump());
    Result r = run({"import", "WHOLE.json", "-q", "--whole-dollars", "yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value_of(exported("WHOLE.NY1"), 0, 23), "30,000.50");
}

TEST_F(Figures, ACalculatedValueTheCalculationDoesNotGiveIsRefused)
{
    json doc = resident("1", "50000");
    import_ok(doc, "CALC");
    json out = exported("CALC.NY1");
    for (json& line : out["forms"][0]["lines"])
        if (line["index"] == total_tax_line) line["value"] = "1.00";
    write("EDITED.json", out.dump());
    Result r = run({"import", "EDITED.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("form IT201 (1) copy 1 (entry 0), line 105: the calculation gives \"3,108.00\", "
                         "the file holds \"1.00\""),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(exists("EDITED.NY1"));

    // Overridden, the value is typed as F9 and typing put it there, where
    // the calculation keeps an override (the taxable income), and refused
    // where it does not.
    // (The figures that follow from it are then the calculation's again:
    // the JSON gives only what is typed.)
    json typed = resident("1", "50000");
    typed["forms"][0]["lines"].push_back({{"index", taxable_income_line}, {"value", "20,000.00"}, {"overridden", true}});
    write("EDITED.json", typed.dump());
    r = run({"import", "EDITED.json", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value_of(exported("EDITED.NY1"), 0, taxable_income_line), "20,000.00");
    EXPECT_NE(value_of(exported("EDITED.NY1"), 0, total_tax_line), value_of(exported("CALC.NY1"), 0, total_tax_line));

    out = exported("CALC.NY1");
    for (json& line : out["forms"][0]["lines"])
        if (line["index"] == total_tax_line) line = {{"index", total_tax_line}, {"value", "1.00"}, {"overridden", true}};
    write("EDITED.json", out.dump());
    r = run({"import", "EDITED.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(the calculation does not keep an override there)"), std::string::npos) << r.err;
}

// The calculation may take a form out of the return (the tax computation
// of a small income) and so move the entries after it: each calculated
// value given is held against its own copy, found again by form and copy.
TEST_F(Figures, CalculatedValuesAreMatchedToTheirCopyWhenTheCalculationTakesAFormOut)
{
    json doc = resident("1", "30000");
    doc["forms"].push_back({{"entry", 1}, {"form", 16}, {"parent", {{"entry", 0}, {"line", 80}}},
                            {"lines", {{{"index", 9}, {"value", "3,000.00"}}}}});
    doc["forms"].push_back({{"entry", 2}, {"form", 10}, {"parent", {{"entry", 0}, {"line", 117}}},
                            {"lines", {{{"index", 21}, {"value", "11,340.03"}}}}});
    write("MOVED.json", doc.dump());
    Result r = run({"import", "MOVED.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("form TAXCOMP (16) copy 1 holds calculated values, but the calculation takes that form out"),
              std::string::npos)
        << r.err;
}

}  // namespace
