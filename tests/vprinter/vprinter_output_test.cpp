// The virtual printer's pages as files: the PDF read back with pdftotext
// (skipped where poppler-utils is missing) and `re91 render` as a user runs it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vprinter_fixture.h"
#include "tests/support/shell_command.h"

namespace {

using namespace vprinter_test;
namespace fs = std::filesystem;

// Turns sample printouts into PDF and text, by calling write_pdf here and by running the re91
// program in a shell, then reads the files back to see that the words survived. Each test works in
// a fresh temporary directory that SetUp makes and TearDown removes. Output of outside tools comes
// in through run; pdf_pages cuts that of pdftotext into pages and lines, and has_line searches one
// page. The checks that need a poppler tool ask have first and are skipped without it.
class VprinterOutput : public ::testing::Test {
protected:
    // Stays empty if SetUp fails; TearDown still runs then, and removing an empty path deletes
    // nothing.
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in place, so this must be a writable
        // array, and dir can take it only after the call.
        char pattern[] = "/tmp/re91-vprinter-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static bool have(const char* tool) {
        // The shell's own lookup is used, with its output discarded; a status of zero means the
        // tool is on the PATH.
        std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    // Standard output of a shell command, and its exit status.
    static std::string run(const std::string& command, int* status = nullptr) {
        test_support::ShellResult result = test_support::run_shell(command);
        // A caller that cares only for the output passes no status.
        if (status) *status = result.status;
        return result.out;
    }
    void write(const fs::path& path, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a command started next reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        // A file that cannot be opened yields an empty string, just like an empty file, so callers
        // look for expected text in the result.
        text << in.rdbuf();
        return text.str();
    }
    // The lines of each page of a PDF as pdftotext lays them out.
    static std::vector<std::vector<std::string>> pdf_pages(const fs::path& pdf) {
        // The layout option keeps words that stand side by side on one output line, which has_line
        // depends on.
        std::string text = run("pdftotext -layout '" + pdf.string() + "' -");
        std::vector<std::vector<std::string>> pages(1);
        std::string line;
        for (char ch : text) {
            // pdftotext ends a page with a form feed, so the page after it is opened at once, even
            // when no more text follows.
            if (ch == '\f') {
                if (!line.empty()) pages.back().push_back(line);
                line.clear();
                pages.emplace_back();
            } else if (ch == '\n') {
                pages.back().push_back(line);
                line.clear();
            } else {
                line += ch;
            }
        }
        // Drops the page opened by the last form feed: "a\n\fb\n\f" leaves a, b and an empty third
        // page, and two are returned. No output at all gives no pages.
        if (pages.back().empty() && line.empty()) pages.pop_back();
        return pages;
    }
    // Both pieces must be on the same line, in either order. They match as substrings, so "2
    // Wages" is also found in row 12 and only the value pins down the row.
    static bool has_line(const std::vector<std::string>& lines, const std::string& start, const std::string& value) {
        for (const std::string& line : lines)
            if (line.find(start) != std::string::npos && line.find(value) != std::string::npos) return true;
        return false;
    }
};

// Each sheet is one PDF page; its words and values come back on their lines.
TEST_F(VprinterOutput, PdfHoldsThePagesText) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // One model from each family of codes that sample_printout writes: Epson, IBM and HP.
    for (PrinterModel model : {PrinterModel::epson9, PrinterModel::ibm24, PrinterModel::laserjet}) {
        SCOPED_TRACE(static_cast<int>(model));
        Document document = interpret(sample_printout(model, 3), model);
        // The sample ends its last page in a form feed too, which must not add a fourth sheet.
        ASSERT_EQ(document.pages.size(), 3u);
        fs::path pdf = dir / "out.pdf";
        std::string error;
        ASSERT_TRUE(write_pdf(document, pdf.string(), &error)) << error;
        auto pages = pdf_pages(pdf);
        // Fatal on a mismatch, because the loop below indexes three pages.
        ASSERT_EQ(pages.size(), 3u);
        for (int page = 0; page < 3; ++page) {
            EXPECT_TRUE(has_line(pages[page], "IT-201", "Page " + std::to_string(page + 1)));
            // Amounts are 1000 plus 37 times the row index from zero: row 2 has index 1 and gives
            // 1037, row 50 has index 49 and gives 2813. Neither index is a multiple of 5, which
            // would print the bold 12,345.67 instead.
            EXPECT_TRUE(has_line(pages[page], "2 Wages, salaries, tips", "1037.00"));
            EXPECT_TRUE(has_line(pages[page], "50 Wages, salaries, tips", "2813.00"));
            // The sample's box-drawing bytes b3, c4 and d9 must come back as their Unicode
            // characters.
            EXPECT_TRUE(has_line(pages[page], "\u2502", "\u2500\u2500\u2500\u2518"));
        }
    }
}

