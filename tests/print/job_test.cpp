// Print jobs and the attaching statements on a return in memory, with small
// hand-written print files: the print order, copies collated or not, the
// statements' pages, the ".LDT" print file, a missing print file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "form_lines.h"
#include "editor/editor_state.h"
#include "forms/forms.h"
#include "print_fixture.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace print_test {
namespace {

// Builds a small return in memory before each test, runs print jobs on it and compares what
// reaches the printer port, the print file or the screen. SetUp() fills the main form and attaches
// one estimate form and two statements; the tests then change the shared settings and print. job()
// gives the port's output of one whole job, and pages() shortens it to names such as "F1 S3 E".
// Tests that call print_return() themselves follow it with close_print_output(), and read the
// result code: 1 when the job ran, 27 when it ended early.
class Jobs : public PrintFixture {
protected:
    // Entry numbers given by attach(), -1 until SetUp() has run. Tests pass them to make_current()
    // and use them as indexes into the print selection.
    int estimate = -1;
    int statements[2] = {-1, -1};

    void SetUp() override {
        PrintFixture::SetUp();
        // Each file has a section "//1" and a section "//2" with different text, so the output
        // shows which one was printed. The literals are split after \xe4 because a hex escape
        // takes in every hex digit that follows, here the "1".
        write_c("IT201.P91", "//1\xe4" "1FORM1\xdd\xf0//2\xe4" "1DATA1\xdd\xf0");
        write_c("ESTPAY.P91", "//1\xe4" "1EST\xdd\xf0//2\xe4" "1ESTDATA\xdd\xf0");
        select_form(1);
        set_text(lines::f01::first_name, "ANN");
        set_text(lines::f01::last_name, "LEE");
        set_text(lines::f01::ssn, "123-45-6789");
        estimate = attach(8, 0, 110);
        for (int i = 0; i < 2; ++i) {
            // The texts and amounts below go into the copy just attached, so they must be set
            // before the next attach(). Amounts are in cents: 150000 prints as 1,500.00.
            statements[i] = attach(7, 0, 23);
            set_text(lines::f07::heading, i == 0 ? "WAGES" : "BANKS");
            set_text(lines::f07::title, "Line 1");
            set_text(lines::f07::description_1, i == 0 ? "ACME" : "BANK");
            set_amount(lines::f07::amount_1, 150000 + i);
            set_amount(lines::f07::total, 150000 + i);
        }
        // Attaching moved the current entry; the tests expect to start on the main form, entry 0.
        make_current(0);
        // Nine bytes: the name padded with blanks to eight, and the closing zero. Print files of
        // this return are then named LEE.LDT.
        std::memcpy(return_file.return_file_name, "LEE     ", 9);
    }
    // Replaces any earlier content. The stream is a temporary, so the file is flushed and closed
    // when the statement ends and a job can read it at once.
    void write_c(const char* name, const std::string& bytes) {
        std::ofstream(std::filesystem::path(drive_c) / name, std::ios::binary) << bytes;
    }
    // A file that is missing gives an empty string, not an error.
    std::string read_c(const char* name) {
        std::ifstream in(std::filesystem::path(drive_c) / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The captured output grows from job to job, so it is emptied first. With a print file in use
    // the result is empty.
    std::string job() {
        printed.clear();
        print_current_return();
        return printed;
    }
};

// The pages of a job, each named by what it holds.
std::string pages(const std::string& out) {
    std::string names;
    std::size_t at = 0;
    while (at < out.size()) {
        // A page ends at a form feed; a last piece without one still counts as a page.
        std::size_t end = out.find('\f', at);
        if (end == std::string::npos) end = out.size();
        const std::string page = out.substr(at, end - at);
        // The order matters: "EST" is also found inside "ESTDATA", so the longer text is tried
        // first. A statement page is numbered by its rules of 80 "=": 240 of them give S3. Unknown
        // text, or an empty page from a stray form feed, becomes "?" and so fails the comparison.
        std::string name = page.find("Other Supporting") != std::string::npos
                               ? "S" + std::to_string(std::count(page.begin(), page.end(), '=') / 80)
                           : page.find("FORM1") != std::string::npos   ? "F1"
                           : page.find("ESTDATA") != std::string::npos ? "ED"
                           : page.find("EST") != std::string::npos     ? "E"
                           : page.find("DATA1") != std::string::npos   ? "D1"
                           : page == "|" ? "" : "?";
        if (!name.empty()) names += names.empty() ? name : " " + name;
        at = end + 1;
    }
    return names;
}

// With 'Y' each page is repeated before the next one starts; with 'N' the whole set is printed and
// then started again. Zero copies print nothing.
TEST_F(Jobs, CopiesAndCollation) {
    struct Case {
        char copies;
        char collate;
        char forms_data_file;
        const char* pages;
    };
    // S3: the two statements on one page: the header's rule and each one's.
    const Case table[] = {
        {'1', 'Y', 'N', "F1 S3 E"},
        {'2', 'Y', 'N', "F1 F1 S3 S3 E E"},
        {'2', 'N', 'N', "F1 S3 E F1 S3 E"},
        {'0', 'N', 'N', ""},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(1, c.copies) + c.collate);
        settings.copies = c.copies;
        settings.collate = c.collate;
        EXPECT_EQ(pages(job()), c.pages);
    }
}

TEST_F(Jobs, ForFormsProgramsOneCopyGoesToThePrintFile) {
    settings.copies = '2';
    settings.forms_data_file = 'Y';
    job();
    EXPECT_EQ(printed, "");  // not the port
    // The job itself changes these two settings; the test set neither.
    EXPECT_EQ(settings.print_to_file, 'Y');
    EXPECT_EQ(settings.main_form_mode, '2');
    const std::string file = read_c("LEE.LDT");
    EXPECT_NE(file.find("DATA1"), std::string::npos);
    // First and last occurrence are the same, so the data is there once although two copies were
    // asked for.
    EXPECT_EQ(file.find("DATA1"), file.rfind("DATA1"));
    EXPECT_NE(file.find("\\\\N91STMT1"), std::string::npos);
}

TEST_F(Jobs, APrintFileHoldsTheLastJobOnly) {
    settings.print_to_file = 'Y';
    job();
    const std::string first = read_c("LEE.LDT");
    EXPECT_EQ(pages(first), "F1 S3 E");
    write_c("IT201.P91", "//1SHORT\xdd");
    settings.copies = '1';
    job();
    EXPECT_EQ(read_c("LEE.LDT").substr(0, 5), "SHORT");
    // A file that was appended to, or only overwritten at its start, could not be shorter than
    // before.
    EXPECT_LT(read_c("LEE.LDT").size(), first.size());
}

TEST_F(Jobs, APrintFileThatCannotBeCreatedEndsTheJob) {
    settings.print_to_file = 'Y';
    std::strcpy(settings.data_directory, "C:\\NO\\SUCH");
    EXPECT_EQ(print_return(), 27);
    EXPECT_EQ(close_print_output(), 1);
}

TEST_F(Jobs, AMissingPrintFileStopsTheJobAfterWhatPrinted) {
    std::filesystem::remove(std::filesystem::path(drive_c) / "ESTPAY.P91");
    platform::dos::map_drive('B', "");  // not among the program's files either
    // Takes screen rows and columns counted from 1, while cells count from 0: row(13, 26, 25)
    // reads cells[12][25] to cells[12][49].
    auto row = [](int r, int from, int count) {
        std::string text;
        for (int c = from - 1; c < from - 1 + count; ++c) text += static_cast<char>(platform::page().cells[r - 1][c].ch);
        return text;
    };
    EXPECT_EQ(print_return(), 27);
    close_print_output();
    // The pages before the missing file stay printed; only the estimate is absent.
    EXPECT_EQ(pages(printed), "F1 S3");
    EXPECT_EQ(row(13, 26, 25), "Error with    ESTPAY.P91 ");
    EXPECT_EQ(row(24, 3, 29), "Print file for form not found");
    // In laser mode the laser forms are missing.
    std::filesystem::remove(std::filesystem::path(drive_c) / "IT201.P91");
    settings.main_form_mode = '3';
    // Laser mode needs type '5' or '6'; with another type the job would be refused before it
    // looked for the form.
    settings.printer_type = '5';
    EXPECT_EQ(print_return(), 27);
    close_print_output();
    EXPECT_EQ(row(24, 3, 34), "Laser Forms Software not installed");
    // Graphic mode reads the "DOT" file of the form.
    settings.main_form_mode = '4';
    EXPECT_EQ(print_return(), 27);
    close_print_output();
    EXPECT_EQ(row(13, 26, 26), "Error with    DOTIT201.P91");
}

TEST_F(Jobs, LaserModeOnADotMatrixPrinterDoesNotStart) {
    auto message = [] {
        std::string text;
        for (int c = 2; c < 53; ++c) text += static_cast<char>(platform::page().cells[23][c].ch);
        return text;
    };
    for (char type : {'1', '2', '3', '4', '5', '6'}) {
        for (char main_mode : {'1', '3'}) {
            SCOPED_TRACE(std::string("type ") + type + " main mode " + main_mode);
            settings.printer_type = type;
            settings.main_form_mode = main_mode;
            // One of the two modes is laser in every case, so laser for the main form alone or for
            // the other forms alone is enough to refuse the job.
            settings.other_form_mode = main_mode == '1' ? '3' : '1';
            printed.clear();
            // A message left from the case before would otherwise pass for this one's.
            clear_message_line();
            const bool hp = type == '5' || type == '6';
            EXPECT_EQ(print_return(), hp ? 1 : 27);
            close_print_output();
            EXPECT_EQ(printed.empty(), !hp) << "the port was opened";
            EXPECT_EQ(message() == "Laser forms need a LaserJet or DeskJet printer type", !hp) << message();
        }
    }
    // Data for a forms program is never laser: it prints whatever the type.
    settings.printer_type = '1';
    settings.main_form_mode = '3';
    settings.forms_data_file = 'Y';
    EXPECT_EQ(print_return(), 1);
    close_print_output();
}

// A printer that becomes ready after so many looks at its port.
class LatePrinter final : public platform::printer::Sink {
public:
    explicit LatePrinter(int not_ready_looks) : left_(not_ready_looks) {}
    int looks = 0;
    bool ready() override {
        ++looks;
        // The count is compared before it is lowered: with 1, the first look fails and the second
        // succeeds.
        return left_-- <= 0;
    }
    bool open() override { return true; }
    bool write(const uint8_t*, std::size_t) override { return true; }
    bool close() override { return true; }
    std::string describe() const override { return "late"; }

private:
    int left_;
};

// Each key but Esc leads to one more look: three failed looks use up "a", "b" and the space, and
// the fourth succeeds. Esc returns 0 without looking again, even where the next look would have
// found the printer ready.
TEST_F(Jobs, PrinterNotReadyLooksAgainUntilEscOrReady) {
    struct Case {
        int not_ready_looks;
        const char* keys;
        int result;
        int looks;
    };
    const Case table[] = {
        {0, "", 1, 1},         // ready: no message, no key
        {1, "x", 1, 2},        // a key, then ready: the job goes on
        {3, "ab<Space>", 1, 4},
        {2, "x<Esc>", 0, 2},   // Esc cancels, however often it was tried
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.keys);
        auto sink = std::make_unique<LatePrinter>(c.not_ready_looks);
        // The port takes over ownership of the sink, so a plain pointer is kept to read the number
        // of looks while it stays mapped.
        LatePrinter* printer = sink.get();
        platform::printer::map_port(0, std::move(sink));
        std::string dumps, error;
        platform::set_backend(platform::make_script_backend(c.keys, &dumps, &error));
        int result = -1;
        try {
            result = check_printer_ready();
        } catch (const platform::KeysExhausted&) {
            ADD_FAILURE() << "the keys ran out";
        }
        // The script backend holds pointers to the strings of this pass, so it is removed before
        // they go out of scope.
        platform::set_backend(nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(printer->looks, c.looks);
    }
}

// Mode '2' takes section "//2" of the main form, hence D1. The estimate still gives E and not ED,
// though the other forms' mode is '2' as well.
TEST_F(Jobs, ModesPickTheSectionByTheFormsClass) {
    // Form 8 is a worksheet (kind Y): always drafted.
    settings.main_form_mode = '2';
    settings.other_form_mode = '2';
    EXPECT_EQ(pages(job()), "D1 S3 E");
}

TEST_F(Jobs, StatementPages) {
    job();
    std::vector<std::string> rows;
    std::istringstream in(printed);
    // Splitting at the line feed leaves the carriage return on each row, so the expected rows end
    // in "\r".
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    auto index_of = [&](const std::string& text) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == text) return static_cast<int>(i);
        return -1;
    };
    // Exactly 80 columns: 12 for the indented name, 52 blanks, 11 for the number and 5 blanks.
    const std::string names = "     ANN LEE" + blanks(52) + "123-45-6789" + blanks(5) + "\r";
    const int header = index_of("(1991)  Other Supporting Detail\r");
    // Must stop the test here: a header not found is -1, and the rows below are indexed from it.
    ASSERT_GE(header, 0);
    EXPECT_EQ(rows[header + 2], names);
    EXPECT_EQ(rows[header + 4], std::string(80, '=') + "\r");
    std::string pair = "     ACME";
    pair.resize(46, ' ');
    char amount[40];
    format_fixed(150000, amount, forms.line_defs[lines::f01::wages].width, 2);
    const int first_pair = [&] {
        // Looks for the description padded to column 46 at the very start of a row, since the
        // amount follows it.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].rfind(pair, 0) == 0) return static_cast<int>(i);
        return -1;
    }();
    ASSERT_GT(first_pair, header);
    EXPECT_NE(rows[first_pair].find("1,500.00"), std::string::npos);
    // Each statement: TOTAL and its rule.
    int totals = 0;
    for (const std::string& r : rows)
        if (r.rfind("     TOTAL", 0) == 0) ++totals;
    EXPECT_EQ(totals, 2);
    // A blank row stands between the last pair and the total, which puts the total two rows below
    // the pair.
    EXPECT_EQ(rows[first_pair + 1], blanks(80) + "\r");
    EXPECT_NE(rows[first_pair + 2].find("1,500.00"), std::string::npos);
}

