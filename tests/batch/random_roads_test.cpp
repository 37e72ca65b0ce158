// Random returns through every road that gives figures: made by import from
// random JSON (every main form, supporting forms on the lines that take
// them, statements, overrides, with and without whole dollars), then with
// their calculated lines stripped from the file, loaded in the screens and
// saved with F2, recalculated, exported and imported again and printed, in
// one process and with workers. Every road must give the same bytes.
// RE91_RANDOM_SEED picks another set of returns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "../e2e/harness.h"
#include "batch_fixture.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

using batch_test::BatchFolder;
using batch_test::Result;
using batch_test::without_save_time;
using json = nlohmann::json;

// One line of a form, copied out of forms.line_defs because that table is read again for the next
// form. index is the position in the table and the number the JSON uses.
struct LineInfo {
    int index;
    char letter;
    bool calculated;
    int width;
    int support;
    std::string code;
};
// lines holds the definitions from 0 to last_line in order, so a line's place in the vector equals
// its index.
struct FormInfo {
    int max_copies = 1;
    std::vector<LineInfo> lines;
};

// The definitions of every form, read once in this process.
const std::map<int, FormInfo>& definitions()
{
    // Filled on the first call and not changed afterwards, so references into it stay valid while
    // add_form recurses.
    static std::map<int, FormInfo> forms_info;
    if (!forms_info.empty()) return forms_info;
    // A writable array, since mkdtemp puts the name it chose in place of the six X's.
    char pattern[] = "/tmp/re91-random-defs-XXXXXX";
    const std::string drive_c = mkdtemp(pattern);
    // The drives and the shell, form and return state belong to the whole process. They are set up
    // here before the catalogue is read, and the forms can be activated only after that.
    platform::dos::reset();
    platform::dos::map_drive('C', drive_c);
    platform::dos::map_drive('B', RE91_DATA_DIR);
    platform::dos::set_drive(2);
    reset_shell_state();
    reset_forms_state();
    reset_return_file_state();
    default_options();
    read_form_catalogue();
    allocate_form_memory();
    for (int f = 1; f <= 17; ++f) {
        // A number that does not activate gets no entry in the map, which is why add_form asks
        // count() before it attaches a form.
        if (!activate_form(f)) continue;
        FormInfo info;
        info.max_copies = forms.form_table[f].max_copies;
        const int last = forms.form_table[f].last_line;
        for (int j = 0; j <= last; ++j) {
            const LineDef& d = forms.line_defs[j];
            // A null code becomes an empty string, as a std::string cannot be built from a null
            // pointer.
            info.lines.push_back({j, type_letter(d.type_byte), line_protected(d), d.width, d.support_form,
                                  d.code ? d.code : ""});
        }
        forms_info[f] = info;
    }
    std::error_code ignored;
    // With an error code the removal does not throw, so a leftover folder cannot fail the test.
    std::filesystem::remove_all(drive_c, ignored);
    return forms_info;
}

// Makes the random JSON documents. All choices come from one mt19937 in the order they are drawn,
// so a seed repeats its set within the same build, and adding or removing a single draw changes
// everything after it.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // The status is drawn before add_form because values on several lines depend on it. The copy
    // counts start again for each return, while the random sequence runs on, so successive calls
    // give different returns.
    json make_return()
    {
        static const int mains[] = {1, 11, 15};
        const int main_form = mains[pick(3)];
        status_ = static_cast<char>('1' + pick(5));
        json doc;
        doc["description"] = "RANDOM " + std::to_string(pick(1000));
        doc["forms"] = json::array();
        copies_.clear();
        add_form(doc, main_form, -1, 0, 0);
        return doc;
    }