// Bold and italic text is drawn in the bold and oblique faces, also when
// it is the first text of the file.
TEST_F(VprinterOutput, FacesOfTheAttributes) {
    if (!have("pdffonts")) GTEST_SKIP() << "pdffonts (poppler-utils) is not installed";
    struct FaceCase {
        std::string bytes;
        const char* face;
    };
    const FaceCase cases[] = {
        {stream("{ESC}EBOLD"), "DejaVuSansMono-Bold"},
        {stream("{ESC}4ITALIC"), "DejaVuSansMono-Oblique"},
        {stream("PLAIN"), "DejaVuSansMono"},
    };
    for (const FaceCase& c : cases) {
        fs::path pdf = dir / "face.pdf";
        std::string error;
        ASSERT_TRUE(write_pdf(interpret(c.bytes, PrinterModel::epson9), pdf.string(), &error)) << error;
        std::string fonts = run("pdffonts '" + pdf.string() + "'");
        // An embedded subset is listed as a tag, a plus and the face name. The blank after the
        // name matters: without it the plain face would also match its Bold and Oblique variants.
        EXPECT_NE(fonts.find(std::string("+") + c.face + " "), std::string::npos) << c.face << "\n" << fonts;
    }
}

TEST_F(VprinterOutput, EmptyStreamGivesOneBlankPage) {
    fs::path pdf = dir / "blank.pdf";
    std::string error;
    // Written before pdfinfo is looked for, so this much is tested even where poppler is missing.
    ASSERT_TRUE(write_pdf(interpret(std::string(), PrinterModel::epson9), pdf.string(), &error)) << error;
    if (!have("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    std::string info = run("pdfinfo '" + pdf.string() + "'");
    std::size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos);
    // Skips the six characters of "Pages:"; atoi passes over the blanks that pad the number.
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), 1);
}

TEST_F(VprinterOutput, WriteFailureIsReported) {
    std::string error;
    // The folder "missing" is never created, so the output file cannot be opened.
    EXPECT_FALSE(write_pdf(interpret(std::string("A"), PrinterModel::epson9), (dir / "missing" / "x.pdf").string(), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(VprinterOutput, RenderCommand) {
    const std::string program = RE91_PROGRAM;
    fs::path stream_file = dir / "SMITH.LDT";
    write(stream_file, sample_printout(PrinterModel::laserjet, 2));
    int status = -1;

    run(program + " render '" + stream_file.string() + "' --printer-type 5 -o '" + (dir / "out.txt").string() + "'", &status);
    EXPECT_EQ(status, 0);
    std::string text = read(dir / "out.txt");
    EXPECT_EQ(text.find("=== page 1 ===\n"), 0u);
    EXPECT_NE(text.find("=== page 2 ===\n"), std::string::npos);
    // Row 2 has neither a rule nor bold text. The four blanks before 1037.00 are the one after the
    // vertical bar and the three before the amount.
    EXPECT_NE(text.find("\n  2 Wages, salaries, tips \u2502    1037.00\u2500\u2500\u2500\u2518\n"), std::string::npos);

    // Without -o the text goes to standard output; type 1 reads the HP
    // codes as Epson would, so the page looks different but is still a page.
    std::string out = run(program + " render '" + stream_file.string() + "' --printer-type 1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.find("=== page 1 ===\n"), 0u);

    if (have("pdftotext")) {
        // The option is spelled with an equals sign here and with a blank above; both must work.
        // The extension of the output file selects PDF or text.
        run(program + " render '" + stream_file.string() + "' --printer-type=5 -o '" + (dir / "out.pdf").string() + "'", &status);
        EXPECT_EQ(status, 0);
        auto pages = pdf_pages(dir / "out.pdf");
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_TRUE(has_line(pages[1], "IT-201", "Page 2"));
        // No partial file may be left beside the finished PDF.
        EXPECT_FALSE(fs::exists(dir / "out.pdf.part"));
    }

    struct Bad {
        std::string arguments;
        int status;
    };
    // Status 2 is for a command line that cannot be used: no stream, an unknown type, extension or
    // option. Status 1 is for files that cannot be read or written.
    const Bad bad[] = {
        {"render", 2},
        {"render '" + stream_file.string() + "' --printer-type 7", 2},
        {"render '" + stream_file.string() + "' -o out.doc", 2},
        {"render '" + stream_file.string() + "' --colour", 2},
        {"render '" + (dir / "none.ldt").string() + "'", 1},
        {"render '" + stream_file.string() + "' -o '" + (dir / "no" / "x.pdf").string() + "'", 1},
    };
    for (const Bad& b : bad) {
        run(program + " " + b.arguments + " 2>/dev/null", &status);
        EXPECT_EQ(status, b.status) << b.arguments;
    }

    // A stream past the page limit: the pages up to it are written, and the
    // exit status and a message say the rest was left out.
    fs::path long_stream = dir / "LONG.LDT";
    // Each form feed asks for a page, so this is five more than the 5000 allowed.
    write(long_stream, std::string(5005, '\f'));
    // The text goes to the file, so with standard error joined in, the captured output holds the
    // messages.
    std::string said = run(program + " render '" + long_stream.string() + "' -o '" + (dir / "long.txt").string() +
                           "' 2>&1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("the rest is left out"), std::string::npos) << said;
    EXPECT_NE(said.find("cut short"), std::string::npos) << said;
    EXPECT_NE(read(dir / "long.txt").find("=== page 5000 ==="), std::string::npos);
}

}  // namespace
