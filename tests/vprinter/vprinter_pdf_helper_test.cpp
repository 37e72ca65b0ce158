// The PDF helper as the program runs it: the real re91-pdf draws the same
// PDF as cairo in this process, and every way a helper can fail (missing,
// not a program, its own reason, killed, a PDF cut short, input not taken,
// silence) comes back as one line that says it, with this process alive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "vprinter/internal.h"
#include "vprinter_fixture.h"

namespace {

using namespace vprinter_test;
namespace fs = std::filesystem;

class PdfHelper : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char pattern[] = "/tmp/re91-pdf-helper-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name, const std::string& text, mode_t mode) const {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), mode);
        return path.string();
    }
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) const {
        return file(name, "#!/bin/sh\n" + body + "\n", mode);
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// More than a pipe holds, both ways.
Document large_document() {
    return interpret(sample_printout(PrinterModel::laserjet, 30), PrinterModel::laserjet);
}

// A PDF without the date and time it was made.
std::string undated(const std::string& pdf) {
    return std::regex_replace(pdf, std::regex(R"(\(D:[0-9]{14}[^)]*\))"), "(D:date)");
}

TEST_F(PdfHelper, EveryFailureIsOneLineThatSaysIt) {
    fs::create_directory(dir / "folder");
    struct Case {
        const char* name;
        std::string helper;
        std::string error;  // {name} and {path}: the helper's
        int idle_limit_ms = pdf_helper_idle_limit_ms;
    };
    const Case cases[] = {
        {"missing", (dir / "none").string(), "the PDF helper {name} is missing ({path})"},
        {"missing folder", (dir / "none" / "re91-pdf").string(), "the PDF helper {name} is missing ({path})"},
        {"not executable", script("plain", "cat", 0644), "the PDF helper {name} is not executable ({path})"},
        {"a folder", (dir / "folder").string(), "the PDF helper {name} is not executable ({path})"},
        {"not a program", file("junk", "\x7f" "ELF junk", 0755), "the PDF helper {name} is not a program ({path})"},
        {"its own reason", script("reason", "cat >/dev/null\necho 're91-pdf: the disk is on fire' >&2\n"
                                            "echo 'and more' >&2\nexit 3"),
         "re91-pdf: the disk is on fire"},
        {"a status alone", script("status", "cat >/dev/null\nexit 4"), "the PDF helper {name} ended with status 4"},
        {"killed", script("killed", "cat >/dev/null\nkill -9 $$"), "the PDF helper {name} was ended by signal 9"},
        {"a PDF cut short", script("short", "cat >/dev/null\nprintf '%%PDF-1.5\\n1 0 obj\\n'"),
         "the PDF helper {name} gave a PDF cut short"},
        {"no PDF at all", script("empty", "cat >/dev/null"), "the PDF helper {name} gave a PDF cut short"},
        {"input not taken", script("deaf", "printf '%%PDF-1.5\\n%%%%EOF\\n'"), "the PDF helper {name} did not take the whole document"},
        {"silent", script("silent", "exec sleep 30"), "the PDF helper {name} did not answer for 300 ms", 300},
    };
    const Document document = large_document();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "left over";
        std::string error;
        EXPECT_FALSE(run_pdf_helper(c.helper, document, out, &error, c.idle_limit_ms));
        std::string want = c.error;
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{name}", fs::path(c.helper).filename()},
                                         {"{path}", c.helper}}) {
            const std::size_t at = want.find(key);
            if (at != std::string::npos) want.replace(at, key.size(), value);
        }
        EXPECT_EQ(error, want);
        EXPECT_TRUE(out.empty());
    }
}

