// Running the PDF helper: the document goes down its standard input in the
// document stream, the PDF comes back on its standard output, and a reason
// on its standard error when it fails. Both pipes are served at once (poll),
// so neither side ever waits on a full pipe the other is not emptying. The
// helper is started without a shell, with a fixed argument list, and only
// from the path given; every way it can fail becomes one line of text for
// the PDF writers to report.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

extern char** environ;

namespace vprinter {

namespace {

// A PDF larger than this is not one the printer's limits can make; the
// helper is stopped rather than read into memory without end.
constexpr std::size_t max_pdf_bytes = std::size_t{1} << 30;
// What is kept of the helper's standard error: its reason is one line.
constexpr std::size_t max_reason_bytes = 4096;
constexpr std::size_t shown_reason_length = 200;

long now_ms() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first line of what the helper said, in printable characters.
std::string first_line(const std::string& text) {
    std::string line;
    for (char ch : text) {
        if (ch == '\n') {
            if (line.empty()) continue;
            break;
        }
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) line += ch;
        if (line.size() >= shown_reason_length) break;
    }
    return line;
}

// A whole PDF starts with its version line and ends with its end-of-file
// mark (and a line end or two); anything else was cut short.
bool whole_pdf(const std::string& bytes) {
    if (bytes.compare(0, 5, "%PDF-") != 0) return false;
    std::size_t end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
    return end >= 5 + 5 && bytes.compare(end - 5, 5, "%%EOF") == 0;
}

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// SIGPIPE is held back in this thread while the helper's input is written:
// a helper that stops reading must fail the write, not end the program. A
// signal raised meanwhile is taken off again before the mask is put back.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &kept_);
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigemptyset(&pending);
        if (!sigismember(&kept_, SIGPIPE) && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
            const struct timespec none {};
            ::sigtimedwait(&pipe_, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &kept_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t kept_;
};

// The helper's exit status, waited for at most until the deadline; a helper
// still running then is killed.
int wait_for(pid_t pid, long deadline, bool& killed) {
    killed = false;
    int status = 0;
    // A helper that has closed its output is all but gone: short steps at
    // first, so that a print does not wait on the clock.
    long step_ns = 20000;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return -1;
        if (now_ms() >= deadline) break;
        const struct timespec step {0, step_ns};
        ::nanosleep(&step, nullptr);
        step_ns = std::min(step_ns * 2, 2000000L);
    }
    ::kill(pid, SIGKILL);
    killed = true;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// The child's three pipes; the parent's ends close with it.
struct Pipes {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    ~Pipes() {
        for (int* pair : {in, out, err})
            for (int i = 0; i < 2; ++i) close_fd(pair[i]);
    }
    bool make() {
        return ::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0;
    }
};

int spawn_helper(const std::string& helper, Pipes& pipes, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes.in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, pipes.out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes.err[1], 2);
    // Nothing else of this program's (a return's work file, a lock) goes
    // with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A pipe printer or a batch makes this program ignore SIGPIPE; the
    // helper starts with every signal as a program normally does.
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A process group of its own: Ctrl-C at the terminal is the program's
    // to handle (a batch lets the files at work finish, this one's PDF
    // among them), not a signal that kills the helper under it. A helper
    // whose program is gone sees its input end and its output refused.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::string name = base_name(helper);
    char* argv[] = {name.data(), nullptr};
    const int spawned = ::posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

}  // namespace

std::string pdf_helper_path(std::string& error) {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        error = std::string("the program cannot tell its own folder (/proc/self/exe: ") + std::strerror(errno) +
                "), where the PDF helper re91-pdf is";
        return std::string();
    }
    exe[n] = '\0';
    // The link is an absolute path: its folder is all before the last slash.
    std::string folder(exe);
    folder.erase(std::min(folder.rfind('/'), folder.size()));
    return folder + "/" + pdf_helper_name;
}