TEST_F(Jobs, AFullStatementBreaksToANewPage) {
    // The second statement fills every pair of its three pages: after a
    // short first one, its page fills up in the middle of its pairs.
    make_current(statements[1]);
    int n = 0;
    // Lines go in pairs, a description and then its amount. The jumps from 33 to 36 and from 66 to
    // 69 pass over lines between the pages that are not pairs, leaving 15 pairs on each page, 45
    // in all.
    for (int d = lines::f07::description_1; d + 1 < 99; d += 2, ++n) {
        if (d == 33) d = 36;
        if (d == 66) d = 69;
        set_text(d, ("ITEM " + std::to_string(n)).c_str());
        set_amount(d + 1, 100 * (n + 1));
    }
    EXPECT_EQ(n, 45);
    make_current(0);
    const std::string out = job();
    auto count = [&](const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = 0; (at = out.find(text, at)) != std::string::npos; ++at) ++found;
        return found;
    };
    EXPECT_EQ(count("Other Supporting Detail"), 2u);
    EXPECT_EQ(count("BANKS"), 2u);  // its title lines again on the new page
    const std::size_t second_header = out.rfind("Other Supporting Detail");
    // The page broke before item 39 (the 58th line of the page).
    EXPECT_LT(out.find("ITEM 38"), second_header);
    EXPECT_GT(out.find("ITEM 39"), second_header);
    // The last pair is printed once, so the break neither drops nor repeats the end of the
    // statement.
    EXPECT_EQ(count("ITEM 44"), 1u);
    // The 11 characters before the heading: form feed, an empty line, then "(1991)" and two
    // blanks.
    EXPECT_EQ(out.substr(second_header - 11, 11), "\f\r\n(1991)  ");
}