// Ctrl-C at the terminal goes to the program's process group: the helper
// is in one of its own, and does not ignore SIGINT because this process
// does; the program's own mask and handlers are left as they were.
TEST_F(PdfHelper, TheHelperStartsApartFromTheProgramsSignals) {
    const std::string helper = script("group", "cat >/dev/null\nread -r line </proc/$$/stat\nset -- $line\n"
                                               "ignored=$(grep SigIgn /proc/$$/status | cut -f2)\n"
                                               "echo \"re91-pdf: group $5 pid $$ $ignored\" >&2\nexit 1");
    struct sigaction ignore {}, kept {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &kept);
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &old);
    std::string out;
    std::string error;
    EXPECT_FALSE(run_pdf_helper(helper, Document{}, out, &error));
    // The program's own mask and handlers are as they were.
    sigset_t now;
    ::pthread_sigmask(SIG_SETMASK, &old, &now);
    EXPECT_TRUE(sigismember(&now, SIGPIPE));
    ::sigaction(SIGINT, &kept, &ignore);
    EXPECT_EQ(ignore.sa_handler, SIG_IGN);

    int group = 0;
    int pid = 0;
    unsigned long long ignored_there = 0;
    ASSERT_EQ(std::sscanf(error.c_str(), "re91-pdf: group %d pid %d %llx", &group, &pid, &ignored_there), 3)
        << error;
    EXPECT_EQ(group, pid);
    EXPECT_NE(group, static_cast<int>(::getpgrp()));
    EXPECT_EQ(ignored_there & (1ull << (SIGINT - 1)), 0u) << error;
}

// The same pages, byte for byte but for the time of making.
TEST_F(PdfHelper, TheHelperDrawsWhatThisProcessDraws) {
    for (PrinterModel model : {PrinterModel::epson9, PrinterModel::laserjet}) {
        SCOPED_TRACE(static_cast<int>(model));
        const Document document = interpret(sample_printout(model, 100), model);
        std::string by_helper;
        std::string here;
        std::string error;
        ASSERT_TRUE(run_pdf_helper(RE91_PDF_HELPER, document, by_helper, &error)) << error;
        ASSERT_TRUE(render_pdf(document, here, &error)) << error;
        EXPECT_GT(by_helper.size(), 65536u);
        EXPECT_TRUE(undated(by_helper) == undated(here)) << by_helper.size() << " against " << here.size();
    }
    // No page: one blank one, as in this process.
    std::string blank;
    std::string error;
    ASSERT_TRUE(run_pdf_helper(RE91_PDF_HELPER, Document{}, blank, &error)) << error;
    std::string here;
    ASSERT_TRUE(render_pdf(Document{}, here, &error));
    EXPECT_TRUE(undated(blank) == undated(here));
}

// A document past the limits is the helper's to refuse: its reason comes
// back whole.
TEST_F(PdfHelper, TheHelpersReasonComesBack) {
    Document too_long;
    too_long.pages.assign(max_pages + 1, Page{inch, inch, 0, 0, 0, {}, {}});
    std::string out;
    std::string error;
    EXPECT_FALSE(run_pdf_helper(RE91_PDF_HELPER, too_long, out, &error));
    EXPECT_EQ(error, "re91-pdf: the document stream has 5001 pages, more than 5000");
}

// Run by hand, the helper takes a stream on standard input and nothing
// else: a damaged one gets one line and status 1, and no PDF.
TEST_F(PdfHelper, TheHelperRefusesDamagedInput) {
    const std::string whole = encode_document(interpret(sample_printout(PrinterModel::epson9, 2), PrinterModel::epson9));
    struct Case {
        const char* name;
        std::string input;
        std::string arguments;
        const char* error;
    };
    const Case cases[] = {
        {"cut short", whole.substr(0, whole.size() - 3), "",
         "re91-pdf: the document stream is cut short in page 2\n"},
        {"empty", "", "", "re91-pdf: the document stream is empty\n"},
        {"not a stream", "hello\n", "", "re91-pdf: the document stream does not start as a document of the virtual printer\n"},
        {"an argument", whole, " out.pdf",
         "re91-pdf: takes no arguments: it reads a document of the virtual printer on standard input and writes it "
         "as PDF on standard output\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = file("in", c.input, 0644);
        const std::string command = std::string(RE91_PDF_HELPER) + c.arguments + " <'" + in + "' >'" +
                                    (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(read(dir / "err"), c.error);
        EXPECT_EQ(read(dir / "out"), "");
    }
    const std::string in = file("in", whole, 0644);
    const std::string command =
        std::string(RE91_PDF_HELPER) + " <'" + in + "' >'" + (dir / "out").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read(dir / "out").rfind("%PDF-", 0), 0u);
}

}  // namespace
