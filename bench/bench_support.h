// What the benchmarks share: an in-process backend that serves queued key
// bytes, and a program set up as start-up leaves it.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backends.h"
#include "platform/platform.h"

namespace bench {

// Serves queued key bytes at once (no idle pass). It draws nothing unless
// asked to count: then it renders a frame wherever the terminal backend
// would (each look for a key, each wait for one, each idle pass) and adds
// up the bytes a terminal would receive.
class QueueBackend final : public platform::Backend {
public:
    std::deque<int> bytes;
    bool counting = false;
    std::size_t bytes_out = 0;
    platform::Frame shown;

    // The frame the terminal would draw now.
    void present(const platform::VideoPage& page)
    {
        if (!counting) return;
        out_.clear();
        platform::render_frame(page, shown, out_);
        bytes_out += out_.size();
    }
    bool key_waiting(const platform::VideoPage& page) override
    {
        present(page);
        return !bytes.empty();
    }
    int read_key_byte(const platform::VideoPage& page) override
    {
        // The second byte of an extended key comes with the first.
        if (!extended_) present(page);
        if (bytes.empty()) return 27;
        int b = bytes.front();
        bytes.pop_front();
        extended_ = b == 0;
        return b;
    }
    void idle(const platform::VideoPage& page) override { present(page); }
    uint16_t shift_flags() override { return 0; }
    void bell() override {}
    void finish(const platform::VideoPage&, int) override {}
    void suspend_for_exec() override {}
    void resume_after_exec() override {}

private:
    std::string out_;
    bool extended_ = false;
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
// recalculated after. Each variant gives other amounts.
void fill_every_line(int variant = 0);

// The 100-entry return with a value on every line, saved once in the
// program's own format and copied to FOLDER/LARGE.MASTER (variant V to
// FOLDER/LARGE-V.MASTER); empty when the save failed.
std::filesystem::path save_large_return(const std::filesystem::path& folder, int variant = 0);

}  // namespace bench
