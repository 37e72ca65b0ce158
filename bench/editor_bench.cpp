// A keystroke on a form page: the terminal's bytes decoded, the amount line
// edited and left with Tab, and the changed cells rendered; and the F4
// redraw of a page (recalculation, values, status and summary).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor/editor_state.h"
#include "forms/forms.h"
#include "platform/backends.h"
#include "platform/keys.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

// A new resident return in memory, the editor on page 3 of its main form.
EditorLevel start_editor_on_amounts()
{
    bench::QueueBackend* backend = bench::install_queue_backend();
    backend->bytes = {27};
    bench::start_program();
    prepare_work_file('1');
    clear_return();
    begin_new_return(1);

    EditorLevel level;
    level.form = 1;
    level.copy = 1;
    level.page = 3;
    level.line = first_entry_line(1, 3);
    editor_redraw(level);
    return level;
}

bench::QueueBackend* queue() { return static_cast<bench::QueueBackend*>(platform::backend()); }

}  // namespace

static void BM_EditorAmountKeystroke(benchmark::State& state)
{
    EditorLevel level = start_editor_on_amounts();
    const int line = level.line;
    // Every frame the terminal would be sent on the way is counted.
    queue()->counting = true;
    queue()->present(platform::page());
    queue()->bytes_out = 0;
    platform::keys::Decoder decoder;
    std::vector<platform::keys::KeyEvent> events;
    int64_t now = 0;
    uint8_t digit = '1';
    for (auto _ : state) {
        events.clear();
        platform::keys::decoder_feed(decoder, digit, now++, events);
        queue()->bytes = {events.empty() ? digit : events[0].ch, key::tab};
        int key = input_line(line);
        if (check_line(level.form, line)) act_on_editor_key(level, key < 0 ? -key : key);
        level.line = line;
        queue()->present(platform::page());  // before the next key
        digit = digit == '9' ? '1' : static_cast<uint8_t>(digit + 1);
    }
    state.counters["bytes_per_key"] =
        benchmark::Counter(static_cast<double>(queue()->bytes_out), benchmark::Counter::kAvgIterations);
    queue()->counting = false;
}
BENCHMARK(BM_EditorAmountKeystroke)->Unit(benchmark::kMicrosecond);

static void BM_EditorRecalculateRedraw(benchmark::State& state)
{
    EditorLevel level = start_editor_on_amounts();
    platform::Frame shown;
    std::string out;
    platform::render_frame(platform::page(), shown, out);
    for (auto _ : state) {
        act_on_editor_key(level, key::f4);
        editor_redraw(level);
        out.clear();
        platform::render_frame(platform::page(), shown, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EditorRecalculateRedraw)->Unit(benchmark::kMicrosecond);

// A whole form page sent to a terminal that shows nothing yet (the first
// frame, a resize, a return from Ctrl-Z). Argument: the page of the
// resident return's main form.
static void BM_FormPageFullFrame(benchmark::State& state)
{
    EditorLevel level = start_editor_on_amounts();
    level.page = static_cast<int>(state.range(0));
    level.line = first_entry_line(1, level.page);
    editor_redraw(level);
    std::string out;
    for (auto _ : state) {
        platform::Frame shown;
        out.clear();
        platform::render_frame(platform::page(), shown, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FormPageFullFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
