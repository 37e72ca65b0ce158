// Bad input through the virtual printer: our own printouts cut at every
// length and mutated, and streams of random bytes, in every language. The
// interpreter must finish, keep within its limits and place nothing off the
// sheet; the text and PDF renderings must take whatever it made.
#include <filesystem>
#include <random>

#include <unistd.h>

#include "platform/backends.h"
#include "vprinter_fixture.h"

namespace {

using namespace vprinter_test;

const PrinterModel all_models[] = {PrinterModel::epson9, PrinterModel::epson24, PrinterModel::ibm9,
                                   PrinterModel::ibm24,  PrinterModel::laserjet, PrinterModel::deskjet};

TEST(VprinterRobust, TruncatedPrintouts) {
    for (PrinterModel model : all_models) {
        std::string printout = sample_printout(model, 1);
        for (std::size_t length = 0; length <= printout.size(); length += 3) {
            Document document = interpret(printout.substr(0, length), model);
            check_sound(document);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(VprinterRobust, MutatedPrintouts) {
    std::mt19937 random(1991);
    for (PrinterModel model : all_models) {
        std::string printout = sample_printout(model, 2);
        for (int round = 0; round < 300; ++round) {
            Document document = interpret(mutate(printout, random), model);
            check_sound(document);
            if (round % 50 == 0) check_text(document);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(VprinterRobust, RandomBytes) {
    std::mt19937 random(12);
    for (PrinterModel model : all_models) {
        for (int round = 0; round < 8; ++round) {
            std::string junk(64 * 1024, '\0');
            for (char& ch : junk) ch = static_cast<char>(random());
            Document document = interpret(junk, model);
            check_sound(document);
            check_text(document);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// Streams made to ask for too much: pages without end, a macro that runs
// itself, an overlay that ejects, lengths far past the stream's end.
TEST(VprinterRobust, Limits) {
    std::string form_feeds(20000, '\x0c');
    for (PrinterModel model : all_models) {
        Document document = interpret(form_feeds, model);
        EXPECT_EQ(document.pages.size(), 5000u);
        EXPECT_TRUE(document.truncated);
    }
    const std::string pcl_cases[] = {
        stream("{ESC}&f1y0XAB{ESC}&f1y3X{ESC}&f1y2X{ESC}&f1X{ESC}&f1y2X"),
        stream("{ESC}&f2y0X{FF}{ESC}E{ESC}&l0H{ESC}&f1X{ESC}&f2y4XA{FF}"),
        stream("{ESC}*b999999999W"),
        stream("{ESC}&p99999999999999999999X"),
        stream("{ESC}*c99999999a99999999b0P{ESC}&a-99999999R{ESC}*p99999999X"),
        stream("{ESC}&l0D{ESC}&k0H") + std::string(5000, 'x') + std::string(5000, '\n'),
        stream("{ESC}*c1000000000000P{ESC}&k1000000000000S{ESC}&l-99999999999A{ESC}(s0.0000001H\tA\tB"),
    };
    for (const std::string& bytes : pcl_cases) check_sound(interpret(bytes, PrinterModel::laserjet));
    const std::string dot_cases[] = {
        stream("{ESC}*\x28\xff\xff"), stream("{ESC}K\xff\xff"), stream("{ESC}3{NUL}") + std::string(10000, '\n') + "A",
        stream("{ESC}C{NUL}\xff") + std::string(3000, '\n'), stream("{ESC}D") + std::string(500, '\x05'),
        stream("{ESC}.\x01\x0a\x0a\x18\xff\xff") + std::string(100, '\x80'),
    };
    for (const std::string& bytes : dot_cases) {
        check_sound(interpret(bytes, PrinterModel::epson24));
        check_sound(interpret(bytes, PrinterModel::ibm9));
    }
}

// The PDF writer takes a mutated document as well as a good one.
TEST(VprinterRobust, PdfOfJunk) {
    std::mt19937 random(7);
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("re91-vprinter-junk-" + std::to_string(::getpid()) + ".pdf");
    for (PrinterModel model : {PrinterModel::epson9, PrinterModel::laserjet}) {
        Document document = interpret(mutate(sample_printout(model, 1), random), model);
        std::string error;
        EXPECT_TRUE(write_pdf(document, path.string(), &error)) << error;
        EXPECT_GT(std::filesystem::file_size(path), 0u);
    }
    std::filesystem::remove(path);
}

}  // namespace
