// The "pdf:" port sink: jobs laid out into PDF files in a folder (a new file
// for every job, never over an earlier one) or into one file each job
// replaces, in the language the print job named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/platform/temp_drive.h"
#include "vprinter/vprinter.h"

namespace {

namespace printer = platform::printer;

namespace fs = std::filesystem;

class PdfSink : public temp_drive::TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        vprinter::register_sink_kind();
        printer::unmap_all_ports();
        vprinter::reset_sink_state();
        platform::set_fixed_clock(true, {1992, 4, 15}, {9, 30, 5});
    }
    void TearDown() override {
        printer::unmap_all_ports();
        vprinter::reset_sink_state();
        platform::set_fixed_clock(false, {1991, 1, 1}, {0, 0, 0});
        TempDrive::TearDown();
    }
    void map(const std::string& text) {
        std::string error;
        ASSERT_TRUE(printer::map_port(0, text, error)) << error;
    }
    bool job(const std::string& bytes) {
        if (!printer::open_job(0)) return false;
        bool written = printer::write_job(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return printer::close_job(0) && written;
    }
    static std::set<std::string> names(const fs::path& folder) {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
        return out;
    }
    static std::string slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(PdfSink, DefaultFolderOnDriveC) {
    map("pdf:");
    EXPECT_EQ(printer::port_description(0), "PDF files in C:\\PRINTS");
    EXPECT_EQ(printer::port_status(0), printer::status_ready);
    vprinter::set_job_details('1', "SMITH");
    ASSERT_TRUE(job("\x1b@Hello\r\n\x0c"));
    EXPECT_EQ(vprinter::take_job_file(), "C:\\PRINTS\\SMITH-19920415-093005.pdf");
    EXPECT_EQ(vprinter::take_job_file(), "");  // told once
    ASSERT_TRUE(fs::exists(root / "PRINTS" / "SMITH-19920415-093005.pdf"));

    // Another job in the same second, and a file someone left under the next
    // name: neither earlier file is touched.
    std::ofstream(root / "PRINTS" / "SMITH-19920415-093005-2.pdf") << "mine";
    vprinter::set_job_details('1', "SMITH");
    ASSERT_TRUE(job("Again\x0c"));
    EXPECT_EQ(vprinter::take_job_file(), "C:\\PRINTS\\SMITH-19920415-093005-3.pdf");
    EXPECT_EQ(slurp(root / "PRINTS" / "SMITH-19920415-093005-2.pdf"), "mine");
    EXPECT_EQ(names(root / "PRINTS"), (std::set<std::string>{"SMITH-19920415-093005.pdf",
                                                             "SMITH-19920415-093005-2.pdf",
                                                             "SMITH-19920415-093005-3.pdf"}));
}

TEST_F(PdfSink, FolderAndFileKinds) {
    fs::path folder = root / "out";
    map("pdf:" + folder.string() + "/");
    EXPECT_EQ(printer::port_status(0), printer::status_ready);  // made when the job opens
    vprinter::set_job_details('5', "a b/c");
    ASSERT_TRUE(job("\x1b" "E" "Hello\x0c"));
    EXPECT_EQ(names(folder), std::set<std::string>{"ABC-19920415-093005.pdf"});
    EXPECT_EQ(vprinter::take_job_file(), (folder / "ABC-19920415-093005.pdf").string());

    fs::path file = root / "job.pdf";
    map("pdf:" + file.string());
    EXPECT_EQ(printer::port_description(0), "PDF file " + file.string());
    ASSERT_TRUE(job("first\x0c"));
    ASSERT_TRUE(job("second\x0c"));
    EXPECT_TRUE(fs::exists(file));
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_NE(entry.path().filename().string().rfind(".re91-job", 0), 0u) << entry.path();

    std::string error;
    EXPECT_FALSE(printer::map_port(1, "pdf:" + (root / "job.txt").string(), error));
    EXPECT_FALSE(error.empty());
    // A folder that cannot be made is a printer that is not ready.
    map("pdf:" + (root / "missing" / "deeper").string() + "/");
    EXPECT_EQ(printer::port_status(0), printer::status_not_ready);
    EXPECT_FALSE(printer::open_job(0));
}

TEST_F(PdfSink, AJobThatPrintsNothingMakesNoFile) {
    map("pdf:");
    vprinter::set_job_details('1', "SMITH");
    ASSERT_TRUE(job(""));
    ASSERT_TRUE(job("\x1b@\x1b" "E"));  // codes, but no sheet
    EXPECT_EQ(vprinter::take_job_file(), "");
    EXPECT_TRUE(!fs::exists(root / "PRINTS") || fs::is_empty(root / "PRINTS"));
}

// A job of several returns: where each begins is told to the port; a
// folder gets a file for each return that ejected a sheet, named after it,
// and a named file the whole job.
TEST_F(PdfSink, AFileForEachReturnOfAJob) {
    auto batch = [&](const std::vector<std::pair<std::string, std::string>>& returns) {
        vprinter::set_job_details('1', returns.front().first);
        if (!printer::open_job(0)) return false;
        for (const auto& [name, bytes] : returns) {
            printer::start_document(0, name);
            if (!printer::write_job(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return false;
        }
        return printer::close_job(0);
    };
    map("pdf:");
    ASSERT_TRUE(batch({{"AAA", "\x1b@First\r\n\x0c"}, {"BBB", "\x1b@"}, {"CCC", "\x1b@Third\x0cmore\x0c"}}));
    EXPECT_EQ(names(root / "PRINTS"),
              (std::set<std::string>{"AAA-19920415-093005.pdf", "CCC-19920415-093005.pdf"}));
    EXPECT_EQ(vprinter::take_job_file(), "C:\\PRINTS (2 files)");
    EXPECT_NE(slurp(root / "PRINTS" / "CCC-19920415-093005.pdf").find("/Count 2"), std::string::npos);

    fs::path file = root / "batch.pdf";
    map("pdf:" + file.string());
    ASSERT_TRUE(batch({{"AAA", "First\x0c"}, {"CCC", "Third\x0c"}}));
    EXPECT_NE(slurp(file).find("/Count 2"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "PRINTS" / "AAA-19920415-093005-2.pdf"));
}

TEST_F(PdfSink, DefaultFolderNeedsDriveC) {
    map("pdf:");
    platform::dos::map_drive('C', "");
    EXPECT_EQ(printer::port_status(0), printer::status_not_ready);
}

// The language comes from the printer type the job named; a job that named
// none is read as PCL when it has PCL's sequences.
TEST_F(PdfSink, LanguageOfTheJob) {
    EXPECT_EQ(vprinter::guess_model("\x1b" "E\x1b&l6DText"), vprinter::PrinterModel::laserjet);
    EXPECT_EQ(vprinter::guess_model("\x1b@\x1b" "EBold\x1b" "F"), vprinter::PrinterModel::epson9);
    EXPECT_EQ(vprinter::guess_model(""), vprinter::PrinterModel::epson9);
}

}  // namespace