private:
    std::mt19937 rng_;
    char status_ = '1';
    // Copies made so far of each form in the current return, held against max_copies.
    std::map<int, int> copies_;

    // Gives 0 to n - 1. n must be above zero, since it is the divisor.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    // An amount from zero up to just under most_cents, which must be positive and fit an unsigned
    // int. Without cents the remainder is cut off: 12345 becomes 12300, written "123.00". The
    // added zero keeps 507 as "5.07" rather than "5.7".
    std::string amount(int64_t most_cents, bool cents)
    {
        int64_t v = static_cast<int64_t>(rng_() % static_cast<unsigned>(most_cents));
        if (!cents) v -= v % 100;
        return std::to_string(v / 100) + "." + (v % 100 < 10 ? "0" : "") + std::to_string(v % 100);
    }

    // One to twelve capitals, fewer if the line is narrower. A width of zero would reach pick(0),
    // so add_form skips such lines first.
    std::string letters(int width)
    {
        std::string out;
        const int n = 1 + pick(width > 12 ? 12 : width);
        for (int k = 0; k < n; ++k) out += static_cast<char>('A' + pick(26));
        return out;
    }

    // Picks a value the line is likely to take: the status line first, then the line's code, then
    // its type letter. A code wins over the letter because it narrows the choice further. What
    // import still refuses is dropped in import_random.
    std::string value_for(int form, const LineInfo& line)
    {
        const std::string& code = line.code;
        if (form == 1 || form == 11 || form == 15) {
            if (line.index == 18) return std::string(1, status_);
        }
        // Depends on the status drawn for this return: "2" can appear only with status 2, and then
        // half the time.
        if (code == "EE") return status_ == '2' && chance(50) ? "2" : "1";
        if (code == "X") return chance(50) ? "X" : "";
        if (code == "T") return std::string(1, static_cast<char>('1' + pick(3)));
        if (code == "1-2") return std::string(1, static_cast<char>('1' + pick(2)));
        if (code == "1-3") return std::string(1, static_cast<char>('1' + pick(3)));
        if (code == "1-4") return std::string(1, static_cast<char>('1' + pick(4)));
        if (code == "mm") return std::to_string(1 + pick(12));
        // Days stop at 28 so that they exist in every month.
        if (code == "dd") return std::to_string(1 + pick(28));
        if (code == "P4") return "123-45-" + std::to_string(1000 + pick(9000));
        if (code == "MDY" || code == "DT1" || code == "DT2") {
            // Eight characters such as 12-28-96 and the closing zero fill the array exactly.
            char date[9];
            std::snprintf(date, sizeof date, "%02d-%02d-%02d", 1 + pick(12), 1 + pick(28), 92 + pick(5));
            return date;
        }
        switch (line.letter) {
        case 'A': return letters(line.width);
        case 'B': return std::string(1, static_cast<char>('A' + pick(26)));
        case 'Y': return chance(50) ? "YES" : "NO";
        case 'I': return std::to_string(pick(9));
        case 'N': return std::to_string(pick(50));
        case '%':
        case '@': return std::to_string(pick(100)) + "." + std::to_string(pick(10));
        case 'X':
        case 'Z': return amount(chance(20) ? 50000000 : 6000000, false);
        default: return amount(chance(20) ? 30000000 : 5000000, true);
        }
    }

    // A form copy with its values, then the forms attached to its lines.
    void add_form(json& doc, int form, int parent_entry, int parent_line, int depth)
    {
        const FormInfo& info = definitions().at(form);
        // The place this form is about to take in the list. It is read before the push, and the
        // forms attached below name it as their parent.
        const int entry = static_cast<int>(doc["forms"].size());
        json f;
        f["form"] = form;
        if (parent_entry >= 0) f["parent"] = {{"entry", parent_entry}, {"line", parent_line}};
        json lines = json::array();
        for (const LineInfo& line : info.lines) {
            if (line.width == 0) continue;
            // The status line is written every time, without a draw, because other values were
            // chosen to agree with it.
            const bool main_status = (form == 1 || form == 11 || form == 15) && line.index == 18;
            if (line.calculated) {
                // A calculated line is normally left to the program. About three in a hundred of
                // the '$' lines get a value marked as overridden, so that overrides travel every
                // road too.
                if (line.letter == '$' && chance(3))
                    lines.push_back({{"index", line.index}, {"value", value_for(form, line)}, {"overridden", true}});
                continue;
            }
            if (main_status || chance(form == 7 ? 30 : 45))
                lines.push_back({{"index", line.index}, {"value", value_for(form, line)}});
        }
        f["lines"] = lines;
        // The form goes into the list before its children, so a parent's entry number is lower
        // than theirs and the size read by the next call is right.
        doc["forms"].push_back(f);
        ++copies_[form];
        // A form at depth 4 is still made, but nothing is attached to it. This bounds the
        // recursion.
        if (depth >= 4) return;
        for (const LineInfo& line : info.lines) {
            const int s = line.support;
            // Leaves out lines with no supporting form and those pointing to the main forms 1, 11
            // and 15, which make_return places at the top.
            if (s <= 1 || s > 17 || s == 11 || s == 15 || !definitions().count(s)) continue;
            // Tested before each attachment at every level, so a return holds at most 60 forms.
            if (doc["forms"].size() >= 60) return;
            const FormInfo& child = definitions().at(s);
            const bool statement = s == 7;
            // Form 7 is not held to max_copies. Other forms are, with a limit below one counted as
            // one.
            if (!statement && copies_[s] >= (child.max_copies > 1 ? child.max_copies : 1)) continue;
            if (!chance(statement ? 15 : 55)) continue;
            add_form(doc, s, entry, line.index, depth + 1);
        }
    }
};

