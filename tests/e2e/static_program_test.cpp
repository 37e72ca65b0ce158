// The program as one static executable, and printing to PDF through the
// helper re91-pdf as a user meets it: the program asks for no loader and no
// shared library (where the build links it static); it finds the helper
// beside itself and nowhere else (a copy of the program in a folder of its
// own, without the helper, fails each PDF job with the reason and writes no
// file); and a PDF printed through the helper reads as the one cairo draws
// in this process from the same job's bytes.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../vprinter/vprinter_fixture.h"
#include "harness.h"
#include "tests/support/shell_command.h"

namespace {

namespace fs = std::filesystem;

const std::string typed = "11JOHN<Enter>SMITH<Enter>123456789<Enter><Alt-3>45000<Enter>1234.56<Enter>";
const std::string saved = "<F2><Tab>SMITH<Tab>Smith return<Enter>";
const std::string quit = "<Esc>Y<Esc><Esc>";

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string pdf_text(const fs::path& pdf) {
    return test_support::run_shell("pdftotext -layout '" + pdf.string() + "' -").out;
}

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class PdfHelperE2E : public ::testing::Test {
protected:
    fs::path scratch;
    fs::path out;      // where the PDFs are asked for
    e2e::Session session;

    void SetUp() override {
        char pattern[] = "/tmp/re91-pdf-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch = pattern;
        out = scratch / "out";
        fs::create_directories(out);
        // A saved return: SMITH.NY1 on the session's drive C:.
        e2e::RunResult run = session.run(typed + saved + "<Esc><Esc><Esc>");
        ASSERT_EQ(run.status, 0) << run.stderr_text;
        ASSERT_TRUE(session.file_exists("SMITH.NY1"));
    }
    void TearDown() override { fs::remove_all(scratch); }

    // The program copied into a folder of its own, with nothing beside it.
    std::string lone_program() const {
        const fs::path bin = scratch / "bin";
        fs::create_directories(bin);
        fs::copy_file(RE91_PROGRAM, bin / "re91", fs::copy_options::overwrite_existing);
        return (bin / "re91").string();
    }

    // A program run in the drive C: folder, with that drive, the data and
    // a fixed clock (render: in the folder alone).
    Outcome run(const std::string& program, std::vector<std::string> args) const {
        const bool render = !args.empty() && args[0] == "render";  // it takes no drives
        args.insert(args.begin(), program);
        for (const std::string& a : {std::string("--drive"), "C=" + session.drive_c(), std::string("--drive"),
                                     std::string("B=") + RE91_DATA_DIR, std::string("--clock"),
                                     std::string("04/15/92 09:30")})
            if (!render) args.push_back(a);
        const fs::path out_path = scratch / "stdout.txt";
        const fs::path err_path = scratch / "stderr.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> raw;
            for (std::string& a : args) raw.push_back(a.data());
            raw.push_back(nullptr);
            if (::chdir(session.drive_c().c_str()) != 0) _exit(127);
            if (!std::freopen(out_path.c_str(), "w", stdout)) _exit(127);
            if (!std::freopen(err_path.c_str(), "w", stderr)) _exit(127);
            if (!std::freopen("/dev/null", "r", stdin)) _exit(127);
            ::execv(raw[0], raw.data());
            _exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out_path), slurp(err_path)};
    }
};

// The program headers of an ELF file: whether it names a loader, how many
// shared libraries its dynamic section asks for, and whether it is
// position-independent (loaded at an address chosen anew each run).
struct ElfFacts {
    bool interpreter = false;
    int needed = 0;
    bool position_independent = false;
};

void read_elf(const std::string& bytes, ElfFacts& facts) {
    facts = {};
    Elf64_Ehdr header;
    ASSERT_GE(bytes.size(), sizeof header);
    std::memcpy(&header, bytes.data(), sizeof header);
    ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
    ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
    facts.position_independent = header.e_type == ET_DYN;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr entry;
        const std::size_t at = header.e_phoff + std::size_t{i} * header.e_phentsize;
        ASSERT_LE(at + sizeof entry, bytes.size());
        std::memcpy(&entry, bytes.data() + at, sizeof entry);
        facts.interpreter = facts.interpreter || entry.p_type == PT_INTERP;
        if (entry.p_type != PT_DYNAMIC) continue;
        for (std::size_t d = 0; d + sizeof(Elf64_Dyn) <= entry.p_filesz; d += sizeof(Elf64_Dyn)) {
            Elf64_Dyn tag;
            ASSERT_LE(entry.p_offset + d + sizeof tag, bytes.size());
            std::memcpy(&tag, bytes.data() + entry.p_offset + d, sizeof tag);
            if (tag.d_tag == DT_NULL) break;
            if (tag.d_tag == DT_NEEDED) ++facts.needed;
        }
    }
}

TEST(StaticProgram, NeedsNoLoaderNorSharedLibrary) {
    if (!RE91_STATIC_LINK) GTEST_SKIP() << "this build links re91 with the C library shared (RE91_STATIC)";
    ElfFacts facts;
    read_elf(slurp(RE91_PROGRAM), facts);
    EXPECT_FALSE(facts.interpreter);
    EXPECT_EQ(facts.needed, 0);
    EXPECT_TRUE(facts.position_independent) << "linked static but at a fixed address";
    // The helper is the one linked with cairo.
    read_elf(slurp(RE91_PDF_HELPER), facts);
    EXPECT_TRUE(facts.interpreter);
    EXPECT_GT(facts.needed, 0);
}

