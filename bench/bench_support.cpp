// The benchmarks' in-process program: drives mapped, state reset, start-up.
#include "bench_support.h"

#include <cstdlib>
#include <filesystem>

#include "forms/forms.h"
#include "returns/returns.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace bench {

QueueBackend* install_queue_backend()
{
    static std::string scratch;
    if (scratch.empty()) {
        char pattern[] = "/tmp/re91-bench-XXXXXX";
        scratch = mkdtemp(pattern);
    }
    auto backend = std::make_unique<QueueBackend>();
    QueueBackend* raw = backend.get();
    platform::set_backend(std::move(backend));
    // Each benchmark starts the program afresh: the files an earlier one
    // left open (the work file) are closed with the rest of the DOS state.
    platform::dos::reset();
    platform::dos::map_drive('C', scratch);
    platform::dos::map_drive('B', RE91_DATA_DIR);
    platform::dos::set_drive(2);
    platform::dos::change_directory("C:\\");
    platform::set_fixed_clock(true, {1992, 4, 15}, {9, 30, 0});
    return raw;
}

void start_program()
{
    reset_shell_state();
    reset_forms_state();
    reset_return_file_state();
    reset_video_state();
    reset_key_state();
    program_startup("C:\\RE91.EXE");
}

}  // namespace bench