TEST_F(Jobs, TheEditedCopyIsCurrentAgainAfterTheJob) {
    // Editing the first statement; the job leaves the last one current.
    make_current(statements[0]);
    const int first = forms.form_table[statement_form].current_copy;
    job();
    // Shows that the job did move to another copy; without this the check after
    // editor_after_print() would prove nothing.
    EXPECT_NE(forms.form_table[statement_form].current_copy, first);
    EditorLevel level;
    level.entry = statements[0];
    level.form = statement_form;
    editor_after_print(level);
    EXPECT_EQ(forms.form_table[statement_form].current_copy, first);
    // The line values must belong to the first statement again, not just the copy number.
    EXPECT_EQ(std::string(static_cast<const char*>(forms.line_defs[lines::f07::heading].value), 5), "WAGES");
}

// A printer that takes some bytes and then fails.
class FailingSink final : public platform::printer::Sink {
public:
    explicit FailingSink(std::size_t room) : room_(room) {}
    bool ready() override { return true; }
    bool open() override { return true; }
    // A write that does not fit is refused whole and uses up no room.
    bool write(const uint8_t*, std::size_t n) override {
        if (n > room_) return false;
        room_ -= n;
        return true;
    }
    bool close() override { return true; }
    std::string describe() const override { return "failing"; }
private:
    std::size_t room_;
};

