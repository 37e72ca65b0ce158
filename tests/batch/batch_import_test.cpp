// Export and import through the real program: a return's figures out as
// JSON and CSV, and a return made from them again as if typed, refused
// where the keyboard would refuse, byte for byte the return typed through
// the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch_fixture.h"

namespace {

using batch_test::BatchFolder;
using batch_test::Result;
using json = nlohmann::json;

class ExportImport : public BatchFolder {
protected:
    void SetUp() override
    {
        BatchFolder::SetUp();
        write_typed_returns();
    }
    std::string exported(const std::string& file)
    {
        Result r = run({"export", file});
        EXPECT_EQ(r.status, 0) << file << r.err;
        return r.out;
    }
    // The JSON of a typed return with one change made to it.
    std::string changed(const std::string& file, const std::function<void(json&)>& change)
    {
        json doc = json::parse(exported(file));
        change(doc);
        return doc.dump();
    }
};

// The line object of a form entry with that index.
json& line_of(json& doc, int entry, int index)
{
    for (json& line : doc["forms"][entry]["lines"])
        if (line["index"] == index) return line;
    doc["forms"][entry]["lines"].push_back({{"index", index}, {"value", ""}});
    return doc["forms"][entry]["lines"].back();
}

TEST_F(ExportImport, ImportOfTheExportIsTheTypedReturn)
{
    for (const auto& [name, typed] : batch_test::typed_returns()) {
        const std::string first = exported(name + ".NY1");
        write("IN.json", first);
        // Another day: only the header's save time may differ.
        Result r = run({"import", "IN.json", "-o", "OUT.NY1"}, "06/30/92 17:45");
        ASSERT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.out, "IN.json: wrote OUT.NY1\n");
        EXPECT_EQ(batch_test::without_save_time(read("OUT.NY1")), batch_test::without_save_time(typed)) << name;
        EXPECT_NE(read("OUT.NY1"), typed) << name << ": the header has the import's time";

        // Export, import, export: the same JSON but for the file's name.
        std::string again = exported("OUT.NY1");
        json a = json::parse(first);
        json b = json::parse(again);
        EXPECT_EQ(b["file"], "OUT.NY1");
        b["file"] = a["file"];
        EXPECT_EQ(b.dump(), a.dump()) << name;

        // A whole recalculation of the imported return changes nothing.
        const std::string imported = read("OUT.NY1");
        ASSERT_EQ(run({"recalc", "OUT.NY1"}).status, 0);
        EXPECT_EQ(batch_test::without_save_time(read("OUT.NY1")), batch_test::without_save_time(imported)) << name;
    }
}

TEST_F(ExportImport, AFolderOfJsonWithOneDamagedFile)
{
    std::vector<std::string> args = {"import", "-j", "3"};
    for (const auto& [name, typed] : batch_test::typed_returns()) {
        std::filesystem::create_directories(folder + "/json");
        write("json/" + name + ".json", exported(name + ".NY1"));
        args.push_back("json/" + name + ".json");
    }
    const std::string rich = read("json/RICH.json");
    write("json/RICH.json", rich.substr(0, rich.size() / 2));
    Result r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("json/RICH.json: not JSON", 0), 0u) << r.err;
    EXPECT_FALSE(exists("json/RICH.NY1"));
    for (const auto& [name, typed] : batch_test::typed_returns()) {
        if (name == "RICH") continue;
        EXPECT_NE(r.out.find("json/" + name + ".json: wrote json/" + name + ".NY1\n"), std::string::npos) << r.out;
        EXPECT_EQ(batch_test::without_save_time(read("json/" + name + ".NY1")), batch_test::without_save_time(typed))
            << name;
    }
}

