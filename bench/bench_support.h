// What the benchmarks share: an in-process backend that serves queued key
// bytes, and a program set up as start-up leaves it.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace bench {

// Serves queued key bytes at once (no idle pass), never draws.
class QueueBackend final : public platform::Backend {
public:
    std::deque<int> bytes;
    bool key_waiting(const platform::VideoPage&) override { return !bytes.empty(); }
    int read_key_byte(const platform::VideoPage&) override
    {
        if (bytes.empty()) return 27;
        int b = bytes.front();
        bytes.pop_front();
        return b;
    }
    void idle(const platform::VideoPage&) override {}
    uint16_t shift_flags() override { return 0; }
    void bell() override {}
    void finish(const platform::VideoPage&, int) override {}
    void suspend_for_exec() override {}
    void resume_after_exec() override {}
};

// Installs a fresh QueueBackend and maps C: to a scratch folder and B: to
// the compiled data files; returns the backend.
QueueBackend* install_queue_backend();
// Resets every subsystem and runs the program's start-up.
void start_program();

// The resident return with every single-copy supporting form, two copies
// each of the NYC and Yonkers earnings taxes, and statements on the main
// form's lines up to the given number of list entries; recalculated, the
// main form current.
void build_resident_return(int entries);

// Gives every line of every entry of the return in memory a value (texts
// filled, amounts set), so that its file holds a record for each line;
// recalculated after.
void fill_every_line();

}  // namespace bench