TEST_F(Jobs, AFailedWriteEndsTheJobWithAMessage) {
    auto message = [] {
        std::string text;
        for (int c = 2; c < 50; ++c) text += static_cast<char>(platform::page().cells[23][c].ch);
        return text;
    };
    // The port fails in the middle of the main form.
    platform::printer::map_port(0, std::make_unique<FailingSink>(500));
    EXPECT_EQ(print_return(), 27);
    // Closing reports the failure as 0; when the print file could not be created at all it gives
    // 1.
    EXPECT_EQ(close_print_output(), 0);
    EXPECT_EQ(message().substr(0, 17), "Printer not ready");
    // The print file's disk fills up.
    clear_message_line();
    // Sends the output to disk, away from the failing port, which is still mapped.
    settings.print_to_file = 'Y';
    platform::dos::set_fault_plan({platform::dos::FaultOp::write, 1, ENOSPC, true});
    print_current_return();
    // Cleared right after the job so that the planned fault cannot hit later writes.
    platform::dos::clear_fault_plan();
    EXPECT_EQ(message().substr(0, 30), "Diskette error (probably full)");
    // The return in memory is untouched.
    make_current(0);
    EXPECT_EQ(std::string(static_cast<const char*>(forms.line_defs[lines::f01::first_name].value), 3), "ANN");
    // Entries 0 to 3: the main form, the estimate and the two statements.
    EXPECT_EQ(return_list.last_form_index, 3);
}

