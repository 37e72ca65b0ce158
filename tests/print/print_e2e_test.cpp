// Printing as a user does it, through the real program headless: F7 in the
// editor, the print options, a printer that is not ready, main menu "2" on
// a batch of saved returns with a damaged one, Esc in the middle of a job.
// The print file here is a small hand-written one in the program's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>

#include "tests/e2e/harness.h"

namespace {

// A page with the first name at column 3, and a page end.
const std::string form_1_file =
    std::string("//1\xe4" "1\xdf\x03\xe1") + '\0' + "\xdd\xf0//2\xe4" "1DATA\xdd\xf0";

class PrintE2E : public ::testing::Test {
protected:
    e2e::Session session;
    std::string sink() const { return "LPT1=" + session.drive_c() + "/OUT.PRN"; }
    void SetUp() override { session.write_file("IT201.P91", form_1_file); }
    // A return with this first name saved under this name.
    void save_return(const std::string& first_name, const std::string& name) {
        const e2e::RunResult r =
            session.run("11" + first_name + "<Tab><F2><Tab>" + name + "<Tab>x<Enter><Esc><Esc>");
        ASSERT_EQ(r.status, 0) << r.stderr_text;
        ASSERT_TRUE(session.file_exists(name + ".NY1"));
    }
};

TEST_F(PrintE2E, F7PrintsTheReturnInMemoryToThePort) {
    const e2e::RunResult r =
        session.run("11ANN<Tab><F7><dump>3<dump><Esc>Y<Esc><Esc>", {"--printer", sink()});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    ASSERT_GE(r.screens.size(), 2u);
    EXPECT_TRUE(r.screens[0].contains("PRINT MENU"));
    EXPECT_TRUE(r.screens[0].contains("Draft; Substitute"));
    const std::string out = session.read_file("OUT.PRN");
    EXPECT_EQ(out.substr(0, 5), "  ANN");
    EXPECT_EQ(out.back(), '\f');
    // The editor is back on its form.
    EXPECT_TRUE(r.screens[1].contains("ANN"));
}

TEST_F(PrintE2E, ThePrintOptionsSendTheJobToThePrintFile) {
    // Field 6 of the options: print to a file; the unnamed return is "TAX".
    const e2e::RunResult r = session.run(
        "11ANN<Tab><F7>2<Tab><Tab><Tab><Tab><Tab>Y<Esc>3<Esc>Y<Esc><Esc>", {"--printer", sink()});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_FALSE(session.file_exists("OUT.PRN"));
    EXPECT_EQ(session.read_file("TAX.LDT").substr(0, 5), "  ANN");
}

TEST_F(PrintE2E, APrinterThatIsNotReadyIsReportedAndEscCancels) {
    const e2e::RunResult r =
        session.run("11ANN<Tab><F7>3<dump><Esc><Esc>Y<Esc><Esc>", {"--printer", "LPT1="});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_NE(r.screens[0].text(24).find("Printer not ready. Correct and press any key."),
              std::string::npos);
    // A command that is not there is no more ready.
    const e2e::RunResult piped = session.run("11ANN<Tab><F7>3<dump><Esc><Esc>Y<Esc><Esc>",
                                             {"--printer", "LPT1=|re91-no-such-printer"});
    ASSERT_EQ(piped.status, 0) << piped.stderr_text;
    EXPECT_NE(piped.screens[0].text(24).find("Printer not ready"), std::string::npos);
}

TEST_F(PrintE2E, ACommandGetsTheWholeJob) {
    const std::string out = session.drive_c() + "/PIPED.PRN";
    const e2e::RunResult r = session.run("11ANN<Tab><F7>3<Esc>Y<Esc><Esc>",
                                         {"--printer", "LPT1=|tr A-Z a-z > " + out});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_EQ(session.read_file("PIPED.PRN").substr(0, 5), "  ann");
}

TEST_F(PrintE2E, ABatchPrintsAroundADamagedReturn) {
    save_return("AAA", "A");
    save_return("CCC", "C");
    session.write_file("B.NY1", "\x07junk that is no return file");
    const e2e::RunResult r = session.run("2+++<Enter>3<Esc>", {"--printer", sink()});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    const std::string out = session.read_file("OUT.PRN");
    const std::size_t a = out.find("AAA"), c = out.find("CCC");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, c);  // one job, in list order
}

