// The built-in printer sinks. Bytes are gathered in a buffer and written in
// blocks; a descriptor that takes nothing for write_timeout_ms fails the
// write, so a stuck printer or a command that never reads cannot hang the
// program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/printer_sinks.h"

// Carries each print job from a memory buffer to one host descriptor: a file, a character device
// or the standard input of a shell command. A job runs start, buffered writes, then finish, which
// sends the remainder and closes the descriptor. The kinds differ in how they test readiness and
// obtain that descriptor; the command kind must also collect its child process after closing the
// pipe. The factories at the end check a mapping's text and build the sink, leaving later
// conditions to ready() and open().
extern char** environ;

namespace platform::printer {

namespace {

constexpr std::size_t buffer_size = 8192;
constexpr int reap_step_ms = 5;

// Milliseconds on the monotonic clock, so setting the system time cannot stretch or shorten a
// deadline. Only differences mean anything: 12 s and 345678901 ns give 12345.
long now_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A signal may end the sleep early; the caller loops on now_ms(), so a short sleep costs only an
// extra check.
void sleep_ms(int ms) {
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    ::nanosleep(&t, nullptr);
}

// Writes all of bytes to fd (blocking or not), waiting at most
// write_timeout_ms for the descriptor to take more.
bool write_all_bytes(int fd, const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            // Progress renews the time allowance: the limit applies to each wait for room, not to
            // the whole block, so a slow printer that keeps accepting bytes is not cut off.
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do {
                ready = ::poll(&p, 1, write_timeout_ms);
            } while (ready < 0 && errno == EINTR);
            // Zero from poll means the time ran out. Otherwise the write is tried again, and its
            // result decides.
            if (ready <= 0 || (p.revents & (POLLERR | POLLNVAL)) != 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// What the three kinds share: a descriptor and a buffer in front of it.
class DescriptorSink : public Sink {
public:
    // True means the bytes were accepted into the buffer, not that they arrived; an error may
    // surface in a later write or in finish(). With an empty buffer, 10000 bytes fill it with
    // 8192, which are flushed, and 1808 stay behind.
    bool write(const uint8_t* bytes, std::size_t count) override {
        if (fd_ < 0 || failed_) return false;
        while (count > 0) {
            const std::size_t room = buffer_size - length_;
            const std::size_t n = count < room ? count : room;
            std::memcpy(buffer_ + length_, bytes, n);
            length_ += n;
            bytes += n;
            count -= n;
            if (length_ == buffer_size && !flush()) return false;
        }
        return true;
    }

protected:
    bool flush() {
        if (length_ == 0) return !failed_;
        if (!write_all_bytes(fd_, buffer_, length_)) failed_ = true;
        // Emptied even after a failure: the unsent bytes are dropped, so finish() does not wait a
        // second full timeout for them.
        length_ = 0;
        return !failed_;
    }
    // Flushes and closes the descriptor; false when any write failed.
    bool finish() {
        const bool flushed = flush();
        // The descriptor is closed whether or not the flush succeeded, and a failing close counts
        // too, since a host may report a write error only then.
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        const bool ok = flushed && closed && !failed_;
        failed_ = false;
        return ok;
    }
    // Takes ownership of an open descriptor and clears what an earlier job left; finish() gives it
    // up.
    void start(int fd) {
        fd_ = fd;
        length_ = 0;
        failed_ = false;
    }

    // -1 means no job is open; write() and the close() of each kind refuse then.
    int fd_ = -1;

private:
    uint8_t buffer_[buffer_size];
    std::size_t length_ = 0;
    // Stays set until the job ends, so one lost block makes every later write and the final result
    // fail.
    bool failed_ = false;
};

// Ties a relative path to the folder current at this moment, so a later change of directory does
// not move the output. If that folder cannot be determined, the path stays relative.
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) return path;
    return std::string(here) + "/" + path;
}

// "/tmp/out.prn" gives "/tmp", "/out.prn" gives "/", and "out.prn" gives ".".
std::string parent_directory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// ------------------------------------------------------------------ a file

class FileSink final : public DescriptorSink {
public:
    explicit FileSink(std::string path) : path_(std::move(path)) {}

    bool ready() override {
        struct stat info {};
        if (::stat(path_.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) return false;
            return ::access(path_.c_str(), W_OK) == 0;
        }
        const std::string dir = parent_directory(path_);
        return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
               ::access(dir.c_str(), W_OK | X_OK) == 0;
    }
    // The job is written beside the file and takes its place whole when
    // the job ends; a job that fails leaves the last one.
    bool open() override {
        if (!file_.begin(path_)) return false;
        start(file_.descriptor());
        return true;
    }
    bool close() override {
        if (fd_ < 0) return false;
        const bool written = flush();
        fd_ = -1;  // the durable file closes it
        if (written && file_.sync() && file_.commit()) return true;
        file_.abandon();
        return false;
    }
    std::string describe() const override { return "the file " + path_; }

private:
    std::string path_;
    DurableFile file_;
};

// ------------------------------------------------------- a character device

class DeviceSink final : public DescriptorSink {
public:
    explicit DeviceSink(std::string path) : path_(std::move(path)) {}