TEST_F(Jobs, PauseAfterEachPageWaitsForAKey) {
    settings.pause_each_page = 'Y';
    std::string dumps;
    // The script has two keys for three pages: the main form and the estimate each wait for one,
    // the statement page does not. A third wait would run out of keys and throw.
    platform::set_backend(platform::make_script_backend("<dump>x<dump>y", &dumps));
    EXPECT_EQ(pages(job()), "F1 S3 E");
    platform::set_backend(nullptr);
    EXPECT_NE(dumps.find("Ready to print PAGE 1 of Resident Income Tax Return"), std::string::npos);
    EXPECT_NE(dumps.find("Strike any when when ready..."), std::string::npos);
    EXPECT_NE(dumps.find("Ready to print PAGE 1 of Estimated"), std::string::npos);
}

TEST_F(Jobs, WithoutStatementsNoStatementPage) {
    settings.print_selection = '1';
    // Takes both statements out of the selection by blanking their marks, which the list below
    // then starts from.
    for (int k : statements) print_state.entry_selected[k] = ' ';
    // Selected forms only: the list of the return's forms is marked by hand.
    platform::set_backend(platform::make_script_backend("<Enter>"));
    settings.print_selection = '2';
    const std::string out = job();
    platform::set_backend(nullptr);
    EXPECT_EQ(pages(out), "F1");  // the first row only, no form feed for statements
}

}  // namespace
}  // namespace print_test