// A batch is one job for the port, but the virtual printer's folder gets a
// PDF for each return, named after it; a file keeps the whole batch, and
// its bytes are the returns' bytes one after another.
TEST_F(PrintE2E, ABatchMakesAPdfForEachReturn) {
    save_return("AAA", "A");
    save_return("BBB", "B");
    save_return("CCC", "C");
    const e2e::RunResult r = session.run("2+++<Enter>3<dump><Esc>", {"--printer", "LPT1=pdf:"});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    std::vector<std::string> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(session.drive_c() + "/PRINTS"))
        pdfs.push_back(entry.path().filename().string());
    std::sort(pdfs.begin(), pdfs.end());
    ASSERT_EQ(pdfs.size(), 3u);
    EXPECT_EQ(pdfs[0].substr(0, 2), "A-");
    EXPECT_EQ(pdfs[1].substr(0, 2), "B-");
    EXPECT_EQ(pdfs[2].substr(0, 2), "C-");
    EXPECT_EQ(r.screens[0].text(24, 3, 32), "Printed to C:\\PRINTS (3 files)") << r.screens[0].all();

    std::string alone;
    for (const char* name : {"A", "B", "C"}) {
        const e2e::RunResult one = session.run(std::string("2") + name + "<Enter>3<Esc>", {"--printer", sink()});
        ASSERT_EQ(one.status, 0) << one.stderr_text;
        alone += session.read_file("OUT.PRN");
    }
    const e2e::RunResult all = session.run("2+++<Enter>3<Esc>", {"--printer", sink()});
    ASSERT_EQ(all.status, 0) << all.stderr_text;
    EXPECT_EQ(session.read_file("OUT.PRN"), alone);
}

// Laser mode chosen with the default Epson type: nothing is printed, and
// the message line says why.
TEST_F(PrintE2E, LaserModeOnADotMatrixPrinterPrintsNothing) {
    save_return("AAA", "A");
    save_return("BBB", "B");
    const e2e::RunResult r = session.run("2++<Enter>23<Esc>3<dump><Esc>", {"--printer", "LPT1=pdf:"});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_EQ(r.screens[0].text(24, 3, 53), "Laser forms need a LaserJet or DeskJet printer type")
        << r.screens[0].all();
    EXPECT_FALSE(std::filesystem::exists(session.drive_c() + "/PRINTS") &&
                 !std::filesystem::is_empty(session.drive_c() + "/PRINTS"));
    // Said before the printer is looked at: the setup is what to mend.
    for (const char* keys : {"2++<Enter>23<Esc>3<dump><Esc>", "11ANN<Tab><F7>23<Esc>3<dump><Esc>Y<Esc><Esc>"}) {
        const e2e::RunResult off = session.run(keys, {"--printer", "LPT1="});
        ASSERT_EQ(off.status, 0) << off.stderr_text;
        EXPECT_EQ(off.screens[0].text(24, 3, 53), "Laser forms need a LaserJet or DeskJet printer type")
            << keys << "\n" << off.screens[0].all();
    }
}

TEST_F(PrintE2E, EscDuringAFormStopsTheJobAndTheBatch) {
    save_return("AAA", "A");
    save_return("CCC", "C");
    // The sixth look for a key comes before the page end of the first form.
    const e2e::RunResult r = session.run("2++<Enter>3<dump><Esc-job:6><Esc>", {"--printer", sink()});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    const std::string out = session.read_file("OUT.PRN");
    EXPECT_EQ(out.substr(0, 5), "  AAA");
    EXPECT_EQ(out.find('\f'), std::string::npos);
    EXPECT_EQ(out.find("CCC"), std::string::npos);
    // The dump just before the Esc shows the job at work.
    EXPECT_TRUE(r.screens[0].contains("Printing page 1 of"));
}

TEST_F(PrintE2E, AMissingPrintFileEndsTheJobWithItsMessage) {
    // Graphic mode, which only an options file can ask for, has no print
    // files.
    session.write_file("RE91.OPT", "D14NN1YNYYNN1Y\n");
    const e2e::RunResult r = session.run("11ANN<Tab><F7><dump>3<dump><Esc>Y<Esc><Esc>", {"--printer", sink()});
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_TRUE(r.screens[0].contains("Graphic; Substitute"));
    EXPECT_NE(r.screens[1].text(24).find("Print file for form not found"), std::string::npos);
    EXPECT_EQ(session.read_file("OUT.PRN"), "");
}

}  // namespace
