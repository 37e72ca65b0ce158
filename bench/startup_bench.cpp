// Start-up to the first drawn main menu, and one keystroke in a menu:
// decode, act, and the terminal bytes of the changed frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"
#include "forms/forms.h"
#include "platform/backends.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "shell/shell.h"

static void BM_StartupToMainMenu(benchmark::State& state)
{
    bench::QueueBackend* backend = bench::install_queue_backend();
    for (auto _ : state) {
        backend->bytes = {27};  // the menu is drawn, then Esc leaves it
        bench::start_program();
        main_menu(0);
        benchmark::DoNotOptimize(platform::page().cells[0][0]);
    }
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMicrosecond);

// One Tab in the main menu: the bytes a terminal sends are decoded, the
// highlight bar moves, and the changed cells are rendered.
static void BM_MenuKeystroke(benchmark::State& state)
{
    bench::QueueBackend* backend = bench::install_queue_backend();
    backend->bytes = {27};
    bench::start_program();
    main_menu(0);
    select_form(0);
    draw_page(0, 2, 1);
    // Every frame the terminal would be sent on the way is counted.
    backend->counting = true;
    backend->present(platform::page());
    backend->bytes_out = 0;
    platform::keys::Decoder decoder;
    std::vector<platform::keys::KeyEvent> events;
    int64_t now = 0;
    for (auto _ : state) {
        events.clear();
        platform::keys::decoder_feed(decoder, '\t', now++, events);
        backend->bytes = {events.empty() ? 9 : events[0].ch, 13};  // Enter keeps the bar
        pick_choice(2);  // the bar moves on from where it was
        backend->present(platform::page());  // before the next key
    }
    state.counters["bytes_per_key"] =
        benchmark::Counter(static_cast<double>(backend->bytes_out), benchmark::Counter::kAvgIterations);
    backend->counting = false;
}
BENCHMARK(BM_MenuKeystroke)->Unit(benchmark::kMicrosecond);
