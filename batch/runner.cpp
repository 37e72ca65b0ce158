// Working through many files: worker processes (the program keeps its
// state in one place per process, so processes rather than threads), each
// given one file at a time (or, when the saves share their syncs, a group
// of files), its result sent back through a pipe; the results are written
// in the order of the files given. A worker that dies
// on a file fails that file alone and is replaced. A one-line progress
// display goes to standard error when it is a terminal.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "batch/batch.h"

namespace batch {

FileResult failure(const std::string& file, const std::string& why)
{
    FileResult result;
    result.status = 1;
    result.err = file + ": " + why + "\n";
    return result;
}

namespace {

volatile sig_atomic_t interrupted = 0;

void note_interrupt(int) { interrupted = 1; }

// An interrupt lets the files at work finish; no new file is begun.
void catch_interrupts()
{
    struct sigaction action {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a wait in poll returns at once
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

// The files that must not be worked on: their written file is an earlier
// file's too. The reason for each, empty for the others.
std::vector<std::string> duplicates(const Common& common, const WrittenFile& written)
{
    std::vector<std::string> why(common.files.size());
    if (!written) return why;
    std::map<std::string, std::size_t> first;
    for (std::size_t k = 0; k < common.files.size(); ++k) {
        const std::string key = written(common.files[k]);
        if (key.empty()) continue;
        auto [at, fresh] = first.emplace(key, k);
        if (!fresh) why[k] = "names the same return file as " + common.files[at->second] + ", given before it";
    }
    return why;
}

// check reports every file on standard output, the others on standard
// error.
FileResult skipped(const Common& common, const std::string& file, const std::string& why)
{
    FileResult result;
    result.status = 1;
    (common.command == "check" ? result.out : result.err) = file + ": " + why + "\n";
    return result;
}

bool write_all(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(int fd, void* data, std::size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void put_u32(std::string& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

uint32_t get_u32(const std::string& in, std::size_t at)
{
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + k])) << (8 * k);
    return v;
}

// One file's work, never letting a question of the program (it has no
// keys to answer with) end the run.
FileResult work_on(const FileWork& work, const std::string& file)
{
    try {
        return work(file);
    } catch (const platform::KeysExhausted&) {
        FileResult result;
        result.status = 1;
        result.err = file + ": the program asked a question that only the screens can answer\n";
        return result;
    }
}

class Progress {
public:
    Progress(const Common& common, std::size_t total)
        : total_(total), shown_(!common.quiet && total > 1 && ::isatty(2) == 1) {}
    void update(std::size_t done, std::size_t failed)
    {
        if (!shown_) return;
        std::fprintf(stderr, "\r%zu of %zu files done, %zu failed", done, total_, failed);
        std::fflush(stderr);
        visible_ = true;
    }
    void clear()
    {
        if (!visible_) return;
        std::fputs("\r\033[K", stderr);
        visible_ = false;
    }
private:
    std::size_t total_;
    bool shown_;
    bool visible_ = false;
};

void emit(const FileResult& result, Progress& progress)
{
    progress.clear();
    if (!result.out.empty()) {
        std::fwrite(result.out.data(), 1, result.out.size(), stdout);
        std::fflush(stdout);
    }
    if (!result.err.empty()) {
        std::fwrite(result.err.data(), 1, result.err.size(), stderr);
        std::fflush(stderr);
    }
}

// The most files a worker stages before their saves are finished together.
constexpr std::size_t group_limit = 16;

struct Worker {
    pid_t pid = -1;
    int to = -1;      // the file indexes it is given
    int from = -1;    // its results
    std::vector<std::size_t> busy;  // the files it works on, none when idle
    std::string inbox;
};

// The worker's loop: a group of file indexes in (their count, then each),
// a framed result out for each, until the command pipe closes. The results
// of a group go out only once the group's saves are finished: a file is
// never said done before its file is in place.
[[noreturn]] void worker_main(const Common& common, const FileWork& work, bool share_syncs, int in, int out)
{
    // The parent hears the interrupt and stops handing out files; the
    // worker ends its files and finds its pipe closed.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_IGN);
    bool started = start_session(common);
    share_syncs_here(share_syncs);
    for (bool open = true; open;) {
        uint32_t count = 0;
        if (!read_all(in, &count, sizeof count) || count == 0 || count > group_limit) break;
        std::vector<uint32_t> indexes(count);
        if (!read_all(in, indexes.data(), count * sizeof(uint32_t))) break;
        std::vector<FileResult> results;
        for (uint32_t index : indexes) {
            FileResult result;
            if (started) {
                result = work_on(work, common.files[index]);
            } else {
                result.status = 1;
                result.err = common.files[index] + ": the program could not start\n";
            }
            results.push_back(std::move(result));
        }
        bool pending = false;
        for (const FileResult& result : results) pending = pending || result.save_pending;
        if (pending) {
            // A save that failed at its finish fails its file, with the
            // message a save of its own gives.
            const std::vector<std::string> errors = finish_staged_saves();
            std::size_t next_error = 0;
            for (std::size_t k = 0; k < results.size(); ++k) {
                if (!results[k].save_pending || next_error >= errors.size()) continue;
                const std::string& error = errors[next_error++];
                if (error.empty()) continue;
                results[k].status = 1;
                results[k].out.clear();
                results[k].err = common.files[indexes[k]] + ": " + error + "\n";
            }
        }
        for (std::size_t k = 0; k < results.size() && open; ++k) {
            const FileResult& result = results[k];
            std::string frame;
            put_u32(frame, indexes[k]);
            put_u32(frame, static_cast<uint32_t>(result.status));
            put_u32(frame, static_cast<uint32_t>(result.out.size()));
            frame += result.out;
            put_u32(frame, static_cast<uint32_t>(result.err.size()));
            frame += result.err;
            uint32_t length = static_cast<uint32_t>(frame.size());
            open = write_all(out, &length, sizeof length) && write_all(out, frame.data(), frame.size());
        }
    }
    if (started) end_session();
    std::fflush(nullptr);
    ::_exit(0);
}

// Closes every descriptor from 3 on but a and b.
void close_all_but(int a, int b)
{
    const unsigned low = static_cast<unsigned>(a < b ? a : b);
    const unsigned high = static_cast<unsigned>(a < b ? b : a);
    if (low > 3) ::close_range(3, low - 1, 0);
    if (high > low + 1) ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0u, 0);
}

bool spawn(const Common& common, const FileWork& work, bool share_syncs, Worker& worker)
{
    int down[2];
    int up[2];
    // Close-on-exec: a print command a worker starts holds none of them.
    if (::pipe2(down, O_CLOEXEC) != 0) return false;
    if (::pipe2(up, O_CLOEXEC) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        return false;
    }
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {down[0], down[1], up[0], up[1]}) ::close(fd);
        return false;
    }
    if (pid == 0) {
        // The worker keeps its own two ends and none of the other workers'
        // pipes: a worker holding another's pipe would keep it from ever
        // seeing the end of its files.
        close_all_but(down[0], up[1]);
        worker_main(common, work, share_syncs, down[0], up[1]);
    }
    ::close(down[0]);
    ::close(up[1]);
    worker.pid = pid;
    worker.to = down[1];
    worker.from = up[0];
    worker.busy.clear();
    worker.inbox.clear();
    return true;
}

void retire(Worker& worker)
{
    if (worker.to >= 0) ::close(worker.to);
    if (worker.from >= 0) ::close(worker.from);
    worker.to = worker.from = -1;
    if (worker.pid > 0) {
        int status = 0;
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {}
    }
    worker.pid = -1;
}

int run_in_workers(const Common& common, const FileWork& work, bool share_syncs, Progress& progress,
                   const std::vector<std::string>& skip)
{
    const std::size_t total = common.files.size();
    std::size_t count = static_cast<std::size_t>(common.jobs < 1 ? 1 : common.jobs);
    if (count > total) count = total;
    std::vector<Worker> workers(count);
    std::map<std::size_t, FileResult> finished;
    std::size_t next_file = 0, next_out = 0, done = 0, failed = 0;

    auto finish = [&](std::size_t index, FileResult result) {
        ++done;
        if (result.status != 0) ++failed;
        finished[index] = std::move(result);
        while (finished.count(next_out)) {
            emit(finished[next_out], progress);
            finished.erase(next_out++);
        }
        progress.update(done, failed);
    };
    auto give = [&](Worker& worker) {
        while (next_file < total && !skip[next_file].empty() && !interrupted) {
            finish(next_file, skipped(common, common.files[next_file], skip[next_file]));
            ++next_file;
        }
        if (next_file >= total || interrupted) {
            if (worker.to >= 0) ::close(worker.to);
            worker.to = -1;
            return;
        }
        // A group as big as leaves every worker its share of what is left.
        std::size_t size = 1;
        if (share_syncs) size = std::clamp<std::size_t>((total - next_file) / count, 1, group_limit);
        std::vector<uint32_t> group;
        for (; next_file < total && group.size() < size; ++next_file) {
            if (!skip[next_file].empty()) finish(next_file, skipped(common, common.files[next_file], skip[next_file]));
            else group.push_back(static_cast<uint32_t>(next_file));
        }
        if (group.empty()) {  // the files left were all skipped
            if (worker.to >= 0) ::close(worker.to);
            worker.to = -1;
            return;
        }
        const uint32_t length = static_cast<uint32_t>(group.size());
        worker.busy.assign(group.begin(), group.end());
        // A write that fails: the worker's end shows at the read, and
        // fails its files.
        if (write_all(worker.to, &length, sizeof length)) write_all(worker.to, group.data(), group.size() * sizeof(uint32_t));
    };
    for (Worker& worker : workers)
        if (spawn(common, work, share_syncs, worker)) give(worker);

    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        for (Worker& worker : workers)
            if (worker.from >= 0) {
                fds.push_back(pollfd{worker.from, POLLIN, 0});
                owners.push_back(&worker);
            }
        if (fds.empty()) break;
        int ready = ::poll(fds.data(), fds.size(), -1);
        if (interrupted) {
            // No new files: the workers end when their pipes close.
            for (Worker& worker : workers)
                if (worker.to >= 0 && worker.busy.empty()) {
                    ::close(worker.to);
                    worker.to = -1;
                }
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (fds[k].revents == 0) continue;
            Worker& worker = *owners[k];
            char chunk[65536];
            ssize_t n = ::read(worker.from, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                worker.inbox.append(chunk, static_cast<std::size_t>(n));
                while (worker.inbox.size() >= 4) {
                    uint32_t length = get_u32(worker.inbox, 0);
                    if (worker.inbox.size() < 4 + length) break;
                    std::string frame = worker.inbox.substr(4, length);
                    worker.inbox.erase(0, 4 + length);
                    FileResult result;
                    std::size_t index = get_u32(frame, 0);
                    result.status = static_cast<int>(get_u32(frame, 4));
                    uint32_t out_size = get_u32(frame, 8);
                    result.out = frame.substr(12, out_size);
                    uint32_t err_size = get_u32(frame, 12 + out_size);
                    result.err = frame.substr(16 + out_size, err_size);
                    std::erase(worker.busy, index);
                    finish(index, std::move(result));
                    if (worker.busy.empty()) give(worker);
                }
                continue;
            }
            // The worker ended: its files, if it had any, failed; a new
            // worker takes over when files are left.
            const std::vector<std::size_t> lost = worker.busy;
            retire(worker);
            worker.busy.clear();
            for (std::size_t index : lost) {
                FileResult result;
                result.status = 1;
                result.err = common.files[index] + ": the program ended unexpectedly on this file\n";
                finish(index, std::move(result));
            }
            if (!lost.empty() && next_file < total && spawn(common, work, share_syncs, worker)) give(worker);
        }
    }
    // Files no worker took: the run was interrupted, or no process could
    // be started.
    while (next_file < total) {
        finish(next_file, skipped(common, common.files[next_file],
                                  interrupted ? "not done: interrupted" : "no worker process could be started"));
        ++next_file;
    }
    progress.clear();
    return failed > 0 ? 1 : 0;
}

}  // namespace

int run_files(const Common& common, const FileWork& work, const std::string& prologue,
              const WrittenFile& written, bool share_syncs)
{
    if (!prologue.empty()) {
        std::fwrite(prologue.data(), 1, prologue.size(), stdout);
        std::fflush(stdout);
    }
    ::signal(SIGPIPE, SIG_IGN);
    catch_interrupts();
    Progress progress(common, common.files.size());
    const std::vector<std::string> skip = duplicates(common, written);
    if (common.files.size() > 1) return run_in_workers(common, work, share_syncs, progress, skip);

    // One file: the work is done in this process.
    if (!start_session(common)) return 1;
    FileResult result = work_on(work, common.files[0]);
    end_session();
    emit(result, progress);
    return result.status != 0 ? 1 : 0;
}

}  // namespace batch
