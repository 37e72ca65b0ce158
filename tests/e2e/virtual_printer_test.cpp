// Printing to the virtual printer as a user does: a resident return typed,
// printed from the editor in draft on an Epson 9-pin and in laser mode on a
// LaserJet; LPT1 writes each job as its own PDF in C:\PRINTS.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "tests/support/shell_command.h"

namespace {

namespace fs = std::filesystem;

// The return: name, social security number, wages and interest.
const std::string typed = "11JOHN<Enter>SMITH<Enter>123456789<Enter><Alt-3>45000<Enter>1234.56<Enter>";
const std::string draft = "<F7>3<dump>";                     // type 1 and draft are the defaults
const std::string laser = "<F7>115Q23<Esc>3<dump>";          // type 5, main form in laser mode
const std::string quit = "<Esc>Y<Esc><Esc>";

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string command_output(const std::string& command) { return test_support::run_shell(command).out; }

// The pages of a PDF, each as its lines, as pdftotext lays them out.
std::vector<std::vector<std::string>> pdf_pages(const std::string& path) {
    std::string text = command_output("pdftotext -layout '" + path + "' -");
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (char ch : text) {
        if (ch == '\f') {
            pages.emplace_back();
        } else if (ch == '\n') {
            pages.back().push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

// The line of the page that holds the label, or empty.
std::string line_with(const std::vector<std::string>& page, const std::string& label) {
    for (const std::string& line : page)
        if (line.find(label) != std::string::npos) return line;
    return "";
}

void expect_values_on_their_lines(const std::vector<std::vector<std::string>>& pages) {
    ASSERT_FALSE(pages.empty());
    const auto& first = pages[0];
    EXPECT_NE(line_with(first, "Name").find("SMITH, JOHN"), std::string::npos);
    EXPECT_NE(line_with(first, "Your SSN").find("123456789"), std::string::npos);
    EXPECT_NE(line_with(first, "Wages, salaries, tips").find("45,000.00"), std::string::npos);
    EXPECT_NE(line_with(first, "Taxable interest income").find("1,234.56"), std::string::npos);
    EXPECT_NE(line_with(first, "Federal adjusted gross income").find("46,234.56"), std::string::npos);
    EXPECT_EQ(line_with(first, "Dividend income").find(".00"), std::string::npos);
}

TEST(VirtualPrinterE2E, DraftAndLaserJobsBecomePdfFiles) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    e2e::Session session;
    e2e::RunResult run = session.run(typed + draft + laser + quit);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_GE(run.screens.size(), 2u);
    // The user is told where each job went; the second job of the same
    // second gets a name of its own beside the first.
    EXPECT_EQ(run.screens[0].text(24, 3, 46), "Printed to C:\\PRINTS\\TAX-19920415-093000.pdf");
    EXPECT_EQ(run.screens[1].text(24, 3, 48), "Printed to C:\\PRINTS\\TAX-19920415-093000-2.pdf");

    const fs::path folder = fs::path(session.drive_c()) / "PRINTS";
    const std::string draft_pdf = (folder / "TAX-19920415-093000.pdf").string();
    const std::string laser_pdf = (folder / "TAX-19920415-093000-2.pdf").string();
    ASSERT_TRUE(fs::exists(draft_pdf));
    ASSERT_TRUE(fs::exists(laser_pdf));

    auto draft_pages = pdf_pages(draft_pdf);
    auto laser_pages = pdf_pages(laser_pdf);
    {
        SCOPED_TRACE("draft");
        expect_values_on_their_lines(draft_pages);
    }
    {
        SCOPED_TRACE("laser");
        expect_values_on_their_lines(laser_pages);
    }

    // One PDF page for each sheet the printer would eject: the same jobs
    // captured as bytes at the port hold as many form feeds.
    for (const auto& [jobs, pages] : {std::pair{draft, draft_pages.size()}, std::pair{laser, laser_pages.size()}}) {
        e2e::Session capture;
        const std::string stream = capture.drive_c() + "/lpt1.bin";
        // The second job's settings (type 5, laser) need the first to have run.
        std::string keys = typed + (jobs == laser ? draft + laser : draft) + quit;
        e2e::RunResult captured = capture.run(keys, {"--printer", "LPT1=" + stream});
        ASSERT_EQ(captured.status, 0) << captured.stderr_text;
        std::string bytes = capture.read_file("lpt1.bin");
        std::size_t form_feeds = 0;
        for (char ch : bytes) form_feeds += ch == '\f';
        EXPECT_EQ(pages, form_feeds);
        EXPECT_GE(pages, 2u);
    }
}

// Main menu "2": a saved return printed from the pick list is named after
// its file, and the message stays in sight over the main menu.
TEST(VirtualPrinterE2E, SavedReturnsFromTheMainMenu) {
    e2e::Session session;
    ASSERT_EQ(session.run("11JOHN<Tab><F2><Tab>MYRET<Tab>Test return<Enter><Esc><Esc>").status, 0);
    e2e::RunResult run = session.run("2+<Enter>3<dump><Esc>");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_FALSE(run.screens.empty());
    EXPECT_TRUE(run.screens[0].contains("MAIN MENU"));
    EXPECT_EQ(run.screens[0].text(24, 3, 48), "Printed to C:\\PRINTS\\MYRET-19920415-093000.pdf");
    EXPECT_TRUE(fs::exists(fs::path(session.drive_c()) / "PRINTS" / "MYRET-19920415-093000.pdf"));
}

// The print file a job writes with "Print to a file" is rendered from the
// command line into the same pages the port's PDF has.
TEST(VirtualPrinterE2E, RenderingAPrintFile) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    e2e::Session session;
    const std::string to_file = "<F7>2<Down><Down><Down><Down><Down>Y<Esc>3";
    e2e::RunResult run = session.run(typed + draft + to_file + quit);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_TRUE(session.file_exists("TAX.LDT"));

    const std::string ldt = session.drive_c() + "/TAX.LDT";
    const std::string pdf = session.drive_c() + "/TAX.pdf";
    command_output(std::string(RE91_PROGRAM) + " render '" + ldt + "' --printer-type 1 -o '" + pdf + "'");
    auto rendered = pdf_pages(pdf);
    expect_values_on_their_lines(rendered);
    auto printed = pdf_pages(session.drive_c() + "/PRINTS/TAX-19920415-093000.pdf");
    EXPECT_EQ(rendered, printed);
}

}  // namespace

namespace {

// A C:\PRINTS that is a link: one out of the drive's folder takes no job
// (the printer is not ready and nothing is written there); one that stays
// inside the drive is followed.
TEST(VirtualPrinterE2E, PrintsFolderLinkedOutOfTheDrive) {
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "link inside the drive" : "link out of the drive");
        e2e::Session session;
        const fs::path drive(session.drive_c());
        const fs::path outside = drive.parent_path() / (drive.filename().string() + "-outside");
        const fs::path target = inside ? drive / "JOBS" : outside;
        fs::create_directories(target);
        fs::create_directory_symlink(target, drive / "PRINTS");
        // Esc answers the not-ready message and cancels the job.
        e2e::RunResult run = session.run(typed + draft + (inside ? "" : "<Esc>") + quit);
        std::error_code ignored;
        const bool written = !fs::is_empty(target, ignored);
        fs::remove_all(outside, ignored);
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        ASSERT_GE(run.screens.size(), 1u);
        if (inside) {
            EXPECT_EQ(run.screens[0].text(24, 3, 46), "Printed to C:\\PRINTS\\TAX-19920415-093000.pdf");
            EXPECT_TRUE(written);
        } else {
            EXPECT_EQ(run.screens[0].text(24, 3, 47), "Printer not ready. Correct and press any key.");
            EXPECT_FALSE(written);
        }
    }
}

}  // namespace