    bool ready() override {
        // Permission bits would not show whether the driver accepts an open, so the device is
        // really opened, then closed without writing a byte.
        const int fd = open_device();
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }
    bool open() override {
        const int fd = open_device();
        if (fd < 0) return false;
        start(fd);
        return true;
    }
    bool close() override {
        if (fd_ < 0) return false;
        return finish();
    }
    std::string describe() const override { return "the device " + path_; }

private:
    // Not blocking: a printer that is off or out of paper refuses at once
    // or takes nothing, and write_all_bytes gives up on it.
    int open_device() const {
        return ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    std::string path_;
};

// ------------------------------------------------------------ a shell command

// Names the shell itself knows, so a command beginning with one needs no
// program on the PATH.
constexpr const char* shell_words[] = {":",    "true", "false", "exec", "cd",   "echo", "printf",
                                       "read", "eval", "set",   "test", "[",    "{",    "(",
                                       "exit", "export", "while", "for", "if", "command"};

// A word containing a slash is tested as a path, as the shell does; any other is looked for in
// each PATH folder in turn.
bool on_path(const std::string& word) {
    if (word.find('/') != std::string::npos) return ::access(word.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    // The "<=" lets an empty last element count: "/bin:" yields "/bin" and then "", which stands
    // for the current folder.
    while (at <= dirs.size()) {
        std::size_t colon = dirs.find(':', at);
        if (colon == std::string::npos) colon = dirs.size();
        std::string dir = dirs.substr(at, colon - at);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + word;
        struct stat info {};
        // Folders also carry execute permission, so only a regular file qualifies.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return true;
        at = colon + 1;
    }
    return false;
}

// The program a command line starts: its first word after any NAME=VALUE
// assignments; empty when there is none.
std::string first_program(const std::string& command) {
    std::size_t at = 0;
    for (;;) {
        while (at < command.size() && (command[at] == ' ' || command[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < command.size() && command[end] != ' ' && command[end] != '\t' &&
               command[end] != ';' && command[end] != '|' && command[end] != '&' &&
               command[end] != '<' && command[end] != '>')
            ++end;
        // No word here means either the end of the text or an operator such as ">", which is
        // returned as a single character so that the result is not taken for an empty command.
        if (end == at) return at < command.size() ? command.substr(at, 1) : std::string();
        std::string word = command.substr(at, end - at);
        if (word.find('=') == std::string::npos || word[0] == '=') return word;
        at = end;
    }
}

class PipeSink final : public DescriptorSink {
public:
    explicit PipeSink(std::string command) : command_(std::move(command)) {}

    bool ready() override {
        const std::string program = first_program(command_);
        if (program.empty()) return false;
        for (const char* word : shell_words)
            if (program == word) return true;
        return on_path(program);
    }
    bool open() override {
        reap_leftovers();
        if (!ready()) return false;
        // A command that stops reading must fail our write, not end us.
        ::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        // The command's own output would land on our screen.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char sh[] = "sh";
        char dash_c[] = "-c";
        std::string text = command_;
        char* argv[] = {sh, dash_c, text.data(), nullptr};
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (spawned != 0) {
            ::close(fds[1]);
            return false;
        }
        ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        child_ = pid;
        start(fds[1]);
        return true;
    }
    bool close() override {
        problem_.clear();
        if (fd_ < 0) return false;
        const bool written = finish();
        // The command has all of the job; wait for it to take it.
        const long deadline = now_ms() + write_timeout_ms;
        int status = 0;
        for (;;) {
            const pid_t r = ::waitpid(child_, &status, WNOHANG);
            if (r == child_) break;
            if (r < 0 && errno != EINTR) {
                child_ = -1;
                problem_ = "the command " + command_ + " was lost";
                return false;
            }
            if (now_ms() >= deadline) {
                leftovers_.push_back(child_);
                child_ = -1;
                problem_ = "the command " + command_ + " did not end within 20 seconds";
                return false;
            }
            sleep_ms(reap_step_ms);
        }
        child_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            problem_ = "the command " + command_ + " ended with status " + std::to_string(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            problem_ = "the command " + command_ + " was ended by signal " + std::to_string(WTERMSIG(status));
        else if (!written)
            problem_ = "the command " + command_ + " did not take the whole job";
        return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string describe() const override { return "the command " + command_; }
    std::string problem() const override { return problem_; }
    ~PipeSink() override {
        if (fd_ >= 0) close();
        reap_leftovers();
    }

private:
    // Never blocks. Only a result of 0 means still running; a collected child or an error drops
    // the id from the list.
    void reap_leftovers() {
        std::vector<pid_t> still;
        for (pid_t pid : leftovers_) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == 0) still.push_back(pid);
        }
        leftovers_ = std::move(still);
    }

    std::string command_;
    std::string problem_;
    pid_t child_ = -1;
    std::vector<pid_t> leftovers_;
};

}  // namespace

// A named pipe is written as a device is: a reader at its other end takes
// each job as it comes, and there is no file to replace.
bool is_character_device(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

// Refuses only text that can never work. A missing folder or lacking permission is left to
// ready(), since it may change before a job starts.
std::unique_ptr<Sink> make_file_sink(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "a printer file needs a name";
        return nullptr;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = path + " is a folder, not a file";
        return nullptr;
    }
    return std::make_unique<FileSink>(absolute(path));
}

std::unique_ptr<Sink> make_pipe_sink(const std::string& command, std::string& error) {
    // Blanks or assignments alone are refused; a program that is not installed is accepted here
    // and makes the port not ready instead.
    if (first_program(command).empty()) {
        error = "\"|\" needs a command";
        return nullptr;
    }
    return std::make_unique<PipeSink>(command);
}

std::unique_ptr<Sink> make_device_sink(const std::string& path, std::string& error) {
    if (!is_character_device(path)) {
        error = path + " is not a character device";
        return nullptr;
    }
    return std::make_unique<DeviceSink>(path);
}

}  // namespace platform::printer