TEST_F(ExportImport, OnlyTheTypedLinesAreNeeded)
{
    // A return written by hand: the typed lines of the rich return, no
    // calculated line, the form the calculation adds left out.
    json doc = {
        {"description", "By hand"},
        {"forms",
         {{{"form", 1},
           {"lines",
            {{{"index", 0}, {"value", "Ann"}}, {{"index", 1}, {"value", "Richards"}}}}},
          {{"form", 7},
           {"parent", {{"entry", 0}, {"line", 23}}},
           {"lines",
            {{{"index", 3}, {"value", "Job one"}},
             {{"index", 4}, {"value", "100000"}},
             {{"index", 5}, {"value", "Job two"}},
             {{"index", 6}, {"value", "50000.50"}}}}}}}};
    write("HAND.json", doc.dump());
    Result r = run({"import", "HAND.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "HAND.json: wrote HAND.NY1\n");
    Result show = run({"show", "HAND.NY1"});
    EXPECT_EQ(show.out, "HAND.NY1\tBy hand\tIT201\tANN RICHARDS\tTAX = 11340.03\tBALANCE DUE = 11340.03\n");
    // Names are raised to capitals as on leaving the line, and the tax
    // computation form was added by the calculation.
    json back = json::parse(exported("HAND.NY1"));
    EXPECT_EQ(line_of(back, 0, 0)["value"], "ANN");
    ASSERT_EQ(back["forms"].size(), 3u);
    EXPECT_EQ(back["forms"][2]["name"], "TAXCOMP");
}

TEST_F(ExportImport, WhatTheKeyboardRefusesIsRefusedAndNothingIsWritten)
{
    struct Case {
        const char* file;
        std::function<void(json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"SIMPLE.NY1", [](json& d) { line_of(d, 0, 23)["value"] = "30,0O0.00"; },
         "form IT201 (1) copy 1 (entry 0), line 23 (printed 1): \"300O0.00\" holds a character the line does not take"},
        {"SIMPLE.NY1", [](json& d) { line_of(d, 0, 0)["value"] = "JOHNATHAN ALEXANDER"; },
         "line 0: \"JOHNATHAN ALEXANDER\" is longer than the line's 12 places"},
        {"SIMPLE.NY1", [](json& d) { line_of(d, 0, 16)["value"] = "13-01-60"; },
         "line 16: Bad date format. Enter as MM-DD-YY (01-01-92)"},
        {"SIMPLE.NY1", [](json& d) { line_of(d, 0, 18)["value"] = "7"; }, "line 18: Invalid value"},
        {"SIMPLE.NY1", [](json& d) { line_of(d, 0, 20)["value"] = "MAYBE"; }, "line 20: \"MAYBE\" is longer"},
        // the spouse's city form on a return that is not joint
        {"RICH.NY1", [](json& d) { line_of(d, 3, 0)["value"] = "2"; },
         "form NYC203 (5) copy 1 (entry 3), line 0: Not filing joint return"},
        // a line with a supporting form takes no typing, and the form
        // attached to it is what F6 would attach
        {"RICH.NY1", [](json& d) { d["forms"][1]["parent"]["line"] = 40; },
         "entry 1: form STATEMNT does not attach to line 40"},
        // F6 on a line with a statement opens it rather than adding one
        {"RICH.NY1", [](json& d) { d["forms"].push_back(d["forms"][1]); },
         "line 23 (printed 1): it holds form STATEMNT (entry 1) already, which F6 would open"},
        {"SIMPLE.NY1", [](json& d) { d["forms"].push_back({{"form", 5}, {"parent", {{"entry", 0}, {"line", 23}}}}); },
         "entry 1: form NYC203 does not attach to line 23"},
        {"SIMPLE.NY1", [](json& d) { d["forms"].push_back({{"form", 2}, {"parent", {{"entry", 1}, {"line", 0}}}}); },
         "entry 1: its parent must come before it"},
        {"SIMPLE.NY1", [](json& d) { d["forms"][0]["form"] = 2; }, "the main form must be form 1, 11 or 15"},
        {"SIMPLE.NY1", [](json& d) { line_of(d, 0, 200)["value"] = "1"; }, "has no line 200"},
        {"SIMPLE.NY1", [](json& d) { line_of(d, 0, 256)["value"] = "1"; }, "\"index\" is out of range"},
        {"SIMPLE.NY1", [](json& d) { line_of(d, 0, 0)["value"] = 12; }, "\"value\" must be a text"},
        {"SIMPLE.NY1", [](json& d) { d["description"] = std::string(26, 'x'); }, "longer than its 25 places"},
        {"SIMPLE.NY1", [](json& d) { d.erase("forms"); }, "a return needs a list of \"forms\""},
    };
    write("OUT.NY1", "the old file");
    for (const Case& c : cases) {
        write("BAD.json", changed(c.file, c.change));
        const auto before = snapshot();
        Result r = run({"import", "BAD.json", "-o", "OUT.NY1"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("BAD.json: ", 0), 0u) << r.err;
        EXPECT_TRUE(snapshot() == before) << c.message << ": the import wrote something";
    }
    write("BAD.json", "{\"forms\": [");
    Result r = run({"import", "BAD.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("BAD.json: not JSON"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("BAD.NY1"));
}

TEST_F(ExportImport, ImportOverAReturnKeepsItAsTheBackup)
{
    write("IN.json", exported("RICH.NY1"));
    const std::string old = read("SIMPLE.NY1");
    Result r = run({"import", "IN.json", "-o", "SIMPLE.NY1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("SIMPLE.BKN"), old);
    EXPECT_EQ(batch_test::without_save_time(read("SIMPLE.NY1")),
              batch_test::without_save_time(read("RICH.NY1")));
}

TEST_F(ExportImport, WholeDollarsComeFromTheOptionsFileOrTheCommandLine)
{
    json doc = {{"forms", {{{"form", 1}, {"lines", {{{"index", 23}, {"value", "30000.60"}}}}}}}};
    write("W.json", doc.dump());
    struct Case {
        const char* options_line;  // line F of the program's RE91.OPT, or none
        std::vector<std::string> flags;
        const char* wages;
    };
    const Case cases[] = {
        {nullptr, {}, "30,000.60"},
        {"FY2YY", {}, "30,001.00"},  // exported with the cents it holds
        {"FY2YY", {"--whole-dollars", "no"}, "30,000.60"},
        {nullptr, {"--whole-dollars", "yes"}, "30,001.00"},
        // another options file named on the command line
        {nullptr, {"--options", "other/RE91.OPT"}, "30,001.00"},
    };
    std::filesystem::create_directories(folder + "/other");
    write("other/RE91.OPT", "FY2YY\r\n");
    for (const Case& c : cases) {
        std::ofstream(drive_c + "/RE91.OPT", std::ios::binary | std::ios::trunc)
            << (c.options_line ? std::string(c.options_line) + "\r\n" : std::string());
        std::vector<std::string> args = {"import", "W.json"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        ASSERT_EQ(run(args).status, 0);
        args = {"export", "W.NY1"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        json back = json::parse(run(args).out);
        EXPECT_EQ(line_of(back, 0, 23)["value"], c.wages) << (c.options_line ? c.options_line : "none");
    }
}

TEST_F(ExportImport, CsvHasOneRowPerLine)
{
    json doc = json::parse(exported("RICH.NY1"));
    Result r = run({"export", "--format", "csv", "RICH.NY1", "SIMPLE.NY1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "return,entry,form,name,copy,index,line,caption,type,value");
    std::size_t rich_lines = 0;
    for (const json& form : doc["forms"]) rich_lines += form["lines"].size();
    std::size_t rich_rows = 0;
    for (const std::string& row : rows) rich_rows += row.rfind("RICH.NY1,", 0) == 0;
    EXPECT_EQ(rich_rows, rich_lines);
    EXPECT_NE(r.out.find("RICH.NY1,0,1,IT201,1,23,1,\"1 Wages, salaries, tips, etc\",$,\"150,000.50\"\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("SIMPLE.NY1,0,1,IT201,1,0,,Your first name and initial,A,JOHN\n"), std::string::npos);

    // Several returns into one file: the same rows under one header, with
    // one worker or several.
    for (const char* jobs : {"1", "2"}) {
        Result to_file = run({"export", "RICH.NY1", "SIMPLE.NY1", "--format", "csv", "-o", "all.csv", "-j", jobs});
        ASSERT_EQ(to_file.status, 0) << to_file.err;
        EXPECT_EQ(to_file.out, "");
        EXPECT_EQ(read("all.csv"), r.out) << jobs;
    }
}

TEST_F(ExportImport, ExportToAFolderWritesOneFilePerReturn)
{
    std::filesystem::create_directories(folder + "/out");
    Result r = run({"export", "-o", "out", "RICH.NY1", "SIMPLE.NY1", "-j", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read("out/RICH.json"), exported("RICH.NY1"));
    EXPECT_EQ(read("out/SIMPLE.json"), exported("SIMPLE.NY1"));
}

}  // namespace

namespace {

// The schema in the repository names every member the export writes, at
// every level, so the file that documents the format cannot fall behind it.
TEST_F(ExportImport, TheSchemaDocumentsEveryMemberTheExportWrites)
{
    std::ifstream in(std::string(RE91_SOURCE_DIR) + "/batch/return.schema.json");
    ASSERT_TRUE(in.good());
    const json schema = json::parse(in);
    const json& top = schema["properties"];
    const json& form = schema["$defs"]["form"]["properties"];
    const json& parent = form["parent"]["properties"];
    const json& line = schema["$defs"]["line"]["properties"];
    for (const auto& [name, bytes] : batch_test::typed_returns()) {
        const json doc = json::parse(exported(name + ".NY1"));
        for (const auto& [key, value] : doc.items()) EXPECT_TRUE(top.contains(key)) << key;
        for (const json& f : doc["forms"]) {
            for (const auto& [key, value] : f.items()) EXPECT_TRUE(form.contains(key)) << key;
            if (f.contains("parent")) {
                for (const auto& [key, value] : f["parent"].items()) EXPECT_TRUE(parent.contains(key)) << key;
            }
            for (const json& l : f["lines"]) {
                for (const auto& [key, value] : l.items()) EXPECT_TRUE(line.contains(key)) << key;
                const json& letters = line["type"]["enum"];
                EXPECT_NE(std::find(letters.begin(), letters.end(), l["type"]), letters.end()) << l.dump();
            }
        }
    }
}

}  // namespace
