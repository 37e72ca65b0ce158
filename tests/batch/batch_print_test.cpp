// re91 print: the same bytes the editor's F7 sends for the same return,
// one sink per return with {name}, and a printer that is not ready fails
// the file instead of waiting for a key.
#include <gtest/gtest.h>

#include <filesystem>

#include "../e2e/harness.h"
#include "batch_fixture.h"

namespace {

using batch_test::BatchFolder;
using batch_test::Result;

class BatchPrint : public BatchFolder {
protected:
    void SetUp() override
    {
        BatchFolder::SetUp();
        write_typed_returns();
        std::filesystem::create_directories(folder + "/out");
    }
};

TEST_F(BatchPrint, SendsWhatTheEditorsPrintSends)
{
    for (const char* name : {"RICH", "JOINT", "SHORT"}) {
        SCOPED_TRACE(name);
        // The screens: the return loaded from the return menu, F7, "print
        // all forms", out of the editor and the program.
        e2e::Session session;
        session.write_file(std::string(name) + ".NY1", batch_test::typed_returns().at(name));
        const std::string screen_output = folder + "/out/screens.prn";
        e2e::RunResult screens =
            session.run("12<Enter><F7>3<Esc><Esc><Esc>", {"--printer", "LPT1=" + screen_output});
        ASSERT_EQ(screens.status, 0) << screens.stderr_text;

        Result r = run({"print", std::string(name) + ".NY1", "--printer", "out/batch.prn"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string(name) + ".NY1: printed to LPT1", 0), 0u) << r.out;
        const std::string printed = read("out/batch.prn");
        EXPECT_GT(printed.size(), 1000u);
        EXPECT_EQ(printed, read("out/screens.prn"));
    }
}

TEST_F(BatchPrint, EachReturnToASinkOfItsOwnAndTheDamagedOneNamed)
{
    const std::string& rich = batch_test::typed_returns().at("RICH");
    write("DAMAGED.NY1", rich.substr(0, 200));
    const auto before = snapshot();
    Result r = run({"print", "-j", "3", "--printer", "out/{name}.prn", "SIMPLE.NY1", "DAMAGED.NY1",
                    "RICH.NY1", "SHORT.NY1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "DAMAGED.NY1: Error loading tax return: cut short in record 11 (form IT201 line 56)\n");
    for (const char* name : {"SIMPLE", "RICH", "SHORT"})
        EXPECT_GT(read(std::string("out/") + name + ".prn").size(), 1000u) << name;
    EXPECT_FALSE(exists("out/DAMAGED.prn"));
    // Draft and data-only print different pages of the same return.
    Result data = run({"print", "--mode", "data", "--printer", "out/data.prn", "RICH.NY1"});
    ASSERT_EQ(data.status, 0) << data.err;
    EXPECT_NE(read("out/data.prn"), read("out/RICH.prn"));
    auto after = snapshot();
    after.erase("out");
    auto expected = before;
    expected.erase("out");
    EXPECT_TRUE(after == expected) << "printing changed a return file";
}

// Form images are PCL: on the default Epson type laser mode prints nothing
// and fails each file with the reason.
TEST_F(BatchPrint, LaserModeOnADotMatrixPrinterFailsTheFile)
{
    Result r = run({"print", "--mode", "laser", "--printer", "out/{name}.prn", "SIMPLE.NY1", "RICH.NY1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "SIMPLE.NY1: Laser forms need a LaserJet or DeskJet printer type (print menu, printer setup)\n"
              "RICH.NY1: Laser forms need a LaserJet or DeskJet printer type (print menu, printer setup)\n");
    EXPECT_FALSE(exists("out/SIMPLE.prn"));
    EXPECT_FALSE(exists("out/RICH.prn"));
}

TEST_F(BatchPrint, APrinterThatIsNotReadyFailsTheFile)
{
    Result r = run({"print", "--printer", "LPT1=", "SIMPLE.NY1", "RICH.NY1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "SIMPLE.NY1: the printer on LPT1 (unmapped) is not ready\n"
              "RICH.NY1: the printer on LPT1 (unmapped) is not ready\n");
    Result bad = run({"print", "SIMPLE.NY1", "--copies", "0"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--copies wants a number from 1 to 9"), std::string::npos);
    // Several returns to one file would keep only the last.
    Result one_file = run({"print", "SIMPLE.NY1", "RICH.NY1", "--printer", "out/all.prn"});
    EXPECT_EQ(one_file.status, 2);
    EXPECT_NE(one_file.err.find("put {name} in it"), std::string::npos) << one_file.err;
    EXPECT_FALSE(exists("out/all.prn"));
    // The virtual printer's folder takes one PDF per job.
    Result pdfs = run({"print", "-j", "2", "SIMPLE.NY1", "RICH.NY1", "--printer", "pdf:out/pdf/"});
    ASSERT_EQ(pdfs.status, 0) << pdfs.err;
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder + "/out/pdf")) {
        EXPECT_EQ(read("out/pdf/" + e.path().filename().string()).rfind("%PDF", 0), 0u);
        ++count;
    }
    EXPECT_EQ(count, 2);
}

// A return's name is one word to a command however it is spelled: DOS
// allows "$", "(", ")" and more in a name, and none of it runs.
TEST_F(BatchPrint, AReturnsNameNeverRunsAsCode)
{
    const std::string& simple = batch_test::typed_returns().at("SIMPLE");
    for (const char* name : {"$(id)", "A'B", "X&Y", "$HOME"}) {
        SCOPED_TRACE(name);
        write(std::string(name) + ".NY1", simple);
        std::filesystem::remove_all(folder + "/out");
        std::filesystem::create_directories(folder + "/out");
        Result r = run({"print", std::string(name) + ".NY1", "--printer", "|cat > out/{name}.prn"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_GT(read(std::string("out/") + name + ".prn").size(), 1000u);
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder + "/out")) {
            (void)e;
            ++files;
        }
        EXPECT_EQ(files, 1);
    }
}

// Two returns of one name from two folders would print to one file: both
// are named and nothing prints, whatever the number of workers.
TEST_F(BatchPrint, TwoReturnsForOneFileAreRefusedBeforeAnyPrints)
{
    std::filesystem::create_directories(folder + "/a");
    std::filesystem::create_directories(folder + "/b");
    write("a/SMITH.NY1", batch_test::typed_returns().at("SIMPLE"));
    write("b/SMITH.NY1", batch_test::typed_returns().at("RICH"));
    for (const char* jobs : {"1", "2"}) {
        for (const char* sink : {"out/{name}.prn", "pdf:out/{name}.pdf"}) {
            SCOPED_TRACE(std::string(sink) + " -j " + jobs);
            Result r = run({"print", "-j", jobs, "--printer", sink, "a/SMITH.NY1", "b/SMITH.NY1"});
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find("a/SMITH.NY1 and b/SMITH.NY1"), std::string::npos) << r.err;
            EXPECT_FALSE(exists("out/SMITH.prn"));
            EXPECT_FALSE(exists("out/SMITH.pdf"));
        }
    }
    // Sinks that take one job after another take both.
    Result folder_sink = run({"print", "--printer", "pdf:out/pdf/", "a/SMITH.NY1", "b/SMITH.NY1"});
    EXPECT_EQ(folder_sink.status, 0) << folder_sink.err;
}

}  // namespace

namespace {

TEST_F(BatchPrint, SaysWhereTheJobWentAndHowACommandFailed)
{
    // The virtual printer's file, by its DOS path and its host path.
    Result r = run({"print", "SIMPLE.NY1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string dos = "SIMPLE.NY1: printed to C:\\PRINTS\\SIMPLE-19920415-093000.pdf";
    EXPECT_EQ(r.out.rfind(dos, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("(" + drive_c + "/PRINTS/SIMPLE-19920415-093000.pdf)"), std::string::npos) << r.out;
    // A command that ends badly is named with its exit status.
    r = run({"print", "SIMPLE.NY1", "--printer", "|cat >/dev/null; exit 3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "SIMPLE.NY1: the command cat >/dev/null; exit 3 ended with status 3\n");
}

}  // namespace