bool run_pdf_helper(const std::string& helper, const Document& document, std::string& out, std::string* error,
                    int idle_limit_ms) {
    out.clear();
    // The helper by its name, first, so that a message line cut short
    // still says what failed; where it was looked for after.
    const std::string said = "the PDF helper " + base_name(helper);
    const std::string where = " (" + helper + ")";
    const std::string input = encode_document(document);
    Pipes pipes;
    if (!pipes.make()) return fail(error, "no pipe for the PDF helper: " + std::string(std::strerror(errno)));
    pid_t pid = -1;
    const int spawned = spawn_helper(helper, pipes, pid);
    if (spawned != 0) {
        switch (spawned) {
        case ENOENT: case ENOTDIR: return fail(error, said + " is missing" + where);
        case EACCES: case EPERM: return fail(error, said + " is not executable" + where);
        case ENOEXEC: return fail(error, said + " is not a program" + where);
        default: return fail(error, said + " cannot be started" + where + ": " + std::strerror(spawned));
        }
    }
    close_fd(pipes.in[0]);
    close_fd(pipes.out[1]);
    close_fd(pipes.err[1]);
    for (int fd : {pipes.in[1], pipes.out[0], pipes.err[0]}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    PipeSignalHeld held;
    std::string reason;
    std::size_t written = 0;
    bool too_large = false;
    bool silent = false;
    long last_progress = now_ms();
    if (input.empty()) close_fd(pipes.in[1]);
    while (pipes.in[1] >= 0 || pipes.out[0] >= 0 || pipes.err[0] >= 0) {
        struct pollfd fds[3];
        nfds_t count = 0;
        if (pipes.in[1] >= 0) fds[count++] = {pipes.in[1], POLLOUT, 0};
        if (pipes.out[0] >= 0) fds[count++] = {pipes.out[0], POLLIN, 0};
        if (pipes.err[0] >= 0) fds[count++] = {pipes.err[0], POLLIN, 0};
        const long wait = last_progress + idle_limit_ms - now_ms();
        if (wait <= 0) {
            silent = true;
            break;
        }
        const int ready = ::poll(fds, count, static_cast<int>(wait));
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            const int fd = fds[i].fd;
            if (fd == pipes.in[1]) {
                const ssize_t n = ::write(fd, input.data() + written, input.size() - written);
                if (n > 0) {
                    written += static_cast<std::size_t>(n);
                    last_progress = now_ms();
                    if (written == input.size()) close_fd(pipes.in[1]);
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    close_fd(pipes.in[1]);  // it stopped reading: its status says why
                }
                continue;
            }
            char buffer[65536];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) {
                close_fd(fd == pipes.out[0] ? pipes.out[0] : pipes.err[0]);
                continue;
            }
            last_progress = now_ms();
            if (fd == pipes.out[0]) {
                if (out.size() + static_cast<std::size_t>(n) > max_pdf_bytes) {
                    too_large = true;
                    break;
                }
                out.append(buffer, static_cast<std::size_t>(n));
            } else if (reason.size() < max_reason_bytes) {
                reason.append(buffer, std::min(static_cast<std::size_t>(n), max_reason_bytes - reason.size()));
            }
        }
        if (too_large) break;
    }
    const bool stopped_early = silent || too_large || pipes.in[1] >= 0 || pipes.out[0] >= 0 || pipes.err[0] >= 0;
    close_fd(pipes.in[1]);
    close_fd(pipes.out[0]);
    close_fd(pipes.err[0]);
    bool killed = false;
    // A helper that has closed its output is done but for its exit; one we
    // stopped listening to is ended at once.
    const int status = wait_for(pid, stopped_early ? now_ms() : now_ms() + idle_limit_ms, killed);
    const std::string line = first_line(reason);

    if (silent) {
        out.clear();
        const std::string wait = idle_limit_ms % 1000 == 0 ? std::to_string(idle_limit_ms / 1000) + " seconds"
                                                           : std::to_string(idle_limit_ms) + " ms";
        return fail(error, said + " did not answer for " + wait);
    }
    if (too_large) {
        out.clear();
        return fail(error, said + " gave a PDF of more than " + std::to_string(max_pdf_bytes >> 20) + " MB");
    }
    if (status < 0 || killed) {
        out.clear();
        return fail(error, said + (killed ? " did not end" : " was lost"));
    }
    if (WIFSIGNALED(status)) {
        out.clear();
        return fail(error, said + " was ended by signal " + std::to_string(WTERMSIG(status)) +
                               (line.empty() ? "" : " (" + line + ")"));
    }
    if (WEXITSTATUS(status) != 0) {
        out.clear();
        return fail(error, line.empty() ? said + " ended with status " + std::to_string(WEXITSTATUS(status)) : line);
    }
    if (written < input.size()) {
        out.clear();
        return fail(error, said + " did not take the whole document");
    }
    if (!whole_pdf(out)) {
        out.clear();
        return fail(error, said + " gave a PDF cut short");
    }
    return true;
}

}  // namespace vprinter