// The return file with the records of its calculated lines left out (what
// the calculation fills), asking for a recalculation when it is loaded.
std::string without_calculated_lines(const std::string& bytes)
{
    std::string out;
    std::size_t at = 0;
    while (at + 3 <= bytes.size()) {
        // A record starts with its length, low byte first, and a type letter. The length includes
        // these three bytes, but an 'S' record has 146 more that it does not count: bytes 10 01 in
        // hex give 272, or 418 for an 'S'.
        const std::size_t length = static_cast<unsigned char>(bytes[at]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        const char type = bytes[at + 2];
        std::size_t whole = type == 'S' ? length + 146 : length;
        // A length too short to move forward or running past the end takes the rest of the file as
        // one record, so the loop ends and substr stays in range.
        if (whole < 3 || at + whole > bytes.size()) whole = bytes.size() - at;
        std::string record = bytes.substr(at, whole);
        at += whole;
        // Three bytes replace three, so the record's length field still holds.
        if (type == 'H') record.replace(3, 3, "TAX");
        // Protected texts (a statement's heading) are the form engine's, not
        // the calculation's.
        const unsigned char type_byte = record.size() >= 7 ? static_cast<unsigned char>(record[5]) : 0;
        // Left out when the high bit of the type byte is set, its low four bits are not all zero
        // and the byte after it is zero. With that byte zero, 0x85 goes, while 0x80 and 0x05 stay.
        const bool calculated = type == 'D' && record.size() >= 7 && (type_byte & 0x80) &&
                                (type_byte & 0x0F) != 0 && record[6] == 0;
        if (!calculated) out += record;
    }
    return out;
}

// Where two return files first differ, as a record and its line, rather
// than both files whole.
std::string first_difference(const std::string& a, const std::string& b)
{
    // An empty result means the files are equal, which is what EXPECT_SAME_FILE tests for.
    if (a == b) return std::string();
    std::size_t at = 0;
    int record = 0;
    // Counts 'F' records from zero, so -1 is a difference before the first form.
    int entry = -1;
    while (at + 3 <= a.size() && at + 3 <= b.size()) {
        const std::size_t length = static_cast<unsigned char>(a[at]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(a[at + 1])) << 8;
        // The lengths of a serve for both files: everything before this point was equal, so the
        // records start at the same offset in each.
        const std::size_t whole = a[at + 2] == 'S' ? length + 146 : length;
        if (whole < 3) break;
        if (a[at + 2] == 'F') ++entry;
        if (a.compare(at, whole, b, at, whole) != 0) {
            std::string where = "record " + std::to_string(record) + " (" + std::string(1, a[at + 2]) +
                                ") of entry " + std::to_string(entry);
            if (a[at + 2] == 'D' && at + 5 <= a.size())
                where += ", line " + std::to_string(static_cast<unsigned char>(a[at + 3]) |
                                                     static_cast<unsigned char>(a[at + 4]) << 8);
            // The type and line number differ here, not just the value, which points to a record
            // that one file has and the other lacks.
            if (b.compare(at + 2, 3, a, at + 2, 3) != 0 && at + 5 <= b.size())
                where += " against line " + std::to_string(static_cast<unsigned char>(b[at + 3]) |
                                                           static_cast<unsigned char>(b[at + 4]) << 8) +
                         " (" + std::string(1, b[at + 2]) + ")";
            return where;
        }
        at += whole;
        ++record;
    }
    // Reached when the walk finds no differing record, as when one file is the beginning of the
    // other. The text is never empty, so the comparison still fails.
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// A macro, so that a failure is reported at the line of the road that caused it.
#define EXPECT_SAME_FILE(actual, expected, road) \
    EXPECT_EQ(first_difference(actual, expected), "") << road

// Import makes the reference files, and every_road then compares the result of each other road
// with them.
class RandomRoads : public BatchFolder {
protected:
    // A failing set of returns is kept for a look.
    void TearDown() override
    {
        // Has to run before the base class's TearDown, while the folder is still there to be
        // renamed.
        if (HasFailure()) {
            const std::string kept = scratch + "-kept";
            std::error_code ignored;
            std::filesystem::rename(scratch, kept, ignored);
            std::printf("the returns are kept in %s\n", kept.c_str());
        }
        BatchFolder::TearDown();
    }

    // Added to every command that goes through batch(). Set it before every_road, which also
    // chooses the options of the screens by whether it is empty.
    std::vector<std::string> whole_dollar_flags;

    // Takes a copy of the arguments, so the caller's list does not gain the flags.
    Result batch(std::vector<std::string> args)
    {
        args.insert(args.end(), whole_dollar_flags.begin(), whole_dollar_flags.end());
        return run(args);
    }

    // Imports the JSON, dropping a line or a form the program refuses
    // (values the generator does not know to be wrong) until it takes it.
    bool import_random(json doc, const std::string& name, json& taken)
    {
        static const std::regex line_refused(R"(\(entry (\d+)\), line (\d+))");
        // Each refusal removes one line and tries again. Forms stay in place, so entry numbers and
        // parent links remain right. Running out of attempts returns false without a message, and
        // the count check in every_road then fails.
        for (int attempt = 0; attempt < 40; ++attempt) {
            write(name + ".json", doc.dump());
            Result r = batch({"import", name + ".json", "-q"});
            if (r.status == 0) {
                taken = doc;
                return true;
            }
            std::smatch m;
            if (!std::regex_search(r.err, m, line_refused)) {
                ADD_FAILURE() << "refused: " << r.err;
                return false;
            }
            const std::size_t entry = std::stoul(m[1]);
            const int index = std::stoi(m[2]);
            // The JSON entry of that list entry: the lists are in the same order.
            json& lines = doc["forms"][entry]["lines"];
            bool dropped = false;
            for (std::size_t k = 0; k < lines.size(); ++k)
                if (lines[k]["index"] == index) {
                    lines.erase(k);
                    dropped = true;
                    break;
                }
            // Without this stop the same document would be sent again unchanged.
            if (!dropped) {
                ADD_FAILURE() << "refused for a line it was not given: " << r.err;
                return false;
            }
        }
        return false;
    }

    // Each road works on a copy with its own prefix (S, T, E, J, O), so no road reads what another
    // has saved. An ASSERT that fails leaves the whole function, and the remaining returns go
    // unchecked.
    void every_road(unsigned seed, int count)
    {
        Generator generator(seed);
        std::vector<std::string> names;
        std::map<std::string, std::string> settled;
        std::size_t forms_made = 0;
        for (int k = 0; k < count; ++k) {
            const std::string name = "R" + std::to_string(k);
            json taken;
            if (!import_random(generator.make_return(), name, taken)) continue;
            names.push_back(name);
            // The reference for all roads. The save time is taken out because each road saves at a
            // different moment.
            settled[name] = without_save_time(read(name + ".NY1"));
            forms_made += taken["forms"].size();
        }
        ASSERT_EQ(names.size(), static_cast<std::size_t>(count));
        RecordProperty("forms", static_cast<int>(forms_made));

        std::vector<std::string> recalc_jobs = {"recalc", "-q", "-j", "4"};
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const std::string expected = settled[name];
            // Taken from the file as import wrote it, before the recalc below saves over it.
            const std::string stripped = without_calculated_lines(read(name + ".NY1"));

            // Calculating again changes nothing.
            ASSERT_EQ(batch({"recalc", "-q", name + ".NY1"}).status, 0);
            EXPECT_SAME_FILE(without_save_time(read(name + ".NY1")), expected, "recalc is not a fixed point");

            // recalc of the stripped file.
            write("S" + name + ".NY1", stripped);
            ASSERT_EQ(batch({"recalc", "-q", "S" + name + ".NY1"}).status, 0);
            EXPECT_SAME_FILE(without_save_time(read("S" + name + ".NY1")), expected, "recalc");

            // show of both gives one line of figures.
            write("T" + name + ".NY1", stripped);
            // The T copy is not recalculated on disk, so show, and later export, must fill in the
            // missing lines themselves.
            Result shown = batch({"show", name + ".NY1"});
            Result shown_stripped = batch({"show", "T" + name + ".NY1"});
            // Compared from the first tab on, since the text before it can differ with the file
            // name. Both outputs must contain a tab, or substr throws.
            EXPECT_EQ(shown.out.substr(shown.out.find('\t')), shown_stripped.out.substr(shown_stripped.out.find('\t')));

            // The screens: loaded (the header asks for the recalculation)
            // and saved with F2.
            e2e::Session screens;
            screens.write_file(name + ".NY1", stripped);
            // The screens are not started through batch(), so the whole-dollar choice has to reach
            // them in the options file, written before the run.
            if (!whole_dollar_flags.empty()) screens.write_file("RE91.OPT", "FY2YY\r\n");
            e2e::RunResult run = screens.run("12<Enter><F2><F2>2<Esc><Esc><Esc>");
            EXPECT_EQ(run.status, 0);
            EXPECT_SAME_FILE(without_save_time(screens.read_file(name + ".NY1")), expected, "load and F2");

            // Export and import of the stripped file.
            Result exported = batch({"export", "T" + name + ".NY1", "-o", "E" + name + ".json"});
            ASSERT_EQ(exported.status, 0) << exported.err;
            Result imported = batch({"import", "E" + name + ".json", "-q"});
            ASSERT_EQ(imported.status, 0) << imported.err;
            EXPECT_SAME_FILE(without_save_time(read("E" + name + ".NY1")), expected, "export and import");

            // Printing the settled and the stripped file gives one print.
            std::filesystem::create_directories(folder + "/p1");
            std::filesystem::create_directories(folder + "/p2");
            // The same file name in two folders, so a name on the page could not make the prints
            // differ.
            write("p1/" + name + ".NY1", read(name + ".NY1"));
            write("p2/" + name + ".NY1", stripped);
            ASSERT_EQ(batch({"print", "-q", "p1/" + name + ".NY1", "--printer", "p1/{name}.prn"}).status, 0);
            ASSERT_EQ(batch({"print", "-q", "p2/" + name + ".NY1", "--printer", "p2/{name}.prn"}).status, 0);
            EXPECT_TRUE(read("p1/" + name + ".prn") == read("p2/" + name + ".prn")) << "print";

            // Only prepared here. The J files are recalculated together after the loop, so that
            // four workers have several returns to share.
            write("J" + name + ".NY1", stripped);
            recalc_jobs.push_back("J" + name + ".NY1");
        }

        // Workers, and one process for every file.
        ASSERT_EQ(batch(recalc_jobs).status, 0);
        std::vector<std::string> imports_one = {"import", "-q"};
        std::vector<std::string> imports_jobs = {"import", "-q", "-j", "4"};
        for (const std::string& name : names) {
            EXPECT_SAME_FILE(without_save_time(read("J" + name + ".NY1")), settled[name], name + ": recalc -j 4");
            // The JSON is the last one written by import_random, the version that was accepted.
            // The O copy gives the run with workers output files of its own.
            write("O" + name + ".json", read(name + ".json"));
            imports_one.push_back(name + ".json");
            imports_jobs.push_back("O" + name + ".json");
        }
        ASSERT_EQ(batch(imports_one).status, 0);
        ASSERT_EQ(batch(imports_jobs).status, 0);
        for (const std::string& name : names) {
            EXPECT_SAME_FILE(without_save_time(read(name + ".NY1")), settled[name], name + ": import in one process");
            EXPECT_SAME_FILE(without_save_time(read("O" + name + ".NY1")), settled[name], name + ": import -j 4");
        }
    }
};

// An unset or empty variable gives the fallback. Text that does not start with a number gives seed
// 0.
unsigned seed_of(unsigned fallback)
{
    const char* text = std::getenv("RE91_RANDOM_SEED");
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

TEST_F(RandomRoads, EveryRoadGivesTheSameFigures) { every_road(seed_of(1991), 16); }

TEST_F(RandomRoads, EveryRoadGivesTheSameFiguresInWholeDollars)
{
    whole_dollar_flags = {"--whole-dollars", "yes"};
    // One is added so that a seed from the environment gives this test other returns than the one
    // above: with 7 set, that test uses 7 and this one 8.
    every_road(seed_of(1992) + 1, 8);
}

}  // namespace
