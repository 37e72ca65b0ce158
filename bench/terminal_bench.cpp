// The terminal side's costs: decoding a burst of typed keys, and diffing and
// rendering a frame in which one menu row changed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/keys.h"

namespace {

void BM_DecodeKeyBurst(benchmark::State& state) {
    // Text, cursor keys, function keys and Alt keys, as a fast typist or a
    // paste sends them.
    std::string burst;
    for (int i = 0; i < 100; ++i) burst += "12345.67\t\x1b[B\x1bOP\x1b[21~\x1br\r";
    std::vector<platform::keys::KeyEvent> out;
    out.reserve(burst.size());
    for (auto _ : state) {
        platform::keys::Decoder d;
        out.clear();
        for (char b : burst) decoder_feed(d, static_cast<uint8_t>(b), 0, out);
        decoder_flush(d, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
    state.counters["keys"] = static_cast<double>(out.size());
}
BENCHMARK(BM_DecodeKeyBurst);

void BM_RenderMenuRowChange(benchmark::State& state) {
    platform::VideoPage page;
    for (int r = 0; r < platform::screen_rows; ++r)
        for (int c = 0; c < platform::screen_columns; ++c)
            page.cells[r][c] = platform::Cell{static_cast<uint8_t>('A' + (r + c) % 26), 0x30};
    platform::Frame shown;
    std::string out;
    render_frame(page, shown, out);
    std::size_t written = 0;
    bool highlighted = false;
    for (auto _ : state) {
        // The selection bar moves on or off one 30-column menu row.
        highlighted = !highlighted;
        for (int c = 20; c < 50; ++c) page.cells[10][c].attr = highlighted ? 0x0F : 0x30;
        out.clear();
        render_frame(page, shown, out);
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(written);
}
BENCHMARK(BM_RenderMenuRowChange);

void BM_RenderFullFrame(benchmark::State& state) {
    platform::VideoPage page;
    for (int r = 0; r < platform::screen_rows; ++r)
        for (int c = 0; c < platform::screen_columns; ++c)
            page.cells[r][c] = platform::Cell{static_cast<uint8_t>(0xB0 + (r + c) % 48),
                                              static_cast<uint8_t>((r * 16 + c) & 0xFF)};
    std::string out;
    for (auto _ : state) {
        platform::Frame shown;
        out.clear();
        render_frame(page, shown, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderFullFrame);

}  // namespace