TEST_F(PdfHelperE2E, WithoutTheHelperBesideItNoPdfIsWritten) {
    const std::string program = lone_program();
    const std::string helper = (fs::path(program).parent_path() / "re91-pdf").string();
    const std::string missing = "the PDF helper re91-pdf is missing (" + helper + ")";

    // The batch print and the render command fail with the reason.
    Outcome print = run(program, {"print", "SMITH.NY1", "--printer", "pdf:" + (out / "x.pdf").string()});
    EXPECT_EQ(print.status, 1);
    EXPECT_EQ(print.err, "SMITH.NY1: " + missing + "\n");
    session.write_file("job.prn", vprinter_test::sample_printout(vprinter::PrinterModel::laserjet, 2));
    Outcome render = run(program, {"render", "job.prn", "--printer-type", "5", "-o", (out / "y.pdf").string()});
    EXPECT_EQ(render.status, 1);
    EXPECT_EQ(render.err, "re91 render: cannot write " + (out / "y.pdf").string() + ": " + missing + "\n");
    EXPECT_TRUE(files_in(out).empty());

    // The print menu's job: the message line says it, C:\PRINTS has no file.
    const fs::path keys = scratch / "keys.txt";
    const fs::path screens = scratch / "screens.txt";
    std::ofstream(keys) << "12<Enter><F7>3<dump>" + quit;
    Outcome job = run(program, {"--keys", keys.string(), "--screen", screens.string()});
    EXPECT_EQ(job.status, 0) << job.err;
    // The message line holds its start.
    EXPECT_NE(slurp(screens).find("  the PDF helper re91-pdf is missing (/"), std::string::npos) << slurp(screens);
    EXPECT_TRUE(files_in(fs::path(session.drive_c()) / "PRINTS").empty());

    // A helper there that cannot run is said so; a PATH with the real one
    // in it changes nothing.
    fs::copy_file(RE91_PDF_HELPER, helper);
    fs::permissions(helper, fs::perms::owner_read | fs::perms::owner_write);
    const std::string path = fs::path(RE91_PDF_HELPER).parent_path().string() + ":" +
                             (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    ::setenv("PATH", path.c_str(), 1);
    print = run(program, {"print", "SMITH.NY1", "--printer", "pdf:" + (out / "x.pdf").string()});
    EXPECT_EQ(print.status, 1);
    EXPECT_EQ(print.err, "SMITH.NY1: the PDF helper re91-pdf is not executable (" + helper + ")\n");
    EXPECT_TRUE(files_in(out).empty());

    // With the helper beside it, the same copy prints.
    fs::permissions(helper, fs::perms::owner_all);
    print = run(program, {"print", "SMITH.NY1", "--printer", "pdf:" + (out / "x.pdf").string()});
    EXPECT_EQ(print.status, 0) << print.err;
    EXPECT_EQ(slurp(out / "x.pdf").rfind("%PDF-", 0), 0u);
}

// The job printed to a PDF and the same job's bytes captured in a file: the
// helper's PDF has the text cairo in this process draws from those bytes.
TEST_F(PdfHelperE2E, APrintedPdfReadsAsTheOneDrawnHere) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Outcome pdf = run(RE91_PROGRAM, {"print", "SMITH.NY1", "--printer", "pdf:" + (out / "helper.pdf").string()});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    Outcome bytes = run(RE91_PROGRAM, {"print", "SMITH.NY1", "--printer", (out / "job.prn").string()});
    ASSERT_EQ(bytes.status, 0) << bytes.err;
    const vprinter::Document document = vprinter::interpret(slurp(out / "job.prn"), vprinter::PrinterModel::epson9);
    std::string error;
    ASSERT_TRUE(vprinter::write_pdf(document, (out / "here.pdf").string(), &error)) << error;
    const std::string text = pdf_text(out / "helper.pdf");
    EXPECT_NE(text.find("SMITH, JOHN"), std::string::npos) << text;
    EXPECT_NE(text.find("45,000.00"), std::string::npos);
    EXPECT_EQ(text, pdf_text(out / "here.pdf"));

    // A PCL stream with rules and shading, through `re91 render`.
    session.write_file("laser.prn", vprinter_test::sample_printout(vprinter::PrinterModel::laserjet, 3));
    Outcome render = run(RE91_PROGRAM, {"render", "laser.prn", "--printer-type", "5", "-o",
                                        (out / "laser.pdf").string()});
    ASSERT_EQ(render.status, 0) << render.err;
    ASSERT_TRUE(vprinter::write_pdf(vprinter::interpret(session.read_file("laser.prn"), vprinter::PrinterModel::laserjet),
                                    (out / "laser-here.pdf").string(), &error))
        << error;
    const std::string laser = pdf_text(out / "laser.pdf");
    EXPECT_NE(laser.find("NEW YORK STATE"), std::string::npos) << laser;
    EXPECT_EQ(laser, pdf_text(out / "laser-here.pdf"));
}

}  // namespace
