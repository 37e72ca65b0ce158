// The virtual printer: pages per second for a resident return of every
// supporting form and 40 statements, printed in draft on an Epson 9-pin and
// in laser mode on a LaserJet, laid out, and written as text and as PDF.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "forms/forms.h"
#include "platform/platform.h"
#include "print/print.h"
#include "shell/shell.h"
#include "vprinter/vprinter.h"

namespace {


// Each benchmark takes a print job's byte stream from printout(), which prints the return through
// the program's own print path into a capturing port. The streams live in static strings, so the
// benchmarks of one printer type share a single print run. The job is fetched before the timing
// loop, so the figures cover interpreting and rendering but not calculating or printing the
// return.
constexpr int statements = 40;

// A port whose printer keeps what it is sent.
class Capture final : public platform::printer::Sink {
public:
    explicit Capture(std::string* bytes) : bytes_(bytes) {}
    bool ready() override { return true; }
    bool open() override {
        // Opening starts the stream afresh, so the string holds only what was written since the
        // last open.
        bytes_->clear();
        return true;
    }
    bool write(const uint8_t* bytes, std::size_t count) override {
        bytes_->append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }
    bool close() override { return true; }
    std::string describe() const override { return "capture"; }

private:
    std::string* bytes_;
};

// The job's bytes as the port gets them: type '1' draft or type '5' laser.
const std::string& printout(char type) {
    // Every type other than '1' shares the second string, so a third printer type would need a
    // string of its own.
    static std::string draft, laser;
    std::string& bytes = type == '1' ? draft : laser;
    // An empty string marks a job not printed yet.
    if (!bytes.empty()) return bytes;
    bench::build_resident_return(0);
    // The first build is there to be counted: last_form_index starts at 0, so a last index of 16
    // gives a base of 17, and the second build is asked for 57.
    int base = return_list.last_form_index + 1;
    bench::build_resident_return(base + statements);
    settings.printer_type = type;
    settings.main_form_mode = type == '1' ? '1' : '3';
    settings.other_form_mode = type == '1' ? '1' : '3';
    settings.print_selection = '1';
    settings.print_to_file = 'N';
    settings.forms_data_file = 'N';
    settings.pause_each_page = 'N';
    settings.copies = '1';
    settings.collate = 'Y';
    settings.printer_port = '1';
    load_driver();
    // The sink only borrows the string, which is static and so outlives it.
    platform::printer::map_port(0, std::make_unique<Capture>(&bytes));
    print_current_return();
    platform::printer::unmap_all_ports();
    return bytes;
}

vprinter::PrinterModel model(char type) { return vprinter::model_of_printer_type(type); }

void report(benchmark::State& state, std::size_t pages) {
    state.counters["pages"] = static_cast<double>(pages);
    // The rate counter multiplies the pages of one pass by the iterations and divides by the time:
    // 60 pages, 100 passes and 2 seconds give 3000.
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LayOut(benchmark::State& state, char type) {
    const std::string& bytes = printout(type);
    std::size_t pages = 0;
    for (auto _ : state) {
        vprinter::Document document = vprinter::interpret(bytes, model(type));
        pages = document.pages.size();
        // Keeps the compiler from dropping a layout nobody reads.
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    report(state, pages);
}

void BM_Text(benchmark::State& state, char type) {
    const std::string& bytes = printout(type);
    std::size_t pages = 0;
    for (auto _ : state) {
        vprinter::Document document = vprinter::interpret(bytes, model(type));
        std::string text = vprinter::render_text(document);
        pages = document.pages.size();
        benchmark::DoNotOptimize(text);
    }
    report(state, pages);
}

void BM_Pdf(benchmark::State& state, char type) {
    const std::string& bytes = printout(type);
    // The process id keeps benchmarks running at the same time from writing to one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("re91-bench-" + std::to_string(::getpid()) + ".pdf")).string();
    std::size_t pages = 0;
    for (auto _ : state) {
        vprinter::Document document = vprinter::interpret(bytes, model(type));
        std::string error;
        if (!vprinter::write_pdf(document, path, &error)) state.SkipWithError(error.c_str());
        pages = document.pages.size();
    }
    // Each pass writes to the same path, so one removal outside the timed loop is enough.
    std::filesystem::remove(path);
    report(state, pages);
}

BENCHMARK_CAPTURE(BM_LayOut, draft_epson9, '1')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayOut, laser_laserjet, '5')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Text, draft_epson9, '1')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Text, laser_laserjet, '5')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pdf, draft_epson9, '1')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pdf, laser_laserjet, '5')->Unit(benchmark::kMillisecond);

}  // namespace
