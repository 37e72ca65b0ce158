// The options file as the running program sees it: written at exit on a
// first run, taken over from the federal program, kept byte for byte across
// a run, and its colours visible on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../e2e/harness.h"

namespace {

using e2e::RunResult;
using e2e::Session;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The default file of a program in the directory, colour display.
std::string default_file(const std::string& directory) {
    return "A" + directory + "\r\nB" + directory + "\r\nC" + directory +
           "\r\n"
           "D11NN1YNYYNN1Y\r\n"
           "E01071507111103001515\r\n"
           "FN2YY\r\n"
           "G" + blanks(40) + "\r\nH   \r\nI   \r\nJ \r\nK" + blanks(11) + "\r\nL" + blanks(30) +
           "\r\nM" + blanks(30) + "\r\nN" + blanks(20) + "\r\nO" + blanks(10) + "\r\nP" + blanks(11) +
           "\r\nQ" + blanks(6) + "\r\nR" + blanks(12) + "\r\nS11\r\nT  \r\nU" + blanks(30) +
           "\r\nVD" + blanks(110) + "\r\nX" + directory + "\r\n";
}

TEST(OptionsE2E, FirstRunFromItsDirectoryWritesTheDefaults) {
    Session session;
    std::filesystem::create_directories(session.drive_c() + "/NYTAX");
    RunResult run = session.run("<Esc>", {"--dir", "C:\\NYTAX"});
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(session.read_file("NYTAX/RE91.OPT"), default_file("C:\\NYTAX"));
    EXPECT_FALSE(session.file_exists("NYTAX/RE91.$$$"));
}

TEST(OptionsE2E, MonochromeFirstRunWritesTheMonoColours) {
    Session session;
    RunResult run = session.run("<Esc>", {"--mono"});
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_NE(session.read_file("RE91.OPT").find("\r\nE00071507071500071515\r\n"), std::string::npos);
}

TEST(OptionsE2E, FirstRunTakesOverTheFederalSettings) {
    Session session;
    std::filesystem::create_directories(session.drive_c() + "/TABUL91");
    session.write_file("TABUL91/fed91.opt",
                       "BC:\\FEDDATA\r\nD14YNYYNYYNN2N\r\nFYN\r\nKFED PREPARER\r\nW junk\r\n");
    RunResult run = session.run("<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const std::string file = session.read_file("RE91.OPT");
    EXPECT_EQ(file.find("AC:\\FEDDATA\r\nBC:\\\r\nCC:\\\r\nD11YNYYNYYNN2N\r\n"), 0u) << file;
    EXPECT_NE(file.find("\r\nFYNYY\r\n"), std::string::npos) << file;
    // K holds eleven characters: the longer federal text is cut.
    EXPECT_NE(file.find("\r\nKFED PREPARE\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\r\nXC:\\TABUL91\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("\r\nW"), std::string::npos) << file;
}

TEST(OptionsE2E, SavedSettingsSurviveARunByteForByte) {
    Session session;
    const std::string saved =
        "AC:\\FED                  \r\nBC:\\RETURNS\r\nCC:\\\r\nD22YN2NYNNYY3N\r\n"
        "E00141507121103001510\r\nFY1NN\r\nG\x1b" "E" + blanks(38) + "\r\nH 12\r\nI-3 \r\nJY\r\n"
        "K123-45-6789\r\nLJOHN Q PUBLIC\r\nM12 MAIN ST\r\nNALBANY\r\nO12207\r\nP\r\nQ\r\nR\r\n"
        "S52\r\nTNY\r\nUJANE Q PUBLIC                 \r\nVD" + blanks(110) + "\r\nXC:\\TABUL91\r\n";
    session.write_file("RE91.OPT", saved);
    RunResult run = session.run("<Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(session.read_file("RE91.OPT"), saved);
}

TEST(OptionsE2E, ColoursOfTheFileShowOnTheScreen) {
    // Background 9 is the blue of background 1, not a blinking black.
    Session session;
    auto menu_attrs = [&session](const std::string& colour_line) {
        session.write_file("RE91.OPT", colour_line + "\r\n");
        RunResult run = session.run("<dump><Esc>", {}, true);
        EXPECT_EQ(run.status, 0) << run.stderr_text;
        return run.screens.empty() || run.screens[0].attrs.size() < 25 ? std::string() : run.screens[0].attrs[22];
    };
    const std::string blue = menu_attrs("E01071507111103001515");
    const std::string bright_blue = menu_attrs("E09071507111103001515");
    const std::string red = menu_attrs("E04071507111103001515");
    ASSERT_EQ(blue.size(), 160u);
    EXPECT_EQ(bright_blue, blue);
    EXPECT_NE(red, blue);
    EXPECT_NE(blue.find("17"), std::string::npos) << blue;
    EXPECT_NE(red.find("47"), std::string::npos) << red;
}

// A file that lacks lines keeps the defaults of what it lacks: it is read
// over the defaults, and written back whole.
TEST(OptionsE2E, MissingLinesKeepTheirDefaults) {
    const std::string defaults = default_file("C:\\");
    auto without_line = [&defaults](char letter) {
        const std::size_t at = defaults.find(std::string("\n") + letter) + 1;
        return defaults.substr(0, at) + defaults.substr(defaults.find('\n', at) + 1);
    };
    const std::string red_colours = "E04071507111103001515";
    struct Case {
        std::string file;
        std::string written;
    } cases[] = {
        {red_colours + "\r\n", [&] {
             std::string out = defaults;
             out.replace(out.find("E01071507111103001515"), red_colours.size(), red_colours);
             return out;
         }()},
        {without_line('E'), defaults},
        {without_line('F'), defaults},
        {without_line('B') , defaults},
        {"", defaults},
    };
    for (const Case& c : cases) {
        Session session;
        session.write_file("RE91.OPT", c.file);
        RunResult run = session.run("<dump><Esc>", {}, true);
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        EXPECT_EQ(session.read_file("RE91.OPT"), c.written) << c.file;
        // Never black on black.
        EXPECT_NE(run.screens[0].attrs[22], std::string(160, '0')) << c.file;
    }
}

// A file of only line E: auto-advance stays on, so typing a full field moves on.
TEST(OptionsE2E, FileOfOnlyColoursKeepsAutoAdvance) {
    Session session;
    session.write_file("RE91.OPT", "E01071507111103001515\r\n");
    Session fresh;
    const std::string keys = "111234567890123<dump><Esc>Y<Esc><Esc>";
    RunResult with_file = session.run(keys);
    RunResult without = fresh.run(keys);
    ASSERT_EQ(with_file.status, 0) << with_file.stderr_text;
    ASSERT_EQ(without.status, 0) << without.stderr_text;
    EXPECT_EQ(with_file.screens[0].all(), without.screens[0].all());
}

// --mono wins over the file's colours for the run, and the file keeps them.
TEST(OptionsE2E, MonoFlagWinsOverTheFileForTheRun) {
    Session session;
    const std::string file = default_file("C:\\");
    session.write_file("RE91.OPT", file);
    RunResult mono = session.run("<dump><Esc>", {"--mono"}, true);
    ASSERT_EQ(mono.status, 0) << mono.stderr_text;
    Session first_run;
    RunResult mono_default = first_run.run("<dump><Esc>", {"--mono"}, true);
    EXPECT_EQ(mono.screens[0].attrs, mono_default.screens[0].attrs);
    EXPECT_EQ(mono.screens[0].attrs[22].find("17"), std::string::npos);
    EXPECT_EQ(session.read_file("RE91.OPT"), file);
}

}  // namespace
